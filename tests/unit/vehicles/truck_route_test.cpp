// The automatic truck's route in the real level scene: its path follower takes over the points
// its trigger meets (each once), steers to the next, straightens at a route's end, toggles the
// trailer's box at the marked points as the level wants it, and a reset sends it back to the
// first point. The truck is moved point to point by hand, as its driving model would.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"
#include "game/flow/game_controller.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/truck/path_following.h"
#include "game/vehicles/truck/trailer_controller.h"
#include "game/vehicles/truck/truck_controller.h"
#include "scenario/level_fixture.h"

namespace qs {
namespace {

class TruckRouteTest : public testing::Test {
 protected:
  void Load(int level) {
    gc = fx.Load(level, 5);
    ASSERT_TRUE(gc);
    ASSERT_TRUE(gc->truckAutoObj);
    truck = gc->truckAutoObj->GetComponent<TruckController>();
    ASSERT_TRUE(truck);
    follower = truck->pathController.get();
    ASSERT_TRUE(follower);
    drive = gc->truckAutoController.get();
    ASSERT_TRUE(drive);
    // Moved by hand here: the truck must not drive off by itself between the moves.
    drive->startAutoDrive = false;
    fx.Step(2);
  }
  const PathGroupData& Group(const char* name) const {
    const PathGroupData* g = gc->yard->pathGroup(name);
    EXPECT_TRUE(g) << name;
    return *g;
  }
  // Puts the truck where its path trigger stands on the point, facing along it; its trailer
  // (and what rides on it) comes along, as it would behind a driving truck.
  void Place(const Vec3& root, const Quat& r) {
    Transform& t = gc->truckAutoObj->transform();
    const Quat turn = r * glm::inverse(t.rotation());
    const Vec3 from = t.position();
    std::vector<SceneObject*> towed{gc->trailerAutoObj.get()};
    if (Trailer()->containerObject) towed.push_back(Trailer()->containerObject.get());
    for (SceneObject* o : towed) {
      Transform& ot = o->transform();
      ot.setPositionAndRotation(root + turn * (ot.position() - from), turn * ot.rotation());
    }
    t.setPositionAndRotation(root, r);
    for (SceneObject* o : {gc->truckAutoObj.get(), gc->trailerAutoObj.get()})
      if (auto* body = o->GetComponent<RigidBody>(); body && !body->isKinematic()) {
        body->setVelocity(Vec3(0.0f));
        body->setAngularVelocity(Vec3(0.0f));
      }
    fx.Step(3);
  }
  void MoveTo(const PathPointData& p) {
    const Quat r = p.pose.rotation();
    const Vec3 root = p.pose.position - r * Vec3(0, 0, gc->yard->truck.triggerAhead);
    Place({root.x, gc->yard->groundY, root.z}, r);
  }
  // Somewhere no point is: the truck's parking place, short of the first point.
  void MoveAway() {
    const Pose& start = gc->yard->autoTruck.start;
    Place(start.position, start.rotation());
  }
  std::string PathName() const { return follower->path ? follower->path->name : ""; }
  TrailerController* Trailer() const { return gc->trailerAutoController.get(); }

