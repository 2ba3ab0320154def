// Routes on the real yard: from the sideloader's start to beside every line's boxes, every wagon,
// the drop place and the loose box's pad, and on from each pick-up to the set-down places. A
// route must keep off every stack, wagon, machine and the water, and the truck standing at any
// point of its lead-in must be clear of them too, with the box on its right at the arms' reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/autoplay/side_approach.h"
#include "game/autoplay/yard_routes.h"
#include "game/flow/display_texts.h"
#include "game/levels/yard_data.h"

namespace qs {
namespace {

// The sideloader as the yard file builds it: 2.5 m wide, 17 m long, its spreader 1.7 m behind
// the root.
constexpr float kHalfWidth = 1.25f, kHalfLength = 8.5f, kSpreaderAlong = -1.7f;

struct Rect {
  Vec2 lo, hi;
};

class SideApproachTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(LoadYard(AssetDir() + "/yard.json", &yard, &error)) << error;
    routes = std::make_unique<YardRoutes>(yard, kSideloader);
    auto add = [&](const BoxArea& b) {
      const float yaw = b.pose.euler.y * kDeg2Rad;
      const float ex = std::fabs(std::cos(yaw)) * b.size.x + std::fabs(std::sin(yaw)) * b.size.z;
      const float ez = std::fabs(std::sin(yaw)) * b.size.x + std::fabs(std::cos(yaw)) * b.size.z;
      const Vec2 c(b.pose.position.x, b.pose.position.z);
      obstacles.push_back({c - Vec2(ex, ez) * 0.5f, c + Vec2(ex, ez) * 0.5f});
    };
    for (const YardArea& a : yard.areas) {
      if (a.name == "unbuilt") continue;
      for (const std::string& c : a.corners) add(StackFootprint(a, *yard.corner(c)));
    }
    for (int i = 0; i < kVehicleCount; ++i)
      if (i != kSideloader)
        for (const BoxArea& f : yard.machines[size_t(i)].footprint)
          add(PlaceBox(yard.machines[size_t(i)].start, f));
    for (const SurfaceData& s : yard.surfaces)
      if (s.kind == "track" || s.kind == "water" || s.kind == "hull") add(s.area);
    // The automatic truck's trailer behind it: a 40 ft skeletal chassis.
    BoxArea trailer;
    trailer.pose = yard.autoTrailerStart;
    trailer.size = Vec3(2.5f, 1.0f, 12.6f);
    add(trailer);
    start = Vec2(yard.machines[kSideloader].start.position.x,
                 yard.machines[kSideloader].start.position.z);
    const Quat q = yard.machines[kSideloader].start.rotation();
    const Vec3 f = q * kForward;
    startFwd = glm::normalize(Vec2(f.x, f.z));
  }

  // The truck standing at `root` facing `h` (the yard's headings are along its axes).
  std::string Hits(Vec2 root, Vec2 h) const {
    const Vec2 half =
        std::fabs(h.x) > 0.5f ? Vec2(kHalfLength, kHalfWidth) : Vec2(kHalfWidth, kHalfLength);
    for (const Rect& r : obstacles)
      if (root.x + half.x > r.lo.x && root.x - half.x < r.hi.x && root.y + half.y > r.lo.y &&
          root.y - half.y < r.hi.y)
        return "hits the obstacle at " + std::to_string(r.lo.x) + ".." + std::to_string(r.hi.x) +
               ", " + std::to_string(r.lo.y) + ".." + std::to_string(r.hi.y);
    return "";
  }

  // The truck standing at `root` facing any heading `h`: its body against every obstacle's
  // rectangle, by separating axes.
  std::string HitsTurned(Vec2 root, Vec2 h) const {
    const Vec2 r(h.y, -h.x);
    const Vec2 axes[4] = {{1, 0}, {0, 1}, h, r};
    for (const Rect& o : obstacles) {
      const Vec2 oc = (o.lo + o.hi) * 0.5f, oh = (o.hi - o.lo) * 0.5f;
      bool apart = false;
      for (const Vec2& ax : axes) {
        const float body =
            kHalfLength * std::fabs(glm::dot(h, ax)) + kHalfWidth * std::fabs(glm::dot(r, ax));
        const float box = oh.x * std::fabs(ax.x) + oh.y * std::fabs(ax.y);
        if (std::fabs(glm::dot(oc - root, ax)) >= body + box) apart = true;
      }
      if (!apart)
        return "hits the obstacle at " + std::to_string(o.lo.x) + ".." + std::to_string(o.hi.x) +
               ", " + std::to_string(o.lo.y) + ".." + std::to_string(o.hi.y);
    }
    return "";
  }

