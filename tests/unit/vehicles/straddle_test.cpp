// The straddle carrier in the real level scene, worked through the platform input as a player
// works it: the hoist's two ends, lowering onto a trailer and onto a destination with the approach
// limiter, speed making the spreader forget a destination under it, a grip on three corners, a
// box taken from inside a line of stacks, and the fall off the yard. The machine is put where a
// test needs it (driving it there is the driving model's part).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigid_body.h"
#include "game/autoplay/autoplay_runner.h"
#include "game/autoplay/truck_manoeuvre.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/hud/alert_visibility_changer.h"
#include "game/input/uni_input.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/machine_models.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/straddle/straddle_controller.h"
#include "game/vehicles/truck/trailer_controller.h"
#include "scenario/level_fixture.h"

namespace qs {
namespace {

constexpr float kBoxHeight = 2.59f;
constexpr int kRampFrames = 45;  // a released key's scale falls to 0 within 0.625 s

// A straddle carrier level, loaded and handed to the player, and a player's ways with the machine.
class StraddlePlay {
 public:
  // Level 5 starts on the straddle carrier; level 6 on the truck, and the player switches.
  StraddlePlay(int level, uint64_t seed) {
    gc = fx.Load(level, seed);
    EXPECT_TRUE(gc);
    if (!gc) return;
    st = gc->straddleScript.get();
    EXPECT_TRUE(st);
    if (!st) return;
    car = st->vehicleScript.get();
    for (const char* e : {"fingerdown 1 640 360", "fingerup 1 640 360", "fingerdown 1 640 360",
                          "fingerup 1 640 360"})
      fx.Feed(e);
    fx.runUntil([&] { return gc->vehicles[size_t(gc->activeVehicle)].script->controlEnabled; },
                600);
    if (!st->controlEnabled) {
      gc->activeVehicle = kStraddle;
      gc->ChangeActiveVehicle();
      fx.Step(2);
    }
    EXPECT_TRUE(st->controlEnabled);
    // The keyboard scheme (a first run starts in the touch scheme): keys drive the ramps.
    UniInput::targeting = false;
    // The stacks settle onto each other (each tier is built a few centimetres up).
    fx.Step(90);
  }
  bool ok() const { return gc && st && car && st->controlEnabled; }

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
  // Holds the key until `done` holds (or maxFrames pass), lets go and waits for its ramp to end.
  bool HoldUntil(int key, const std::function<bool()>& done, int maxFrames = 900) {
    Down(key);
    const bool ok = done() || fx.runUntil(done, maxFrames);
    Up(key);
    fx.Step(kRampFrames);
    return ok;
  }
  void Hold(int key, int frames) {
    HoldUntil(
        key, [] { return false; }, frames);
  }

  // The machine stood with its spreader's middle over `spot` (world x, z), facing `yaw`; a
  // carried box comes along.
  void StandOver(const Vec3& spot, float yaw) {
    Transform& t = st->transform();
    const Quat r = QuatFromEuler(0, yaw, 0);
    const Vec3 to(spot.x, gc->yard->groundY, spot.z);
    SceneObject* carried = st->coupling.CarriedContainer();
    const Quat turn = r * glm::inverse(t.rotation());
    if (carried) {
      Transform& c = carried->transform();
      c.setPositionAndRotation(to + turn * (c.position() - t.position()), turn * c.rotation());
    }
    t.setPositionAndRotation(to, r);
    if (RigidBody* body = st->StrRigidbody.get(); body && !body->isKinematic()) {
      body->setVelocity(Vec3(0.0f));
      body->setAngularVelocity(Vec3(0.0f));
    }
    fx.Step(2);
  }

  float Travel() const { return st->spreaderVerticalMoveAmount; }
  float Underside() const { return st->StrSpreaderTrans->transform().position().y; }
  float PivotY() const { return st->coupling.spawnPivot->transform().position().y; }
  SceneObject* Marked() const { return gc->target1.get(); }

