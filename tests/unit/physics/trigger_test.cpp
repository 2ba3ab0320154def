// Trigger volumes: one enter and one exit per crossing, to both objects, and silence for
// colliders that are switched off or destroyed.
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace qs::test {
namespace {

class TriggerTest : public PhysicsTest {
 protected:
  SceneObject* mark = nullptr;
  TriggerLog* markLog = nullptr;

  void SetUp() override {
    Ground();
    mark = scene.CreateObject("Mark");
    mark->tag = "ContainerDestination";
    mark->transform().setPosition({0, 1, 0});
    mark->AddComponent<BoxCollider>(Vec3(4, 2, 4), Vec3(0.0f), true);
    markLog = mark->AddComponent<TriggerLog>();
  }
  // A 1 m box on a body, kinematic or floating dynamic, with its own log.
  SceneObject* Mover(const Vec3& at, bool kinematic, const std::string& name = "Mover") {
    SceneObject* m = scene.CreateObject(name);
    m->tag = "Probe";
    m->transform().setPosition(at);
    auto* rb = m->AddComponent<RigidBody>(100.0f);
    rb->setIsKinematic(kinematic);
    rb->setUseGravity(false);
    m->AddComponent<BoxCollider>(Vec3(1.0f));
    m->AddComponent<TriggerLog>();
    return m;
  }
};

TEST_F(TriggerTest, EveryCrossingEntersAndExitsOnceOnBothSides) {
  struct Case {
    const char* what;
    bool kinematic;
    float metresPerStep;
  } cases[] = {
      {"slow kinematic", true, 0.05f},
      {"kinematic at a step of its own length", true, 1.0f},
      {"kinematic through in one step", true, 30.0f},
      {"slow dynamic", false, 0.05f},
      {"dynamic through in one step", false, 30.0f},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    markLog->events.clear();
    markLog->others.clear();
    SceneObject* m = Mover({-15, 1, 0.5f}, c.kinematic, "Mover" + std::to_string(round++));
    Steps(1);
    if (!c.kinematic) m->GetComponent<RigidBody>()->setVelocity({c.metresPerStep / 0.02f, 0, 0});
    int steps = 0;
    while (m->transform().position().x < 15.0f && steps < 2000) {
      if (c.kinematic) m->transform().translate({c.metresPerStep, 0, 0});
      Steps(1);
      ++steps;
    }
    ASSERT_GE(m->transform().position().x, 15.0f);
    Steps(2);
    const std::string name = m->name;
    EXPECT_EQ(markLog->events,
              (std::vector<std::string>{"enter:" + name + ":Probe", "exit:" + name + ":Probe"}));
    EXPECT_EQ(m->GetComponent<TriggerLog>()->events,
              (std::vector<std::string>{"enter:Mark:ContainerDestination",
                                        "exit:Mark:ContainerDestination"}));
    ASSERT_FALSE(markLog->others.empty());
    EXPECT_EQ(&markLog->others.front()->gameObject(), m);
    EXPECT_EQ(markLog->others.front()->attachedRigidbody(), m->GetComponent<RigidBody>());
    scene.Destroy(m);
    Steps(1);
  }
}

TEST_F(TriggerTest, StayingInsideReportsNothingMore) {
  SceneObject* m = Mover({0, 1, 0}, false);
  m->GetComponent<RigidBody>()->setUseGravity(true);  // falls onto the ground and sleeps inside
  Steps(300);
  EXPECT_TRUE(m->GetComponent<RigidBody>()->IsSleeping());
  EXPECT_EQ(markLog->events, (std::vector<std::string>{"enter:Mover:Probe"}));
}

TEST_F(TriggerTest, ColliderSwitchedOffOrDestroyedInsideSendsNoExit) {
  enum How {
    kDeactivateMover,
    kDisableMoverCollider,
    kDestroyMover,
    kDeactivateMark,
    kDestroyMark
  };
  for (How how :
       {kDeactivateMover, kDisableMoverCollider, kDestroyMover, kDeactivateMark, kDestroyMark}) {
    SCOPED_TRACE(int(how));
    markLog->events.clear();
    markLog->others.clear();
    SceneObject* m = Mover({0, 1, 0}, true);
    auto* moverLog = m->GetComponent<TriggerLog>();
    Steps(2);
    ASSERT_EQ(markLog->count("enter"), 1);
    ASSERT_EQ(moverLog->count("enter"), 1);
    switch (how) {
      case kDeactivateMover:
        m->SetActive(false);
        break;
      case kDisableMoverCollider:
        m->GetComponent<BoxCollider>()->setEnabled(false);
        break;
      case kDestroyMover:
        scene.Destroy(m);
        break;
      case kDeactivateMark:
        mark->SetActive(false);
        break;
      case kDestroyMark:
        scene.Destroy(mark);
        break;
    }
    // Moving away afterwards would have been an exit.
    if (how != kDestroyMover) m->transform().setPosition({20, 1, 0});
    Steps(5);
    // Whichever side is still there heard nothing.
    if (how != kDestroyMark) {
      EXPECT_EQ(markLog->count("exit"), 0);
    }
    if (how != kDestroyMover) {
      EXPECT_EQ(moverLog->count("exit"), 0);
    }
    if (how == kDeactivateMark || how == kDestroyMark) {
      // A fresh mark for the next round.
      SetUp();
    }
    if (how != kDestroyMover) scene.Destroy(m);
    Steps(1);
  }
}

TEST_F(TriggerTest, CollidersComingBackAfterDeactivationEnterAgain) {
  SceneObject* m = Mover({0, 1, 0}, true);
  Steps(2);
  m->SetActive(false);
  Steps(2);
  m->SetActive(true);
  Steps(2);
  EXPECT_EQ(markLog->events, (std::vector<std::string>{"enter:Mover:Probe", "enter:Mover:Probe"}));
}

TEST_F(TriggerTest, CompoundBodyIsReportedByTheChildColliderThatEntered) {
  SceneObject* root = scene.CreateObject("Machine");
  root->tag = "StraddleCarrier";
  root->transform().setPosition({-12, 1, 0});
  auto* rb = root->AddComponent<RigidBody>(1000.0f);
  rb->setIsKinematic(true);
  root->AddComponent<BoxCollider>(Vec3(1.0f));
  auto* rootLog = root->AddComponent<TriggerLog>();
  SceneObject* frame = scene.CreateObject("Frame", &root->transform());
  SceneObject* arm = scene.CreateObject("Arm", &frame->transform());
  arm->tag = "ContainerCollider";
  arm->transform().setLocalPosition({6, 0, 0});
  arm->AddComponent<BoxCollider>(Vec3(1.0f));
  auto* armLog = arm->AddComponent<TriggerLog>();
  Steps(1);
  // Only the arm reaches the mark: the root stops 3 m short of it.
  for (int i = 0; i < 20; ++i) {
    root->transform().translate({0.35f, 0, 0});
    Steps(1);
  }
  ASSERT_LT(root->transform().position().x + 0.5f, -2.0f);
  EXPECT_EQ(markLog->events, (std::vector<std::string>{"enter:Arm:ContainerCollider"}));
  EXPECT_EQ(armLog->events, (std::vector<std::string>{"enter:Mark:ContainerDestination"}));
  // The body's own object hears it too, as the other side of the pair.
  EXPECT_EQ(rootLog->events, (std::vector<std::string>{"enter:Mark:ContainerDestination"}));
  EXPECT_EQ(markLog->others[0]->attachedRigidbody(), rb);
}

TEST_F(TriggerTest, TriggersSeeEachOtherButStaticPairsAndOneBodyNever) {
  // A trigger on a moving body against the static mark: a pair. The ground under the mark
  // (static against static) and the body's own solid box (one body) never are.
  SceneObject* s = Mover({-10, 1, 0}, true, "Spreader");
  s->AddComponent<BoxCollider>(Vec3(1.5f), Vec3(0.0f), true);
  Steps(1);
  for (int i = 0; i < 40; ++i) {
    s->transform().translate({0.5f, 0, 0});
    Steps(1);
  }
  // The mark hears the solid box and the trigger of the spreader, each once, in and out.
  EXPECT_EQ(markLog->count("enter"), 2);
  EXPECT_EQ(markLog->count("exit"), 2);
  for (const std::string& e : markLog->events) EXPECT_EQ(e.find("Ground"), std::string::npos);
  for (const std::string& e : s->GetComponent<TriggerLog>()->events)
    EXPECT_EQ(e.find("Spreader"), std::string::npos) << e;
}

TEST_F(TriggerTest, AVolumeAroundTheYardHearsOnlyWhatLeavesIt) {
  // The playing area: a volume around sleeping stacks, and one machine driving out of it.
  SceneObject* area = scene.CreateObject("Area");
  area->transform().setPosition({0, 10, 0});
  area->AddComponent<BoxCollider>(Vec3(60, 20, 60), Vec3(0.0f), true);
  auto* areaLog = area->AddComponent<TriggerLog>();
  for (int col = 0; col < 4; ++col)
    for (int t = 0; t < 3; ++t)
      Container({10.0f + 2.53f * float(col), 1.295f + 2.62f * float(t), 0}, "Stacked", true);
  SceneObject* m = Mover({0, 1, 20}, true);
  Steps(2);
  EXPECT_EQ(areaLog->count("enter"), 13);
  areaLog->events.clear();
  for (int i = 0; i < 40; ++i) {
    m->transform().translate({0, 0, 0.5f});
    Steps(1);
  }
  EXPECT_EQ(areaLog->events, (std::vector<std::string>{"exit:Mover:Probe"}));
}

}  // namespace
}  // namespace qs::test