  test::LevelFixture fx;
  GameController* gc = nullptr;
  TruckController* truck = nullptr;
  LookAtPath* follower = nullptr;
  SimpleCarController* drive = nullptr;
};

// The route of the level's crane, not another: the three start side by side.
TEST_F(TruckRouteTest, EachCraneLevelSteersToTheFirstPointOfItsOwnRoute) {
  const struct {
    int level;
    const char* group;
  } cases[] = {{19, "RtgCranePathGroup"}, {21, "PortalCranePathGroup"}, {24, "ShipCranePathGroup"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    Load(c.level);
    EXPECT_EQ(PathName(), Group(c.group).points.front().name);
    EXPECT_TRUE(follower->pathName.empty());
  }
}

TEST_F(TruckRouteTest, APointIsTakenOverOnceAndLeadsToTheNext) {
  Load(19);
  const PathGroupData& g = Group("RtgCranePathGroup");
  const PathPointData& first = g.points[0];
  ASSERT_TRUE(first.instantiateContainerAtPath);
  ASSERT_FALSE(Trailer()->containerObject);
  MoveTo(first);
  EXPECT_EQ(follower->pathName, first.name);
  EXPECT_EQ(PathName(), first.next);
  EXPECT_EQ(follower->speed, first.targetSpeed);
  // The driving model adopts the point's speed at its next step (or has done so already).
  EXPECT_TRUE(drive->targetSpeedChangeEnabled || drive->targetSpeed == first.targetSpeed);
  // An unloading level's truck brings a box: the marked point made one.
  SceneObject* box = Trailer()->containerObject.get();
  ASSERT_TRUE(box);

  // Out and back in: the same point again is not taken over a second time.
  MoveAway();
  MoveTo(first);
  EXPECT_EQ(PathName(), first.next);
  EXPECT_EQ(Trailer()->containerObject.get(), box);

  // The next point takes over from there, and the pivot turns toward the one after it.
  const PathPointData* next = nullptr;
  for (const PathPointData& p : g.points)
    if (p.name == first.next) next = &p;
  ASSERT_TRUE(next);
  MoveTo(*next);
  EXPECT_EQ(follower->pathName, next->name);
  EXPECT_EQ(PathName(), next->next);
  const Transform& pivot = follower->transform();
  const Vec3 to = follower->path->transform().position() - pivot.position();
  EXPECT_NEAR(glm::dot(glm::normalize(Vec3(to.x, 0, to.z)), pivot.forward()), 1.0f, 1e-3f);
}

TEST_F(TruckRouteTest, ARouteWithoutANextPointStraightensThePivot) {
  Load(21);
  PathGroupData g = Group("PortalCranePathGroup");
  // Cut the route after its second point.
  const PathPointData& second = g.points[1];
  auto* point = gc->PortalCranePathGroup->transform().find(second.name);
  ASSERT_TRUE(point);
  auto* script = point->gameObject().GetComponent<PathPointScript>();
  ASSERT_TRUE(script);
  script->nextPath = nullptr;
  script->nextTransform = nullptr;
  MoveTo(g.points[0]);
  gc->truckAutoObj->transform().setRotation(QuatFromEuler(0, 40, 0));
  fx.Step(1);
  EXPECT_GT(std::fabs(DeltaAngle(follower->transform().localEulerAngles().y, 0.0f)), 1.0f);
  MoveTo(second);
  EXPECT_FALSE(follower->path);
  gc->truckAutoObj->transform().setRotation(QuatFromEuler(0, 40, 0));
  fx.Step(1);
  EXPECT_NEAR(DeltaAngle(follower->transform().localEulerAngles().y, 0.0f), 0.0f, 1e-3f);
}

// Unloading levels make the box at a marked point and take it at the next; loading levels only
// ever take one away.
TEST_F(TruckRouteTest, MarkedPointsToggleTheTrailersBoxAsTheLevelWants) {
  struct Case {
    int level;
    const char* group;
    bool startsWithBox;
    bool boxAfterFirstMark;
  };
  const Case cases[] = {
      {19, "RtgCranePathGroup", false, true},   // unloading, arrives empty: made
      {20, "RtgCranePathGroup", false, false},  // loading: never made
      {20, "RtgCranePathGroup", true, false},   // loading, loaded by the crane: taken away
      {23, "ShipCranePathGroup", true, false},  // unloading, still carrying: taken away
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + (c.startsWithBox ? " with a box" : " empty"));
    Load(c.level);
    if (c.startsWithBox) {
      ASSERT_TRUE(Trailer()->InstantiateContainer(gc->containerObjects));
    }
    const PathGroupData& g = Group(c.group);
    const PathPointData* mark = nullptr;
    for (const PathPointData& p : g.points)
      if (p.instantiateContainerAtPath) {
        mark = &p;
        break;
      }
    ASSERT_TRUE(mark);
    // Walk the route to the mark, taking every point on the way.
    for (const PathPointData& p : g.points) {
      MoveTo(p);
      if (&p == mark) break;
    }
    EXPECT_EQ(follower->pathName, mark->name);
    fx.Step(1);  // a destroyed box is gone at the end of the frame
    EXPECT_EQ(bool(Trailer()->containerObject), c.boxAfterFirstMark);
  }
}

TEST_F(TruckRouteTest, AResetSendsTheFollowerBackToTheFirstPoint) {
  Load(22);
  const PathGroupData& g = Group("PortalCranePathGroup");
  MoveTo(g.points[0]);
  MoveTo(g.points[1]);
  ASSERT_EQ(follower->pathName, g.points[1].name);
  gc->ResetVehicles();
  fx.Step(2);
  EXPECT_TRUE(follower->pathName.empty());
  EXPECT_EQ(PathName(), g.points[0].name);
  // Back at its parking place, the first point is taken over again when met.
  MoveTo(g.points[0]);
  EXPECT_EQ(follower->pathName, g.points[0].name);
}

// Driven by its own driving model from its parking place: the points are taken over one by one
// in the route's order, each handing on its speed, and the box is made at the marked first one.
TEST_F(TruckRouteTest, DrivingItselfTheTruckTakesItsPointsInTheRoutesOrder) {
  Load(19);
  const PathGroupData& g = Group("RtgCranePathGroup");
  std::map<std::string, const PathPointData*> byName;
  for (const PathPointData& p : g.points) byName[p.name] = &p;
  // The route from its first point to the stop under the crane.
  std::vector<std::string> expected;
  for (const PathPointData* p = &g.points.front(); p;
       p = byName.count(p->next) ? byName[p->next] : nullptr) {
    expected.push_back(p->name);
    if (p->targetSpeed == 0) break;
  }
  ASSERT_EQ(byName[expected.back()]->targetSpeed, 0);
  drive->targetSpeed = 10;
  drive->startAutoDrive = true;
  std::vector<std::string> taken;
  const bool reached = fx.runUntil(
      [&] {
        if (!follower->pathName.empty() && (taken.empty() || taken.back() != follower->pathName)) {
          // The driving model has adopted the last point's speed by the time it meets this one.
          if (!taken.empty()) {
            EXPECT_EQ(drive->targetSpeed, byName[taken.back()]->targetSpeed);
          }
          taken.push_back(follower->pathName);
          EXPECT_EQ(follower->speed, byName[taken.back()]->targetSpeed) << taken.back();
        }
        return !taken.empty() && taken.back() == expected.back();
      },
      60 * 90);
  EXPECT_TRUE(reached);
  // Every point of the route, in its order. (Where the lead-in runs close by a point of the
  // loop, that one may be met too; it leads on to the same next point.)
  size_t i = 0;
  for (const std::string& name : taken)
    if (i < expected.size() && name == expected[i]) ++i;
  EXPECT_EQ(i, expected.size()) << ::testing::PrintToString(taken);
  EXPECT_TRUE(Trailer()->containerObject);
}

// Coming up to the crane the truck is slowed to its approach speed before the stop, so that it
// is at a walking pace within two metres of the stop: its box then stands where the crane
// expects it, not a gantry's drive further on.
TEST_F(TruckRouteTest, TheTruckIsAtWalkingPaceSoonAfterItsStop) {
  Load(19);
  const PathGroupData& g = Group("RtgCranePathGroup");
  const PathPointData* stop = nullptr;
  for (const PathPointData& p : g.points)
    if (p.targetSpeed == 0) stop = &p;
  ASSERT_TRUE(stop);
  const PathPointData* depart = nullptr;
  for (const PathPointData& p : g.points)
    if (p.name == stop->next) depart = &p;
  ASSERT_TRUE(depart);
  drive->targetSpeed = 10;
  drive->startAutoDrive = true;
  ASSERT_TRUE(fx.runUntil([&] { return follower->pathName == stop->name; }, 60 * 90));
  ASSERT_TRUE(fx.runUntil([&] { return drive->speedInKmH < 5.0f; }, 60 * 30));
  EXPECT_EQ(follower->pathName, stop->name);
  // Where its path trigger is, along the lane, against the stop and the next point.
  const Vec3 at = follower->transform().position();
  const Vec3 along = glm::normalize(depart->pose.position - stop->pose.position);
  const float past = glm::dot(at - stop->pose.position, along);
  EXPECT_LT(past, 2.0f);
}

// At the stop (target speed 0) the truck comes to rest until a crane sends it on with 15 km/h.
TEST_F(TruckRouteTest, TheTruckStandsAtItsStopUntilSentOn) {
  Load(19);
  const PathGroupData& g = Group("RtgCranePathGroup");
  const PathPointData* stop = nullptr;
  for (const PathPointData& p : g.points)
    if (p.targetSpeed == 0) stop = &p;
  ASSERT_TRUE(stop);
  drive->targetSpeed = 10;
  drive->startAutoDrive = true;
  ASSERT_TRUE(fx.runUntil([&] { return !drive->startAutoDrive; }, 60 * 120));
  EXPECT_EQ(follower->pathName, stop->name);
  const Vec3 parked = gc->truckAutoObj->transform().position();
  fx.Step(120);
  EXPECT_LT(glm::length(gc->truckAutoObj->transform().position() - parked), 0.1f);
  drive->targetSpeed = 15;
  drive->startAutoDrive = true;
  ASSERT_TRUE(fx.runUntil([&] { return follower->pathName == stop->next; }, 60 * 30));
  // On its way, not creeping: past walking pace within a few seconds (the point after the stop
  // may lie only a few metres on).
  EXPECT_TRUE(fx.runUntil([&] { return drive->speedInKmH > 5.0f; }, 60 * 8))
      << drive->speedInKmH << " km/h";
}

}  // namespace
}  // namespace qs