  // Lowers (X held) until the spreader has not moved for a quarter second.
  void LowerUntilStopped(int maxFrames = 900) {
    float last = Underside();
    int still = 0;
    HoldUntil(
        UniInput::keycodeX,
        [&] {
          const float now = Underside();
          still = std::fabs(now - last) < 1e-5f ? still + 1 : 0;
          last = now;
          return still >= 15;
        },
        maxFrames);
  }
  void RaiseToTop() {
    HoldUntil(UniInput::keycodeZ, [&] { return Travel() >= 0.0f; });
  }
  // Takes the box under the spreader: lower onto it, T, lift it right up.
  void TakeBoxAt(SceneObject* box, float yaw) {
    ASSERT_TRUE(box);
    StandOver(box->transform().position(), yaw);
    LowerUntilStopped();
    ASSERT_TRUE(st->coupling.GripHolds()) << "underside " << Underside() << " roof "
                                          << box->transform().position().y + kBoxHeight * 0.5f;
    Tap(UniInput::keycodeT);
    ASSERT_TRUE(st->coupling.containerConnected);
    ASSERT_EQ(st->coupling.CarriedContainer(), box);
    RaiseToTop();
  }
  int CornersInside() const {
    int n = 0;
    for (const auto* c : {&st->coupling.fl, &st->coupling.fr, &st->coupling.rl, &st->coupling.rr})
      if (*c && (*c)->colliderInContainer) ++n;
    return n;
  }
  // Every box of the level but `except`, with where it stands.
  std::vector<std::pair<SceneObject*, Vec3>> OtherBoxes(const SceneObject* except) const {
    std::vector<std::pair<SceneObject*, Vec3>> out;
    for (const Ref<SceneObject>& r : gc->objectRefList) {
      SceneObject* o = r.get();
      if (!o || o == except || !o->activeInHierarchy()) continue;
      if (!o->GetComponent<ConfigurableJoint>()) continue;
      out.push_back({o, o->transform().position()});
    }
    return out;
  }

