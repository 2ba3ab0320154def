/*
 * Holds the table of playable levels, one LevelCase per level: the machine to start with, where
 * the box comes from and goes to, the time limit, the camera stops and the yard areas to build.
 * Row fills what all levels have in common; Yard and Auto build on it for the two kinds of level,
 * and MakeCatalogue lists 1 to 32 through them. LevelCatalogue builds that table on its first call
 * and keeps it. FindLevelCase searches it by level number, except for -1, the test level, which
 * has its own case that is rewritten on every request.
 */
#include "game/levels/level_catalogue.h"

namespace qs {
namespace {

using enum Spot;
using P = Point;
using A = Area;

// The yard every level of the first catalogue builds, in the order the areas are built.
const std::vector<Area> kStandard = {
    A::Lines,      A::RtgBlock,        A::Blocks8and9,         A::Blocks10and11, A::OuterReach,
    A::InnerReach, A::PortalCraneArea, A::PortalCraneSideArea, A::Train};
// Levels 13 to 18: no portal crane areas; 15 to 18 add the ship.
const std::vector<Area> kNoPortal = {A::Lines,      A::RtgBlock,   A::Blocks8and9, A::Blocks10and11,
                                     A::OuterReach, A::InnerReach, A::Train};
const std::vector<Area> kNoPortalShip = {A::Lines,         A::RtgBlock,   A::Blocks8and9,
                                         A::Blocks10and11, A::OuterReach, A::InnerReach,
                                         A::Train,         A::Ship};
// Reachstacker levels: the portal crane side area only in 27, the ship in 31 and 32.
const std::vector<Area> kReach = {A::Lines,           A::RtgBlock,   A::Blocks8and9,
                                  A::Blocks10and11,   A::OuterReach, A::InnerReach,
                                  A::PortalCraneArea, A::Train};
// Holds the same areas in the same order as kStandard, but as a list of its own, so a change to
// one does not reach the other.
const std::vector<Area> kReach27 = {
    A::Lines,      A::RtgBlock,        A::Blocks8and9,         A::Blocks10and11, A::OuterReach,
    A::InnerReach, A::PortalCraneArea, A::PortalCraneSideArea, A::Train};
const std::vector<Area> kReachShip = {A::Lines,           A::RtgBlock,   A::Blocks8and9,
                                      A::Blocks10and11,   A::OuterReach, A::InnerReach,
                                      A::PortalCraneArea, A::Train,      A::Ship};
// Automatic truck levels: the areas without targets, then the crane's own area.
const std::vector<Area> kAutoRtg = {A::Blocks10and11, A::Lines, A::Blocks8and9, A::RtgBlock};
// The side area comes before the crane area here, the reverse of kStandard. The order matters:
// Auto relies on the last entry being the area that carries the targets.
const std::vector<Area> kAutoPortal = {A::Lines, A::Blocks8and9, A::Blocks10and11,
                                       A::PortalCraneSideArea, A::PortalCraneArea};
// Ship has to stay last, because levels 23 and 24 put their targets in the last area built.
const std::vector<Area> kAutoShip = {A::Lines, A::Blocks8and9, A::Blocks10and11, A::Ship};
// The test level: everything, the ship included.
const std::vector<Area> kTest = {
    A::Lines,      A::RtgBlock,        A::Blocks8and9,         A::Blocks10and11, A::InnerReach,
    A::OuterReach, A::PortalCraneArea, A::PortalCraneSideArea, A::Train,         A::Ship};

// Sets only the fields every kind of level needs; all others keep the defaults of LevelCase until
// the caller sets them. from and to share a type, so swapping them still compiles and reverses the
// job.
LevelCase Row(int level, int start, std::vector<int> sw, Spot from, Spot to, float limit,
              std::vector<Point> cams) {
  LevelCase c;
  c.level = level;
  c.start = start;
  c.switchable = std::move(sw);
  c.from = from;
  c.to = to;
  c.timeLimit = limit;
  c.camPoints = std::move(cams);
  return c;
}

// These numbers are stored in the rows as start, switchable and pointer machines, and
// FindLevelCase compares them with the testVehicle it is given, so renumbering one changes what
// callers must pass. They must stay constant expressions to serve as case labels there.
constexpr int S = 0, R = 1, G = 2, T = 3, C = 4, Q = 5, L = 6;  // vehicle indices

// Builds a level from its table row plus switches worked out from the level number. Those switches
// do not follow from the other arguments, so renumbering a level or changing its from or to means
// checking each condition below as well.
LevelCase Yard(int level, int start, std::vector<int> sw, Spot from, Spot to, float limit,
               std::vector<Point> cams, std::vector<Pointer> ptrs, Point t4, float hold,
               HoldText text, const std::vector<Area>& areas) {
  LevelCase c = Row(level, start, std::move(sw), from, to, limit, std::move(cams));
  c.pointers = std::move(ptrs);
  c.target4 = t4;
  c.hold = hold;
  c.holdText = text;
  c.areas = areas;
  // These are the four rows whose pointer list sends L to the marked container. Level 5 sends S
  // there instead and gets the late variant below.
  c.stopMarkers = level == 1 || level == 3 || level == 8 || level == 9;
  c.stopMarkersLate = level == 5;
  // The same levels, 13 to 18, are the ones built from kNoPortal and kNoPortalShip.
  c.lookFromTop = level >= 13 && level <= 18;
  // Matches the rows whose to is DropPlace. A new row ending there needs its number added here.
  c.dropShown = level == 1 || level == 8 || level == 25;
  // Matches the rows with CraneLoading as from or CraneDelivery as to: level 4 loads from the
  // crane, level 27 delivers to it, and both pass the test. Level 26 does neither and fails it.
  c.trailerPlaceShown =
      (level >= 3 && level <= 6) || (level >= 9 && level <= 12) || level == 27 || level == 28;
  c.legColliderShown = level == 1;
  // Every row from 25 on starts or ends at OuterReach. Lower levels keep the default height,
  // though many of them build that area too.
  if (level >= 25) c.outerReachHeight = 3;
  return c;
}

// Builds a level for one crane and the automatic truck. The list of switchable machines is empty,
// from and to are None, and the job is described by count and unloading instead. The last entry of
// areas must be the crane's own area.
LevelCase Auto(int level, int crane, bool unloading, int count, float limit,
               const std::vector<Area>& areas) {
  // The crane's area (the last one built) carries `count` targets of the level's kind.
  LevelCase c = Row(level, crane, {}, None, None, limit, {P::AutoTruckCam});
  c.hold = 5.0f;
  c.areas = areas;
  c.destinationCount = count;
  // The first value is true for every level made here; the second tells the two directions apart.
  // Levels 19, 21 and 23 pass true for unloading, and 20, 22 and 24 repeat the same crane and
  // count with false.
  c.autoTruck = {true, unloading};
  c.legColliderHidden = crane == Q;
  return c;
}

// Rows are written in level order, but FindLevelCase matches the level field rather than the
// position, so level 1 sits at index 0 without harm. Wherever a row's switchable list is not
// empty, it includes the start machine.
std::vector<LevelCase> MakeCatalogue() {
  using H = HoldText;
  const H none = H::None;
  std::vector<LevelCase> v;
  // Levels 1 to 18: yard levels.
  v.push_back(Yard(1, L, {L}, RandomLine, DropPlace, 300,
                   {P::Sideloader, P::MarkedContainer, P::DropPlace}, {{L, P::MarkedContainer}},
                   P::DropPlace, 3, H::DropContainer, kStandard));
  v.push_back(Yard(2, L, {L}, Loose, RandomLine, 300, {P::Sideloader, P::DropPlace, P::Destination},
                   {{L, P::LooseContainer}}, P::Destination, 3, H::PutContainer, kStandard));
  // Read a row like this: level 3 starts in L (6), may switch between 6 and 3, and takes a box
  // from RandomLine to CraneDelivery within 300. Each pointer pairs a machine with the point it is
  // sent to, here L to the marked container and T to the trailer place.
  v.push_back(Yard(3, L, {L, T}, RandomLine, CraneDelivery, 300,
                   {P::Sideloader, P::MarkedContainer, P::Truck, P::TrailerPlace},
                   {{L, P::MarkedContainer}, {T, P::TrailerPlace}}, P::Truck, 3, H::StopTruck,
                   kStandard));
  v.push_back(Yard(4, T, {L, T}, CraneLoading, RandomLine, 300,
                   {P::Truck, P::TrailerPlace, P::Sideloader, P::Destination},
                   {{T, P::TrailerPlace}, {L, P::Sideloader}}, P::Destination, 3, H::PutContainer,
                   kStandard));
  v.push_back(Yard(5, S, {S, T}, RandomLine, CraneDelivery, 300,
                   {P::Straddle, P::MarkedContainer, P::Truck, P::TrailerPlace},
                   {{S, P::MarkedContainer}, {T, P::TrailerPlace}}, P::Truck, 3, H::StopTruck,
                   kStandard));
  v.push_back(Yard(6, T, {S, T}, CraneLoading, RandomLine, 195,
                   {P::Truck, P::TrailerPlace, P::Straddle, P::Destination},
                   {{T, P::TrailerPlace}, {S, P::Straddle}}, P::Destination, 3, H::PutContainer,
                   kStandard));
  // From here on the rows pass a hold of 0 and no hold text; levels 1 to 6 pass 3 and a text.
  v.push_back(Yard(7, L, {L}, Loose, Train, 126, {P::Sideloader, P::LooseContainer, P::Destination},
                   {{L, P::LooseContainer}}, P::Destination, 0, none, kStandard));
  v.push_back(Yard(8, L, {L}, Train, DropPlace, 110,
                   {P::Sideloader, P::MarkedContainer, P::DropPlace}, {{L, P::MarkedContainer}},
                   P::DropPlace, 0, none, kStandard));
  v.push_back(Yard(9, L, {L, T}, Train, CraneDelivery, 185,
                   {P::Sideloader, P::MarkedContainer, P::Truck, P::TrailerPlace},
                   {{L, P::MarkedContainer}, {T, P::TrailerPlace}}, P::Truck, 0, none, kStandard));
  v.push_back(Yard(10, T, {L, T}, CraneLoading, Train, 184,
                   {P::Truck, P::TrailerPlace, P::Sideloader, P::Destination},
                   {{T, P::TrailerPlace}, {L, P::Sideloader}}, P::Destination, 0, none, kStandard));
  // Camera points form an ordered list, not a set: Truck appears twice because the truck comes up
  // again after the marked container. Removing duplicates would lose a stop. From this level on,
  // yard rows also pass no pointers and P::None as target4.
  v.push_back(Yard(11, T, {T, G}, Spot::RtgBlock, CraneDelivery, 200,
                   {P::Truck, P::Rtg, P::MarkedContainer, P::Truck, P::TrailerPlace}, {}, P::None,
                   0, none, kStandard));
  v.push_back(Yard(12, T, {T, G}, CraneLoading, Spot::RtgBlock, 175,
                   {P::Truck, P::TrailerPlace, P::Rtg, P::Destination}, {}, P::None, 0, none,
                   kStandard));
  v.push_back(Yard(13, L, {L, T, G}, Train, Spot::RtgBlock, 173,
                   {P::Sideloader, P::MarkedContainer, P::Truck, P::Rtg, P::Destination}, {},
                   P::None, 0, none, kNoPortal));
  v.push_back(Yard(14, T, {L, T, G}, Spot::RtgBlock, Train, 167,
                   {P::Truck, P::Rtg, P::MarkedContainer, P::Truck, P::Sideloader, P::Destination},
                   {}, P::None, 0, none, kNoPortal));
  v.push_back(Yard(15, T, {T, G, Q}, Spot::RtgBlock, Ship, 169,
                   {P::Truck, P::Rtg, P::MarkedContainer, P::Truck, P::ShipCrane, P::Destination},
                   {}, P::None, 0, none, kNoPortalShip));
  v.push_back(Yard(16, T, {T, G, Q}, Ship, Spot::RtgBlock, 195,
                   {P::Truck, P::ShipCrane, P::MarkedContainer, P::Truck, P::Rtg, P::Destination},
                   {}, P::None, 0, none, kNoPortalShip));
  v.push_back(Yard(17, L, {L, T, Q}, Train, Ship, 181,
                   {P::Sideloader, P::MarkedContainer, P::Truck, P::ShipCrane, P::Destination}, {},
                   P::None, 0, none, kNoPortalShip));
  v.push_back(
      Yard(18, T, {L, T, G, Q}, Ship, Train, 230,
           {P::Truck, P::ShipCrane, P::MarkedContainer, P::Truck, P::Sideloader, P::Destination},
           {}, P::None, 0, none, kNoPortalShip));
  // Levels 19 to 24: one crane and the automatic truck.
  v.push_back(Auto(19, G, true, 5, 370, kAutoRtg));
  v.push_back(Auto(20, G, false, 5, 320, kAutoRtg));
  v.push_back(Auto(21, C, true, 3, 275, kAutoPortal));
  v.push_back(Auto(22, C, false, 3, 230, kAutoPortal));
  v.push_back(Auto(23, Q, true, 5, 495, kAutoShip));
  v.push_back(Auto(24, Q, false, 5, 474, kAutoShip));
  // Levels 25 to 32: the reachstacker.
  v.push_back(Yard(25, R, {}, OuterReach, DropPlace, 98,
                   {P::Reachstacker, P::MarkedContainer, P::DropPlace}, {}, P::None, 0, none,
                   kReach));
  // Levels 25 and 26 use one machine and leave the switchable list empty, so start alone names it.
  v.push_back(Yard(26, R, {}, Loose, OuterReach, 122,
                   {P::Reachstacker, P::DropPlace, P::Destination}, {}, P::None, 0, none, kReach));
  v.push_back(Yard(27, R, {R, T}, OuterReach, CraneDelivery, 208,
                   {P::Reachstacker, P::MarkedContainer, P::Truck, P::TrailerPlace}, {}, P::None, 0,
                   none, kReach27));
  v.push_back(Yard(28, T, {R, T}, CraneLoading, OuterReach, 174,
                   {P::Truck, P::TrailerPlace, P::Reachstacker, P::Destination}, {}, P::None, 0,
                   none, kReach));
  v.push_back(Yard(29, R, {R, T, G}, OuterReach, Spot::RtgBlock, 171,
                   {P::Reachstacker, P::MarkedContainer, P::Truck, P::Rtg, P::Destination}, {},
                   P::None, 0, none, kReach));
  v.push_back(Yard(30, T, {R, T, G}, Spot::RtgBlock, OuterReach, 231,
                   {P::Truck, P::Rtg, P::MarkedContainer, P::Reachstacker, P::Destination}, {},
                   P::None, 0, none, kReach));
  v.push_back(Yard(31, R, {R, T, Q}, OuterReach, Ship, 175,
                   {P::Reachstacker, P::MarkedContainer, P::Truck, P::ShipCrane, P::Destination},
                   {}, P::None, 0, none, kReachShip));
  v.push_back(Yard(32, T, {R, T, Q}, Ship, OuterReach, 283,
                   {P::Truck, P::ShipCrane, P::MarkedContainer, P::Reachstacker, P::Destination},
                   {}, P::None, 0, none, kReachShip));
  return v;
}

}  // namespace

// Gives each area a fixed text name. The names do not all follow the enumerators, as OuterReach
// gives "outerReachLines", so they cannot be derived from them. The views refer to string literals
// and stay valid for the whole run.
std::string_view AreaName(Area a) {
  switch (a) {
    case A::Lines:
      return "lines";
    case A::RtgBlock:
      return "rtgBlock";
    case A::Blocks8and9:
      return "blocks8and9";
    case A::Blocks10and11:
      return "blocks10and11";
    case A::OuterReach:
      return "outerReachLines";
    case A::InnerReach:
      return "innerReachLines";
    case A::PortalCraneArea:
      return "portalCraneArea";
    case A::PortalCraneSideArea:
      return "portalCraneSideArea";
    case A::Train:
      return "train";
    case A::Ship:
      return "ship";
  }
  // Reached only by a value outside the enumerators listed above. With no default label, compilers
  // can warn when a new area lacks a case.
  return "";
}

// The table is built once, on the first call, and the reference stays valid afterwards. It reads
// the area lists above, which are themselves set up at program start, so the first call must not
// come from another file's static initialiser.
const std::vector<LevelCase>& LevelCatalogue() {
  static const std::vector<LevelCase> catalogue = MakeCatalogue();
  return catalogue;
}

// Returns null for an unknown level, such as 0 or 33, so callers must check. testVehicle matters
// only for level -1. Pointers into the catalogue stay valid because the table never changes once
// built.
const LevelCase* FindLevelCase(int level, int testVehicle) {
  if (level == -1) {
    // The test level: free play with one machine; the yard full of marked containers.
    static LevelCase test = [] {
      // The start of 0 is a placeholder that is overwritten below. This case bypasses Yard, so
      // none of the switches based on the level number are applied, and outerReachHeight has to be
      // set by hand.
      LevelCase c = Row(-1, 0, {}, None, None, 300, {});
      c.areas = kTest;
      c.destinationCount = 0;
      c.outerReachHeight = 3;
      c.target4 = P::DropPlace;
      c.pointers = {{L, P::MarkedContainer}};
      return c;
    }();
    // There is one shared test case, so a pointer from an earlier request sees the new machine and
    // camera points too.
    test.start = testVehicle;
    // Without this, a machine that has no case below would inherit the last one's camera: asking
    // for R and then S would leave the Reachstacker point in place instead of an empty list.
    test.camPoints.clear();
    switch (testVehicle) {
      case R:
        test.camPoints = {P::Reachstacker};
        break;
      case G:
        test.camPoints = {P::Rtg};
        break;
      case C:
        test.camPoints = {P::DropPlace};
        break;
      case Q:
        test.camPoints = {P::ShipCrane};
        break;
      default:
        break;
    }
    return &test;
  }
  for (const LevelCase& c : LevelCatalogue())
    if (c.level == level) return &c;
  return nullptr;
}

}  // namespace qs
