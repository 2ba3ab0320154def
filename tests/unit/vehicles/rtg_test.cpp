// The RTG crane in the real level scene, worked through the platform input as a player works
// it: the winch bed's and the spreader's travel with the ropes following, the approach onto the
// automatic truck's trailer while carrying, the truck sent on when a box is taken off or set on
// its trailer, the level's end with the last box set on the trailer, and the automatic truck
// levels' targets all within the crane's reach.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"
#include "game/flow/game_controller.h"
#include "game/flow/placement/container_at_destination.h"
#include "game/hud/move_and_rotate_arrow.h"
#include "game/input/uni_input.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/rtg/rtg_controller.h"
#include "game/vehicles/truck/trailer_controller.h"
#include "scenario/level_fixture.h"

namespace qs {
namespace {

constexpr int kRampFrames = 45;  // a released key's scale falls to 0 within 0.625 s
// The ends of the two travels in the crane's own frame (the winch bed starts at 0 across, the
// spreader at the top of its hoist).
constexpr float kWinchbedPlus = 8.8f, kWinchbedMinus = -8.9f;
constexpr float kSpreaderTop = -1.666f, kSpreaderBottom = -17.44f;
// The most a part moves in one frame at full press (60 frames a second).
constexpr float kWinchbedStep = 0.015f * 160.0f / 60.0f;
constexpr float kHoistStep = 0.025f * 160.0f / 60.0f;
constexpr float kTruckLane = 8.3f;  // across, from the crane's middle

class RtgPlay {
 public:
  RtgPlay(int level, uint64_t seed) {
    gc = fx.Load(level, seed);
    EXPECT_TRUE(gc);
    if (!gc) return;
    rtg = gc->rtgScript.get();
    drive = gc->truckAutoController.get();
    EXPECT_TRUE(rtg && drive);
    if (!rtg || !drive) return;
    // The automatic truck is placed by hand here: it must not drive off by itself.
    drive->startAutoDrive = false;
    // Past the fly-over: a double tap skips it and hands the crane over.
    for (const char* e : {"fingerdown 1 640 360", "fingerup 1 640 360", "fingerdown 1 640 360",
                          "fingerup 1 640 360"})
      fx.Feed(e);
    EXPECT_TRUE(fx.runUntil([&] { return rtg->controlEnabled; }, 600));
    // The keyboard scheme (a first run starts in the touch scheme): keys drive the ramps.
    UniInput::targeting = false;
  }

  void Down(int key) {
    fx.Feed("keydown " + std::to_string(key));
    fx.Step(1);
  }
  void Up(int key) {
    fx.Feed("keyup " + std::to_string(key));
    fx.Step(1);
  }
  void Tap(int key) {
    Down(key);
    Up(key);
  }
  // Holds the keys until `done` holds (or maxFrames pass), lets go and waits for the ramps.
  bool HoldUntil(std::vector<int> keys, const std::function<bool()>& done, int maxFrames = 900) {
    for (int k : keys) fx.Feed("keydown " + std::to_string(k));
    fx.Step(1);
    const bool ok = done() || fx.runUntil(done, maxFrames);
    for (int k : keys) fx.Feed("keyup " + std::to_string(k));
    fx.Step(1 + kRampFrames);
    return ok;
  }
  bool Hold(std::vector<int> keys, int frames) {
    return HoldUntil(
        std::move(keys), [] { return false; }, frames);
  }

  float Winchbed() const { return rtg->RtgWinchbedTrans->transform().localPosition().x; }
  float Spreader() const { return rtg->RtgSpreaderTrans->transform().localPosition().y; }
  TrailerController* Trailer() const { return gc->trailerAutoController.get(); }
  Vec3 PivotOf(TrailerController* t) const { return t->containerPivot->transform().position(); }
  Vec3 SpawnPivot() const { return rtg->coupling.spawnPivot->transform().position(); }

