// Wires the port truck, the automatic truck with its route, and the sideloader's equipment
// onto the models the scene builder made (after the driving models and the couplings).
//
// The route: every point of the three path groups gets its PathPointScript from the yard data
// (speed, flag, next point) and its trigger the data's size, standing on the ground. The
// automatic truck gets an auto-steer pivot where its front axle meets the points, with the
// path follower on it, a small trigger under it and the pointer shown while it drives itself.
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/game_controller.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/machine_setup.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/sideloader/sideloader_truck_controller.h"
#include "game/vehicles/truck/path_following.h"
#include "game/vehicles/truck/truck_controller.h"

namespace qs {

namespace {

// The auto-steer pivot stands this high over the tractor's root: its trigger then reaches into
// the path points' boxes, which rise from the ground.
constexpr float kPivotHeight = 2.0f;
const Vec3 kPivotTriggerSize{0.8f, 2.0f, 0.8f};

SceneObject* GroupObject(const GameController& gc, const std::string& name) {
  if (name == "PortalCranePathGroup") return gc.PortalCranePathGroup.get();
  if (name == "ShipCranePathGroup") return gc.ShipCranePathGroup.get();
  if (name == "RtgCranePathGroup") return gc.RtgCranePathGroup.get();
  return nullptr;
}

SceneObject* ChildNamed(SceneObject* group, const std::string& name) {
  for (Transform* c : group->transform().children())
    if (c->gameObject().name == name) return &c->gameObject();
  return nullptr;
}

// Returns the first point of each route.
std::vector<Ref<SceneObject>> WireRoutes(GameController& gc, const YardData& yard) {
  std::vector<Ref<SceneObject>> starts;
  for (const PathGroupData& g : yard.pathGroups) {
    SceneObject* group = GroupObject(gc, g.name);
    if (!group) {
      Log::Warning("route " + g.name + ": no group object in the scene");
      continue;
    }
    std::map<std::string, PathPointScript*> byName;
    SceneObject* first = nullptr;
    for (const PathPointData& p : g.points) {
      SceneObject* o = ChildNamed(group, p.name);
      if (!o) {
        Log::Warning("route " + g.name + ": no point object " + p.name);
        continue;
      }
      auto* point = o->AddComponent<PathPointScript>();
      point->targetSpeed = p.targetSpeed;
      point->instantiateContainerAtPath = p.instantiateContainerAtPath;
      point->pointTransform = o;
      byName[p.name] = point;
      if (!first) first = o;
    }
    if (first) starts.push_back(first);
    for (const PathPointData& p : g.points) {
      auto at = byName.find(p.name);
      if (at == byName.end() || p.next.empty()) continue;
      auto next = byName.find(p.next);
      if (next == byName.end()) {
        Log::Warning("route " + g.name + ": " + p.name + " leads to a missing point " + p.next);
        continue;
      }
      at->second->nextPath = next->second;
      at->second->nextTransform = &next->second->gameObject();
    }
  }
  return starts;
}

void WireAutoTruck(Scene& scene, GameController& gc, const YardData& yard) {
  SceneObject* truck = gc.truckAutoObj.get();
  if (!truck) return;
  auto* ctl = truck->GetComponent<TruckController>();
  SceneObject* pivot = scene.CreateObject("AutoSteerPivot", &truck->transform());
  pivot->transform().setLocalPosition({0, kPivotHeight, yard.truck.triggerAhead});
  auto* follower = pivot->AddComponent<LookAtPath>();
  follower->gameRoot = &gc;
  follower->vehicle = gc.truckAutoController;

  SceneObject* trig = scene.CreateObject("PathTrigger", &pivot->transform());
  trig->AddComponent<BoxCollider>(kPivotTriggerSize, Vec3(0.0f), true);
  follower->colliderScript = trig->AddComponent<CubeColliderTrigger>();

  // The pointer over the cab: where the truck is steering while it drives itself.
  SceneObject* pointer = scene.CreateObject("AutoSteerPointer", &pivot->transform());
  pointer->transform().setLocalPosition({0, 2.4f, 0});
  auto paint = std::make_shared<Material>("auto-steer pointer", Vec4(0.2f, 0.9f, 1.0f, 1));
  paint->unlit = true;
  pointer->AddComponent<MeshRenderer>(meshes::Arrow(1.6f, 0.9f, 0.2f), paint)->castShadows = false;
  pointer->SetActive(false);

  follower->routeStarts = WireRoutes(gc, yard);
  if (!follower->routeStarts.empty()) follower->path = follower->routeStarts.front();

  if (SimpleCarController* drive = gc.truckAutoController.get()) {
    drive->autoSteerPivotTransform = pivot;
    drive->autoSteerPivotObj = pointer;
    drive->pathScr = follower;
    drive->autoDriveVehicle = true;
  }
  if (ctl) ctl->pathController = follower;
}

void WireSideloader(GameController& gc, const MachineModel& model) {
  SideloaderTruckController* sl = gc.sideloaderTruckScript.get();
  if (!sl) return;
  sl->SLRigidbody = model.root ? model.root->GetComponent<RigidBody>() : nullptr;
  if (!sl->SLRigidbody) sl->SLRigidbody = sl->gameObject().GetComponent<RigidBody>();
  sl->SLForkliftMainTrans = model.part("carriage");
  sl->SLForkliftExtensionTrans = model.part("lift");
  sl->SLSpreaderTrans = model.part("spreader");
  sl->vehicleScript = gc.vehicles[kSideloader].driving;
  sl->slideStage = model.part("slideStage");
  sl->stabiliserFront = model.part("stabiliserFront");
  sl->stabiliserRear = model.part("stabiliserRear");
  if (auto it = model.motions.find("slide"); it != model.motions.end())
    sl->slideTravel = it->second.max;
  if (auto it = model.motions.find("lift"); it != model.motions.end()) {
    sl->liftUp = it->second.max;
    sl->liftDown = -it->second.min;
  }
  if (auto it = model.motions.find("stabiliserFront"); it != model.motions.end())
    sl->legReach = it->second.max;
  sl->controls = SideloaderControlData();
}

}  // namespace

void SetUpTrucksAndSideloader(Scene& scene, GameController& gc, const LevelMachineModels& models,
                              const YardData& yard) {
  WireSideloader(gc, models.machines[kSideloader]);
  WireAutoTruck(scene, gc, yard);
}

}  // namespace qs
