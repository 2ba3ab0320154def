// The port truck's autoplay: where the trailer's box is handed on to the next machine, the
// pursuit and the stop that bring it there, and the truck driven through the keys in the real
// level scene: onto the trailer place until the portal crane's countdown runs, and up beside the
// next machine until the switch key boards it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "game/autoplay/autoplay_runner.h"
#include "game/autoplay/truck_manoeuvre.h"
#include "game/flow/game_controller.h"
#include "game/flow/placement/container_at_target.h"
#include "game/hud/follow_camera_transformer.h"
#include "game/levels/container_templates.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/truck/trailer_controller.h"
#include "scenario/level_fixture.h"

namespace qs {
namespace {

const SceneObject* Find(const SceneObject* o, const std::string& name) {
  if (!o) return nullptr;
  for (const Transform* c : o->transform().children()) {
    if (c->gameObject().name == name) return &c->gameObject();
    if (const SceneObject* f = Find(&c->gameObject(), name)) return f;
  }
  return nullptr;
}

Vec2 Heading(float yawDeg) {
  return {std::sin(yawDeg * kDeg2Rad), std::cos(yawDeg * kDeg2Rad)};
}

// ---- Geometry ------------------------------------------------------------------------------

TEST(HandOverMark, SideloaderTakesTheBoxFromItsRightBesideItsSpreader) {
  const HandOverTuning t;
  for (float yaw : {0.0f, 90.0f, 180.0f, 233.0f}) {
    const Vec2 pos(62, 262), fwd = Heading(yaw);
    for (Vec2 truck : {fwd, -fwd}) {
      const HandOverMark m = HandOverMarkFor(kSideloader, pos, fwd, -1.7f, truck, nullptr);
      ASSERT_TRUE(m.ok);
      const Vec2 d = m.mark - pos;
      EXPECT_NEAR(glm::dot(d, RightOf(fwd)), t.sideloaderOffset, 1e-4f) << yaw;
      EXPECT_NEAR(glm::dot(d, fwd), -1.7f, 1e-4f) << yaw;
      EXPECT_NEAR(std::fabs(glm::dot(m.axis, fwd)), 1.0f, 1e-4f) << yaw;
    }
  }
}

TEST(HandOverMark, StraddleGetsTheTruckBesideItOnTheRoomierSideWithinSwitchReach) {
  const HandOverTuning t;
  const Vec2 pos(30, 86), fwd = Heading(90);  // facing +X: its right hand is -Z
  // Room grows to the north (+Z): the truck goes there, whichever way it faces.
  auto north = [](Vec2 p) { return p.y; };
  auto south = [](Vec2 p) { return -p.y; };
  constexpr float kBoxBehindRoot = 6.4f;  // the trailer's box behind the tractor's root
  for (auto [room, side] : {std::pair{+1, 1.0f}, std::pair{-1, -1.0f}}) {
    for (Vec2 truck : {fwd, -fwd}) {
      const HandOverMark m = room > 0 ? HandOverMarkFor(kStraddle, pos, fwd, 0, truck, north)
                                      : HandOverMarkFor(kStraddle, pos, fwd, 0, truck, south);
      ASSERT_TRUE(m.ok);
      EXPECT_NEAR((m.mark - pos).y, side * t.straddleSide, 1e-4f);
      // The tractor stands ahead of the box, the trailer's tail behind it: the tail lies
      // toward the carrier's far side, the tractor's root within the 10 m switch radius.
      const Vec2 tractor = m.mark + truck * kBoxBehindRoot;
      EXPECT_LT(glm::length(tractor - pos), 9.0f);
      EXPECT_LT(glm::dot(m.mark - pos, truck), 0.0f);
    }
  }
}

TEST(HandOverMark, MachinesThatDoNotTakeFromTheTrailerHaveNone) {
  for (int m : {kRtgCrane, kPortTruck, kPortalCrane, kShipCrane})
    EXPECT_FALSE(HandOverMarkFor(m, Vec2(0), Vec2(0, 1), 0, Vec2(0, 1), nullptr).ok) << m;
}

// The reachstacker lifts over its nose: the trailer crosses square in front of it, or behind it
// where the ground there is the wider, whichever way the truck comes.
TEST(HandOverMark, TheReachstackersTrailerCrossesItsNoseOrItsTail) {
  const Vec2 pos(10, -4), fwd(0, 1);
  for (bool widerBehind : {false, true}) {
    SCOPED_TRACE(widerBehind ? "wider behind" : "wider ahead");
    auto room = [&](Vec2 p) { return (p.y < pos.y) == widerBehind ? 9.0f : 3.0f; };
    for (Vec2 truck : {Vec2(1, 0), Vec2(-1, 0)}) {
      const HandOverMark m = HandOverMarkFor(kReachstacker, pos, fwd, 0, truck, room);
      ASSERT_TRUE(m.ok);
      EXPECT_NEAR(std::fabs(glm::dot(m.axis, fwd)), 0.0f, 1e-4f);  // square across its line
      EXPECT_NEAR((m.mark - pos).x, 0.0f, 1e-4f);
      EXPECT_EQ((m.mark - pos).y < 0, widerBehind);
      EXPECT_GT(std::fabs((m.mark - pos).y), 8.0f);  // clear of its lowered spreader
    }
  }
}

// Under the ship-to-shore crane, for every job along the ship (and beyond its ends): the box on
// the lane's middle, inside the rails' travel, and the tractor facing either way along the lane
// within the switch key's reach of the crane's root high on its portal; level with the job
// wherever that is possible.
TEST(ShipCraneStop, LevelWithTheJobWithinTheRailsAndTheSwitchReach) {
  struct Case {
    float craneZ;  // where the crane stands now along the rails
  };
  for (const Case c : {Case{-18.25f}, Case{40.0f}, Case{-50.0f}}) {
    ShipCraneReach r;
    r.laneX = 110.5f;
    r.railMin = -51.25f;
    r.railMax = 51.25f;
    r.craneRoot = Vec3(101.76f, -44.57f, c.craneZ);
    r.boardRadius = 47.0f;
    r.groundY = -69.57f;
    // Whether the box may stand at z: on the rails' travel, the tractor boardable either way.
    auto fits = [&](float z) {
      if (z < r.railMin - 1e-3f || z > r.railMax + 1e-3f) return false;
      for (float facing : {1.0f, -1.0f}) {
        const Vec3 tractor(r.laneX, r.groundY, z + facing * r.boxBehind);
        if (glm::length(tractor - r.craneRoot) > r.boardRadius + 1e-3f) return false;
      }
      return true;
    };
    for (float job = -80.0f; job <= 80.0f; job += 2.5f) {
      const HandOverMark m = ShipCraneStop(job, r);
      ASSERT_TRUE(m.ok) << job;
      EXPECT_FLOAT_EQ(m.mark.x, r.laneX);
      EXPECT_NEAR(std::fabs(m.axis.y), 1.0f, 1e-5f);
      EXPECT_TRUE(fits(m.mark.y)) << "job " << job << " crane at " << c.craneZ;
      // Level with the job where that fits; else as near to it as fits.
      if (fits(job))
        EXPECT_NEAR(m.mark.y, job, 1e-3f) << "crane at " << c.craneZ;
      else
        EXPECT_FALSE(fits(m.mark.y + (job > m.mark.y ? 0.2f : -0.2f)))
            << "job " << job << " crane at " << c.craneZ;
    }
  }
  // A crane too far off the lane to board from it has no stop.
  ShipCraneReach far;
  far.laneX = 110.5f;
  far.railMin = -51.25f;
  far.railMax = 51.25f;
  far.craneRoot = Vec3(160.0f, -44.57f, 0.0f);
  far.boardRadius = 47.0f;
  far.groundY = -69.57f;
  EXPECT_FALSE(ShipCraneStop(0.0f, far).ok);
}

TEST(Pursuit, CurvatureTurnsTowardTheAimAndIsZeroOnTheLine) {
  const Vec2 rear(0, 0), fwd(0, 1);  // facing +Z: right is +X
  EXPECT_FLOAT_EQ(PursuitCurvature(rear, fwd, Vec2(0, 10)), 0.0f);
  EXPECT_NEAR(PursuitCurvature(rear, fwd, Vec2(3, 4)), 2.0f * 3.0f / 25.0f, 1e-5f);
  EXPECT_NEAR(PursuitCurvature(rear, fwd, Vec2(-3, 4)), -2.0f * 3.0f / 25.0f, 1e-5f);
  // The angle for a curvature on the tractor's wheelbase.
  EXPECT_NEAR(SteerAngleFor(1.0f / 2.95f, 2.95f), 45.0f, 1e-3f);
  EXPECT_NEAR(SteerAngleFor(-0.1f, 2.95f), -std::atan(0.295f) / kDeg2Rad, 1e-3f);
}

TEST(StoppingSpeed, StopsOnTheMarkAtTheDecelerationItPlans) {
  constexpr float kCruise = 22, kDecel = 0.5f, kCrawl = 1.6f, kTol = 0.12f;
  EXPECT_EQ(StoppingSpeed(0.1f, kCruise, kDecel, kCrawl, kTol), 0.0f);
  EXPECT_EQ(StoppingSpeed(-3.0f, kCruise, kDecel, kCrawl, kTol), 0.0f);
  EXPECT_EQ(StoppingSpeed(500.0f, kCruise, kDecel, kCrawl, kTol), kCruise);
  float last = 0;
  for (float s = 0.13f; s < 100.0f; s *= 1.2f) {
    const float v = StoppingSpeed(s, kCruise, kDecel, kCrawl, kTol);
    EXPECT_GT(v, 0.0f) << s;
    EXPECT_GE(v, last) << s;
    // Braking at the planned rate from the speed it asks for stops within what is left, but
    // for the crawl's own short roll.
    const float ms = v / 3.6f, crawl = kCrawl / 3.6f;
    EXPECT_LE(ms * ms / (2 * kDecel), s - kTol + crawl * crawl / (2 * kDecel) + 0.01f) << s;
    last = v;
  }
}

TEST(CornerSpeed, SlowsAheadOfABendAndNotOnAStraight) {
  constexpr float kLat = 1.0f, kDecel = 0.9f, kPreview = 40.0f;
  // Due north for 60 m in 3 m steps, then a right-angle bend east.
  std::vector<Vec2> route;
  for (int i = 0; i <= 20; ++i) route.emplace_back(0.0f, 3.0f * float(i));
  for (int i = 1; i <= 10; ++i) route.emplace_back(3.0f * float(i), 60.0f);
  const std::vector<Vec2> straight(route.begin(), route.begin() + 21);
  EXPECT_GE(CornerSpeed(straight, 0, Vec2(0, 0), kLat, kDecel, kPreview), 1e8f);
  // Beyond the preview the bend does not count yet.
  EXPECT_GE(CornerSpeed(route, 0, Vec2(0, 0), kLat, kDecel, kPreview), 1e8f);
  float last = 0;
  for (int at = 20; at >= 10; --at) {
    const Vec2 pos(0.0f, 3.0f * float(at));
    const float v = CornerSpeed(route, size_t(at), pos, kLat, kDecel, kPreview);
    // Faster the further off, and never faster than braking at kDecel still allows.
    EXPECT_GT(v, last) << at;
    last = v;
  }
  const float atBend = CornerSpeed(route, 20, Vec2(0, 60), kLat, kDecel, kPreview);
  EXPECT_LT(atBend, 10.0f);
  const float d = 30.0f, before = CornerSpeed(route, 10, Vec2(0, 60 - d), kLat, kDecel, kPreview);
  // Braking at kDecel from there takes the truck into the bend no faster than the bend allows,
  // and it is not held back more than the bend's own spread (two points either side) asks.
  const float v2 = std::pow(before / 3.6f, 2), bend2 = std::pow(atBend / 3.6f, 2);
  EXPECT_LE(v2, bend2 + 2 * kDecel * d + 0.01f);
  EXPECT_GE(v2, bend2 + 2 * kDecel * (d - 6.0f));
}

// ---- In the level scene -------------------------------------------------------------------

// A level played by the autoplay with a row of the test's own.
class TruckRun {
 public:
  TruckRun(const AutoplayLevel& row, uint64_t seed) : row_(row) {
    // The driver's log on stderr, to see a run that goes wrong.
    if (std::getenv("QUAYSIDE_TEST_LOG")) Log::SetVerbose(true);
    gc = fx.Load(row.level, seed);
    runner = std::make_unique<AutoplayRunner>(row_, &fx.input);
    FrameLoop::AddModule(runner.get());
  }
  ~TruckRun() { FrameLoop::RemoveModule(runner.get()); }