  test::LevelFixture fx;
  GameController* gc = nullptr;
  StraddleController* st = nullptr;
  SimpleCarController* car = nullptr;
};

// Level 5 as it starts: the machine parked in the open cross lane, nothing under its spreader.
class StraddleTest : public testing::Test, public StraddlePlay {
 protected:
  StraddleTest() : StraddlePlay(5, 3) {}
};

TEST_F(StraddleTest, TheHoistStopsAtItsTopAndBottomAndTheRopesFollow) {
  ASSERT_TRUE(ok());
  const float top = st->StrSpreaderVector.y;
  // The ropes' lower end stays on the spreader's head block whatever the hoist's height, and
  // their upper end on the beam.
  auto ropeEnd = [&](float side) {
    const float len =
        st->StrRopeTrans->transform().localScale()[st->ropeAxis] * st->ropeLengthPerScale;
    return st->StrRopeTrans->transform().localPosition().y + side * len * 0.5f;
  };
  auto ropeGap = [&] {
    return ropeEnd(-1.0f) - st->StrSpreaderTrans->transform().localPosition().y;
  };
  const float ropeTop = ropeEnd(1.0f);
  const float gapAtTop = ropeGap();

  // At the top Z does nothing.
  Hold(UniInput::keycodeZ, 60);
  EXPECT_FLOAT_EQ(Travel(), 0.0f);
  EXPECT_FLOAT_EQ(st->StrSpreaderTrans->transform().localPosition().y, top);

  // Both held: lowering wins, and it runs the power take-off.
  Down(UniInput::keycodeZ);
  Down(UniInput::keycodeX);
  fx.Step(30);
  EXPECT_LT(Travel(), -0.1f);
  EXPECT_EQ(st->spreaderVerticalMoveDirection, -1);
  EXPECT_TRUE(car->ptoActive);
  EXPECT_GT(car->ptoScale, 0.3f);
  Up(UniInput::keycodeZ);
  // Full travel at 1.6 m/s.
  ASSERT_TRUE(fx.runUntil([&] { return Travel() <= -st->hoistTravel; }, 400));
  Up(UniInput::keycodeX);
  fx.Step(kRampFrames);
  const float bottom = Travel();
  EXPECT_GT(bottom, -st->hoistTravel - 0.03f);  // at most one frame's step past the end
  EXPECT_NEAR(ropeGap(), gapAtTop, 1e-3f);
  EXPECT_NEAR(ropeEnd(1.0f), ropeTop, 1e-3f);

  // At the bottom X does nothing.
  Hold(UniInput::keycodeX, 60);
  EXPECT_FLOAT_EQ(Travel(), bottom);

  // Back up, stopping at the top.
  Hold(UniInput::keycodeZ, 400);
  EXPECT_GE(Travel(), 0.0f);
  EXPECT_LT(Travel(), 0.03f);
  EXPECT_NEAR(ropeGap(), gapAtTop, 1e-3f);
}

TEST_F(StraddleTest, ACarriedBoxIsLoweredOntoTheTrailerToJustAboveItsPivot) {
  ASSERT_TRUE(ok());
  TakeBoxAt(Marked(), 0.0f);
  TrailerController* trailer = gc->trailerController.get();
  ASSERT_TRUE(trailer && trailer->containerPivot);
  SceneObject* pivot = trailer->containerPivot.get();
  StandOver(pivot->transform().position(), Yaw(trailer->transform().rotation()));
  EXPECT_FALSE(st->coupling.body->colliderInTrailer);

  // Down at full rate until half a metre above, then slower the closer it gets. The trailer is
  // seen while the box is still well above it.
  std::vector<std::pair<float, float>> seen;  // (height above the pivot, rate against full)
  float last = PivotY(), seenTrailerAt = 0.0f;
  Down(UniInput::keycodeX);
  fx.runUntil(
      [&] {
        if (st->coupling.body->colliderInTrailer && seenTrailerAt == 0.0f)
          seenTrailerAt = PivotY() - pivot->transform().position().y;
        const float now = PivotY(),
                    full = st->controls.hoistRate * UniInput::timeScale * UniInput::xScale;
        if (full > 0.0f && UniInput::xScale >= 0.99f)
          seen.push_back({last - pivot->transform().position().y, (last - now) / full});
        last = now;
        return false;
      },
      600);
  Up(UniInput::keycodeX);
  fx.Step(kRampFrames);
  EXPECT_GT(seenTrailerAt, 1.0f);
  const float d = PivotY() - pivot->transform().position().y;
  // At most the last slow step (5% of the rate and a little) below the clearance.
  EXPECT_GT(d, 0.05f - 0.005f);
  EXPECT_LT(d, 0.055f);
  int checked = 0;
  for (const auto& [above, rate] : seen) {
    if (above >= 0.6f) {
      EXPECT_NEAR(rate, 1.0f, 0.02f) << above;
    } else if (above > 0.1f && above < 0.45f) {
      EXPECT_NEAR(rate, above * 2.0f * 0.95f + 0.05f, 0.02f) << above;
      ++checked;
    }
  }
  EXPECT_GT(checked, 5);

  // Set down, it rides on the trailer at the pivot.
  Tap(UniInput::keycodeT);
  SceneObject* box = Marked();
  ASSERT_FALSE(st->coupling.containerConnected);
  EXPECT_LT(glm::length(box->transform().position() - pivot->transform().position()), 0.01f);
  EXPECT_EQ(box->GetComponent<ConfigurableJoint>()->connectedBody.get(),
            trailer->trailerRigidbody.get());
}

// A destination carried along under the spreader (a copy of the level's, on the machine): the
// limiter stops the lowering 0.05 above it; driven past 15 km/h the spreader forgets it and goes
// on down, and it stays forgotten after slowing down while still over it.
TEST_F(StraddleTest, SpeedForgetsADestinationUnderTheSpreader) {
  ASSERT_TRUE(ok());
  SceneObject* dest = fx.scene().Instantiate(*gc->containerDestination, Vec3(0.0f),
                                             Quat(1, 0, 0, 0), &st->transform());
  dest->SetActive(true);
  // A tier up, as on top of a box: the hoist reaches well below it.
  dest->transform().setLocalPosition({0, BoxMeasures::kHalfHeight + 2.62f, 0});
  dest->transform().setRotation(QuatFromEuler(90, 90, 0));
  fx.Step(2);
  EXPECT_FALSE(st->coupling.body->inContainerDestination);  // below the spreader's reach yet

  LowerUntilStopped();
  ASSERT_TRUE(st->coupling.body->inContainerDestination);
  const float stopped = PivotY() - dest->transform().position().y;
  EXPECT_GT(stopped, 0.05f - 0.005f);
  EXPECT_LT(stopped, 0.055f);
  // Up a little, still over it.
  const float low = Travel();
  HoldUntil(UniInput::keycodeZ, [&] { return Travel() >= low + 0.4f; });
  ASSERT_TRUE(st->coupling.body->inContainerDestination);

  Down(UniInput::keycodeW);
  ASSERT_TRUE(fx.runUntil([&] { return car->speedInKmH > 15.5f; }, 1200)) << car->speedInKmH;
  Up(UniInput::keycodeW);
  fx.Step(1);
  EXPECT_FALSE(st->coupling.body->inContainerDestination);
  Down(UniInput::keycodeS);
  ASSERT_TRUE(fx.runUntil([&] { return car->speedInKmH < 1.0f; }, 900));
  Up(UniInput::keycodeS);
  LowerUntilStopped();
  EXPECT_FALSE(st->coupling.body->inContainerDestination);
  EXPECT_LT(PivotY() - dest->transform().position().y, -0.5f) << "the limiter still acted";
}

TEST_F(StraddleTest, TWithThreeCornersInShowsTheHelpAndAttachesNothing) {
  ASSERT_TRUE(ok());
  SceneObject* box = Marked();
  ASSERT_TRUE(box);
  const Vec3 at = box->transform().position();
  // Turned a little and off the middle across: one front corner hangs over the box's side.
  StandOver(at + Vec3(0.15f, 0, 0), 1.5f);
  LowerUntilStopped();
  fx.Step(2);
  ASSERT_EQ(CornersInside(), 3);
  EXPECT_FALSE(st->coupling.colliderEntered);
  AlertVisibilityChanger* alert = gc->alertTextScript.get();
  ASSERT_TRUE(alert);
  alert->StopAlert();
  Tap(UniInput::keycodeT);
  EXPECT_FALSE(st->coupling.containerConnected);
  EXPECT_TRUE(alert->running);
  EXPECT_NEAR(alert->time, 5.0f, 0.1f);
  ASSERT_TRUE(alert->alertText);
  EXPECT_EQ(alert->alertText->text, GameSceneLoader::spreaderHelpName);
  EXPECT_FALSE(st->coupling.body->triggerLock);
  EXPECT_EQ(box->GetComponent<ConfigurableJoint>()->connectedBody.get(), nullptr);
  // Lifting leaves the box where it stood (it may settle onto its stack, a few centimetres).
  RaiseToTop();
  const Vec3 moved = box->transform().position() - at;
  EXPECT_LT(glm::length(Vec2(moved.x, moved.z)), 0.01f);
  EXPECT_LT(std::fabs(moved.y), 0.04f);
}

// The marked box of a line, whatever its tier and place in the line: gripped and lifted out, it
// comes up alone and nothing around it moves.
TEST(StraddleLinesTest, ABoxIsTakenFromItsLineWithoutTouchingItsNeighbours) {
  for (uint64_t seed : {1, 2, 5}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    StraddlePlay p(5, seed);
    ASSERT_TRUE(p.ok());
    SceneObject* box = p.Marked();
    ASSERT_TRUE(box);
    const auto others = p.OtherBoxes(box);
    int near = 0;
    for (const auto& [o, pos] : others)
      if (glm::length(pos - box->transform().position()) < 14.0f) ++near;
    EXPECT_GT(near, 0) << "a box with no neighbours tells nothing";
    const float yaw = seed % 2 ? 0.0f : 180.0f;
    p.TakeBoxAt(box, yaw);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(p.st->coupling.body->containerCount, 0) << "the box under it was forgotten";
    EXPECT_GT(box->transform().position().y - p.gc->yard->groundY, 6.4f);
    p.fx.Step(30);
    for (const auto& [o, pos] : others)
      EXPECT_LT(glm::length(o->transform().position() - pos), 0.01f) << o->name;
  }
}

// With the ground taken away the machine falls; the level is lost as it passes 5 below its start
// height, not before.
TEST(StraddleFallTest, FiveBelowTheStartIsGameOver) {
  StraddlePlay p(5, 3);
  ASSERT_TRUE(p.ok());
  SceneObject* ground = p.fx.scene().Find("GroundCollider");
  ASSERT_TRUE(ground);
  ground->SetActive(false);
  const float start = p.st->initYPosition;
  float last = p.st->transform().position().y;
  ASSERT_TRUE(p.fx.runUntil(
      [&] {
        if (p.gc->gameOverPanelObj->activeSelf()) return true;
        last = p.st->transform().position().y;
        return false;
      },
      300));
  EXPECT_EQ(Time::timeScale(), 0.0f);
  // The last height seen before the loss: within a frame's fall of the line.
  EXPECT_GT(last, start - 5.0f - 0.01f);
  EXPECT_LT(last, start - 4.6f);
  // The machine is put back at its start.
  EXPECT_NEAR(p.st->transform().position().y, start, 0.05f);
}

// ---- The autoplay's straddle carrier ------------------------------------------------------

// A level played by the autoplay with a row of the test's own.
class StraddleRun {
 public:
  StraddleRun(const AutoplayLevel& row, uint64_t seed) : row_(row) {
    // The driver's log on stderr, to see a run that goes wrong.
    if (std::getenv("QUAYSIDE_TEST_LOG")) Log::SetVerbose(true);
    gc = fx.Load(row.level, seed);
    runner = std::make_unique<AutoplayRunner>(row_, &fx.input);
    FrameLoop::AddModule(runner.get());
  }
  ~StraddleRun() { FrameLoop::RemoveModule(runner.get()); }

