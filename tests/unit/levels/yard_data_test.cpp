// The yard file: it loads, broken copies of it are refused with a message naming the entry,
// and its layout can be played: nothing stands on anything else, the lanes are wide enough for
// the machines that work them, every hand-over happens within the switching radius, the cranes
// reach what they serve, and the automatic truck's routes are drivable and bring or take a box
// on every lap.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "game/flow/display_texts.h"
#include "game/levels/container_templates.h"
#include "game/levels/yard_data.h"

namespace qs {
namespace {

using nlohmann::json;

std::string YardPath() {
  return AssetDir() + "/yard.json";
}

const YardData& Yard() {
  static const YardData yard = [] {
    YardData y;
    std::string error;
    EXPECT_TRUE(LoadYard(YardPath(), &y, &error)) << error;
    return y;
  }();
  return yard;
}

std::string YardText() {
  std::ifstream in(YardPath(), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// ---- plane geometry on the ground (x, z) ----------------------------------------------------

struct Rect {
  std::string name, owner;
  Vec2 centre{0.0f};
  Vec2 half{0.0f};
  float yaw = 0.0f;  // degrees, +Z toward +X
};

Vec2 Axis(float yawDeg, bool along) {
  const float a = yawDeg * kDeg2Rad;
  return along ? Vec2(std::sin(a), std::cos(a)) : Vec2(std::cos(a), -std::sin(a));
}

// Separating axes of two turned rectangles; touching counts as apart, so the 9 cm seams between
// adjacent reach lines are not overlaps.
bool Overlap(const Rect& a, const Rect& b, float margin = 0.0f) {
  const Vec2 d = b.centre - a.centre;
  for (const Rect* r : {&a, &b})
    for (bool along : {false, true}) {
      const Vec2 n = Axis(r->yaw, along);
      auto extent = [&](const Rect& q) {
        return std::fabs(glm::dot(Axis(q.yaw, false), n)) * q.half.x +
               std::fabs(glm::dot(Axis(q.yaw, true), n)) * q.half.y;
      };
      if (std::fabs(glm::dot(d, n)) >= extent(a) + extent(b) + margin - 1e-3f) return false;
    }
  return true;
}

Rect FromBox(const BoxArea& b, std::string name, std::string owner) {
  return {std::move(name), std::move(owner), Vec2(b.pose.position.x, b.pose.position.z),
          Vec2(b.size.x, b.size.z) * 0.5f, b.pose.euler.y};
}

// The strip a truck sweeps driving from a to b.
Rect Corridor(Vec2 a, Vec2 b, float halfWidth) {
  const Vec2 d = b - a;
  return {"", "", (a + b) * 0.5f, Vec2(halfWidth, glm::length(d) * 0.5f),
          std::atan2(d.x, d.y) * kRad2Deg};
}

Vec2 Ground(const Vec3& v) {
  return Vec2(v.x, v.z);
}
Vec2 Heading(float yawDeg) {
  return Axis(yawDeg, true);
}
float HeadingOf(Vec2 d) {
  return Wrap360(std::atan2(d.x, d.y) * kRad2Deg);
}

const MachinePlacement& Machine(int index) {
  return Yard().machines[size_t(index)];
}

std::vector<Rect> MachineRects(const MachinePlacement& m, const std::string& owner) {
  std::vector<Rect> out;
  for (const BoxArea& b : m.footprint) out.push_back(FromBox(PlaceBox(m.start, b), owner, owner));
  return out;
}

Rect TrailerRect(const Pose& trailer, const std::string& owner) {
  BoxArea b;
  b.pose = trailer;
  b.size = Yard().truck.trailerSize;
  return FromBox(b, owner + " trailer", owner);
}

// A machine's legs swept along a straight track: the root moving from `from` to `to`.
std::vector<Rect> Swept(const MachinePlacement& m, Vec3 from, Vec3 to, const std::string& owner) {
  std::vector<Rect> out;
  for (const BoxArea& local : m.footprint) {
    Pose p = m.start;
    p.position = from;
    const Rect a = FromBox(PlaceBox(p, local), owner + " track", owner);
    p.position = to;
    const Rect b = FromBox(PlaceBox(p, local), owner + " track", owner);
    Rect r = a;
    r.centre = (a.centre + b.centre) * 0.5f;
    r.half.y += glm::length(b.centre - a.centre) * 0.5f;  // tracks run along the machine's heading
    out.push_back(r);
  }
  return out;
}

// Everything that stands on the ground at level start or sweeps it when a crane travels.
std::vector<Rect> Footprints(bool withUnbuilt) {
  const YardData& y = Yard();
  std::vector<Rect> out;
  for (const YardArea& a : y.areas)
    for (const std::string& c : a.corners) {
      if (!withUnbuilt && a.name == "unbuilt") continue;
      out.push_back(FromBox(StackFootprint(a, *y.corner(c)), c, c));
    }
  for (const MachineInfo& info : kMachines) {
    const std::string owner(info.key);
    for (Rect& r : MachineRects(Machine(info.index), owner)) out.push_back(r);
  }
  out.push_back(TrailerRect(y.trailerStart, "truck"));
  for (Rect& r : MachineRects(y.autoTruck, "autoTruck")) out.push_back(r);
  out.push_back(TrailerRect(y.autoTrailerStart, "autoTruck"));

  // The RTG crane travels its block from the first row to the last.
  const YardArea* block = y.area("rtgBlock");
  const Pose& blockCorner = *y.corner(block->corners[0]);
  Vec3 first = Machine(kRtgCrane).start.position, last = first;
  first.z = StackPosition(*block, blockCorner, 0, 0, 0).z;
  last.z = StackPosition(*block, blockCorner, 0, block->l - 1, 0).z;
  for (Rect& r : Swept(Machine(kRtgCrane), first, last, "rtg")) out.push_back(r);
  // The ship-to-shore crane travels its rails.
  const Vec3 s = Machine(kShipCrane).start.position;
  for (Rect& r : Swept(Machine(kShipCrane), s + Vec3(0, 0, y.reach.shipRailMin),
                       s + Vec3(0, 0, y.reach.shipRailMax), "ship"))
    out.push_back(r);

  // The drop place and every spot a loose box (turned 90 degrees) may appear on.
  BoxArea drop;
  drop.pose = y.dropPlace;
  drop.size = kContainerSize;
  out.push_back(FromBox(drop, "dropPlace", "dropPlace"));
  BoxArea loose = y.spawnArea;
  loose.size += Vec3(kContainerSize.z, 0.0f, kContainerSize.x);
  out.push_back(FromBox(loose, "looseContainer", "looseContainer"));
  return out;
}

std::string Names(const std::vector<Rect>& rects) {
  std::string s;
  for (const Rect& r : rects) s += (s.empty() ? "" : ", ") + r.name;
  return s;
}

std::vector<Rect> Hits(const Rect& probe, const std::vector<Rect>& all,
                       const std::set<std::string>& ignoreOwners = {}) {
  std::vector<Rect> out;
  for (const Rect& r : all)
    if (!ignoreOwners.count(r.owner) && Overlap(probe, r)) out.push_back(r);
  return out;
}

// ---- the file loads and holds the yard-area table ------------------------------------------

TEST(YardFile, LoadsAndHoldsTheAreaTable) {
  const YardData& y = Yard();
  ASSERT_FALSE(y.areas.empty());
  struct Row {
    const char* name;
    int w, l, h;
    float z;
    int splitCount;
    float splitDistance;
    std::vector<std::string> corners;
  };
  const std::vector<Row> table{
      {"lines",
       1,
       12,
       2,
       12.77f,
       0,
       0.0f,
       {"container1_1", "container1_3", "container1_5", "container2_1", "container2_3",
        "container2_5", "container3_1", "container3_3", "container3_5", "container4_1",
        "container4_3", "container4_5", "container6_1", "container6_3", "container6_5",
        "container7_1", "container7_3", "container7_5"}},
      {"rtgBlock", 6, 12, 6, 12.77f, 0, 0.0f, {"container5_1"}},
      {"blocks8and9", 4, 12, 4, 12.77f, 3, 0.0f, {"container8", "container9"}},
      {"blocks10and11", 4, 15, 4, 12.77f, 3, 6.0f, {"container10", "container11"}},
      {"outerReachLines",
       1,
       12,
       4,
       12.77f,
       0,
       0.0f,
       {"container12_1", "container12_4", "container13_1", "container13_4"}},
      {"innerReachLines",
       1,
       12,
       4,
       12.77f,
       0,
       0.0f,
       {"container12_2", "container12_3", "container13_2", "container13_3"}},
      {"portalCraneArea", 5, 4, 6, 12.77f, 0, 0.0f, {"containerPortalCrane"}},
      {"portalCraneSideArea", 3, 4, 6, 12.77f, 0, 0.0f, {"containerPortalCrane2"}},
      {"train", 1, 8, 2, 21.6f, 0, 0.0f, {"containerTrain"}},
      {"ship", 15, 9, 8, 12.77f, 0, 0.0f, {"containerShip"}},
      {"unbuilt",
       1,
       1,
       1,
       12.77f,
       0,
       0.0f,
       {"container1_2", "container1_4", "container2_2", "container2_4", "container3_2",
        "container3_4", "container4_2", "container4_4", "container5_2", "container5_3",
        "container5_4", "container5_5", "container6_2", "container6_4", "container7_2",
        "container7_4"}},
  };
  for (const Row& row : table) {
    const YardArea* a = y.area(row.name);
    ASSERT_NE(a, nullptr) << row.name;
    EXPECT_EQ(a->corners, row.corners) << row.name;
    EXPECT_EQ(a->w, row.w) << row.name;
    EXPECT_EQ(a->l, row.l) << row.name;
    EXPECT_EQ(a->h, row.h) << row.name;
    EXPECT_FLOAT_EQ(a->x, 2.53f) << row.name;
    EXPECT_FLOAT_EQ(a->y, 2.62f) << row.name;
    EXPECT_FLOAT_EQ(a->z, row.z) << row.name;
    EXPECT_EQ(a->splitCount, row.splitCount) << row.name;
    EXPECT_FLOAT_EQ(a->splitDistance, row.splitDistance) << row.name;
  }
  EXPECT_EQ(y.corners.size(), RequiredCornerNames().size());
  EXPECT_EQ(y.file, YardPath());
}

TEST(YardFile, BoxesStandOnWhatCarriesThem) {
  const YardData& y = Yard();
  const float onGround = y.groundY + kContainerSize.y * 0.5f;
  for (const YardArea& a : y.areas) {
    if (a.name == "train" || a.name == "ship") continue;
    for (const std::string& c : a.corners)
      EXPECT_NEAR(y.corner(c)->position.y, onGround, 1e-3f) << c;
  }
  // A wagon's deck is 1.155 m above the rail, which lies flush with the yard.
  EXPECT_NEAR(y.corner("containerTrain")->position.y, onGround + 1.155f, 1e-3f);
  // The drop place takes a box on the ground; the trailer place is a trailer's pivot.
  EXPECT_NEAR(y.dropPlace.position.y, onGround, 1e-3f);
  EXPECT_NEAR(y.spawnArea.pose.position.y, onGround, 1e-3f);
  EXPECT_NEAR(y.trailerPlace.position.y, y.groundY + y.truck.pivotHeight, 1e-3f);
  // Place marks must have a yaw below 180 for both ends of a box to be accepted.
  for (const Pose* p : {&y.dropPlace, &y.trailerPlace}) {
    EXPECT_GE(p->euler.y, 0.0f);
    EXPECT_LT(p->euler.y, 180.0f);
  }
}

// ---- broken files -----------------------------------------------------------------------------

TEST(YardFile, RefusesBrokenCopiesNamingTheEntry) {
  const json good = json::parse(YardText());
  struct Case {
    const char* what;
    std::function<void(json&)> breakIt;
    const char* message;  // what the error must contain after "assets/yard.json: "
  };
  auto rtgPoints = [](json& j) -> json& { return j["pathGroups"][0]["points"]; };
  const std::vector<Case> cases{
      {"a missing corner", [](json& j) { j["corners"].erase("container5_1"); },
       "corners.container5_1: missing"},
      {"a mistyped position", [](json& j) { j["corners"]["container8"]["position"] = "here"; },
       "corners.container8.position: must be a list of three numbers"},
      {"a short position",
       [](json& j) {
         j["corners"]["container8"]["position"] = {1, 2};
       },
       "corners.container8.position: must be a list of three numbers"},
      {"a text for a number", [](json& j) { j["corners"]["container8"]["position"][1] = "up"; },
       "corners.container8.position[1]: must be a number"},
      {"a corner turned too far",
       [](json& j) {
         j["corners"]["container9"]["euler"] = {0, 200, 0};
       },
       "corners.container9.euler"},
      {"an unknown corner",
       [](json& j) { j["corners"]["container99"] = j["corners"]["container8"]; },
       "corners.container99: no corner of the yard"},
      {"an area naming a corner twice", [](json& j) { j["areas"][2]["corners"][1] = "container8"; },
       "areas.blocks8and9.corners[1]: container8 already belongs to blocks8and9"},
      {"an area with an unknown corner",
       [](json& j) { j["areas"][1]["corners"][0] = "containerMoon"; },
       "areas.rtgBlock.corners[0]: unknown corner containerMoon"},
      {"a missing area", [](json& j) { j["areas"].erase(8); }, "areas.train: missing"},
      {"an area with no rows", [](json& j) { j["areas"][0]["l"] = 0; },
       "areas[0].l: must be a whole number from 1"},
      {"a path to nowhere", [&](json& j) { rtgPoints(j)[3]["next"] = "nowhere"; },
       "pathGroups.RtgCranePathGroup.points[3].next: names no point of RtgCranePathGroup: nowhere"},
      {"a speed with a fraction", [&](json& j) { rtgPoints(j)[0]["targetSpeed"] = 2.5; },
       "pathGroups.RtgCranePathGroup.points[0].targetSpeed: must be a whole number"},
      {"a flag that is no flag",
       [&](json& j) { rtgPoints(j)[0]["instantiateContainerAtPath"] = 1; },
       "pathGroups.RtgCranePathGroup.points[0].instantiateContainerAtPath: must be true or false"},
      {"two points of one name",
       [&](json& j) { rtgPoints(j)[1]["name"] = rtgPoints(j)[0]["name"]; },
       "pathGroups.RtgCranePathGroup.points[1].name: a second point"},
      {"a missing path group", [](json& j) { j["pathGroups"].erase(1); },
       "pathGroups.ShipCranePathGroup: missing"},
      {"a missing machine", [](json& j) { j["machines"].erase("sideloader"); },
       "machines.sideloader: missing"},
      {"a mistyped key", [](json& j) { j["machines"]["rtg"]["cab"]["attachto"] = "Trolley"; },
       "machines.rtg.cab.attachto: unknown entry"},
      {"an empty footprint", [](json& j) { j["machines"]["truck"]["footprint"] = json::array(); },
       "machines.truck.footprint: is empty"},
      {"a missing place", [](json& j) { j.erase("trailerPlace"); }, "trailerPlace: missing"},
      {"a flat out-of-area box", [](json& j) { j["outOfArea"]["size"][0] = -1; },
       "outOfArea.size: must be above 0"},
      {"an unknown surface", [](json& j) { j["surfaces"][0]["kind"] = "lava"; },
       "surfaces[0].kind: no kind of surface: lava"},
      {"a reach the wrong way round",
       [](json& j) {
         j["reach"]["rtgTrolley"] = {8.8, -8.9};
       },
       "reach.rtgTrolley: the first number must be below the second"},
      {"not an object", [](json& j) { j = json::array(); }, "the file: must be an object"},
  };
  for (const Case& c : cases) {
    json broken = good;
    c.breakIt(broken);
    YardData y;
    std::string error;
    EXPECT_FALSE(LoadYardFromString(broken.dump(), "assets/yard.json", &y, &error)) << c.what;
    EXPECT_EQ(error.rfind("assets/yard.json: ", 0), 0u) << c.what << ": " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

TEST(YardFile, RefusesWhatIsNoJsonAndWhatIsNoFile) {
  YardData y;
  std::string error;
  EXPECT_FALSE(
      LoadYardFromString("{\n  \"groundY\": -69.57,\n  oops\n}", "assets/yard.json", &y, &error));
  EXPECT_NE(error.find("assets/yard.json: not valid JSON at line 3"), std::string::npos) << error;
  EXPECT_FALSE(LoadYardFromString("", "assets/yard.json", &y, &error));
  EXPECT_NE(error.find("assets/yard.json: not valid JSON"), std::string::npos) << error;
  EXPECT_FALSE(LoadYard("/nonexistent/yard.json", &y, &error));
  EXPECT_EQ(error, "/nonexistent/yard.json: cannot be read");
  // A failed load leaves what the caller had.
  EXPECT_TRUE(y.areas.empty());
}

// ---- the layout can be played -------------------------------------------------------------

TEST(YardLayout, NothingStandsOnAnythingElse) {
  const std::vector<Rect> all = Footprints(true);
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t k = i + 1; k < all.size(); ++k)
      if (all[i].owner != all[k].owner) {
        EXPECT_FALSE(Overlap(all[i], all[k])) << all[i].name << " overlaps " << all[k].name;
      }
}

TEST(YardLayout, EverythingLiesInsideThePlayingArea) {
  const YardData& y = Yard();
  const Rect inside = FromBox(y.outOfArea, "outOfArea", "");
  auto within = [&](const Rect& r) {
    for (float sx : {-1.0f, 1.0f})
      for (float sz : {-1.0f, 1.0f}) {
        const Vec2 p =
            r.centre + Axis(r.yaw, false) * (sx * r.half.x) + Axis(r.yaw, true) * (sz * r.half.y);
        const Vec2 d = p - inside.centre;
        if (std::fabs(d.x) > inside.half.x || std::fabs(d.y) > inside.half.y) return false;
      }
    return true;
  };
  for (const Rect& r : Footprints(true)) EXPECT_TRUE(within(r)) << r.name;
  for (const SurfaceData& s : y.surfaces)
    EXPECT_TRUE(within(FromBox(s.area, s.name, ""))) << s.name;
  for (const PathGroupData& g : y.pathGroups)
    for (const PathPointData& p : g.points)
      EXPECT_TRUE(within({p.name, "", Ground(p.pose.position), Vec2(0.0f), 0.0f})) << p.name;
  // Up: the ship-to-shore crane (about 70 m) and boxes lifted over 8-high ship stacks.
  const float top = y.outOfArea.pose.position.y + y.outOfArea.size.y * 0.5f;
  const float bottom = y.outOfArea.pose.position.y - y.outOfArea.size.y * 0.5f;
  EXPECT_GT(top, y.groundY + 75.0f);
  EXPECT_LT(bottom, y.groundY - 5.0f);
}

// Every line has a free lane of 8 m on both sides, all along it, for the straddle carrier's legs
// and the sideloader; the train has one on both sides of its wagons.
TEST(YardLayout, LanesBesideEveryLineAreAtLeastEightMetres) {
  const YardData& y = Yard();
  const std::vector<Rect> all = Footprints(false);
  auto check = [&](const YardArea& a, const std::string& c) {
    const Rect line = FromBox(StackFootprint(a, *y.corner(c)), c, c);
    for (float side : {-1.0f, 1.0f}) {
      Rect lane = line;
      lane.name = c + (side < 0 ? " west lane" : " east lane");
      lane.half.x = 4.0f;
      lane.centre.x += side * (line.half.x + 4.0f);
      const std::vector<Rect> hits = Hits(lane, all, {c});
      EXPECT_TRUE(hits.empty()) << lane.name << " is blocked by " << Names(hits);
    }
  };
  for (const std::string& c : y.area("lines")->corners) check(*y.area("lines"), c);
  check(*y.area("train"), "containerTrain");
}

// Stop markers stand 3.65 m either side of a marked box; the sideloader parks on them, so its
// whole body must fit there beside every row of every line and every wagon.
TEST(YardLayout, TheSideloaderFitsOnEveryStopMarker) {
  const YardData& y = Yard();
  const std::vector<Rect> all = Footprints(false);
  MachinePlacement probe = Machine(kSideloader);
  auto check = [&](const YardArea& a, const std::string& c) {
    for (int row = 0; row < a.l; ++row) {
      const Vec3 box = StackPosition(a, *y.corner(c), 0, row, 0);
      for (float side : {-1.0f, 1.0f}) {
        probe.start.position = Vec3(box.x + side * kStopMarkerOffset, y.groundY, box.z);
        probe.start.euler = Vec3(0.0f, side < 0 ? 0.0f : 180.0f, 0.0f);
        for (const Rect& body : MachineRects(probe, "probe")) {
          const std::vector<Rect> hits = Hits(body, all);
          EXPECT_TRUE(hits.empty()) << "beside " << c << " row " << row
                                    << (side < 0 ? " west" : " east") << ": " << Names(hits);
        }
      }
    }
  };
  for (const std::string& c : y.area("lines")->corners) check(*y.area("lines"), c);
  check(*y.area("train"), "containerTrain");
}

// The reachstacker works an outer reach line from the side: 16 m of open ground beside it.
TEST(YardLayout, OuterReachLinesFaceOpenLanes) {
  const YardData& y = Yard();
  const std::vector<Rect> all = Footprints(false);
  const YardArea& outer = *y.area("outerReachLines");
  // 12_1 and 13_1 are the western outer lines, 12_4 and 13_4 the eastern ones.
  for (const std::string& c : outer.corners) {
    const float side = c.back() == '1' ? -1.0f : 1.0f;
    Rect lane = FromBox(StackFootprint(outer, *y.corner(c)), c + " reach lane", c);
    lane.centre.x += side * (lane.half.x + 8.0f);
    lane.half.x = 8.0f;
    const std::vector<Rect> hits = Hits(lane, all, {c});
    EXPECT_TRUE(hits.empty()) << lane.name << " is blocked by " << Names(hits);
  }
}

TEST(YardLayout, MachinesStartOnTheGroundFacingAlongTheirLanes) {
  const YardData& y = Yard();
  std::vector<std::pair<std::string, const MachinePlacement*>> all;
  for (const MachineInfo& m : kMachines) all.push_back({std::string(m.key), &Machine(m.index)});
  all.push_back({"autoTruck", &y.autoTruck});
  for (const auto& [name, m] : all) {
    // The ship-to-shore crane's root stands up at its portal beam (its model on the ground),
    // where the fly-over's camera, 15 m below the root, still looks down at it.
    const float rootHeight = name == "ship" ? 25.0f : 0.0f;
    EXPECT_NEAR(m->start.position.y, y.groundY + rootHeight, 1e-3f) << name;
    EXPECT_NEAR(std::fmod(m->start.euler.y, 90.0f), 0.0f, 1e-3f) << name;
    EXPECT_EQ(m->start.euler.x, 0.0f) << name;
    EXPECT_EQ(m->start.euler.z, 0.0f) << name;
  }
  // Each trailer stands behind its tractor, in line with it.
  for (auto [truck, trailer] : {std::pair{&Machine(kPortTruck).start, &y.trailerStart},
                                std::pair{&y.autoTruck.start, &y.autoTrailerStart}}) {
    const Vec2 expected = Ground(truck->position) - Heading(truck->euler.y) * y.truck.trailerBehind;
    EXPECT_LT(glm::length(Ground(trailer->position) - expected), 1e-3f);
    EXPECT_NEAR(trailer->euler.y, truck->euler.y, 1e-3f);
    EXPECT_NEAR(trailer->position.y, y.groundY, 1e-3f);
  }
}

// Where the port truck's root is when its trailer's pivot stands at `pivot`, heading `yaw`.
Vec2 TruckRootFor(Vec2 pivot, float yaw) {
  return pivot + Heading(yaw) * Yard().truck.trailerBehind;
}

TEST(YardLayout, HandOversHappenWithinTheSwitchingRadius) {
  const YardData& y = Yard();
  const Vec2 rtg = Ground(Machine(kRtgCrane).start.position);
  const Vec2 portal = Ground(Machine(kPortalCrane).start.position);
  const Vec2 ship = Ground(Machine(kShipCrane).start.position);

  // The truck in the RTG crane's lane with its trailer under the crane, from either end.
  const PathPointData& rtgStop = *[&] {
    for (const PathPointData& p : y.pathGroup("RtgCranePathGroup")->points)
      if (p.targetSpeed == 0) return &p;
    return static_cast<const PathPointData*>(nullptr);
  }();
  for (float yaw : {0.0f, 180.0f}) {
    EXPECT_LT(glm::length(TruckRootFor(Vec2(rtgStop.pose.position.x, rtg.y), yaw) - rtg), 20.0f);
    // The trailer under the portal crane, parked either way round.
    EXPECT_LT(glm::length(TruckRootFor(Ground(y.trailerPlace.position), yaw) - portal), 25.0f);
  }
  // The truck anywhere in the ship-to-shore crane's lanes beside the crane.
  for (const char* lane : {"stsLaneA", "stsLaneB"}) {
    const SurfaceData* s = nullptr;
    for (const SurfaceData& q : y.surfaces) s = q.name == lane ? &q : s;
    ASSERT_NE(s, nullptr) << lane;
    for (float yaw : {0.0f, 180.0f})
      EXPECT_LT(glm::length(TruckRootFor(Vec2(s->area.pose.position.x, ship.y), yaw) - ship),
                50.0f);
  }
  // A sideloader beside the trailer, on a stop marker's line, and a straddle carrier over it.
  const Vec2 pivot = Ground(y.trailerStart.position);
  const Vec2 across = Axis(y.trailerStart.euler.y, false) * kStopMarkerOffset;
  const Vec2 tractor = Ground(Machine(kPortTruck).start.position);
  EXPECT_LT(glm::length(pivot + across - tractor), 10.0f);
  EXPECT_LT(glm::length(pivot - tractor), 10.0f);
}

TEST(YardLayout, CranesReachWhatTheyServe) {
  const YardData& y = Yard();
  const CraneReach& r = y.reach;

  // The RTG crane's trolley spans every column of its block.
  const YardArea& block = *y.area("rtgBlock");
  const float rtgX = Machine(kRtgCrane).start.position.x;
  for (int c = 0; c < block.w; ++c) {
    const float local = StackPosition(block, *y.corner(block.corners[0]), c, 0, 0).x - rtgX;
    EXPECT_GE(local, r.rtgTrolleyMin) << "column " << c;
    EXPECT_LE(local, r.rtgTrolleyMax) << "column " << c;
  }

  // Every stack of the portal crane's two areas, and the trailer place, lie within its jib's
  // reach; the main area and the trailer place lie in the sector over which its spreader
  // reaches down to them (the side area, built without targets, may stand outside it).
  const Pose& pc = Machine(kPortalCrane).start;
  auto radius = [&](Vec3 p) { return glm::length(Ground(p) - Ground(pc.position)); };
  for (const char* name : {"portalCraneArea", "portalCraneSideArea"}) {
    const YardArea& a = *y.area(name);
    for (int c = 0; c < a.w; ++c)
      for (int row = 0; row < a.l; ++row) {
        const Vec3 p = StackPosition(a, *y.corner(a.corners[0]), c, row, 0);
        EXPECT_GE(radius(p), r.portalMinRadius) << name << " " << c << "," << row;
        EXPECT_LE(radius(p), r.portalMaxRadius) << name << " " << c << "," << row;
        if (std::string(name) == "portalCraneArea") {
          const float bearing = HeadingOf(Ground(p) - Ground(pc.position));
          EXPECT_LE(std::fabs(DeltaAngle(pc.euler.y, bearing)), r.portalDeckSector)
              << c << "," << row;
        }
      }
  }
  EXPECT_GE(radius(y.trailerPlace.position), r.portalMinRadius);
  EXPECT_LE(radius(y.trailerPlace.position), r.portalMaxRadius);
  // The spreader reaches a trailer only inside the sector, too.
  const float trailerBearing = HeadingOf(Ground(y.trailerPlace.position) - Ground(pc.position));
  EXPECT_LE(std::fabs(DeltaAngle(pc.euler.y, trailerBearing)), r.portalDeckSector);

  // The ship-to-shore crane: rail travel spans the ship's bays, the trolley reaches the ground
  // over both truck lanes and the deck over every row of the ship.
  const Pose& sc = Machine(kShipCrane).start;
  const YardArea& shipArea = *y.area("ship");
  const Pose& shipCorner = *y.corner("containerShip");
  auto fromRoot = [&](float x) { return x - sc.position.x; };
  for (int bay = 0; bay < shipArea.l; ++bay) {
    const float dz = StackPosition(shipArea, shipCorner, 0, bay, 0).z - sc.position.z;
    EXPECT_GE(dz, r.shipRailMin) << "bay " << bay;
    EXPECT_LE(dz, r.shipRailMax) << "bay " << bay;
  }
  const float nearSide = StackPosition(shipArea, shipCorner, 0, 0, 0).x - kContainerSize.x * 0.5f;
  const float farRow = StackPosition(shipArea, shipCorner, shipArea.w - 1, 0, 0).x;
  EXPECT_GE(fromRoot(nearSide), r.shipDeckFrom);
  EXPECT_LE(fromRoot(farRow), r.shipTrolleyMax);
  for (const SurfaceData& s : y.surfaces)
    if (s.name == "stsLaneA" || s.name == "stsLaneB") {
      EXPECT_GE(fromRoot(s.area.pose.position.x), r.shipTrolleyMin) << s.name;
      EXPECT_LT(fromRoot(s.area.pose.position.x), r.shipDeckFrom) << s.name;
    }
}

// ---- the automatic truck's routes -----------------------------------------------------------

struct Route {
  const PathGroupData* group;
  std::map<std::string, const PathPointData*> byName;
  const PathPointData& at(const std::string& n) const { return *byName.at(n); }
  const PathPointData& first() const { return group->points.front(); }
};

Route RouteOf(const std::string& name) {
  Route r{Yard().pathGroup(name), {}};
  for (const PathPointData& p : r.group->points) r.byName[p.name] = &p;
  return r;
}

struct CraneOfRoute {
  const char* group;
  int crane;
};
const CraneOfRoute kRoutes[] = {{"RtgCranePathGroup", kRtgCrane},
                                {"PortalCranePathGroup", kPortalCrane},
                                {"ShipCranePathGroup", kShipCrane}};

Rect Trigger(const PathPointData& p) {
  return {p.name, p.name, Ground(p.pose.position), Vec2(p.size.x, p.size.z) * 0.5f, p.pose.euler.y};
}

// Drives the route as the path follower takes it over (one point after the other by `next`)
// and plays the box toggle of the flagged points against the crane at the stop.
TEST(YardRoutes, EveryLapBringsOrTakesABox) {
  for (const CraneOfRoute& cr : kRoutes) {
    const Route route = RouteOf(cr.group);
    for (bool unloading : {true, false}) {
      bool carrying = false;
      int arrivals = 0;
      std::string at = route.first().name;
      for (int step = 0; step < 400 && arrivals < 5; ++step) {
        const PathPointData& p = route.at(at);
        if (p.instantiateContainerAtPath) {
          if (carrying)
            carrying = false;
          else if (unloading)
            carrying = true;
        }
        if (p.targetSpeed == 0) {
          ++arrivals;
          // An unloading crane finds a box on the trailer, a loading crane an empty trailer.
          EXPECT_EQ(carrying, unloading)
              << cr.group << " arrival " << arrivals << (unloading ? " (unloading)" : " (loading)");
          carrying = !unloading;
        }
        ASSERT_FALSE(p.next.empty()) << cr.group << ": the route ends at " << p.name;
        at = p.next;
      }
      EXPECT_EQ(arrivals, 5) << cr.group << ": the truck never comes back to the crane";
    }
  }
}

// The truck steers at the next point and takes over every trigger it drives through: a route is
// drivable when it turns gently, keeps clear of everything standing, and drives through no
// trigger out of turn (one whose `next` chain leads straight on to where it is going anyway is
// harmless).
TEST(YardRoutes, RoutesAreDrivable) {
  const YardData& y = Yard();
  const std::vector<Rect> all = Footprints(true);
  const float halfWidth = y.truck.trailerSize.x * 0.5f + 0.4f;
  for (const CraneOfRoute& cr : kRoutes) {
    const Route route = RouteOf(cr.group);
    // The segments as driven: from the truck's start to the first point, then along `next`
    // until a point comes round again.
    struct Leg {
      Vec2 from, to;
      std::string fromName, toName;
    };
    std::vector<Leg> legs{{Ground(y.autoTruck.start.position), Ground(route.first().pose.position),
                           "", route.first().name}};
    std::set<std::string> seen;
    for (std::string at = route.first().name; seen.insert(at).second;) {
      const PathPointData& p = route.at(at);
      ASSERT_FALSE(p.next.empty()) << p.name;
      legs.push_back(
          {Ground(p.pose.position), Ground(route.at(p.next).pose.position), p.name, p.next});
      at = p.next;
    }
    float heading = y.autoTruck.start.euler.y;
    for (const Leg& leg : legs) {
      const std::string what = std::string(cr.group) + " " +
                               (leg.fromName.empty() ? "start" : leg.fromName) + " -> " +
                               leg.toName;
      const float legHeading = HeadingOf(leg.to - leg.from);
      EXPECT_LE(std::fabs(DeltaAngle(heading, legHeading)), 50.0f) << what;
      heading = legHeading;
      EXPECT_GE(glm::length(leg.to - leg.from), 4.0f) << what;

      const Rect corridor = Corridor(leg.from, leg.to, halfWidth);
      const std::vector<Rect> hits = Hits(corridor, all, {"autoTruck"});
      EXPECT_TRUE(hits.empty()) << what << " drives into " << Names(hits);

      for (const PathPointData& p : route.group->points) {
        if (p.name == leg.fromName || p.name == leg.toName || !Overlap(corridor, Trigger(p)))
          continue;
        // Harmless only if the chain from p runs on through the corridor to the leg's target.
        bool harmless = false;
        const PathPointData* q = &p;
        for (int hop = 0; hop < 4 && q && !q->instantiateContainerAtPath && q->targetSpeed != 0;
             ++hop) {
          if (q->next == leg.toName) {
            harmless = true;
            break;
          }
          q = q->next.empty() ? nullptr : &route.at(q->next);
          if (q && !Overlap(corridor, Trigger(*q))) q = nullptr;
        }
        EXPECT_TRUE(harmless) << what << " drives through " << p.name;
      }
    }
    // Triggers of one route never overlap: the truck is in one at a time.
    for (size_t i = 0; i < route.group->points.size(); ++i)
      for (size_t k = i + 1; k < route.group->points.size(); ++k)
        EXPECT_FALSE(Overlap(Trigger(route.group->points[i]), Trigger(route.group->points[k])))
            << route.group->points[i].name << " and " << route.group->points[k].name;
  }
}

// Where the truck halts, the crane reaches its trailer; and boxes appear and vanish out of the
// crane driver's close view.
TEST(YardRoutes, TheCraneReachesTheTrailerAtTheStop) {
  const YardData& y = Yard();
  const CraneReach& r = y.reach;
  for (const CraneOfRoute& cr : kRoutes) {
    const Route route = RouteOf(cr.group);
    const Pose& crane = Machine(cr.crane).start;
    int stops = 0;
    for (const PathPointData& p : route.group->points) {
      if (p.instantiateContainerAtPath) {
        EXPECT_GT(glm::length(Ground(p.pose.position) - Ground(crane.position)), 25.0f) << p.name;
      }
      if (p.targetSpeed != 0) continue;
      ++stops;
      const Vec2 pivot = Ground(p.pose.position) -
                         Heading(p.pose.euler.y) * (y.truck.triggerAhead + y.truck.trailerBehind);
      const Vec2 d = pivot - Ground(crane.position);
      if (cr.crane == kRtgCrane) {
        EXPECT_GE(d.x, r.rtgTrolleyMin) << p.name;
        EXPECT_LE(d.x, r.rtgTrolleyMax) << p.name;
        EXPECT_LT(std::fabs(d.y), 1.0f) << p.name << ": the trailer stops under the crane";
      } else if (cr.crane == kPortalCrane) {
        EXPECT_GE(glm::length(d), r.portalMinRadius) << p.name;
        EXPECT_LE(glm::length(d), r.portalMaxRadius) << p.name;
        EXPECT_LE(std::fabs(DeltaAngle(crane.euler.y, HeadingOf(d))), r.portalDeckSector) << p.name;
      } else {
        EXPECT_GE(d.x, r.shipTrolleyMin) << p.name;
        EXPECT_LT(d.x, r.shipDeckFrom) << p.name;
        EXPECT_LT(std::fabs(d.y), 1.0f) << p.name << ": the trailer stops under the crane";
      }
    }
    EXPECT_EQ(stops, 1) << cr.group;
  }
}

}  // namespace
}  // namespace qs
