// The ship crane in the real level scene, worked through the platform input: the limits of its
// rail travel, trolley and hoist and the two rules that tie the trolley and the hoist together,
// A and D held together at the end of the rails, the ropes following the spreader, the reset,
// a box taken from the ship's lowest tier, the last box set on the automatic truck ending the
// level, the leg collider the levels show and hide, and the autoplay working the port truck's
// trailer parked under the crane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigid_body.h"
#include "game/autoplay/autoplay_runner.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/input/uni_input.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/ship_crane/ship_crane_controller.h"
#include "game/vehicles/truck/trailer_controller.h"
#include "scenario/level_fixture.h"

namespace qs {
namespace {

constexpr float kBoxHeight = 2.59f;
constexpr int kRampFrames = 45;  // a released key's scale falls to 0 within 0.625 s

class ShipCranePlay {
 public:
  void Start(int level, uint64_t seed) {
    gc = fx.Load(level, seed);
    ASSERT_TRUE(gc);
    sc = gc->shipCraneScript.get();
    ASSERT_TRUE(sc);
    ASSERT_EQ(gc->activeVehicle, kShipCrane);
    // Past the fly-over: a double tap skips it and hands the crane over.
    for (const char* e : {"fingerdown 1 640 360", "fingerup 1 640 360", "fingerdown 1 640 360",
                          "fingerup 1 640 360"})
      fx.Feed(e);
    ASSERT_TRUE(fx.runUntil([&] { return sc->controlEnabled; }, 600));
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

  // Puts the three motions where a test starts from, as if driven there: each part's position
  // and its travel move together.
  void Place(float rail, float trolley, float hoist) {
    sc->SCMainBodyVector.z += rail - sc->mainBodyMoveAmount;
    sc->mainBodyMoveAmount = rail;
    sc->SCWinchbedVector.x += trolley - sc->SCWinchedMoveAmount;
    sc->SCWinchedMoveAmount = trolley;
    sc->SCSpreaderVector.y += hoist - sc->SCSpreaderMoveAmount;
    sc->SCSpreaderMoveAmount = hoist;
    fx.Step(2);
  }
  // The rail travel and trolley travel that bring the spreader's middle over a world point.
  void PlaceOver(const Vec3& at, float hoist) {
    const Vec3 spr = Spreader().position();
    Place(sc->RailTravel() + (at.z - spr.z), sc->TrolleyTravel() + (at.x - spr.x), hoist);
  }
  Transform& Spreader() const { return sc->SCSpreaderTrans->transform(); }
  float Underside() const { return Spreader().position().y; }

  // Lowers with X until `done`, then lets go.
  bool LowerUntil(const std::function<bool()>& done) {
    return HoldUntil(UniInput::keycodeX, done, 1500);
  }
  // Lowers with X until the spreader comes to rest (on what it stands on, or at its limit).
  void LowerToRest() {
    float last = Underside();
    int still = 0;
    HoldUntil(
        UniInput::keycodeX,
        [&] {
          const float now = Underside();
          still = std::fabs(now - last) < 1e-4f ? still + 1 : 0;
          last = now;
          return still >= 20;
        },
        1500);
  }
  void RaiseToTop() {
    HoldUntil(
        UniInput::keycodeZ, [&] { return sc->HoistTravel() >= sc->spreaderUpLimit - 0.05f; }, 900);
  }

  // Every box standing in the ship's area, by its world box.
  std::vector<SceneObject*> ShipBoxes() const {
    std::vector<SceneObject*> out;
    const Pose* corner = gc->yard->corner("containerShip");
    if (!corner) return out;
    const Vec3 c = corner->position;
    for (RigidBody* body : fx.scene().FindObjectsOfType<RigidBody>()) {
      SceneObject* o = &body->gameObject();
      if (o->transform().parent() != nullptr) continue;
      if (o->tag != "Container" && o->tag != "Untagged") continue;
      const Vec3 p = o->transform().position();
      if (p.x < c.x - 1.0f || p.x > c.x + 15 * 2.53f || p.z < c.z - 7.0f ||
          p.z > c.z + 9 * 12.77f || p.y < c.y - 0.5f)
        continue;
      out.push_back(o);
    }
    return out;
  }
  // The top box of each stack of the ship, with the tier it stands on (0 = on the deck).
  struct StackTop {
    SceneObject* box;
    int tier;
  };
  std::vector<StackTop> ShipStackTops() const {
    const float deckY = gc->yard->corner("containerShip")->position.y;
    std::vector<SceneObject*> all = ShipBoxes();
    std::vector<StackTop> tops;
    // A destination stands where a stack's top box would.
    std::vector<SceneObject*> above = all;
    for (SceneObject* d : fx.scene().FindObjectsWithTag("ContainerDestination")) above.push_back(d);
    for (SceneObject* b : all) {
      const Vec3 p = b->transform().position();
      bool covered = false;
      for (SceneObject* o : above) {
        const Vec3 q = o->transform().position();
        if (o != b && std::fabs(q.x - p.x) < 1.0f && std::fabs(q.z - p.z) < 3.0f &&
            q.y > p.y + 1.0f)
          covered = true;
      }
      if (!covered) tops.push_back({b, int(std::lround((p.y - deckY) / 2.62f))});
    }
    return tops;
  }

  test::LevelFixture fx;
  GameController* gc = nullptr;
  ShipCraneController* sc = nullptr;
};

class ShipCraneTest : public testing::Test, public ShipCranePlay {
 protected:
  void SetUp() override { Start(23, 1); }
};

// Each motion run into its end stops there, within one frame's step; the hoist's lower end
// depends on whether the trolley is out over the ship.
TEST_F(ShipCraneTest, EachMotionStopsAtItsLimit) {
  const float overShip = sc->winchbedDeckFrom;
  ASSERT_GT(overShip, 5.0f);
  // A clear spot between the quay edge and the ship's near column, and one over the quay.
  const float water = overShip + 0.3f, quay = overShip - 0.3f;
  struct Case {
    const char* what;
    int key;
    float rail, trolley, hoist;  // where it starts
    std::function<float(const ShipCraneController&)> value;
    float limit;
  };
  const auto rail = [](const ShipCraneController& c) { return c.RailTravel(); };
  const auto trolley = [](const ShipCraneController& c) { return c.TrolleyTravel(); };
  const auto hoist = [](const ShipCraneController& c) { return c.HoistTravel(); };
  const Case cases[] = {
      {"A to the forward rail end", UniInput::keycodeA, 66.0f, 0, 0, rail, 69.5f},
      {"D to the back rail end", UniInput::keycodeD, -29.5f, 0, 0, rail, -33.0f},
      {"W to the boom's end", UniInput::keycodeW, 0, 57.0f, 0, trolley, 60.0f},
      {"S to the landward end", UniInput::keycodeS, 0, -4.0f, 0, trolley, -7.3f},
      {"Z to the top", UniInput::keycodeZ, 0, 0, -3.0f, hoist, 1.0f},
      {"X over the quay: a box's roof on the ground", UniInput::keycodeX, 0, quay, -32.0f, hoist,
       -35.2f},
      {"X out over the ship: the full depth", UniInput::keycodeX, 0, water, -37.0f, hoist, -40.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place(c.rail, c.trolley, c.hoist);
    const bool rising = c.limit > c.value(*sc);
    Hold(c.key, 240);
    const float v = c.value(*sc);
    // Reached, and passed by at most one full-press frame's step (the hoist's, 6 cm, is the
    // largest).
    if (rising) {
      EXPECT_GE(v, c.limit - 1e-4f);
      EXPECT_LT(v, c.limit + 0.07f);
    } else {
      EXPECT_LE(v, c.limit + 1e-4f);
      EXPECT_GT(v, c.limit - 0.07f);
    }
  }
}

// With the spreader down at the quay's lowest, the trolley cannot be drawn back (it would drag
// the spreader through what it stands on), but still runs out; raised a little, it runs back.
TEST_F(ShipCraneTest, ALowSpreaderKeepsTheTrolleyFromRunningBack) {
  Place(0, 10.0f, -33.0f);
  Hold(UniInput::keycodeX, 200);
  ASSERT_LE(sc->HoistTravel(), sc->spreaderDownGroundLimit);
  const float at = sc->TrolleyTravel();
  Hold(UniInput::keycodeS, 120);
  EXPECT_FLOAT_EQ(sc->TrolleyTravel(), at);
  Hold(UniInput::keycodeW, 120);
  EXPECT_GT(sc->TrolleyTravel(), at + 1.0f);
  HoldUntil(UniInput::keycodeZ, [&] { return sc->HoistTravel() > sc->spreaderDownGroundLimit; });
  const float out = sc->TrolleyTravel();
  Hold(UniInput::keycodeS, 120);
  EXPECT_LT(sc->TrolleyTravel(), out - 1.0f);
}

// A held with D: A wins while it can act; at the rail's end D acts instead and takes the crane
// back (whereupon A acts again): held together there, the crane never passes the end.
TEST_F(ShipCraneTest, AAndDHeldTogetherAtTheRailEndMoveTheCraneBack) {
  const float startZ = sc->transform().position().z;
  Place(60.0f, 0, 0);
  Down(UniInput::keycodeA);
  Down(UniInput::keycodeD);
  fx.Step(60);
  EXPECT_GT(sc->RailTravel(), 60.5f);  // A wins
  Place(sc->railForwardLimit, 0, 0);
  int back = 0;
  float most = sc->RailTravel();
  for (int i = 0; i < 30; ++i) {
    fx.Step(1);
    back += sc->SCMainBodyMoveDirection == -1;
    most = std::max(most, sc->RailTravel());
  }
  EXPECT_GE(back, 10);
  EXPECT_LE(most, sc->railForwardLimit + 0.05f);
  EXPECT_NEAR(sc->transform().position().z - startZ, sc->RailTravel(), 1e-3f);
  Up(UniInput::keycodeA);
  Up(UniInput::keycodeD);
}

// The ropes stretch with the hoist so that their top stays at the trolley's hoist point, and a
// reset brings crane, trolley, spreader, ropes and camera pivot back as built.
TEST_F(ShipCraneTest, RopesFollowTheSpreaderAndAResetPutsEverythingBack) {
  Transform& rope = sc->SCRopeTrans->transform();
  Transform& trolley = sc->SCWinchbedTrans->transform();
  const Vec3 crane0 = sc->transform().position(), trolley0 = trolley.localPosition();
  const Vec3 spreader0 = Spreader().localPosition(), rope0 = rope.localPosition();
  const Vec3 scale0 = rope.localScale();
  const float hoistPoint = rope.position().y + rope.localScale().y * sc->ropeLengthPerScale * 0.5f;
  Place(12.0f, 20.0f, 0);
  Hold(UniInput::keycodeX, 300);
  ASSERT_LT(sc->HoistTravel(), -10.0f);
  const float top = rope.position().y + rope.localScale().y * sc->ropeLengthPerScale * 0.5f;
  EXPECT_NEAR(top, hoistPoint, 0.01f);
  // The rope's bottom is at the spreader's head.
  const float bottom = rope.position().y - rope.localScale().y * sc->ropeLengthPerScale * 0.5f;
  EXPECT_NEAR(top - bottom, hoistPoint - Underside() - 0.95f, 0.02f);
  // The camera pivot is at the spreader's height, over the crane's middle.
  const Vec3 pivot = sc->SCOutCamPivotTrans->transform().localPosition();
  EXPECT_NEAR(sc->SCOutCamPivotTrans->transform().position().y, Underside(), 1e-3f);
  EXPECT_FLOAT_EQ(pivot.x, 0.0f);
  EXPECT_FLOAT_EQ(pivot.z, 0.0f);

  sc->InitVehicle();
  EXPECT_FALSE(sc->controlEnabled);
  EXPECT_LT(glm::length(sc->transform().position() - crane0), 1e-3f);
  EXPECT_LT(glm::length(trolley.localPosition() - trolley0), 1e-3f);
  EXPECT_LT(glm::length(Spreader().localPosition() - spreader0), 1e-3f);
  EXPECT_LT(glm::length(rope.localPosition() - rope0), 1e-3f);
  EXPECT_LT(glm::length(rope.localScale() - scale0), 1e-4f);
  EXPECT_FLOAT_EQ(sc->RailTravel(), 0.0f);
  EXPECT_FLOAT_EQ(sc->TrolleyTravel(), 0.0f);
  EXPECT_FLOAT_EQ(sc->HoistTravel(), 0.0f);
}

// A box on the ship's deck, under no other: lowered onto, gripped with a diagonal pair, taken
// as a square copy centred under the spreader, and lifted clear.
TEST_F(ShipCraneTest, ABoxIsTakenFromTheShipsLowestTier) {
  SceneObject* box = nullptr;
  for (const StackTop& t : ShipStackTops())
    if (t.tier == 0 && (!box || t.box->transform().position().x < box->transform().position().x))
      box = t.box;
  ASSERT_TRUE(box) << "no single box on the deck with this seed";
  const Vec3 at = box->transform().position();
  // A little off its middle along it (across, a corner would reach into the next stack; further
  // along, the far corners would pass the box's end): the copy is centred under the spreader.
  PlaceOver(at + Vec3(0, 0, -0.2f), 0);
  ASSERT_GE(sc->TrolleyTravel(), sc->winchbedDeckFrom);
  ASSERT_TRUE(LowerUntil([&] { return sc->coupling.colliderEntered; }))
      << "underside " << Underside() << " roof " << at.y + kBoxHeight * 0.5f << " at " << at.x
      << " " << at.z << " spreader " << Spreader().position().x << " " << Spreader().position().z;
  EXPECT_NEAR(Underside(), at.y + kBoxHeight * 0.5f, 0.3f);
  Tap(UniInput::keycodeT);
  ASSERT_TRUE(sc->coupling.containerConnected);
  SceneObject* copy = sc->coupling.CarriedContainer();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy, sc->coupling.containerObject.get());
  EXPECT_NEAR(
      std::fabs(DeltaAngle(Yaw(copy->transform().rotation()), Yaw(Spreader().rotation()) + 90.0f)),
      0.0f, 0.5f);
  const Vec3 held = copy->transform().position();
  EXPECT_NEAR(held.x, Spreader().position().x, 0.05f);
  EXPECT_NEAR(held.z, Spreader().position().z, 0.05f);
  RaiseToTop();
  EXPECT_GT(copy->transform().position().y, at.y + 8 * 2.62f + kBoxHeight);
  EXPECT_NEAR(copy->transform().position().y, Underside() - kBoxHeight * 0.5f, 0.1f);
}

// Pressing T with nothing gripped only shows the help; the crane keeps whatever it had.
TEST_F(ShipCraneTest, TWithNothingToGripShowsTheHelp) {
  Place(0, 30.0f, 0);
  Tap(UniInput::keycodeT);
  EXPECT_FALSE(sc->coupling.containerConnected);
  EXPECT_FALSE(sc->coupling.colliderEntered);
}

// In the loading level, the crane takes a box from the ship and sets it on the automatic
// truck waiting under it: the trailer carries it, the truck drives on, the delivery counts,
// and with the last one the level ends.
TEST(ShipCraneLevelTest, TheLastBoxOnTheAutomaticTrailerEndsTheLevel) {
  ShipCranePlay p;
  p.Start(24, 2);
  GameController* gc = p.gc;
  ShipCraneController* sc = p.sc;
  SimpleCarController* truck = gc->truckAutoController.get();
  TrailerController* trailer = gc->trailerAutoController.get();
  ASSERT_TRUE(truck && trailer && trailer->containerPivot);
  // The truck comes to a stop under the crane.
  ASSERT_TRUE(p.fx.runUntil(
      [&] {
        const Vec3 t = trailer->containerPivot->transform().position();
        return !truck->startAutoDrive && std::fabs(t.z - sc->transform().position().z) < 3.0f;
      },
      6000));
  p.fx.Step(60);
  // A marked box: the approach limiter stops the spreader on its roof.
  SceneObject* box = gc->target1.get();
  ASSERT_TRUE(box);
  p.PlaceOver(box->transform().position(), 0);
  ASSERT_TRUE(p.LowerUntil([&] { return sc->coupling.colliderEntered; }));
  p.Tap(UniInput::keycodeT);
  ASSERT_TRUE(sc->coupling.containerConnected);
  SceneObject* carried = sc->coupling.CarriedContainer();
  p.RaiseToTop();
  p.PlaceOver(trailer->containerPivot->transform().position(), sc->HoistTravel());
  // Lowered onto the trailer, the box stops just over its place.
  p.LowerToRest();
  const float pivotY = trailer->containerPivot->transform().position().y;
  EXPECT_NEAR(carried->transform().position().y - pivotY, 0.05f, 0.03f);

  gc->destinationCompleted = gc->destinationCount - 1;
  p.Tap(UniInput::keycodeT);
  EXPECT_FALSE(sc->coupling.containerConnected);
  EXPECT_EQ(trailer->containerObject.get(), carried);
  EXPECT_TRUE(sc->coupling.blockSpreaderDown);
  EXPECT_TRUE(truck->startAutoDrive);
  EXPECT_EQ(truck->targetSpeed, 15);
  EXPECT_EQ(gc->destinationCompleted, gc->destinationCount);
  ASSERT_TRUE(gc->levelEndPanel);
  EXPECT_TRUE(gc->levelEndPanel->activeSelf());
}

// The leg collider: level 1 shows it, the levels between leave it as it was, the ship crane's
// automatic-truck levels hide it.
TEST(ShipCraneLevelTest, TheLegColliderIsShownAndHiddenAsTheLevelsAsk) {
  test::LevelFixture fx;
  GameController* gc = fx.Load(1, 3);
  ASSERT_TRUE(gc && gc->shipCraneScript && gc->shipCraneScript->legCollider);
  SceneObject* legs = gc->shipCraneScript->legCollider.get();
  EXPECT_TRUE(legs->activeSelf()) << "level 1";
  struct Step {
    int level;
    bool shown;
  };
  for (const Step& s : {Step{2, true}, Step{23, false}, Step{1, true}, Step{24, false}}) {
    GameSceneLoader::LevelNumber = s.level;
    gc->OnRetryClick();
    fx.Step(1);
    EXPECT_EQ(legs->activeSelf(), s.shown) << "level " << s.level;
  }
}

// The port truck's trailer under the crane, worked by the autoplay: the truck stands on the quay
// lane where a player would have parked it (within the crane's reach, a little off the lane's
// middle and off square, at either end of the crane's start, facing either way), and the run
// boards the crane from it with the switch key. Taken off the trailer, the box goes to the
// ship's destination and wins the level; taken from the ship, it is set on the trailer, the
// spreader goes up out of the way and the run boards the truck again for its drive on.
struct ParkCase {
  int level;
  uint64_t seed;
  float across;   // off the lane's middle, metres (toward the ship positive)
  float along;    // box centre from the crane's start along the rails, metres
  float heading;  // the truck's yaw, degrees (0 faces along +z)
  // The box set on the trailer by another machine, which leaves it standing on the seat without
  // the trailer holding it: the crane sees it there as a player does.
  bool setByAnother = false;
};

class PortTrailerRun {
 public:
  PortTrailerRun(const ParkCase& c, const AutoplayLevel& row) : row_(row) {
    if (std::getenv("QUAYSIDE_TEST_LOG")) Log::SetVerbose(true);
    // A run earlier in the process may have ended on a key still down (the level ends on the
    // frame of a press): each run starts with every key up, as a fresh launch does.
    Input::ResetForTests();
    UniInput::ResetForTests();
    Input::UseBackend(&fx.input);
    gc = fx.Load(c.level, c.seed);
    runner = std::make_unique<AutoplayRunner>(row_, &fx.input);
    FrameLoop::AddModule(runner.get());
  }
  ~PortTrailerRun() { FrameLoop::RemoveModule(runner.get()); }

