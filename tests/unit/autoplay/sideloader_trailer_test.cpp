// The sideloader and the port truck's trailer, driven through the keys in the real level scene:
// loading the box onto the trailer where the truck stands at the start, until the step hands
// the truck on (box seated, arms stowed, the tractor within the switch key's reach), and taking
// a box off a loaded trailer that stands beside it, on to the level's destination.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"
#include "game/autoplay/autoplay_runner.h"
#include "game/autoplay/truck_manoeuvre.h"
#include "game/flow/game_controller.h"
#include "game/hud/follow_camera_transformer.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/sideloader/sideloader_truck_controller.h"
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

class SideloaderRun {
 public:
  SideloaderRun(const AutoplayLevel& row, uint64_t seed) : row_(row) {
    if (std::getenv("QUAYSIDE_TEST_LOG")) Log::SetVerbose(true);
    gc = fx.Load(row.level, seed);
    runner = std::make_unique<AutoplayRunner>(row_, &fx.input);
    FrameLoop::AddModule(runner.get());
  }
  ~SideloaderRun() { FrameLoop::RemoveModule(runner.get()); }

  test::LevelFixture fx;
  AutoplayLevel row_;
  GameController* gc = nullptr;
  std::unique_ptr<AutoplayRunner> runner;
};

struct LoadCase {
  int level;
  uint64_t seed;
  PickUpFrom from;
};

class LoadTrailer : public testing::TestWithParam<LoadCase> {};

// The step after the sideloader's is the truck's: the sideloader's step must end for it to
// begin, and it begins by boarding the truck with the switch key.
TEST_P(LoadTrailer, TheBoxIsSeatedOnTheTrailerAndTheTruckIsBoarded) {
  const LoadCase c = GetParam();
  AutoplayLevel row{c.level,
                    {{{kSideloader, c.from, SetDownAt::kTrailer},
                      {kPortTruck, PickUpFrom::kNone, SetDownAt::kTrailerPlace}}}};
  SideloaderRun run(row, c.seed);
  ASSERT_TRUE(run.gc && run.gc->trailerController && run.gc->trailerController->containerPivot);
  const TrailerController& trailer = *run.gc->trailerController;
  const SideloaderTruckController* sl = run.gc->sideloaderTruckScript.get();
  ASSERT_TRUE(sl);
  Ref<SceneObject> carried;
  const bool boarded = run.fx.runUntil(
      [&] {
        if (sl->coupling.containerConnected) carried = sl->coupling.CarriedContainer();
        return run.gc->activeVehicle == kPortTruck;
      },
      60 * 280);
  ASSERT_TRUE(boarded) << "the truck not boarded by " << run.gc->timeElapsed << " s";
  EXPECT_FALSE(sl->coupling.containerConnected);
  ASSERT_TRUE(carried) << "never gripped";
  // The box it carried sits on the trailer's seat, square to it.
  const Transform& box = carried->transform();
  const Transform& pivot = trailer.containerPivot->transform();
  EXPECT_LT(glm::length(box.position() - pivot.position()), 0.3f);
  const float square = std::fabs(glm::dot(box.right(), pivot.right()));
  EXPECT_GT(square, std::cos(3.0f * kDeg2Rad));
  // The arms are stowed over the deck.
  EXPECT_LT(sl->SlideOut(), 0.05f);
  const float apart = glm::length(run.gc->vehicles[kSideloader].obj->transform().position() -
                                  run.gc->vehicles[kPortTruck].obj->transform().position());
  EXPECT_LT(apart, 10.0f);
  std::printf("level %d seed %llu: truck boarded at %.1f s, %.2f m from the sideloader\n", c.level,
              static_cast<unsigned long long>(c.seed), run.gc->timeElapsed, apart);
}

INSTANTIATE_TEST_SUITE_P(Levels, LoadTrailer,
                         testing::Values(LoadCase{3, 1, PickUpFrom::kMarkedOnLine},
                                         LoadCase{3, 2, PickUpFrom::kMarkedOnLine},
                                         LoadCase{3, 3, PickUpFrom::kMarkedOnLine}),
                         [](const auto& i) {
                           return "level" + std::to_string(i.param.level) + "seed" +
                                  std::to_string(i.param.seed);
                         });

// A loaded trailer beside the sideloader, as the truck's driver leaves it: the box on the
// sideloader's right at the parking offset, level with its spreader (off by `along` metres), the
// truck facing the sideloader's way or the other.
struct UnloadCase {
  int level;
  SetDownAt to;
  bool facingAway;
  float along;
};

class UnloadTrailer : public testing::TestWithParam<UnloadCase> {};

TEST_P(UnloadTrailer, TheBoxGoesFromTheTrailerToTheDestination) {
  const UnloadCase c = GetParam();
  AutoplayLevel row{c.level, {{{kSideloader, PickUpFrom::kTrailer, c.to}}}};
  SideloaderRun run(row, 1);
  ASSERT_TRUE(run.gc && run.gc->trailerController && run.gc->cameraFollower);
  // The fly-over hands over the sideloader instead of the truck.
  run.gc->activeVehicle = kSideloader;
  run.gc->cameraFollower->activeVehicle = kSideloader;
  TrailerController& trailer = *run.gc->trailerController;
  SceneObject* box = trailer.InstantiateContainer(run.gc->containerObjects);
  ASSERT_TRUE(box);
  const Transform& truck = run.gc->vehicles[kPortTruck].obj->transform();
  SceneObject* loader = run.gc->vehicles[kSideloader].obj.get();
  const SceneObject* spreader = Find(loader, "Spreader");
  ASSERT_TRUE(loader && spreader);
  const float spreaderAlong =
      loader->transform().inverseTransformPoint(spreader->transform().position()).z;
  const Vec3 fwd = c.facingAway ? -truck.forward() : truck.forward();
  const Vec3 right = glm::cross(Vec3(0, 1, 0), fwd);
  Vec3 at = trailer.containerPivot->transform().position() -
            right * HandOverTuning{}.sideloaderOffset - fwd * (spreaderAlong + c.along);
  at.y = run.gc->yard->groundY;
  Quat facing = truck.rotation();
  if (c.facingAway) facing = QuatFromEuler(0, 180, 0) * facing;
  loader->transform().setPositionAndRotation(at, facing);
  if (auto* body = loader->GetComponent<RigidBody>()) {
    body->setVelocity(Vec3(0.0f));
    body->setAngularVelocity(Vec3(0.0f));
  }
  const bool ended = run.fx.runUntil([&] { return run.runner->done(); }, 60 * 320);
  const AutoplayResult r = run.runner->result();
  std::printf("%s\n", FormatResultLine(r).c_str());
  ASSERT_TRUE(ended);
  EXPECT_EQ(r.outcome, AutoplayOutcome::kFinished);
  EXPECT_EQ(run.gc->destinationCompleted, run.gc->destinationCount);
}

INSTANTIATE_TEST_SUITE_P(Levels, UnloadTrailer,
                         testing::Values(UnloadCase{4, SetDownAt::kDestinationOnLine, false, 0.0f},
                                         UnloadCase{4, SetDownAt::kDestinationOnLine, true, 1.2f}),
                         [](const auto& i) {
                           return "level" + std::to_string(i.param.level) +
                                  (i.param.facingAway ? "Away" : "Along");
                         });

}  // namespace
}  // namespace qs
