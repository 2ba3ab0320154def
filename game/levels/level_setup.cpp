// StartLevel: turns the one level scene into a given level. The opening part clears what the
// last level left and hides every stack area; the level's row of the catalogue then picks the
// start machine, builds the yard areas through the stack builder, places the container to move
// and the place it must reach, aims the guidance pointers, lists the fly-over points and sets
// the limits; the closing part resets the cameras and shows the level banner.
//
// The order of random draws is part of the contract (a seed repeats a yard): areas in the
// row's order, a random line or reach line drawn just before the lines it picks from, the loose
// container after the yard.
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/services/secure_prefs.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/flow/placement/place_mark.h"
#include "game/flow/stored_keys.h"
#include "game/flow/stored_values.h"
#include "game/hud/alert_visibility_changer.h"
#include "game/hud/follow_camera_transformer.h"
#include "game/hud/scroll_text_controller.h"
#include "game/levels/container_templates.h"
#include "game/levels/level_catalogue.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/look_at_script.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/portal_crane/portal_crane_controller.h"
#include "game/vehicles/rtg/rtg_controller.h"
#include "game/vehicles/ship_crane/ship_crane_controller.h"
#include "game/vehicles/sideloader/sideloader_truck_controller.h"
#include "game/vehicles/straddle/straddle_controller.h"
#include "game/vehicles/truck/truck_controller.h"

