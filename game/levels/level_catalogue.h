// The level catalogue: the 32 levels and the test level as one table of data. Each row says
// which machine starts, which may be switched to, where the container to move is, where it goes,
// which yard areas are built, the fly-over points, the guidance pointers, the hold at the end of
// the fly-over and the limits. StartLevel (level_setup.cpp) turns a row into a built level.
#pragma once

#include <string_view>
#include <vector>

namespace qs {

// Where a level's container to move comes from, or where it must go.
enum class Spot {
  None,
  RandomLine,     // one of the 18 lines, drawn at random
  Train,          // the train
  RtgBlock,       // the RTG block
  Ship,           // the ship
  OuterReach,     // one of the four outer reach lines, drawn at random
  Loose,          // a loose container in the spawn area
  CraneLoading,   // the portal crane starts holding it over the trailer place
  DropPlace,      // the drop place
  CraneDelivery,  // the truck takes it to the portal crane, which puts it away
};

// A point of the fly-over, or a guidance pointer's aim.
enum class Point {
  Straddle,
  Reachstacker,
  Rtg,
  Truck,
  ShipCrane,
  Sideloader,
  MarkedContainer,  // target1
  LooseContainer,
  Destination,  // target2
  DropPlace,
  TrailerPlace,
  AutoTruckCam,
  None,
};

// The yard areas, named as in the yard file.
enum class Area {
  Lines,
  RtgBlock,
  Blocks8and9,
  Blocks10and11,
  OuterReach,
  InnerReach,
  PortalCraneArea,
  PortalCraneSideArea,
  Train,
  Ship,
};
std::string_view AreaName(Area a);

// The hold message at the end of the fly-over, a cross-scene display text.
enum class HoldText { None, DropContainer, PutContainer, StopTruck };

struct Pointer {
  int machine;  // vehicle index of the machine whose guidance pointer is aimed (0, 3 or 6)
  Point at;
};

// The automatic truck levels: which crane, unloading or loading.
struct AutoTruck {
  bool active = false;
  bool unloading = false;
};

struct LevelCase {
  int level = 0;
  int start = 0;                // vehicle index of the start machine
  std::vector<int> switchable;  // allowedVehiclesList, in the order added
  Spot from = Spot::None, to = Spot::None;
  float timeLimit = 0.0f;
  std::vector<Point> camPoints;
  std::vector<Pointer> pointers = {};
  Point target4 = Point::None;
  float hold = 0.0f;
  HoldText holdText = HoldText::None;
  std::vector<Area> areas;       // built, in this order; targets go where from/to say
  bool stopMarkers = false;      // vehicleCenteringActive before the yard is built
  bool stopMarkersLate = false;  // set after the yard is built (places none)
  bool lookFromTop = false;
  bool dropShown = false, trailerPlaceShown = false;
  bool legColliderShown = false;  // the ship-to-shore crane's leg collider shown
  bool legColliderHidden = false;
  int destinationCount = 1;
  AutoTruck autoTruck;
  int outerReachHeight = 4;  // 3 in the reachstacker levels
};

// The row of `level` (1 to 32, or -1 for the test level with the given test machine), or
// nullptr for a number without a case.
const LevelCase* FindLevelCase(int level, int testVehicle = -1);
// Every row, for tests and tools.
const std::vector<LevelCase>& LevelCatalogue();

}  // namespace qs