  // Checks one approach to a box at `mark` lying along `axis` (world Z or X); returns it.
  SideApproach Check(const std::string& what, Vec2 from, Vec2 fwd, Vec2 mark,
                     Vec2 axis = Vec2(0, 1), float parkOffset = SideApproachTuning{}.parkOffset) {
    SideApproachTuning t;
    t.parkOffset = parkOffset;
    t.poseKeyCell = poseKeyCell;
    SideApproach a = PlanSideApproach(routes.get(), from, fwd, mark, axis, kSpreaderAlong, t);
    EXPECT_TRUE(a.ok) << what;
    if (!a.ok) return a;
    // The box beside the stopped truck, on its right, at the parking offset; the spreader over it.
    const Vec2 rel = mark - a.parkPos;
    EXPECT_NEAR(glm::dot(rel, RightOf(a.parkFwd)), t.parkOffset, 1e-3f) << what;
    EXPECT_NEAR(glm::dot(rel, a.parkFwd), kSpreaderAlong, 1e-3f) << what;
    // The yard part keeps off everything (grown by the truck's half width); the departure and
    // the lead-in run beside stacks, so there the truck itself must be clear at every metre.
    const size_t first = 1 + a.departurePoints;
    const size_t last = a.route.size() - a.leadInPoints - a.taperPoints;
    // A route from the pose search: the body itself, as it faces there, keeps clear.
    for (size_t i = 1; i < a.poseHeadings.size(); ++i)
      EXPECT_EQ(HitsTurned(a.route[i], a.poseHeadings[i]), "")
          << what << ": point " << i << " at " << a.route[i].x << ", " << a.route[i].y;
    for (size_t i = std::max(first, a.poseHeadings.size()); i < last; ++i) {
      // A point on the lead-in's own line beside the stack belongs to the lead-in: there the
      // truck's body is what must be clear.
      const Vec2 rel = a.route[i] - a.parkPos;
      if (std::fabs(glm::dot(rel, RightOf(a.parkFwd))) < 0.01f) {
        EXPECT_EQ(Hits(a.route[i], a.parkFwd), "") << what << ": point " << i;
        continue;
      }
      EXPECT_FALSE(routes->Blocked(a.route[i]))
          << what << ": point " << i << " at " << a.route[i].x << ", " << a.route[i].y;
    }
    auto bodyClear = [&](Vec2 p0, Vec2 p1, Vec2 h, const std::string& leg) {
      const float l = glm::length(p1 - p0);
      for (float s = 0; s <= l; s += 1.0f) {
        const std::string hit = Hits(p0 + (p1 - p0) * (l > 0 ? s / l : 0.0f), h);
        EXPECT_EQ(hit, "") << what << ": the truck " << s << " m into the " << leg;
        if (!hit.empty()) return false;
      }
      return true;
    };
    if (a.departurePoints > 0) bodyClear(from, a.route[a.departurePoints], fwd, "departure");
    for (size_t i = last; i + 1 < a.route.size(); ++i)
      if (!bodyClear(a.route[i], a.route[i + 1], a.parkFwd, "lead-in, leg " + std::to_string(i)))
        break;
    // No leg jumps: the points follow each other closely.
    for (size_t i = 1; i < a.route.size(); ++i)
      EXPECT_LT(glm::length(a.route[i] - a.route[i - 1]), 15.0f) << what << ": leg " << i;
    return a;
  }

  YardData yard;
  std::unique_ptr<YardRoutes> routes;
  std::vector<Rect> obstacles;
  Vec2 start{0.0f}, startFwd{0, 1};
  float poseKeyCell = SideApproachTuning{}.poseKeyCell;
};

Vec2 Xz(const Vec3& v) {
  return {v.x, v.z};
}

