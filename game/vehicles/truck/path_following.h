// The automatic truck's route and the guidance pointers.
//
// A route is a chain of PathPointScript trigger points (tag "PathPoint"). The truck's path
// follower (LookAtPath) sits on its auto-steer pivot: it turns the pivot toward the point it
// drives to, and when the trigger under the pivot (CubeColliderTrigger) meets a point, takes the
// point over: the next point becomes the goal and the point's speed the driving model's target
// speed; a marked point makes or removes the trailer's container through the level controller.
//
// The yard holds three routes, one per crane, all starting near the truck's parking place; a
// level shows only the route of its crane. Until the follower has taken over a point it steers
// to the first point of whichever route is shown (`routeStarts`), so one truck serves all three.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace qs {

class GameController;
class SimpleCarController;

class PathPointScript : public ComponentT<PathPointScript> {
 public:
  int targetSpeed = 25;  // km/h from this point on; 0 ends the drive
  Ref<SceneObject> pointTransform;
  Ref<PathPointScript> nextPath;
  Ref<SceneObject> nextTransform;
  bool instantiateContainerAtPath = false;

  void Start() override;
  void RemapRefs(const RefRemapper& m) override;
};

class CubeColliderTrigger : public ComponentT<CubeColliderTrigger> {
 public:
  Ref<SceneObject> triggeredTransform;
  bool newCollider = false;

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void RemapRefs(const RefRemapper& m) override { m(triggeredTransform); }
};

class LookAtPath : public ComponentT<LookAtPath> {
 public:
  Ref<SceneObject> target;  // the pivot itself
  Ref<CubeColliderTrigger> colliderScript;
  Ref<SceneObject> path;  // the point being steered to
  std::string pathName;
  Ref<SceneObject> initialPath;
  int speed = 0;
  Ref<GameController> gameRoot;
  Ref<SimpleCarController> vehicle;  // the automatic truck's driving model
  // The first point of each route the truck may be sent along (see the note atop the file).
  std::vector<Ref<SceneObject>> routeStarts;

  void Start() override;
  void Update() override;
  void Reset();
  void RemapRefs(const RefRemapper& m) override;

 private:
  void PickShownRoute();
};

}  // namespace qs