namespace qs {

namespace {

// Passed to BuildArea as a plain int. The kind says what the top of a chosen stack becomes, and
// the target count passed beside it picks the single or the multi-target builder.
enum TargetKind { kNoTarget = 0, kMarkedTarget = 1, kDestinationTarget = 2 };

// Scene objects may be unset, so a missing one is skipped and callers need no test of their own.
void Show(const Ref<SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}

// Only the straddle, port truck and sideloader give a pointer here. Any other index gives null, as
// does a machine whose script is not set, so each caller tests the result before writing its path.
Ref<LookAtScript> PointerOf(GameController& gc, int machine) {
  switch (machine) {
    case kStraddle:
      return gc.straddleScript ? gc.straddleScript->lookAtScript : nullptr;
    case kPortTruck:
      return gc.truckScript ? gc.truckScript->lookAtScript : nullptr;
    case kSideloader:
      return gc.sideloaderTruckScript ? gc.sideloaderTruckScript->lookAtScript : nullptr;
    default:
      return nullptr;
  }
}

// Which area of the row carries the target, and of which kind.
bool Holds(Spot s, Area a) {
  // None, Loose, CraneLoading and DropPlace match no area, so for them the yard is built without
  // that target. RunLevelCase handles those places after the yard, with the loose container, the
  // crane's own container or the drop place.
  switch (s) {
    case Spot::RandomLine:
      return a == Area::Lines;
    case Spot::Train:
      return a == Area::Train;
    case Spot::RtgBlock:
      return a == Area::RtgBlock;
    case Spot::Ship:
      return a == Area::Ship;
    case Spot::OuterReach:
      return a == Area::OuterReach;
    // A delivery to the portal crane is an ordinary destination built in the crane's own area,
    // which BuildArea then hands to the crane's script.
    case Spot::CraneDelivery:
      return a == Area::PortalCraneArea;
    default:
      return false;
  }
}

}  // namespace

// Fills every corner of one named area through the stack builder. A negative lineIndex puts
// targets on each corner, otherwise only the corner with that index gets one. For example,
// lineIndex 2 with hOverride 3 puts the target on the third corner and makes all stacks 1 to 3
// tiers high. An hOverride of 0 keeps the area's own height, and a name the yard does not know
// builds nothing and draws nothing.
void GameController::BuildArea(const std::string& name, int targetKind, int targetCount,
                               int lineIndex, int hOverride) {
  const YardArea* area = yard ? yard->area(name) : nullptr;
  if (!area) return;
  const int h = hOverride > 0 ? hOverride : area->h;
  for (size_t i = 0; i < area->corners.size(); ++i) {
    SceneObject* go = corner(area->corners[i]).get();
    // A missing corner is skipped without shifting the index, so lineIndex still means the same
    // line. If the missing corner is the drawn line, this area ends up without a target.
    if (!go) continue;
    // Lines areas put their one target on the line drawn for it; other areas on every corner.
    const bool withTarget = targetKind != kNoTarget && (lineIndex < 0 || int(i) == lineIndex);
    const int kind = withTarget ? targetKind : kNoTarget;
    // Counts above 1 go to the multi-target builders, which place that many on each corner they
    // are given. Kind none matches neither of these tests and reaches the plain builder at the end
    // with its target flag false, whatever the count.
    if (targetCount > 1 && kind == kMarkedTarget)
      CreateMultiObject3DArray(go, containerObjects, true, targetCount, area->w, area->l, h, 1,
                               area->x, area->y, area->z, area->splitCount, area->splitDistance);
    else if (targetCount > 1 && kind == kDestinationTarget)
      CreateMultiObject3DArrayWithDestination(go, containerObjects, true, targetCount, area->w,
                                              area->l, h, 1, area->x, area->y, area->z,
                                              area->splitCount, area->splitDistance);
    else if (kind == kDestinationTarget) {
      // Only the single-target builder returns the destination it made. The multi-target one
      // returns nothing, so the portal crane gets its destination from this branch alone.
      SceneObject* d = CreateObject3DArrayWithDestination(go, containerObjects, true, area->w,
                                                          area->l, h, 1, area->x, area->y, area->z,
                                                          area->splitCount, area->splitDistance);
      // The portal crane puts a delivered container on the destination of its own area.
      if (name == AreaName(Area::PortalCraneArea) && portalCraneScript)
        portalCraneScript->destination = d;
    } else
      CreateObject3DArray(go, containerObjects, kind == kMarkedTarget, area->w, area->l, h, 1,
                          area->x, area->y, area->z, area->splitCount, area->splitDistance);
  }
}

// Resets run first because a row sets only what it needs and relies on the rest being cleared. A
// number without a row still passes through the opening and closing parts, but builds no yard and
// keeps the former start machine, time limit and destination count.
void GameController::StartLevel(int level) {
  // --- Opening part.
  followCamObjList.clear();
  allowedVehiclesList.clear();
  // The test drive's badge carries its name, written when the panels were built.
  const std::string number = level == -1 ? "" : std::to_string(level);
  if (pausePanelLevelText) pausePanelLevelText->text = number;
  if (levelEndPanelLevelText) levelEndPanelLevelText->text = number;
  if (portalCraneScript) portalCraneScript->startAutoDriveActive = false;
  autodriveLevel = false;
  angle = 0;
  distance = 0;
  destinationCompleted = 0;
  if (cameraFollower) {
    cameraFollower->stopDuration = 0;
    cameraFollower->messageString.clear();
  }
  GameSceneLoader::adsLoaded = false;
  checkAds = true;
  if (dropScript) dropScript->ResetCollider();
  if (trailerPlaceScript) trailerPlaceScript->ResetCollider();
  naviToGreen();
  if (auto p = PointerOf(*this, kSideloader)) p->path = nullptr;
  target4 = nullptr;
  // The stack builder reads this flag while it places a marked container, so a value left on would
  // put stop markers into a level that has none.
  vehicleCenteringActive = false;
  // Stored values replace the machine lives on every start, so a change held only in these statics
  // does not outlast a restart.
  GameSceneLoader::straddleLife = StoredInt(keys::kStraddleLife);
  GameSceneLoader::reachstackerLife = StoredInt(keys::kReachstackerLife);
  GameSceneLoader::sideloaderLife = StoredInt(keys::kSideloaderLife);
  GameSceneLoader::truckLife = StoredInt(keys::kTruckLife);
  // Every corner but the portal crane areas' (those keep whatever visibility they had).
  const std::string portal = "containerPortalCrane", portalSide = "containerPortalCrane2";
  // Hiding is enough to leave an area out, since the builder switches on each corner it fills. An
  // area not in the row stays hidden.
  for (auto& [n, o] : cornerObjects)
    if (n != portal && n != portalSide) Show(o, false);
  Show(portalCraneDrop, false);
  Show(portalCraneDestination, false);
  Show(PortalCranePathGroup, false);
  Show(ShipCranePathGroup, false);
  Show(RtgCranePathGroup, false);
  Show(AutodriveTruckPortalCraneLookAt, false);
  Show(gameOverPanelObj, false);
  // The arrows are templates. Each copy the builder makes is activated on its own, so hiding the
  // templates again in the closing part leaves the copies visible.
  Show(arrowRed, true);
  Show(arrowGreen, true);
  if (cameraFollower) cameraFollower->lookContainerFromTop = false;

  // --- The level's case.
  if (const LevelCase* c = FindLevelCase(level, GameSceneLoader::testVehicle)) RunLevelCase(*c);

  // --- Closing part.
  Show(arrowRed, false);
  Show(arrowGreen, false);
  // Whatever the start machine is, the straddle's outside camera is the only one left enabled by
  // this loop.
  for (int i = 0; i < kVehicleCount; ++i) {
    VehicleSlot& v = vehicles[size_t(i)];
    if (v.outCamera) v.outCamera->setEnabled(i == kStraddle);
    if (v.cabCamera) v.cabCamera->setEnabled(false);
  }
  UpdateContainerLeftText();
  // The test drive (number -1) is announced by its name, not as "level -1".
  if (scrollTextScript)
    scrollTextScript->ShowAlert(
        GameSceneLoader::LevelNumber == -1
            ? GameSceneLoader::testDriveName
            : GameSceneLoader::levelName + " " + std::to_string(GameSceneLoader::LevelNumber),
        3.0f);
  cameraFollowerRunning = true;
  // Must follow RunLevelCase, which sets activeVehicle from the row.
  if (cameraFollower) cameraFollower->activeVehicle = activeVehicle;
  Show(repairPanelObj, false);
  LogBuild(level);
  // Called last, so a listener sees the finished yard, limits and cameras.
  if (onLevelBuilt) onLevelBuilt(*this, level);
}

// Applies one row in a fixed order. The yard comes first because building it sets target1 and
// target2, which the pointers and fly-over points then read.
void GameController::RunLevelCase(const LevelCase& c) {
  activeVehicle = c.start;
  if (c.level == -1) vehicleCenteringActive = false;
  // Must be set before the first BuildArea call, because the builder adds the two stop markers
  // beside a marked container at the moment it makes it.
  if (c.stopMarkers) vehicleCenteringActive = true;

  // --- The yard.
  if (c.autoTruck.active) destinationCount = c.destinationCount;
  for (size_t i = 0; i < c.areas.size(); ++i) {
    const Area a = c.areas[i];
    const std::string name(AreaName(a));
    // The 0 tells BuildArea to keep the height given in the yard data.
    const int h = a == Area::OuterReach ? c.outerReachHeight : 0;
    if (c.level == -1) {
      // The test level: marked containers in every crane's reach, nothing to deliver.
      switch (a) {
        case Area::RtgBlock:
        case Area::PortalCraneArea:
        case Area::Ship:
          // Five are asked for on each corner. The builder leaves out the corner cell and caps the
          // number at the cells that remain, so a 2 by 2 grid would get 3.
          BuildArea(name, kMarkedTarget, 5, -1, h);
          break;
        case Area::OuterReach:
        case Area::Train:
          BuildArea(name, kMarkedTarget, 1, -1, h);
          break;
        default:
          BuildArea(name, kNoTarget, 0, -1, h);
          break;
      }
      continue;
    }
    // The position in the row decides this, so an automatic truck row must list the crane's area
    // last. Here from and to are ignored and the row's destinationCount sets the number of
    // targets, while earlier areas still follow from and to.
    if (c.autoTruck.active && i + 1 == c.areas.size()) {
      // The crane's own area, last: destinations to unload onto or containers to load.
      BuildArea(name, c.autoTruck.unloading ? kDestinationTarget : kMarkedTarget,
                c.destinationCount, -1, h);
      continue;
    }
    // The destination test comes second, so it wins if from and to name the same area.
    int kind = kNoTarget;
    if (Holds(c.from, a)) kind = kMarkedTarget;
    if (Holds(c.to, a)) kind = kDestinationTarget;
    // One random line, or one random outer reach line, carries the target.
    int line = -1;
    if (kind != kNoTarget && a == Area::Lines) line = Random::Range(0, 18);
    if (kind != kNoTarget && a == Area::OuterReach) line = Random::Range(0, 4);
    BuildArea(name, kind, 1, line, h);
  }
  // Set once the yard stands, so the builder no longer sees it and only later readers of the flag
  // do.
  if (c.stopMarkersLate) vehicleCenteringActive = true;

  // --- Special places and crane containers.
  Ref<SceneObject> loose;
  if (c.from == Spot::Loose && portalCraneSpawnLocation) {
    spawnPlaceCol = portalCraneSpawnLocation->GetComponent<BoxCollider>();
    // The template drawn below has an index from 10 to 19, so at least 20 templates are needed.
    // With fewer, or without a collider, no container is made and loose stays null.
    if (spawnPlaceCol && containerObjects.size() >= 20) {
      const Bounds b = spawnPlaceCol->bounds();
      // Keep x, z and then the template as three draws in this order, or a seed places a different
      // container. Height is not random: it comes from the spawn place itself.
      const float x = Random::Range(b.min.x, b.max.x);
      const float z = Random::Range(b.min.z, b.max.z);
      const float y = spawnPlaceCol->transform().position().y;
      SceneObject* o = scene().Instantiate(*containerObjects[size_t(Random::Range(10, 20))],
                                           Vec3(x, y, z), QuatFromEuler(0, 90, 0));
      o->SetActive(true);
      // Registered like the builder's containers, so that a retry removes it with the rest of the
      // level.
      AddReference(o);
      if (arrowGreen) {
        SceneObject* a =
            scene().Instantiate(*arrowGreen, Vec3(x, y + kArrowRise, z), o->transform().rotation());
        a->SetActive(true);
        AddReference(a);
        // As a child the arrow moves with the container, and keeping its world pose leaves it
        // kArrowRise above the spawn height.
        a->transform().setParent(&o->transform(), true);
      }
      loose = o;
    }
  }
  if (c.dropShown) {
    Show(portalCraneDrop, true);
    if (dropScript) dropScript->targetActive = true;
  }
  if (c.trailerPlaceShown) {
    Show(portalCraneDestination, true);
    if (trailerPlaceScript) trailerPlaceScript->targetActive = true;
  }
  // The crane makes this container itself. AddReference ignores null, so a crane that returns none
  // adds nothing to the list.
  if (c.from == Spot::CraneLoading && portalCraneScript)
    AddReference(portalCraneScript->InstantiateContainer(containerObjects, nullptr));
  if (c.legColliderShown && shipCraneScript && shipCraneScript->legCollider)
    shipCraneScript->legCollider->SetActive(true);

  // --- What a point of the row names.
  auto pointObj = [&](Point p) -> Ref<SceneObject> {
    // Points are looked up when asked for, so this may be used only after the yard and the loose
    // container are made. When several targets were built, target1 and target2 are the last ones
    // made. The result can be null, for instance for a loose container that was not placed.
    switch (p) {
      case Point::Straddle:
        return vehicles[kStraddle].obj;
      case Point::Reachstacker:
        return vehicles[kReachstacker].obj;
      case Point::Rtg:
        return vehicles[kRtgCrane].obj;
      case Point::Truck:
        return vehicles[kPortTruck].obj;
      case Point::ShipCrane:
        return vehicles[kShipCrane].obj;
      case Point::Sideloader:
        return vehicles[kSideloader].obj;
      case Point::MarkedContainer:
        return target1;
      case Point::LooseContainer:
        return loose;
      case Point::Destination:
        return target2;
      case Point::DropPlace:
        return portalCraneDrop;
      case Point::TrailerPlace:
        return portalCraneDestination;
      case Point::AutoTruckCam:
        return autoTruckCamObject;
      case Point::None:
        return nullptr;
    }
    return nullptr;
  };

  // --- Guidance pointers.
  for (const Pointer& p : c.pointers)
    if (auto look = PointerOf(*this, p.machine)) look->path = pointObj(p.at);
  // A row without a fourth target leaves the null set by StartLevel.
  if (c.target4 != Point::None) target4 = pointObj(c.target4);

  // --- Fly-over points.
  for (Point p : c.camPoints) followCamObjList.push_back(pointObj(p));
  if (cameraFollower) cameraFollower->lookContainerFromTop = c.lookFromTop;

  // --- Switchable machines.
  for (int m : c.switchable) allowedVehiclesList.push_back(vehicles[size_t(m)].obj);

  // --- The automatic truck.
  if (c.autoTruck.active) {
    if (alertTextScript)
      alertTextScript->ShowAlert(
          c.autoTruck.unloading ? GameSceneLoader::unloadTruckName : GameSceneLoader::loadTruckName,
          10.0f, false);
    // Any start machine other than the RTG or the portal crane gets the ship crane's path.
    const Ref<SceneObject>& group = c.start == kRtgCrane      ? RtgCranePathGroup
                                    : c.start == kPortalCrane ? PortalCranePathGroup
                                                              : ShipCranePathGroup;
    Show(group, true);
    Show(AutodriveTruckPortalCraneLookAt, true);
    if (c.legColliderHidden && shipCraneScript && shipCraneScript->legCollider)
      shipCraneScript->legCollider->SetActive(false);
    // InstantiateTrailerContainer reads this. When unloading, the trailer is given a container to
    // bring, and when loading it stays empty for the crane to fill.
    truckAutoDriveContainerSpawn = c.autoTruck.unloading;
    if (c.start == kRtgCrane && rtgScript) rtgScript->startAutoDriveActive = true;
    if (c.start == kPortalCrane && portalCraneScript)
      portalCraneScript->startAutoDriveActive = true;
    if (c.start == kShipCrane && shipCraneScript) shipCraneScript->startAutoDriveActive = true;
    autodriveLevel = true;
    // The truck is set going only after its path is shown and the crane's own flag is on.
    if (truckAutoController) {
      truckAutoController->targetSpeed = 10;
      truckAutoController->startAutoDrive = true;
    }
  }

  // --- Limits and the hold.
  destinationCount = c.destinationCount;
  levelTimeLimit = c.timeLimit;
  if (cameraFollower) {
    cameraFollower->stopDuration = c.hold;
    switch (c.holdText) {
      case HoldText::DropContainer:
        cameraFollower->messageString = GameSceneLoader::dropContainerName;
        break;
      case HoldText::PutContainer:
        cameraFollower->messageString = GameSceneLoader::putContainerName;
        break;
      case HoldText::StopTruck:
        cameraFollower->messageString = GameSceneLoader::stopTruckName;
        break;
      // The message stays empty, as StartLevel cleared it, even if the row has a hold time.
      case HoldText::None:
        break;
    }
  }
}

// Writes the built level as one debug line from the live state rather than from the row, so it
// shows what was really placed. It changes nothing.
void GameController::LogBuild(int level) const {
  std::string s = "level " + std::to_string(level) + " built:";
  const MachineInfo* m = MachineByIndex(activeVehicle);
  s += " start " + std::string(m ? m->key : "none");
  s += "; allowed";
  // The list holds objects, not vehicle indexes, so each one is matched against the vehicle slots
  // to find its machine's key.
  if (allowedVehiclesList.empty()) s += " none";
  for (const Ref<SceneObject>& o : allowedVehiclesList)
    for (const MachineInfo& mi : kMachines)
      if (o && vehicles[size_t(mi.index)].obj == o) s += " " + std::string(mi.key);
  // An active corner counts as built. The portal crane areas are not hidden at the start of a
  // level, so they can be listed here without being in the row.
  s += "; areas";
  for (const auto& [name, o] : cornerObjects)
    if (o && o->activeSelf()) s += " " + name;
  auto where = [](const Ref<SceneObject>& o) {
    if (!o) return std::string("none");
    const Vec3 p = o->transform().position();
    char buf[96];
    // A long object name is cut to fit the buffer, which can drop the coordinates from the line.
    std::snprintf(buf, sizeof buf, "%s (%.2f, %.2f, %.2f)", o->name.c_str(), p.x, p.y, p.z);
    return std::string(buf);
  };
  int marked = 0, destinations = 0;
  for (const Ref<SceneObject>& o : objectRefList) {
    if (!o) continue;
    // Destinations are known by tag, marked containers by the start of their name:
    // "MarkedContainer3" would count, "OldMarkedContainer" would not.
    if (o->tag == "ContainerDestination")
      ++destinations;
    else if (o->name.rfind("MarkedContainer", 0) == 0)
      ++marked;
  }
  s += "; targets: " + std::to_string(marked) + " marked, " + std::to_string(destinations) +
       " destinations; target1 " + where(target1) + ", target2 " + where(target2);
  s += "; fly-over";
  // Null fly-over points are printed instead of skipped, so the entries keep the row's order and
  // number.
  for (const Ref<SceneObject>& o : followCamObjList) s += " " + (o ? o->name : "(missing)");
  // The time limit loses its fraction, so 90.5 prints as 90. The object count covers arrows and
  // stop markers too: a marked container with its arrow adds 2, and with both stop markers 4.
  s += "; destinationCount " + std::to_string(destinationCount) + "; time limit " +
       std::to_string(int(levelTimeLimit)) + " s; objects " + std::to_string(objectRefList.size()) +
       "; rebuilds so far " + std::to_string(lastRebuildCount);
  Log::Debug(s);
}

}  // namespace qs