  // Puts the automatic truck where its trailer's pivot lies under the spreader, lined up along
  // the crane's travel; its trailer and the box on it come along.
  void TrailerUnderSpreader() {
    TrailerController* tr = Trailer();
    const Vec3 want = SpawnPivot();
    const Vec3 off = want - PivotOf(tr);
    const Vec3 shift(off.x, 0.0f, off.z);
    std::vector<SceneObject*> moved{gc->truckAutoObj.get(), gc->trailerAutoObj.get()};
    if (tr->containerObject) moved.push_back(tr->containerObject.get());
    for (SceneObject* o : moved) o->transform().setPosition(o->transform().position() + shift);
    for (SceneObject* o : {gc->truckAutoObj.get(), gc->trailerAutoObj.get()})
      if (auto* body = o->GetComponent<RigidBody>(); body && !body->isKinematic()) {
        body->setVelocity(Vec3(0.0f));
        body->setAngularVelocity(Vec3(0.0f));
      }
    fx.Step(3);
    // The route's points met on the way here were not met driving: no speed waits for the truck.
    drive->targetSpeedChangeEnabled = false;
  }
  // Sends the winch bed over the truck lane (the crane's +X side, clear of the block).
  void WinchbedToLane() {
    HoldUntil({UniInput::keycodeQ}, [&] { return Winchbed() > kTruckLane - 1.2f; });
  }

  // From an unloading level's start: the truck under the spreader with a box, lowered onto and
  // taken off it; the truck held where it stands.
  void TakeBoxOffTrailer() {
    // The truck's first arrival would bring this box: it is made on the trailer here.
    ASSERT_TRUE(Trailer()->InstantiateContainer(gc->containerObjects));
    WinchbedToLane();
    TrailerUnderSpreader();
    // Most of the way down, then the trailer lined up again: a truck put down by hand settles
    // on its springs and rolls a little before it stands.
    const float boxY = Trailer()->containerObject->transform().position().y;
    HoldUntil({UniInput::keycodeX}, [&] { return SpawnPivot().y < boxY + 3.0f; });
    TrailerUnderSpreader();
    ASSERT_TRUE(HoldUntil(
        {UniInput::keycodeX}, [&] { return rtg->coupling.colliderEntered; }, 600));
    Tap(UniInput::keycodeT);
    ASSERT_TRUE(rtg->coupling.containerConnected);
  }

