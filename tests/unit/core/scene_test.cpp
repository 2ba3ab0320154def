/*
 * Exercises Scene directly, without the frame loop: lookup, copying, destruction, active flags and
 * transform changes. The tests therefore call the stages of a frame by hand, with StartPending
 * before the update passes and FlushDestroyed for the end of the frame. Callback order is read
 * from the journal shared by all probes, which tests clear after setup so that only the calls
 * under test remain.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/scene.h"
#include "probe.h"

namespace qs {
namespace {

using test::Journal;
using test::Probe;

TEST(Scene, FindByNameAndPathAndTag) {
  Scene s("t");
  SceneObject* a = s.CreateObject("A");
  SceneObject* b = s.CreateObject("B", &a->transform());
  SceneObject* c = s.CreateObject("C", &b->transform());
  c->tag = "Container";
  EXPECT_EQ(s.Find("A/B/C"), c);
  EXPECT_EQ(s.Find("/A/B"), b);
  // A bare name matches at any depth, while a name with a slash is followed from a root.
  EXPECT_EQ(s.Find("C"), c);
  EXPECT_EQ(s.Find("B/C"), nullptr);  // paths start at a root
  // A transform's find starts from its own children, so the path leaves out the object itself.
  EXPECT_EQ(a->transform().find("B/C"), &c->transform());
  EXPECT_EQ(s.FindWithTag("Container"), c);
  b->SetActive(false);
  // One inactive parent hides everything below it from Find unless the second argument asks for
  // inactive objects too.
  EXPECT_EQ(s.Find("A/B/C"), nullptr);
  EXPECT_EQ(s.Find("A/B/C", true), c);
  EXPECT_EQ(s.FindWithTag("Container"), nullptr);
  EXPECT_FALSE(c->activeInHierarchy());
  // c's own flag is untouched by its parent, so it becomes active again as soon as b does.
  EXPECT_TRUE(c->activeSelf());
}

TEST(Scene, InstantiateDeepCopiesAndRemapsInternalReferences) {
  Scene s("t");
  SceneObject* outside = s.CreateObject("Outside");
  auto* outsideProbe = outside->AddComponent<Probe>("out");
  SceneObject* tpl = s.CreateObject("Template");
  tpl->tag = "Container";
  tpl->layer = 5;
  SceneObject* child = s.CreateObject("Child", &tpl->transform());
  child->transform().setLocalPosition({1, 2, 3});
  auto* rootProbe = tpl->AddComponent<Probe>("root");
  auto* childProbe = child->AddComponent<Probe>("child");
  rootProbe->buddy = childProbe;     // inside the copied hierarchy: remapped
  rootProbe->target = child;         // raw pointer inside: remapped
  childProbe->buddy = outsideProbe;  // outside: kept
  childProbe->target = outside;
  tpl->SetActive(false);

  // The quaternion is the identity with w first, so the copy is moved but not turned.
  SceneObject* copy = s.Instantiate(*tpl, Vec3(10, 0, 0), Quat(1, 0, 0, 0));
  ASSERT_NE(copy, tpl);
  EXPECT_EQ(copy->name, "Template");
  EXPECT_EQ(copy->tag, "Container");
  EXPECT_EQ(copy->layer, 5);
  EXPECT_FALSE(copy->activeSelf());  // templates are inactive; so is the fresh copy
  // Finding a child through the transform works although the copy is inactive, unlike Scene::Find
  // with its default arguments.
  SceneObject* copyChild = &copy->transform().find("Child")->gameObject();
  ASSERT_NE(copyChild, child);
  // The position given to Instantiate applies to the root only. The child keeps its local offset
  // of (1, 2, 3), so its world X is 10 + 1 = 11.
  EXPECT_NEAR(copyChild->transform().position().x, 11.0f, 1e-5f);

  auto* cr = copy->GetComponent<Probe>();
  auto* cc = copyChild->GetComponent<Probe>();
  // Stops the test here if a component was not copied, since the lines below dereference both.
  ASSERT_TRUE(cr && cc);
  EXPECT_EQ(cr->buddy.get(), cc);
  EXPECT_EQ(cr->target, copyChild);
  // References that lead out of the copied hierarchy still point at the same outside objects, so
  // copy and template share them.
  EXPECT_EQ(cc->buddy.get(), outsideProbe);
  EXPECT_EQ(cc->target, outside);
  EXPECT_EQ(cr->label, "root");
  // The original is untouched.
  EXPECT_EQ(rootProbe->buddy.get(), childProbe);
}

TEST(Scene, DestroyTakesEffectAtTheEndOfTheFrameAndHandlesReadAsMissing) {
  Scene s("t");
  SceneObject* a = s.CreateObject("A");
  SceneObject* b = s.CreateObject("B", &a->transform());
  Ref<Probe> pa = a->AddComponent<Probe>("a");
  Ref<Probe> pb = b->AddComponent<Probe>("b");
  Ref<SceneObject> ra = a, rb = b;
  // Delivers OnEnable and Start first, so the journal cleared below will hold only what
  // destruction causes.
  s.StartPending();
  Journal().clear();
  s.Destroy(a);
  EXPECT_TRUE(ra);  // still there until the frame ends
  // The component can still be reached through its handle. It is only marked until the flush.
  EXPECT_TRUE(pa->destroyPending());
  s.RunUpdate();  // destroyed components get no more updates
  EXPECT_TRUE(Journal().empty());
  s.FlushDestroyed();
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rb);
  EXPECT_FALSE(pa);
  EXPECT_TRUE(pb == nullptr);
  EXPECT_EQ(s.Find("A", true), nullptr);
  // The parent's component ends completely before the child's begins, and each gets OnDisable
  // before OnDestroy.
  EXPECT_EQ(Journal(),
            (std::vector<std::string>{"a:OnDisable", "a:OnDestroy", "b:OnDisable", "b:OnDestroy"}));
}

TEST(Scene, DestroyedTwiceInOneFrameStillEndsOnce) {
  Scene s("t");
  SceneObject* a = s.CreateObject("A");
  SceneObject* b = s.CreateObject("B", &a->transform());
  Probe* pa = a->AddComponent<Probe>("a");
  b->AddComponent<Probe>("b");
  s.StartPending();
  Journal().clear();
  // The requests overlap on purpose: pa is covered again by a, and b again by its parent. Each
  // component must still get a single OnDisable and OnDestroy, and no object may be left over.
  s.Destroy(pa);  // the component on its own, then its object
  s.Destroy(b);   // a child, then its parent
  s.Destroy(a);
  s.FlushDestroyed();
  EXPECT_EQ(Journal(),
            (std::vector<std::string>{"a:OnDisable", "a:OnDestroy", "b:OnDisable", "b:OnDestroy"}));
  EXPECT_TRUE(s.objects().empty());
}

TEST(Scene, DestroyingAComponentLeavesItsObject) {
  Scene s("t");
  SceneObject* a = s.CreateObject("A");
  Ref<Probe> p = a->AddComponent<Probe>();
  s.StartPending();
  s.Destroy(p.get());
  s.FlushDestroyed();
  EXPECT_FALSE(p);
  EXPECT_EQ(a->GetComponent<Probe>(), nullptr);
  // Destroying through the component pointer removes only the component; the object can still be
  // found by name.
  EXPECT_EQ(s.Find("A"), a);
}

TEST(Scene, ActiveFlagsDriveEnableAndDisable) {
  Scene s("t");
  SceneObject* a = s.CreateObject("A");
  SceneObject* b = s.CreateObject("B", &a->transform());
  auto* p = b->AddComponent<Probe>("b");
  s.StartPending();
  Journal().clear();
  a->SetActive(false);
  b->SetActive(false);  // already inactive in hierarchy: nothing more to say
  a->SetActive(true);   // b still off itself
  b->SetActive(true);
  p->setEnabled(false);
  EXPECT_FALSE(p->isActiveAndEnabled());
  // Only a change of the effective state is reported. a going off gives OnDisable, b going off and
  // a coming back give nothing, b coming back gives OnEnable, and disabling the component gives
  // the last OnDisable.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"b:OnDisable", "b:OnEnable", "b:OnDisable"}));
  // Moving under an inactive parent deactivates too.
  p->setEnabled(true);
  SceneObject* off = s.CreateObject("Off");
  off->SetActive(false);
  Journal().clear();
  b->transform().setParent(&off->transform());
  EXPECT_EQ(Journal(), (std::vector<std::string>{"b:OnDisable"}));
}

// The per-frame passes call exactly the components that are active and enabled after every kind
// of change, also one made by another component earlier in the same pass.
TEST(Scene, FramePassesCallExactlyTheActiveComponents) {
  Scene s("t");
  SceneObject* a = s.CreateObject("A");
  SceneObject* b = s.CreateObject("B", &a->transform());
  SceneObject* off = s.CreateObject("Off");
  off->SetActive(false);
  auto* p = b->AddComponent<Probe>("b");
  s.StartPending();
  // Runs all three passes on a cleared journal and tells whether the named one reached b exactly
  // once, so a double call does not pass as active.
  auto called = [&](const char* pass) {
    Journal().clear();
    s.FixedStep(0.02f);
    s.RunUpdate();
    s.RunLateUpdate();
    const std::string want = std::string("b:") + pass;
    return std::count(Journal().begin(), Journal().end(), want) == 1;
  };
  // The changes build on each other, each starting from the state the one before left, so their
  // order matters. The last one leaves a, b and the probe all active, which the part after the
  // loop relies on.
  struct Step {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"as built", [] {}},
      {"parent off", [&] { a->SetActive(false); }},
      {"parent on", [&] { a->SetActive(true); }},
      {"disabled", [&] { p->setEnabled(false); }},
      {"enabled", [&] { p->setEnabled(true); }},
      {"moved under an inactive parent", [&] { b->transform().setParent(&off->transform()); }},
      {"that parent on", [&] { off->SetActive(true); }},
      {"that parent off", [&] { off->SetActive(false); }},
      {"moved back", [&] { b->transform().setParent(&a->transform()); }},
      {"self off", [&] { b->SetActive(false); }},
      {"self on", [&] { b->SetActive(true); }},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    st.change();
    // The component's own answer is the expected value, so the passes and isActiveAndEnabled have
    // to agree after each change.
    const bool active = p->isActiveAndEnabled();
    for (const char* pass : {"FixedUpdate", "Update", "LateUpdate"})
      EXPECT_EQ(called(pass), active) << pass;
  }
  // Switched off by a component that runs before it in the same pass.
  a->AddComponent<Probe>("first", -10);
  s.StartPending();
  struct Switcher : ComponentT<Switcher> {
    SceneObject* victim = nullptr;
    // Runs before "first" at -10 and b's probe at 0, so a is already off when the pass reaches
    // them.
    int executionPriority() const override { return -20; }
    void Update() override { victim->SetActive(false); }
  };
  s.CreateObject("S")->AddComponent<Switcher>()->victim = a;
  // The switcher must be started before RunUpdate, or it would not take part in the pass.
  s.StartPending();
  Journal().clear();
  s.RunUpdate();
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "b:Update"), 0);
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "first:Update"), 0);
}

TEST(Scene, ChangeCountMovesWithEveryTransformChangeAndOnlyThen) {
  Scene scene("s");
  SceneObject* a = scene.CreateObject("a");
  SceneObject* b = scene.CreateObject("b", &a->transform());
  // The counter is static and covers all transforms, so the test compares it with earlier readings
  // and never with a fixed number.
  const uint64_t before = Transform::changeCount();
  (void)a->transform().position();
  (void)b->transform().rotation();
  EXPECT_EQ(Transform::changeCount(), before) << "reading is not a change";
  // Cleared by hand so that the later check can only succeed through the parent's move.
  b->transform().hasChanged = false;
  a->transform().setLocalPosition({1, 2, 3});
  EXPECT_GT(Transform::changeCount(), before);
  EXPECT_TRUE(b->transform().hasChanged) << "a parent's move reaches its children";
  const uint64_t mid = Transform::changeCount();
  b->transform().setRotation(QuatFromEuler(0, 30, 0));
  EXPECT_GT(Transform::changeCount(), mid);
}

}  // namespace
}  // namespace qs