  // Truck and trailer turned and moved together so that the trailer's box place stands at
  // `mark` with the truck facing `heading`, at rest.
  void Park(const Vec3& mark, float heading) {
    TrailerController* trailer = gc->trailerController.get();
    SceneObject* truck = gc->vehicles[kPortTruck].obj.get();
    const Quat turn = QuatFromEuler(0, heading, 0) * glm::inverse(truck->transform().rotation());
    const Vec3 pivot = trailer->containerPivot->transform().position();
    for (SceneObject* o : {truck, &trailer->gameObject()}) {
      Transform& t = o->transform();
      const Vec3 p = mark + turn * (t.position() - pivot);
      t.setPositionAndRotation(Vec3(p.x, t.position().y, p.z), turn * t.rotation());
      if (auto* b = o->GetComponent<RigidBody>()) {
        b->setVelocity(Vec3(0.0f));
        b->setAngularVelocity(Vec3(0.0f));
      }
    }
  }

  test::LevelFixture fx;
  AutoplayLevel row_;
  GameController* gc = nullptr;
  std::unique_ptr<AutoplayRunner> runner;
};

// Where the case parks the box place: on the quay lane between the crane's legs, which its
// trolley spans, measured from the crane's start along the rails.
Vec3 ParkMark(const GameController& gc, const ParkCase& c) {
  const SurfaceData* lane = nullptr;
  for (const SurfaceData& s : gc.yard->surfaces)
    if (s.name == "stsLaneB") lane = &s;
  EXPECT_TRUE(lane) << "no quay lane under the crane";
  const Vec3 crane = gc.shipCraneScript->initialPosition;
  const float x = lane ? lane->area.pose.position.x : crane.x;
  return Vec3(x + c.across, gc.yard->groundY, crane.z + c.along);
}

bool RidesOn(const SceneObject* box, const TrailerController* trailer) {
  const auto* j = box ? box->GetComponent<ConfigurableJoint>() : nullptr;
  return j && trailer && j->connectedBody.get() == trailer->trailerRigidbody.get();
}

class OffThePortTrailer : public testing::TestWithParam<ParkCase> {};

TEST_P(OffThePortTrailer, TheBoxGoesToTheShipsDestination) {
  const ParkCase c = GetParam();
  PortTrailerRun run(
      c, {c.level, {{{kShipCrane, PickUpFrom::kTrailer, SetDownAt::kDestinationInArea}}}});
  GameController* gc = run.gc;
  ASSERT_TRUE(gc && gc->trailerController && gc->shipCraneScript && gc->target2);
  run.Park(ParkMark(*gc, c), c.heading);
  run.fx.Step(2);
  TrailerController* trailer = gc->trailerController.get();
  SceneObject* box = trailer->InstantiateContainer(gc->containerObjects);
  ASSERT_TRUE(box);
  if (c.setByAnother) trailer->containerObject = nullptr;
  run.fx.Step(30);
  ASSERT_TRUE(RidesOn(box, trailer));
  ASSERT_EQ(trailer->containerObject.get(), c.setByAnother ? nullptr : box);
  const Vec3 dest = gc->target2->transform().position();
  Ref<SceneObject> carried;
  const bool won = run.fx.runUntil(
      [&] {
        if (gc->shipCraneScript->coupling.containerConnected)
          carried = gc->shipCraneScript->coupling.CarriedContainer();
        return gc->levelCompletedObj->activeInHierarchy() || gc->levelEndPanel->activeSelf();
      },
      60 * 200);
  ASSERT_TRUE(won) << "not done by " << gc->timeElapsed << " s";
  EXPECT_TRUE(gc->levelCompletedObj->activeInHierarchy());
  ASSERT_TRUE(carried) << "never gripped";
  const Vec3 at = carried->transform().position();
  EXPECT_NEAR(at.x, dest.x, 0.3f);
  EXPECT_NEAR(at.z, dest.z, 0.3f);
  std::printf(
      "level %d seed %llu, parked %+.2f / %+.1f m at %.1f deg: on the destination at %.1f s\n",
      c.level, static_cast<unsigned long long>(c.seed), c.across, c.along, c.heading,
      gc->timeElapsed);
}

INSTANTIATE_TEST_SUITE_P(Parked, OffThePortTrailer,
                         testing::Values(ParkCase{15, 1, 0.35f, 6.5f, 1.5f},
                                         ParkCase{15, 3, 1.2f, 35.0f, 3.0f},
                                         ParkCase{15, 2, -0.4f, -7.3f, 180.5f, true}),
                         [](const auto& i) {
                           return "level" + std::to_string(i.param.level) + "seed" +
                                  std::to_string(i.param.seed);
                         });

class OntoThePortTrailer : public testing::TestWithParam<ParkCase> {};

TEST_P(OntoThePortTrailer, TheMarkedBoxIsSetOnTheTrailerAndTheTruckBoarded) {
  const ParkCase c = GetParam();
  PortTrailerRun run(c, {c.level,
                         {{{kShipCrane, PickUpFrom::kMarkedInArea, SetDownAt::kTrailer},
                           {kPortTruck, PickUpFrom::kNone, SetDownAt::kNextMachine}}}});
  GameController* gc = run.gc;
  ASSERT_TRUE(gc && gc->trailerController && gc->shipCraneScript && gc->target1);
  run.Park(ParkMark(*gc, c), c.heading);
  run.fx.Step(2);
  TrailerController* trailer = gc->trailerController.get();
  const ShipCraneController* sc = gc->shipCraneScript.get();
  bool crane = false;
  const bool back = run.fx.runUntil(
      [&] {
        crane = crane || gc->activeVehicle == kShipCrane;
        return crane && gc->activeVehicle == kPortTruck;
      },
      60 * 200);
  ASSERT_TRUE(crane) << "the crane never boarded";
  ASSERT_TRUE(back) << "the truck not boarded again by " << gc->timeElapsed << " s";
  SceneObject* box = trailer->containerObject.get();
  ASSERT_TRUE(box);
  EXPECT_TRUE(RidesOn(box, trailer));
  EXPECT_FALSE(sc->coupling.containerConnected);
  const Transform& pivot = trailer->containerPivot->transform();
  EXPECT_LT(glm::length(box->transform().position() - pivot.position()), 0.05f);
  EXPECT_GT(std::fabs(glm::dot(box->transform().forward(), pivot.forward())),
            std::cos(0.5f * kDeg2Rad));
  // The spreader is well clear of the box's roof for the truck to drive off.
  EXPECT_GT(sc->SCSpreaderTrans->transform().position().y,
            box->transform().position().y + kBoxHeight * 0.5f + 2.0f);
  std::printf("level %d seed %llu, parked %+.2f / %+.1f m at %.1f deg: truck boarded at %.1f s\n",
              c.level, static_cast<unsigned long long>(c.seed), c.across, c.along, c.heading,
              gc->timeElapsed);
}

INSTANTIATE_TEST_SUITE_P(Parked, OntoThePortTrailer,
                         testing::Values(ParkCase{16, 1, -0.3f, 9.0f, 178.5f},
                                         ParkCase{16, 3, -1.0f, -30.0f, 183.0f}),
                         [](const auto& i) { return "seed" + std::to_string(i.param.seed); });

}  // namespace
}  // namespace qs