  test::LevelFixture fx;
  GameController* gc = nullptr;
  RtgController* rtg = nullptr;
  SimpleCarController* drive = nullptr;
};

// Each key runs its part to the end of its travel and no further; of two keys held together
// the first named wins. The ropes stay hung between the drums and the head block throughout.
TEST(RtgTest, TheWinchBedAndTheSpreaderRunToTheEndsOfTheirTravel) {
  RtgPlay p(19, 3);
  ASSERT_TRUE(p.rtg);
  const Transform& ropes = p.rtg->RtgRopeTrans->transform();
  const float ropeTopAtRest = ropes.localPosition().y + 100.0f * 0.020325f * 0.5f;
  struct Case {
    const char* what;
    std::vector<int> keys;
    bool winchbed;
    float end, step;
  };
  const Case cases[] = {
      {"Q", {UniInput::keycodeQ}, true, kWinchbedPlus, kWinchbedStep},
      {"E", {UniInput::keycodeE}, true, kWinchbedMinus, -kWinchbedStep},
      {"Q and E", {UniInput::keycodeQ, UniInput::keycodeE}, true, kWinchbedPlus, kWinchbedStep},
      // The trolley ends over the truck lane, where nothing stands below (the truck is away).
      {"X", {UniInput::keycodeX}, false, kSpreaderBottom, -kHoistStep},
      {"Z", {UniInput::keycodeZ}, false, kSpreaderTop, kHoistStep},
      {"X again", {UniInput::keycodeX}, false, kSpreaderBottom, -kHoistStep},
      {"Z and X", {UniInput::keycodeZ, UniInput::keycodeX}, false, kSpreaderTop, kHoistStep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p.Hold(c.keys, 60 * 12);
    const float at = c.winchbed ? p.Winchbed() : p.Spreader();
    // It stops within the last frame's step beyond the end, never short of it.
    EXPECT_GE((at - c.end) / c.step, 0.0f) << at;
    EXPECT_LE((at - c.end) / c.step, 1.0f) << at;
    const float ropeLength = ropes.localScale().z * 0.020325f;
    EXPECT_NEAR(ropes.localPosition().y + ropeLength * 0.5f, ropeTopAtRest, 1e-3f);
    const float headBlock = p.Spreader() + 0.45f + 0.5f;
    EXPECT_NEAR(ropes.localPosition().y - ropeLength * 0.5f, headBlock, 1e-3f);
  }
  // Put back, everything is where it started.
  p.rtg->InitVehicle();
  p.fx.Step(1);
  EXPECT_FLOAT_EQ(p.Winchbed(), 0.0f);
  EXPECT_FLOAT_EQ(p.Spreader(), kSpreaderTop);
  EXPECT_FLOAT_EQ(ropes.localScale().z, 100.0f);
  EXPECT_FALSE(p.rtg->controlEnabled);
}

// Taking the box off the automatic truck's trailer sends the truck on at 15 km/h; the spreader
// may not come down again while it is still over the trailer.
TEST(RtgTest, LiftingABoxOffTheAutomaticTrucksTrailerSendsTheTruckOn) {
  RtgPlay p(19, 4);
  ASSERT_TRUE(p.rtg);
  ASSERT_TRUE(p.gc->autodriveLevel);
  p.TakeBoxOffTrailer();
  EXPECT_TRUE(p.drive->startAutoDrive);
  EXPECT_EQ(p.drive->targetSpeed, 15);
  p.drive->startAutoDrive = false;
  EXPECT_TRUE(p.rtg->coupling.blockSpreaderDown);
  const float held = p.Spreader();
  p.Hold({UniInput::keycodeX}, 60);
  EXPECT_FLOAT_EQ(p.Spreader(), held);
  // Nothing is counted for a box taken off: only what is set on the trailer counts.
  EXPECT_EQ(p.gc->destinationCompleted, 0);
}

// Carrying a box down onto the trailer: the spreader runs at its full rate until half a unit
// above the stop, slows linearly to a twentieth, and stops 0.05 above the trailer's pivot. Set
// down there, the box rides on the trailer, the truck is sent on and the box counts; the last
// one the level asks for ends the level.
TEST(RtgTest, ABoxSetOnTheTrailerIsLoweredToJustAboveItsPivotAndCounts) {
  struct Case {
    int alreadyDone;  // boxes already counted, of the level's five
    bool ends;
  };
  for (const Case c : {Case{0, false}, Case{4, true}}) {
    SCOPED_TRACE(c.alreadyDone);
    RtgPlay p(19, 5);
    ASSERT_TRUE(p.rtg);
    p.TakeBoxOffTrailer();
    p.drive->startAutoDrive = false;
    SceneObject* box = p.rtg->coupling.CarriedContainer();
    ASSERT_TRUE(box);
    // Up, off the trailer (the block on lowering lifts) and back over it.
    p.Hold({UniInput::keycodeZ}, 40);
    p.HoldUntil({UniInput::keycodeE}, [&] { return !p.rtg->coupling.body->colliderInTrailer; });
    p.fx.Step(2);
    EXPECT_FALSE(p.rtg->coupling.blockSpreaderDown);
    p.Hold({UniInput::keycodeQ}, 30);
    p.TrailerUnderSpreader();

    // Down at full press, watching each frame's step against the height over the pivot the
    // crane measured for it.
    p.fx.Feed("keydown " + std::to_string(UniInput::keycodeX));
    std::vector<std::pair<float, float>> slow;  // (height over the pivot, step)
    float full = 0.0f, stoppedAt = -1.0f;
    float last = p.Spreader();
    int still = 0;
    for (int f = 0; f < 60 * 10 && still < 10; ++f) {
      p.fx.Step(1);
      const float d = p.rtg->coupling.containerDistance;
      const float step = last - p.Spreader();
      last = p.Spreader();
      still = step <= 0.0f ? still + 1 : 0;
      if (UniInput::xScale < 1.0f || !p.rtg->coupling.body->colliderInTrailer) continue;
      if (d >= 0.5f)
        full = std::max(full, step);
      else if (d > 0.05f)
        slow.push_back({d, step});
      else {
        EXPECT_EQ(step, 0.0f) << d;
        if (stoppedAt < 0.0f) stoppedAt = d;
      }
    }
    p.fx.Feed("keyup " + std::to_string(UniInput::keycodeX));
    p.fx.Step(kRampFrames);
    EXPECT_NEAR(full, kHoistStep, 0.002f);
    EXPECT_GE(slow.size(), 5u);
    for (auto [d, step] : slow) EXPECT_NEAR(step / full, d * 2 * 0.95f + 0.05f, 0.01f) << d;
    // Stopped by the last slow step past 0.05 (at most a seventh of a full step). (Afterwards
    // the heights bob by a centimetre or two as the crane and the trailer rest on their tyres.)
    EXPECT_LE(stoppedAt, 0.05f);
    EXPECT_GT(stoppedAt, 0.05f - 0.15f * kHoistStep);

    ASSERT_TRUE(p.rtg->coupling.body->colliderInTrailer);
    p.gc->destinationCompleted = c.alreadyDone;
    p.Tap(UniInput::keycodeT);
    EXPECT_FALSE(p.rtg->coupling.containerConnected);
    EXPECT_EQ(p.Trailer()->containerObject.get(), box);
    EXPECT_NEAR(glm::length(box->transform().position() - p.PivotOf(p.Trailer())), 0.0f, 1e-3f);
    EXPECT_TRUE(p.drive->startAutoDrive);
    EXPECT_EQ(p.drive->targetSpeed, 15);
    EXPECT_TRUE(p.rtg->coupling.blockSpreaderDown);
    EXPECT_EQ(p.gc->destinationCompleted, c.alreadyDone + 1);
    EXPECT_EQ(p.gc->levelEndPanel->activeSelf(), c.ends);
  }
}

// Both automatic truck levels at the crane ask for five boxes and build five targets, each of
// them somewhere the spreader can be brought down onto: across within the winch bed's travel
// (along the block the crane drives to it) and above the spreader's lowest point.
TEST(RtgTest, TheAutomaticTruckLevelsBuildFiveTargetsAllInTheCranesReach) {
  for (int level : {19, 20})
    for (uint64_t seed : {1u, 2u, 7u}) {
      SCOPED_TRACE(std::to_string(level) + " seed " + std::to_string(seed));
      test::LevelFixture fx;
      GameController* gc = fx.Load(level, seed);
      ASSERT_TRUE(gc);
      RtgController* rtg = gc->rtgScript.get();
      ASSERT_TRUE(rtg);
      EXPECT_EQ(gc->destinationCount, 5);
      EXPECT_TRUE(gc->autodriveLevel);
      std::vector<SceneObject*> targets;
      if (level == 19) {
        for (auto* d : fx.scene().FindObjectsOfType<ContainerAtDestination>(false))
          if (d->targetActive) targets.push_back(&d->gameObject());
      } else {
        for (auto* a : fx.scene().FindObjectsOfType<MoveAndRotateArrow>(false))
          if (a->transform().parent() && a->gameObject().activeInHierarchy())
            targets.push_back(&a->transform().parent()->gameObject());
      }
      ASSERT_EQ(targets.size(), 5u);
      const Transform& crane = rtg->transform();
      const Transform& bed = rtg->RtgWinchbedTrans->transform();
      const float lowestPivot =
          (crane.position().y + bed.localPosition().y + kSpreaderBottom) - 1.295f;
      for (SceneObject* t : targets) {
        const Vec3 local = crane.inverseTransformPoint(t->transform().position());
        EXPECT_GE(local.x, kWinchbedMinus) << t->name;
        EXPECT_LE(local.x, kWinchbedPlus) << t->name;
        EXPECT_GE(t->transform().position().y, lowestPivot - 0.01f) << t->name;
      }
    }
}

// The gantry drives along its block, straight, the whole length a level may send it (the
// targets lie over all twelve rows, 12.77 m apart): nothing of the yard's stands in the
// corridor its legs and girders sweep.
TEST(RtgTest, TheGantryDrivesAlongItsBlock) {
  RtgPlay p(19, 3);
  ASSERT_TRUE(p.rtg);
  const Vec3 from = p.rtg->transform().position();
  p.Hold({UniInput::keycodeW}, 60 * 25);
  const Vec3 to = p.rtg->transform().position();
  EXPECT_GT(to.z - from.z, 40.0f);
  EXPECT_NEAR(DeltaAngle(Yaw(p.rtg->transform().rotation()), 0.0f), 0.0f, 1.0f);
}

}  // namespace
}  // namespace qs