TEST_F(SideApproachTest, ReachesEveryLineAndGoesOnToTheDropPlace) {
  const YardArea* lines = yard.area("lines");
  ASSERT_NE(lines, nullptr);
  const Vec2 drop = Xz(yard.dropPlace.position);
  for (const std::string& c : lines->corners)
    for (int row : {0, 5, 11}) {
      const Vec2 box = Xz(StackPosition(*lines, *yard.corner(c), 0, row, 0));
      const std::string what = c + " row " + std::to_string(row);
      const SideApproach to = Check(what, start, startFwd, box);
      if (!to.ok) continue;
      // Loaded, the box hangs over the deck where the spreader rests: the same offset along.
      Check(what + " to the drop place", to.parkPos, to.parkFwd, drop);
    }
}

TEST_F(SideApproachTest, ReachesEveryWagonAndTheLooseBoxPad) {
  const YardArea* train = yard.area("train");
  ASSERT_NE(train, nullptr);
  const Vec2 drop = Xz(yard.dropPlace.position);
  for (int wagon = 0; wagon < train->l; ++wagon) {
    const Vec2 box = Xz(StackPosition(*train, *yard.corner(train->corners[0]), 0, wagon, 0));
    const std::string what = "wagon " + std::to_string(wagon);
    const SideApproach a = Check(what, start, startFwd, box);
    if (a.ok) Check(what + " to the drop place", a.parkPos, a.parkFwd, drop);
  }
  // The loose box falls anywhere on its pad; try the pad's corners and middle.
  const BoxArea& pad = yard.spawnArea;
  for (float dx : {-0.5f, 0.0f, 0.5f})
    for (float dz : {-0.5f, 0.0f, 0.5f}) {
      const Vec2 box(pad.pose.position.x + dx * pad.size.x, pad.pose.position.z + dz * pad.size.z);
      const SideApproach a = Check("loose box", start, startFwd, box);
      if (!a.ok) continue;
      // ... and on to a destination on a line and on a wagon.
      const YardArea* lines = yard.area("lines");
      Check("loose box to a line", a.parkPos, a.parkFwd,
            Xz(StackPosition(*lines, *yard.corner("container3_3"), 0, 6, 0)));
      const YardArea* train = yard.area("train");
      Check("loose box to a wagon", a.parkPos, a.parkFwd,
            Xz(StackPosition(*train, *yard.corner(train->corners[0]), 0, 3, 0)));
    }
}

// The port truck's trailer stands across the lanes (along world X): the marked box is taken to
// it from a line or a wagon, and the trailer's own body keeps the routes off it.
TEST_F(SideApproachTest, ReachesThePortTrailerFromTheLinesAndTheTrain) {
  // The port truck's trailer, which the routes here must keep off as well.
  const float kTrailerHalfWidth = 1.25f, kTrailerHalfLength = 6.3f, kTrailerParkOffset = 3.65f;
  const Vec2 seat = Xz(yard.trailerStart.position);
  obstacles.push_back({seat - Vec2(kTrailerHalfLength, kTrailerHalfWidth),
                       seat + Vec2(kTrailerHalfLength, kTrailerHalfWidth)});
  const Vec3 f = yard.trailerStart.rotation() * kForward;
  const Vec2 axis = glm::normalize(Vec2(f.x, f.z));
  ASSERT_GT(std::fabs(axis.x), 0.99f);
  EXPECT_TRUE(routes->Blocked(seat));
  EXPECT_TRUE(routes->Blocked(seat + axis * 6.0f));
  EXPECT_TRUE(routes->Blocked(seat - axis * 6.0f));
  const YardArea* lines = yard.area("lines");
  const YardArea* train = yard.area("train");
  ASSERT_TRUE(lines && train);
  std::vector<std::pair<std::string, Vec2>> boxes;
  for (const std::string& c : {lines->corners.front(), lines->corners.back()})
    boxes.emplace_back(c, Xz(StackPosition(*lines, *yard.corner(c), 0, 6, 0)));
  for (int wagon : {0, train->l - 1})
    boxes.emplace_back("wagon " + std::to_string(wagon),
                       Xz(StackPosition(*train, *yard.corner(train->corners[0]), 0, wagon, 0)));
  for (const auto& [what, box] : boxes) {
    const SideApproach to = Check(what, start, startFwd, box);
    if (!to.ok) continue;
    // Beside a trailer the sideloader parks as its stop markers park it beside a box.
    const SideApproach on =
        Check(what + " to the trailer", to.parkPos, to.parkFwd, seat, axis, kTrailerParkOffset);
    if (!on.ok) continue;
    // Standing there, the sideloader is within the switch key's 10 m of the tractor's root.
    const Vec2 tractor = Xz(yard.machines[kPortTruck].start.position);
    EXPECT_LT(glm::length(on.parkPos - tractor), 10.0f) << what;
  }
}