  test::LevelFixture fx;
  AutoplayLevel row_;
  GameController* gc = nullptr;
  std::unique_ptr<AutoplayRunner> runner;
};

constexpr int kFrames = 60 * 150;  // game seconds the truck may take

struct PlaceCase {
  int level;
  uint64_t seed;
};
void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << "level " << c.level << " seed " << c.seed;
}

class TrailerPlaceRun : public testing::TestWithParam<PlaceCase> {};

TEST_P(TrailerPlaceRun, TheTruckStopsOnThePlaceAndTheCountdownRuns) {
  const PlaceCase c = GetParam();
  AutoplayLevel row{c.level, {{{kPortTruck, PickUpFrom::kNone, SetDownAt::kTrailerPlace}}}};
  TruckRun run(row, c.seed);
  ASSERT_TRUE(run.gc && run.gc->trailerPlaceScript);
  const ContainerAtTarget& place = *run.gc->trailerPlaceScript;
  const bool started =
      run.fx.runUntil([&] { return place.countdownStarted || run.runner->done(); }, kFrames);
  ASSERT_TRUE(started) << "no countdown by " << run.gc->timeElapsed << " s";
  EXPECT_FALSE(run.runner->done());
  EXPECT_TRUE(place.readout.accepted());
  EXPECT_LT(place.TrailerSpeed(), kTrailerStoppedKmh);
  EXPECT_GT(GameController::countdownTime, 0.0f);
  std::printf("level %d seed %llu: countdown at %.1f s, box %.2f m off, %.2f degrees\n", c.level,
              static_cast<unsigned long long>(c.seed), run.gc->timeElapsed, place.readout.distance,
              place.readout.angle);
  // It stands on: the countdown runs out and the crane takes over.
  ASSERT_TRUE(run.fx.runUntil([&] { return run.gc->activeVehicle == kPortalCrane; }, 60 * 5));
}

INSTANTIATE_TEST_SUITE_P(Levels, TrailerPlaceRun, testing::Values(PlaceCase{4, 1}, PlaceCase{6, 2}),
                         [](const auto& i) {
                           return "level" + std::to_string(i.param.level) + "seed" +
                                  std::to_string(i.param.seed);
                         });

// The crane loading levels played as their rows will read: the truck stops on the place, the
// portal crane sets its box on the trailer and hands the truck back, and the truck drives up to
// the machine that takes the box on, until the switch key boards it there.
struct HandOverCase {
  int level;
  int machine;
  SetDownAt machineTo;
};
void PrintTo(const HandOverCase& c, std::ostream* os) {
  *os << "level " << c.level << " to machine " << c.machine;
}

class HandOverRun : public testing::TestWithParam<HandOverCase> {};

TEST_P(HandOverRun, TheLoadedTruckStandsWhereTheNextMachineTakesTheBox) {
  const HandOverCase c = GetParam();
  AutoplayLevel row{c.level,
                    {{{kPortTruck, PickUpFrom::kNone, SetDownAt::kTrailerPlace},
                      {kPortTruck, PickUpFrom::kNone, SetDownAt::kNextMachine},
                      {c.machine, PickUpFrom::kTrailer, c.machineTo}}}};
  TruckRun run(row, 1);
  ASSERT_TRUE(run.gc && run.gc->trailerController);
  TrailerController& trailer = *run.gc->trailerController;
  // Handed back loaded, the truck is in use again with the box on its trailer.
  bool wasCrane = false;
  ASSERT_TRUE(run.fx.runUntil(
      [&] {
        wasCrane = wasCrane || run.gc->activeVehicle == kPortalCrane;
        return wasCrane && run.gc->activeVehicle == kPortTruck;
      },
      kFrames));
  ASSERT_TRUE(trailer.containerObject);
  const bool boarded = run.fx.runUntil([&] { return run.gc->activeVehicle == c.machine; }, kFrames);
  ASSERT_TRUE(boarded) << "not boarded by " << run.gc->timeElapsed << " s";
  ASSERT_TRUE(trailer.containerObject);
  const Transform& m = run.gc->vehicles[size_t(c.machine)].obj->transform();
  const Vec3 box = m.inverseTransformPoint(trailer.containerObject->transform().position());
  const Vec3 axis = m.inverseTransformDirection(trailer.transform().forward());
  const float yaw = std::atan2(std::fabs(axis.x), std::fabs(axis.z)) / kDeg2Rad;
  std::printf(
      "level %d: boarded at %.1f s, box at (%.2f, %.2f) in the machine's frame, %.1f "
      "degrees\n",
      c.level, run.gc->timeElapsed, box.x, box.z, yaw);
  EXPECT_LT(yaw, 3.0f);
  if (c.machine == kSideloader) {
    // On its lifting side, at the arms' reach, beside the spreader.
    const SceneObject* spreader = Find(run.gc->vehicles[size_t(c.machine)].obj.get(), "Spreader");
    ASSERT_TRUE(spreader);
    const float along = m.inverseTransformPoint(spreader->transform().position()).z;
    EXPECT_NEAR(box.x, HandOverTuning{}.sideloaderOffset, 0.5f);
    EXPECT_NEAR(box.z, along, 1.5f);
  } else {
    // Beside the carrier, clear of it, the trailer's tail free; or, where the way up to it comes
    // in from ahead, in line ahead of it for it to drive on over the tractor onto the box.
    const bool ahead =
        std::fabs(box.x) < 0.6f && std::fabs(box.z - HandOverTuning{}.straddleAhead) < 1.0f;
    if (!ahead) {
      EXPECT_GT(std::fabs(box.x), 4.5f);
      EXPECT_LT(std::fabs(box.x), 9.0f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, HandOverRun,
    testing::Values(HandOverCase{4, kSideloader, SetDownAt::kDestinationOnLine},
                    HandOverCase{6, kStraddle, SetDownAt::kDestinationOnLine},
                    HandOverCase{10, kSideloader, SetDownAt::kDestinationOnTrain}),
    [](const auto& i) { return "level" + std::to_string(i.param.level); });

// The ship levels that start with the empty truck: it drives up under the ship-to-shore crane
// and stops on the quay lane with its box place level with the marked box in the ship, square
// to the lane, and the switch key boards the crane from there.
struct ShipStopCase {
  int level;
  uint64_t seed;
};
void PrintTo(const ShipStopCase& c, std::ostream* os) {
  *os << "level " << c.level << " seed " << c.seed;
}

class ShipCraneStopRun : public testing::TestWithParam<ShipStopCase> {};

TEST_P(ShipCraneStopRun, TheTruckStopsUnderTheCraneLevelWithTheMarkedBox) {
  const ShipStopCase c = GetParam();
  AutoplayLevel row{c.level,
                    {{{kPortTruck, PickUpFrom::kNone, SetDownAt::kNextMachine},
                      {kShipCrane, PickUpFrom::kMarkedInArea, SetDownAt::kTrailer}}}};
  TruckRun run(row, c.seed);
  ASSERT_TRUE(run.gc && run.gc->trailerController && run.gc->target1 && run.gc->yard);
  const Vec3 marked = run.gc->target1->transform().position();
  const bool boarded =
      run.fx.runUntil([&] { return run.gc->activeVehicle == kShipCrane; }, kFrames);
  ASSERT_TRUE(boarded) << "the crane not boarded by " << run.gc->timeElapsed << " s";
  float laneX = 0.0f;
  for (const SurfaceData& s : run.gc->yard->surfaces)
    if (s.name == "stsLaneB") laneX = s.area.pose.position.x;
  const TrailerController& trailer = *run.gc->trailerController;
  const Vec3 pivot = trailer.containerPivot->transform().position();
  const Vec3 axis = trailer.transform().forward();
  const float yaw = std::atan2(std::fabs(axis.x), std::fabs(axis.z)) / kDeg2Rad;
  std::printf(
      "level %d seed %llu: boarded at %.1f s, box place %.2f m off the lane, %.2f m "
      "from the marked box along the rails, %.1f degrees\n",
      c.level, static_cast<unsigned long long>(c.seed), run.gc->timeElapsed, pivot.x - laneX,
      pivot.z - marked.z, yaw);
  EXPECT_NEAR(pivot.x, laneX, 0.6f);
  EXPECT_NEAR(pivot.z, marked.z, 0.6f);
  EXPECT_LT(yaw, 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShipCraneStopRun,
                         testing::Values(ShipStopCase{16, 1}, ShipStopCase{18, 2}),
                         [](const auto& i) {
                           return "level" + std::to_string(i.param.level) + "seed" +
                                  std::to_string(i.param.seed);
                         });

// The crane delivery levels from the moment the truck has its box, set on the trailer where the
// truck stands by the machine before it, which still stands there as it left the box: beside the
// trailer (the sideloader, its lifting side to it) or over it (the straddle carrier). The truck
// drives off clear of it, stops on the place and the crane puts the box away on its
// destination, which finishes the level.
struct DeliveryCase {
  int level;
  int loader;
  bool facingAway = false;  // the sideloader on the truck's other side, facing the other way
};
void PrintTo(const DeliveryCase& c, std::ostream* os) {
  *os << "level " << c.level << " loader " << c.loader << (c.facingAway ? " facing away" : "");
}

class DeliveryRun : public testing::TestWithParam<DeliveryCase> {};

TEST_P(DeliveryRun, TheTruckLeavesTheLoaderAndTheCraneFinishesTheLevel) {
  const DeliveryCase c = GetParam();
  AutoplayLevel row{c.level, {{{kPortTruck, PickUpFrom::kNone, SetDownAt::kTrailerPlace}}}};
  TruckRun run(row, 2);
  ASSERT_TRUE(run.gc && run.gc->trailerController);
  // The level starts with the machine that loads the truck: here the fly-over hands the truck
  // over instead, as the switch key would beside it.
  ASSERT_TRUE(run.gc->cameraFollower && run.gc->cameraFollowerRunning);
  run.gc->activeVehicle = kPortTruck;
  run.gc->cameraFollower->activeVehicle = kPortTruck;
  TrailerController& trailer = *run.gc->trailerController;
  ASSERT_TRUE(trailer.InstantiateContainer(run.gc->containerObjects));
  const Transform& truck = run.gc->vehicles[kPortTruck].obj->transform();
  const Vec3 box = trailer.containerPivot->transform().position();
  const Vec3 fwd = truck.forward(), right = glm::cross(Vec3(0, 1, 0), fwd);
  SceneObject* loader = run.gc->vehicles[size_t(c.loader)].obj.get();
  ASSERT_TRUE(loader);
  Vec3 at = box;
  Quat facing = truck.rotation();
  if (c.loader == kSideloader) {
    // The box on its right at the arms' reach, beside the spreader: facing the truck's way on
    // its left, or the other way on its right.
    const SceneObject* spreader = Find(loader, "Spreader");
    ASSERT_TRUE(spreader);
    const float along =
        loader->transform().inverseTransformPoint(spreader->transform().position()).z;
    const Vec3 f = c.facingAway ? -fwd : fwd, r = c.facingAway ? -right : right;
    at = box - r * HandOverTuning{}.sideloaderOffset - f * along;
    if (c.facingAway) facing = QuatFromEuler(0, 180, 0) * facing;
  }
  at.y = run.gc->yard->groundY;
  loader->transform().setPositionAndRotation(at, facing);
  if (auto* body = loader->GetComponent<RigidBody>()) {
    body->setVelocity(Vec3(0.0f));
    body->setAngularVelocity(Vec3(0.0f));
  }
  // Left on its holding brake, as the last step a driver gave it leaves a machine handed over.
  SimpleCarController* car = run.gc->vehicles[size_t(c.loader)].driving.get();
  ASSERT_TRUE(car);
  for (AxleInfo& a : car->axleInfos)
    for (WheelCollider* w : {a.leftWheel.get(), a.rightWheel.get()})
      if (w) w->brakeTorque = car->brakeForce * SimpleCarController::kHoldingBrakeShare;
  run.fx.Step(30);
  const Vec3 loaderAt = loader->transform().position();
  ASSERT_TRUE(run.fx.runUntil([&] { return run.runner->done(); }, 60 * 240));
  const AutoplayResult r = run.runner->result();
  std::printf("%s\n", FormatResultLine(r).c_str());
  EXPECT_EQ(r.outcome, AutoplayOutcome::kFinished);
  // Never touched: the loader stands where it stood.
  EXPECT_LT(glm::length(loader->transform().position() - loaderAt), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Levels, DeliveryRun,
                         testing::Values(DeliveryCase{3, kSideloader}, DeliveryCase{5, kStraddle},
                                         DeliveryCase{9, kSideloader, true}),
                         [](const auto& i) { return "level" + std::to_string(i.param.level); });

}  // namespace
}  // namespace qs
