// The yard as data: every position and rotation the level scene needs, read from
// assets/yard.json. Nothing of the layout lives in code; the level scene builder places what
// this holds. Rotations are Euler angles in degrees (applied Z, then X, then Y).
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "game/vehicles/common/machine_table.h"

namespace qs {

struct Pose {
  Vec3 position{0.0f};
  Vec3 euler{0.0f};  // degrees
  Quat rotation() const { return QuatFromEuler(euler); }
};

// A camera fixed to a machine: pose relative to the machine's root (or to the named part of
// its model, when `attachTo` is not empty), and its vertical field of view.
struct CameraRig {
  Pose local;
  float fieldOfView = 60.0f;
  std::string attachTo;  // empty: the root
};

// One point of the automatic truck's route (Part "port truck" of the design): a trigger the
// truck's path follower meets.
struct PathPointData {
  std::string name;
  Pose pose;
  int targetSpeed = 25;  // km/h from this point on; 0 ends the drive
  bool instantiateContainerAtPath = false;
  std::string next;  // name of the next point in the same group, empty for the last
  // The trigger box in the point's frame (across, up, along), its bottom on the ground: wide
  // enough to catch a truck a little off its line, shallow enough that the points of a curve
  // do not overlap.
  Vec3 size{6.0f, 4.0f, 2.0f};
};

struct PathGroupData {
  std::string name;  // "PortalCranePathGroup", "ShipCranePathGroup", "RtgCranePathGroup"
  std::vector<PathPointData> points;
};

// A box in world space: centre, size, yaw.
struct BoxArea {
  Pose pose;
  Vec3 size{1.0f};
};

struct MachinePlacement {
  Pose start;  // the root's pose at level start and after every reset
  CameraRig outside;
  CameraRig cab;
  // What stands on the ground, in the root's frame (the RTG crane and the ship-to-shore crane
  // touch it only with their legs): the layout keeps these clear of every stack and lane.
  std::vector<BoxArea> footprint;
};

// The port truck and its trailer as the layout places them (the automatic truck's are the same).
struct TruckGeometry {
  Vec3 trailerSize{2.5f, 1.45f, 12.6f};  // chassis: across, deck height, length
  float trailerBehind = 6.4f;  // the trailer's root behind the tractor's, along its heading
  float pivotHeight = 2.745f;  // "ContainerPivot" (a carried box's centre) above the ground
  float triggerAhead = 1.6f;  // the automatic tractor's path trigger (front axle) ahead of its root
};

// What the cranes reach, as the layout assumes it (the machines' own data must agree).
struct CraneReach {
  float rtgTrolleyMin = -8.9f, rtgTrolleyMax = 8.8f;      // winch bed, x from the root, metres
  float portalMinRadius = 8.0f, portalMaxRadius = 32.0f;  // from the slewing centre
  float portalDeckSector = 68.0f;  // degrees either side of the rest heading: deep hoist
  float shipRailMin = -33.0f, shipRailMax = 69.5f;  // rail travel from the start, world z
  // The ship-to-shore crane's spreader, across the quay: x from the root, metres. From the quay
  // edge out it may go down to the ship's deck, landward of it only to a box on the ground.
  float shipTrolleyMin = -7.3f, shipTrolleyMax = 60.0f;
  float shipDeckFrom = 18.24f;
};

// Flat ground features for drawing and the map: lanes, pads, rails, quay, water.
struct SurfaceData {
  std::string name;
  std::string kind;  // "lane", "pad", "rail", "quay", "water", "track", "hull" (the ship)
  BoxArea area;
};

// A stack area: its corner objects and the builder's fixed arguments for it. The level set-up
// names areas by `name`; the corner fields no level builds are listed under "unbuilt".
struct YardArea {
  std::string name;  // "lines", "rtgBlock", "blocks8and9", "blocks10and11", "outerReachLines",
                     // "innerReachLines", "portalCraneArea", "portalCraneSideArea", "train",
                     // "ship", "unbuilt"
  std::vector<std::string> corners;        // in the order the level set-up walks them
  int w = 1, l = 1, h = 1;                 // columns (world X), rows (world Z), greatest height
  float x = 2.53f, y = 2.62f, z = 12.77f;  // column, tier and row spacing, metres
  int splitCount = 0;
  float splitDistance = 0.0f;
};

struct YardData {
  std::string file;  // where it was read from, for messages

  float groundY = -69.57f;
  TruckGeometry truck;
  CraneReach reach;
  // Corner objects of every stack area, by name ("container1_1", "container5_1",
  // "containerShip", ...), including the 16 corner fields no level builds.
  std::map<std::string, Pose> corners;
  std::vector<YardArea> areas;

  Pose dropPlace;     // portalCraneDrop
  Pose trailerPlace;  // portalCraneDestination
  BoxArea spawnArea;  // portalCraneSpawnLocation and its box collider
  std::vector<PathGroupData> pathGroups;
  Pose autodriveTruckPortalCraneLookAt;
  Pose autoTruckCamObject;

  // By vehicle index.
  std::array<MachinePlacement, kVehicleCount> machines;
  Pose trailerStart;           // the port truck's trailer
  MachinePlacement autoTruck;  // the automatically driven truck
  Pose autoTrailerStart;

  Pose flyoverStart;  // the fly-over camera's first position
  BoxArea outOfArea;  // the playing area: leaving it is the out-of-area condition
  std::vector<SurfaceData> surfaces;

  const PathGroupData* pathGroup(const std::string& name) const;
  const YardArea* area(const std::string& name) const;
  // The corner's pose, or nullptr.
  const Pose* corner(const std::string& name) const;
};

// Reads and checks the yard file. On failure returns false with a message that names the file
// and the entry ("assets/yard.json: corners.container5_1: missing").
bool LoadYard(const std::string& path, YardData* out, std::string* error);
bool LoadYardFromString(const std::string& json, const std::string& fileName, YardData* out,
                        std::string* error);
// The corner names the loader insists on, in the order the level set-up knows them.
const std::vector<std::string>& RequiredCornerNames();
// The area names the loader insists on.
const std::vector<std::string>& RequiredAreaNames();

// Where the stack builder puts the box at (column, row, tier) of an area grown from `corner`
// (gaps before every row that is a positive multiple of splitCount, when splitCount > 1).
Vec3 StackPosition(const YardArea& area, const Pose& corner, int column, int row, int tier);
// The ground box under every stack an area grows from `corner`, as tall as its highest stack.
BoxArea StackFootprint(const YardArea& area, const Pose& corner);
// A box given in a root's frame, placed in the world.
BoxArea PlaceBox(const Pose& root, const BoxArea& local);

}  // namespace qs
