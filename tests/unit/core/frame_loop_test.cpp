/*
 * Feeds FrameLoop::Tick chosen frame lengths and checks which component, scene-system and module
 * callbacks come out, in what order and how often. Most tests build a scene through Load, tick it,
 * then compare the shared journal that Probe and the small local components write to. The loop,
 * the scene manager and the journal are static state that outlives a test, so the fixture resets
 * them, and tests clear the journal again just before the stretch they measure. The expected
 * counts rest on a fixed step of 0.02 seconds.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/frame_loop.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "probe.h"

namespace qs {
namespace {

using test::Journal;
using test::Probe;
using Events = std::vector<std::string>;

// Matches whole entries, so the argument needs the full "label:Callback" form that Probe writes.
// The cast lets the result be compared with plain int literals.
int Count(const std::string& what) {
  return int(std::count(Journal().begin(), Journal().end(), what));
}

class FrameLoopTest : public testing::Test {
 protected:
  void SetUp() override {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    // Cleared last, so anything components log while the old scene is torn down cannot leak into
    // the coming test.
    Journal().clear();
  }
  void TearDown() override {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
  }
  // Loads a scene built by fn and returns it.
  Scene& Load(const std::string& name, SceneBuilder fn) {
    // Registering comes first because the load looks the builder up by name. LoadSceneNow switches
    // at once, unlike LoadScene, which waits until the current frame is over, so active() already
    // is the new scene on the next line.
    SceneManager::Register(name, std::move(fn));
    SceneManager::LoadSceneNow(name);
    return *SceneManager::active();
  }
};

TEST_F(FrameLoopTest, OneFrameRunsTheDocumentedOrder) {
  Load("order", [](Scene& s) {
    s.CreateObject("late")->AddComponent<Probe>("b", 0);
    s.CreateObject("early")->AddComponent<Probe>("a", -100);  // made later, runs first
    s.system<test::ProbeSystem>();
  });
  FrameLoop::Tick(0.02);
  // Both OnEnable calls come before either Start, and in each pass priority -100 beats 0 whatever
  // the creation order. The system's two hooks enclose the components' FixedUpdate: push before
  // them, step after them.
  EXPECT_EQ(Journal(), (Events{"a:OnEnable", "b:OnEnable", "a:Start", "b:Start", "sys:push",
                               "a:FixedUpdate", "b:FixedUpdate", "sys:step", "a:Update",
                               "b:Update", "a:LateUpdate", "b:LateUpdate"}));
  Journal().clear();
  FrameLoop::Tick(0.02);
  // Start runs once in a component's life, so the second frame has steps and updates but no start
  // entry.
  EXPECT_EQ(Count("a:Start"), 0);
  EXPECT_EQ(Count("a:FixedUpdate"), 1);
}

TEST_F(FrameLoopTest, FixedStepsFollowScaledTime) {
  Load("fixed", [](Scene& s) { s.CreateObject("o")->AddComponent<Probe>("p"); });
  // steps is frames * frame * scale / 0.02, whole steps only. For example 60 frames of 1/60 make 1
  // second, so 50 steps; at scale 0.5, ten frames of 0.02 make 0.1 scaled seconds, so 5 steps. At
  // scale 0.0001, 600 frames give only 0.001 scaled seconds, less than one step. Updates follow
  // the frame count alone.
  struct Case {
    float scale;
    double frame;
    int frames;
    int steps;
    int updates;
  } cases[] = {
      {1.0f, 1.0 / 60, 60, 50, 60},  // 60 fps: five steps every six frames
      {1.0f, 0.02, 10, 10, 10},
      {0.5f, 0.02, 10, 5, 10},
      {0.0f, 1.0 / 60, 100, 0, 100},  // paused: no physics, frames go on
      {0.0001f, 1.0 / 60, 600, 0, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " frame " << c.frame);
    // The scene is kept from case to case, but time left over from one case must not count toward
    // the next one's steps. The reset has to come before the scale is set.
    FrameLoop::ResetForTests();
    Time::setTimeScale(c.scale);
    // A frame of zero length still runs Update, so the journal is cleared after it to keep that
    // extra entry out of the counts.
    FrameLoop::Tick(0.0);  // start pass
    Journal().clear();
    for (int i = 0; i < c.frames; ++i) FrameLoop::Tick(c.frame);
    EXPECT_EQ(Count("p:FixedUpdate"), c.steps);
    EXPECT_EQ(Count("p:Update"), c.updates);
  }
}

// The 5 second frame is cut to 1/3 second, which would still hold 16 steps of 0.02, yet only 8
// run.
TEST_F(FrameLoopTest, LongFramesAreCappedAndRunAtMostEightSteps) {
  Load("cap", [](Scene& s) { s.CreateObject("o")->AddComponent<Probe>("p"); });
  float seen = -1;
  FrameLoop::Tick(0.0);
  Journal().clear();
  FrameLoop::Tick(5.0);
  // Read after the tick, when the delta is the frame's own again and not the fixed step's.
  seen = Time::deltaTime();
  EXPECT_FLOAT_EQ(seen, 1.0f / 3.0f);
  EXPECT_EQ(Count("p:FixedUpdate"), 8);
  // What eight steps could not use is dropped, not carried into the next frame.
  Journal().clear();
  // Eight steps use 0.16 of the 0.333 seconds. If the other 0.173 were carried over, this empty
  // frame would run steps too.
  FrameLoop::Tick(0.0);
  EXPECT_EQ(Count("p:FixedUpdate"), 0);
}

class DeltaRecorder : public ComponentT<DeltaRecorder> {
 public:
  // -1 can't be a real delta, so a callback that never ran shows up as a failed comparison.
  float fixedDelta = -1, updateDelta = -1;
  void FixedUpdate() override { fixedDelta = Time::deltaTime(); }
  void Update() override { updateDelta = Time::deltaTime(); }
};

TEST_F(FrameLoopTest, DeltaTimeIsScaledAndFixedInsideFixedUpdate) {
  DeltaRecorder* r = nullptr;
  Load("dt", [&](Scene& s) { r = s.CreateObject("o")->AddComponent<DeltaRecorder>(); });
  Time::setTimeScale(0.5f);
  // Each frame is 0.04 * 0.5 = 0.02 scaled seconds, which equals one fixed step. An unscaled delta
  // would read 0.04 in Update.
  for (int i = 0; i < 4; ++i) FrameLoop::Tick(0.04);
  EXPECT_FLOAT_EQ(r->updateDelta, 0.02f);
  EXPECT_FLOAT_EQ(r->fixedDelta, 0.02f);
}

TEST_F(FrameLoopTest, InactiveComponentsWaitAndStartBeforeTheirFirstStep) {
  SceneObject* off = nullptr;
  Load("inactive", [&](Scene& s) {
    off = s.CreateObject("off");
    off->AddComponent<Probe>("p");
    // Switched off inside the builder, before any start pass has run, so the probe has not even
    // had its OnEnable.
    off->SetActive(false);
  });
  for (int i = 0; i < 3; ++i) FrameLoop::Tick(0.02);
  EXPECT_TRUE(Journal().empty());
  off->SetActive(true);
  // OnEnable comes straight from SetActive, while Start waits for the next frame and then runs
  // ahead of that frame's fixed step.
  EXPECT_EQ(Journal(), (Events{"p:OnEnable"}));
  FrameLoop::Tick(0.02);
  EXPECT_EQ(Journal(), (Events{"p:OnEnable", "p:Start", "p:FixedUpdate", "p:Update",
                               "p:LateUpdate"}));
  Journal().clear();
  off->SetActive(false);
  FrameLoop::Tick(0.02);
  // The tick adds nothing after OnDisable, so an inactive component gets none of the per-frame
  // callbacks.
  EXPECT_EQ(Journal(), (Events{"p:OnDisable"}));
}

// Adds a probe to the scene from inside Update, once.
class Spawner : public ComponentT<Spawner> {
 public:
  bool done = false;
  void Update() override {
    // Without this guard each frame would add another probe and the journal of the second frame
    // would no longer match.
    if (done) return;
    done = true;
    scene().CreateObject("spawned")->AddComponent<Probe>("s");
  }
};

TEST_F(FrameLoopTest, ComponentsMadeDuringUpdateStartNextFrameBeforeAnyStep) {
  Load("spawn", [](Scene& s) { s.CreateObject("o")->AddComponent<Spawner>(); });
  FrameLoop::Tick(0.02);
  // The new probe gets nothing in the frame that made it, not even OnEnable or the LateUpdate pass
  // that follows its creation.
  EXPECT_TRUE(Journal().empty());
  FrameLoop::Tick(0.02);
  EXPECT_EQ(Journal(), (Events{"s:OnEnable", "s:Start", "s:FixedUpdate", "s:Update",
                               "s:LateUpdate"}));
}

class Timed : public ComponentT<Timed> {
 public:
  void Start() override {
    Invoke("late", 0.52f, [] { Journal().push_back("late"); });
    Invoke("early", 0.12f, [] { Journal().push_back("early"); });
    Invoke("never", 0.2f, [] { Journal().push_back("never"); });
    // Cancels by name, so the two other calls stay scheduled.
    CancelInvoke("never");
  }
  // One entry per frame turns a position in the journal into a frame number.
  void Update() override { Journal().push_back("u"); }
};

TEST_F(FrameLoopTest, TimedCallsRunInScaledTimeAfterUpdates) {
  Timed* t = nullptr;
  Load("timed", [&](Scene& s) { t = s.CreateObject("o")->AddComponent<Timed>(); });
  Time::setTimeScale(0.5f);
  FrameLoop::Tick(0.1);  // scaled 0.05
  EXPECT_TRUE(t->IsInvoking("late"));
  EXPECT_FALSE(t->IsInvoking("never"));
  // Ten frames of 0.05 reach scaled 0.50. "late" was set at 0.05 and is due at 0.57, so it must
  // not have run yet.
  for (int i = 0; i < 9; ++i) FrameLoop::Tick(0.1);  // scaled 0.5 in all
  const Events& j = Journal();
  // Gives the journal's size when the entry is absent, so the count of "early" is checked before
  // its position is used.
  auto pos = [&](const std::string& e) { return std::find(j.begin(), j.end(), e) - j.begin(); };
  EXPECT_EQ(Count("early"), 1);
  EXPECT_EQ(Count("late"), 0);
  // Set at scaled 0.05, due at 0.17: in frame 4 (0.20), after that frame's update.
  EXPECT_EQ(pos("early"), 4);
  // These two frames reach 0.55 and 0.60, and only the second passes the 0.57 at which "late" is
  // due.
  FrameLoop::Tick(0.1);
  FrameLoop::Tick(0.1);
  EXPECT_EQ(Count("late"), 1);
  EXPECT_EQ(Count("never"), 0);
}

TEST_F(FrameLoopTest, TimedCallsOfADestroyedComponentNeverRun) {
  Timed* t = nullptr;
  Load("timed-destroy", [&](Scene& s) { t = s.CreateObject("o")->AddComponent<Timed>(); });
  FrameLoop::Tick(0.02);
  // The first tick ran Start, so both calls are already scheduled here. The 60 frames that follow
  // cover 1.2 seconds, well past 0.52. The object goes away during them, so t must not be used
  // after this line.
  SceneManager::active()->Destroy(&t->gameObject());
  for (int i = 0; i < 60; ++i) FrameLoop::Tick(0.02);
  EXPECT_EQ(Count("early"), 0);
  EXPECT_EQ(Count("late"), 0);
}

class Loader : public ComponentT<Loader> {
 public:
  void Update() override {
    Journal().push_back("A:Update");
    // Only asks for the change. The rest of the frame still runs on this scene, which is why
    // LateUpdate is logged before OnDestroy.
    SceneManager::LoadScene("B");
  }
  void LateUpdate() override { Journal().push_back("A:LateUpdate"); }
  void OnDestroy() override { Journal().push_back("A:OnDestroy"); }
};

TEST_F(FrameLoopTest, SceneLoadReplacesTheSceneBetweenFrames) {
  // Registered ahead of time because Loader asks for "B" by name in its first Update.
  SceneManager::Register("B", [](Scene& s) { s.CreateObject("b")->AddComponent<Probe>("b"); });
  Load("A", [](Scene& s) { s.CreateObject("a")->AddComponent<Loader>(); });
  FrameLoop::Tick(0.0);
  // The old scene is destroyed within the same tick, but B's probe stays silent until the next
  // one. Frames of zero length keep FixedUpdate out of both lists.
  EXPECT_EQ(Journal(), (Events{"A:Update", "A:LateUpdate", "A:OnDestroy"}));
  EXPECT_EQ(SceneManager::active()->name(), "B");
  Journal().clear();
  FrameLoop::Tick(0.0);
  EXPECT_EQ(Journal(), (Events{"b:OnEnable", "b:Start", "b:Update", "b:LateUpdate"}));
  // An unknown name leaves the current scene running.
  SceneManager::LoadScene("no-such-scene");
  FrameLoop::Tick(0.0);
  EXPECT_EQ(SceneManager::active()->name(), "B");
}

}  // namespace
}  // namespace qs

namespace qs {
namespace {

// A module that takes itself out while the frame loop walks its modules.
class SelfRemovingModule : public EngineModule {
 public:
  int frames = 0, shutdowns = 0;
  void OnEndFrame() override {
    ++frames;
    // Changes the module list while the loop is going through it, which the loop has to survive
    // without skipping the next module.
    FrameLoop::RemoveModule(this);
  }
  void OnShutdown() override { ++shutdowns; }
};

class CountingModule : public EngineModule {
 public:
  int frames = 0;
  void OnEndFrame() override { ++frames; }
};

TEST_F(FrameLoopTest, ModulesMayRemoveThemselvesDuringAPass) {
  SelfRemovingModule first;
  CountingModule second;
  FrameLoop::AddModule(&first);
  FrameLoop::AddModule(&second);
  FrameLoop::Tick(0.02);
  FrameLoop::Tick(0.02);
  // The loop holds plain pointers to modules that live on this stack, so second must be taken out
  // before the test returns. first has already removed itself.
  FrameLoop::RemoveModule(&second);
  EXPECT_EQ(first.frames, 1);
  EXPECT_EQ(second.frames, 2);  // not skipped when the one before it left
}

}  // namespace
}  // namespace qs