// Standing in a lane between two lines, too narrow for the truck to turn round in, the route
// on never doubles back inside it: it backs out or drives on out of the far end.
TEST_F(SideApproachTest, LeavesANarrowLaneWithoutTurningRoundInIt) {
  struct Case {
    const char* what;
    Vec2 mark, axis;
  };
  const Vec2 stop(-81.71f, 149.34f), north(0, 1);  // beside a line's third box, facing north
  const Case cases[] = {{"to the drop place", Xz(yard.dropPlace.position), Vec2(0, 1)},
                        {"to the port trailer", Xz(yard.trailerStart.position), Vec2(1, 0)}};
  // A truck never stops to the centimetre: the way out must not hang on where it stands (on
  // the pose search's cells the sideloader plans with).
  poseKeyCell = 1.0f;
  for (const Case& c : cases)
    for (float across : {-0.15f, -0.08f, 0.0f, 0.04f, 0.11f}) {
      const Vec2 from = stop + Vec2(across, 0.0f);
      const std::string what = std::string(c.what) + " from " + std::to_string(from.x);
      const SideApproach a = Check(what, from, north, c.mark, c.axis, 3.65f);
      if (!a.ok) continue;
      // Out of the lane the way the truck can turn: the pose search's route, not the grid's.
      EXPECT_FALSE(a.poseHeadings.empty()) << what;
      // The first leg the way the truck moves off (forwards, or backwards when it backs out).
      const Vec2 first = glm::normalize(a.route[1] - a.route[0]);
      EXPECT_GT(glm::dot(first, a.reversePoints > 0 ? -north : north), 0.9f) << what;
      for (size_t i = 2; i < a.route.size(); ++i) {
        if (i == a.reversePoints + 1) continue;  // from backing up to driving on
        const Vec2 in = a.route[i - 1] - a.route[i - 2], out = a.route[i] - a.route[i - 1];
        if (glm::length(in) < 0.1f || glm::length(out) < 0.1f) continue;
        EXPECT_GT(glm::dot(glm::normalize(in), glm::normalize(out)), 0.0f)
            << what << ": the route turns back at point " << i << ", " << a.route[i - 1].x << ", "
            << a.route[i - 1].y;
      }
    }
}

TEST_F(SideApproachTest, NoRouteThroughABlockedYard) {
  // Closed in by a wall of stacks, the planner says so rather than driving through them.
  YardData closed = yard;
  YardArea wall;
  wall.name = "wall";
  wall.w = 40, wall.l = 1, wall.h = 1;
  wall.corners = {"wallCorner"};
  Pose p;
  p.position = Vec3(-200.0f, yard.groundY + 1.3f, 240.0f);
  closed.corners["wallCorner"] = p;
  closed.areas.push_back(wall);
  // The wall runs across the whole yard, north of the sideloader's start... and south of it.
  Pose q = p;
  q.position.z = 280.0f;
  closed.corners["wallCorner2"] = q;
  closed.areas.back().corners.push_back("wallCorner2");
  closed.areas.back().w = 200;
  const YardRoutes boxedIn(closed, kSideloader);
  EXPECT_TRUE(boxedIn.Plan(start, Vec2(-80, 0)).empty());
  EXPECT_FALSE(routes->Plan(start, Vec2(-80, 0)).empty());
}