  test::LevelFixture fx;
  AutoplayLevel row_;
  GameController* gc = nullptr;
  std::unique_ptr<AutoplayRunner> runner;
};

bool RidesOn(const SceneObject* box, const TrailerController* trailer) {
  const auto* j = box ? box->GetComponent<ConfigurableJoint>() : nullptr;
  return j && trailer && j->connectedBody.get() == trailer->trailerRigidbody.get();
}

// Level 5's first step: the marked box taken out of its line and set on the port truck's
// trailer where the truck stands; the run then boards the truck for the next step.
TEST(StraddleAutoplayTest, TakesTheMarkedBoxFromItsLineOntoTheTrailer) {
  // Seed 2 puts the box 110 m deep in its line: the carrier leaves it on through the far end.
  for (uint64_t seed : {1, 2}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const AutoplayLevel row{5,
                            {{{kStraddle, PickUpFrom::kMarkedOnLine, SetDownAt::kTrailer},
                              {kPortTruck, PickUpFrom::kNone, SetDownAt::kTrailerPlace}}}};
    StraddleRun run(row, seed);
    ASSERT_TRUE(run.gc);
    SceneObject* box = run.gc->target1.get();
    TrailerController* trailer = run.gc->trailerController.get();
    ASSERT_TRUE(box && trailer);
    const bool handed = run.fx.runUntil(
        [&] { return run.gc->activeVehicle == kPortTruck || run.runner->done(); }, 60 * 300);
    ASSERT_TRUE(handed) << "not done by " << run.gc->timeElapsed << " s";
    EXPECT_FALSE(run.runner->done());
    EXPECT_TRUE(RidesOn(box, trailer));
    const Vec3 off = box->transform().position() - trailer->containerPivot->transform().position();
    EXPECT_LT(glm::length(off), 0.05f);
    std::printf("level 5 seed %llu: on the trailer at %.1f s\n",
                static_cast<unsigned long long>(seed), run.gc->timeElapsed);
  }
}

// Level 6's straddle step, with the loaded truck parked where its driver leaves it: beside the
// carrier (parallel and facing the same way, the box 7 m out to the roomier side and 3.2 m
// toward the trailer's tail: the carrier comes round behind the tail and in over it), or in line
// ahead of it facing it (the carrier drives on over the tractor, takes the box and leaves off the
// trailer's tail, turning round in the open beyond it). Either way the box ends on the
// destination, which wins the level, and the carrier never stands stuck on its way there.
// Head-on it takes the box facing against the trailer's way, not round at its tail.
TEST(StraddleAutoplayTest, TakesTheBoxOffTheTrailerOntoTheDestination) {
  struct Case {
    const char* name;
    bool headOn;
  };
  for (const Case c : {Case{"beside", false}, Case{"head-on", true}}) {
    SCOPED_TRACE(c.name);
    const AutoplayLevel row{6,
                            {{{kStraddle, PickUpFrom::kTrailer, SetDownAt::kDestinationOnLine}}}};
    StraddleRun run(row, 1);
    ASSERT_TRUE(run.gc);
    TrailerController* trailer = run.gc->trailerController.get();
    SceneObject* truck = run.gc->vehicles[kPortTruck].obj.get();
    SceneObject* straddle = run.gc->vehicles[kStraddle].obj.get();
    ASSERT_TRUE(trailer && truck && straddle && run.gc->target4);
    // Truck and trailer turned and moved together about the box's place.
    const Transform& s = straddle->transform();
    const float sYaw = std::atan2(s.forward().x, s.forward().z) / kDeg2Rad;
    const Quat turn = QuatFromEuler(0, c.headOn ? sYaw + 180.0f : 90.0f, 0) *
                      glm::inverse(truck->transform().rotation());
    const Vec3 tail = turn * trailer->transform().forward() * -1.0f;
    const HandOverMark h = StraddleHeadOnMark(Vec2(s.position().x, s.position().z),
                                              Vec2(s.forward().x, s.forward().z));
    const Vec3 mark =
        c.headOn ? Vec3(h.mark.x, 0.0f, h.mark.y) : s.position() + Vec3(0, 0, 7.0f) + tail * 3.2f;
    const Vec3 pivot = trailer->containerPivot->transform().position();
    for (SceneObject* o : {truck, &trailer->gameObject()}) {
      Transform& t = o->transform();
      const Vec3 p = mark + turn * (t.position() - pivot);
      t.setPositionAndRotation(Vec3(p.x, t.position().y, p.z), turn * t.rotation());
      // Parked: no driver is left on the truck to hold it there.
      if (auto* b = o->GetComponent<RigidBody>()) b->setIsKinematic(true);
    }
    run.fx.Step(2);
    SceneObject* box = trailer->InstantiateContainer(run.gc->containerObjects);
    ASSERT_TRUE(box);
    run.fx.Step(30);
    ASSERT_TRUE(RidesOn(box, trailer));
    // Carrying the box away from the trailer and still far from the destination, the carrier
    // keeps moving: standing this long there means it has run into something (the driver backs
    // off after 3 s).
    const Vec3 at = run.gc->target4->transform().position();
    const Vec3 from = box->transform().position();
    auto apart = [](Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); };
    float standing = 0.0f, longest = 0.0f, facing = 0.0f;
    const Vec3 trailerWay = trailer->transform().forward();
    Vec3 last = s.position();
    // The run boards the carrier with the switch key, as after the truck's step.
    const bool won = run.fx.runUntil(
        [&] {
          const Vec3 b = box->transform().position();
          if (facing == 0.0f && !RidesOn(box, trailer)) facing = glm::dot(s.forward(), trailerWay);
          standing = glm::length(s.position() - last) < 0.001f ? standing + 1.0f / 60 : 0.0f;
          if (apart(b, from) > 3.0f && apart(b, at) > 20.0f) longest = std::max(longest, standing);
          last = s.position();
          return run.runner->done() || run.gc->levelCompletedObj->activeInHierarchy();
        },
        60 * 300);
    ASSERT_TRUE(won) << "not done by " << run.gc->timeElapsed << " s";
    EXPECT_TRUE(run.gc->levelCompletedObj->activeInHierarchy());
    EXPECT_NEAR(box->transform().position().x, at.x, 0.3f);
    EXPECT_NEAR(box->transform().position().z, at.z, 0.3f);
    EXPECT_LT(longest, 2.5f) << "the loaded carrier stood " << longest << " s on its way";
    EXPECT_GT(c.headOn ? -facing : facing, 0.99f) << "facing the trailer's way by " << facing;
    std::printf("level 6 seed 1, truck %s: on the destination at %.1f s\n", c.name,
                run.gc->timeElapsed);
  }
}

}  // namespace
}  // namespace qs
