/*
 * Steers the automatic truck along its route by turning a pivot toward the next point. The
 * trigger's callbacks only record which point was met; LookAtPath::Update then takes it over,
 * setting the new goal, name and speed. An empty pathName means no point has been taken yet, the
 * only time a start may be chosen.
 */
#include "game/vehicles/truck/path_following.h"

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "game/flow/game_controller.h"
#include "game/vehicles/common/simple_car_controller.h"

namespace qs {

namespace {
constexpr const char* kPathPointTag = "PathPoint";
}  // namespace

void PathPointScript::Start() {
  pointTransform = &gameObject();
  if (nextPath) nextTransform = &nextPath->gameObject();
}

void PathPointScript::RemapRefs(const RefRemapper& m) {
  m(pointTransform);
  m(nextPath);
  m(nextTransform);
}

void CubeColliderTrigger::OnTriggerEnter(Collider& other) {
  SceneObject& o = other.gameObject();
  if (o.tag != kPathPointTag) return;
  triggeredTransform = &o;
  newCollider = true;
  Log::Debug("triggeredTransform :" + o.name);
}

void CubeColliderTrigger::OnTriggerExit(Collider& other) {
  if (other.gameObject().tag != kPathPointTag) return;
  triggeredTransform = nullptr;
}

void LookAtPath::Start() {
  target = &gameObject();
  if (!colliderScript) colliderScript = gameObject().GetComponentInChildren<CubeColliderTrigger>();
  initialPath = path;
}

// Leaves path alone once a point has been taken or while the current goal is shown. If several
// starts are shown, the first in the list wins; if none is, path stays as it was.
void LookAtPath::PickShownRoute() {
  if (!pathName.empty() || (path && path->activeInHierarchy())) return;
  for (const Ref<SceneObject>& start : routeStarts)
    if (start && start->activeInHierarchy()) {
      path = start;
      return;
    }
}

void LookAtPath::Update() {
  PickShownRoute();
  if (SceneObject* pivot = target.get()) {
    Transform& t = pivot->transform();
    if (SceneObject* p = path.get()) {
      // Level with the pivot: the driving model reads only the heading.
      const Vec3 at = p->transform().position();
      const Vec3 here = t.position();
      // Right over the point there is no heading to look along, so the last one is kept.
      if (glm::length(Vec3(at.x - here.x, 0, at.z - here.z)) > 1e-3f)
        t.lookAt(Vec3(at.x, here.y, at.z));
    } else {
      // Without a goal the pivot's local yaw returns to zero, straight ahead of its parent.
      const Vec3 e = t.localEulerAngles();
      if (e.y != 0.0f) t.setLocalEulerAngles({e.x, 0.0f, e.z});
    }
  }

  CubeColliderTrigger* trigger = colliderScript.get();
  if (!trigger || !trigger->triggeredTransform) return;
  PathPointScript* point = trigger->triggeredTransform->GetComponent<PathPointScript>();
  if (!point || !trigger->newCollider) return;
  const std::string& name = point->gameObject().name;
  if (name == pathName) return;

  pathName = name;
  // A last point leaves path null, which straightens the pivot on the next update, while the name
  // just stored keeps a new start from being picked.
  path = point->nextTransform;
  if (!path && point->nextPath) path = &point->nextPath->gameObject();
  speed = point->targetSpeed;
  if (vehicle) vehicle->targetSpeedChangeEnabled = true;
  if (point->instantiateContainerAtPath && gameRoot) gameRoot->InstantiateTrailerContainer();
  trigger->newCollider = false;
}

void LookAtPath::Reset() {
  if (colliderScript) {
    colliderScript->newCollider = true;
    colliderScript->triggeredTransform = nullptr;
  }
  pathName.clear();
  path = initialPath;
}

void LookAtPath::RemapRefs(const RefRemapper& m) {
  m(target);
  m(colliderScript);
  m(path);
  m(initialPath);
  m(gameRoot);
  m(vehicle);
  m(routeStarts);
}

}  // namespace qs