TEST_F(SideApproachTest, RoutesKeepClearOfAnObstacleRunInto) {
  // South along the lane beside the train: something the yard file does not show stands in it.
  const Vec2 from(60.0f, 200.0f), to(60.0f, 140.0f);
  const Vec2 contact(60.0f, 170.0f);
  YardRoutes learned(yard, kSideloader);
  ASSERT_FALSE(learned.Blocked(contact));
  learned.BlockContact(contact, 1.0f);
  EXPECT_TRUE(learned.Blocked(contact));
  const std::vector<Vec2> route = learned.Plan(from, to);
  ASSERT_FALSE(route.empty());
  // The root line passes no nearer than the truck's half width and the obstacle's size.
  for (size_t i = 1; i < route.size(); ++i)
    for (float f = 0; f <= 1.0f; f += 0.1f) {
      const Vec2 p = route[i - 1] + (route[i] - route[i - 1]) * f;
      EXPECT_GT(glm::length(p - contact), 2.0f) << "leg " << i;
    }
  // The original grid still has its straight line through there.
  EXPECT_FALSE(routes->Blocked(contact));
}

}  // namespace
}  // namespace qs

namespace qs {
namespace {

// The turning centre of the sideloader (its fixed axles' middle), ahead of its root.
constexpr float kCentreAhead = -2.66f;

// The heading of the route's legs, point to point, against the body drawn at each point.
struct PoseCase {
  const char* what;
  Vec2 from, fromFwd, to, toFwd;
};

class PoseRouteTest : public SideApproachTest {
 protected:
  // A pose route must end on its line, keep the body clear at every point, never turn tighter
  // than the machine can, and back up only first.
  void CheckPose(const PoseCase& c, const PoseRoute& r) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(r.ok);
    ASSERT_GE(r.route.size(), 2u);
    ASSERT_EQ(r.headings.size(), r.route.size());
    EXPECT_LT(glm::length(r.route.front() - c.from), 1e-3f);
    EXPECT_LT(glm::length(r.route.back() - c.to), 1e-3f);
    const PoseRouteTuning t;
    for (size_t i = 1; i < r.route.size(); ++i) {
      const Vec2 leg = r.route[i] - r.route[i - 1];
      EXPECT_LT(glm::length(leg), t.step + 0.5f) << "leg " << i;
      // Backing up, the machine moves against its heading; forward, with it (within the
      // angle its root's path makes with the heading in the tightest turn).
      const float with = glm::dot(glm::normalize(leg), r.headings[i]);
      EXPECT_GT(i <= r.reversePoints ? -with : with, 0.9f) << "leg " << i;
      EXPECT_EQ(HitsTurned(r.route[i], r.headings[i]), "")
          << "point " << i << " at " << r.route[i].x << ", " << r.route[i].y;
    }
    // The heading turns no faster than on the tightest arc; where it stops backing up it
    // stands, and only the legs on either side count.
    for (size_t i = 1; i < r.route.size(); ++i) {
      const float l = glm::length(r.route[i] - r.route[i - 1]);
      if (l < 0.5f) continue;
      const float turn =
          std::acos(std::clamp(glm::dot(r.headings[i], r.headings[i - 1]), -1.0f, 1.0f));
      EXPECT_LT(turn / l, 1.0f / t.radii[2] * 1.2f) << "leg " << i;
    }
  }
};

TEST_F(PoseRouteTest, TurnsRoundWhereTheMachineFacesAway) {
  const Vec2 drop = Xz(yard.dropPlace.position);
  const Vec2 south(0, -1);
  // Beside a wagon facing south, to beside the drop place facing south: round through the open
  // ground; from the start, facing south, to a line far to the north-west, behind it.
  const PoseCase cases[] = {
      {"wagon to the drop place, southbound",
       {53.65f, 163.6f},
       south,
       drop + Vec2(3.65f, -1.7f) - south * 30.0f,
       south},
      {"start to the north-west lines", start, startFwd, {-104.4f, 240.0f}, south},
  };
  for (const PoseCase& c : cases) {
    PoseRouteTuning t;
    t.centreAhead = kCentreAhead;
    const auto t0 = std::chrono::steady_clock::now();
    const PoseRoute r = routes->PlanPose(c.from, c.fromFwd, c.to, c.toFwd, t);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%s: %zu points, %zu backwards, cost %.0f, %.0f ms\n", c.what, r.route.size(),
                r.reversePoints, r.cost, ms);
    CheckPose(c, r);
  }
}

}  // namespace
}  // namespace qs
