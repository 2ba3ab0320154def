// The port truck's controller (also on the automatic truck): control flag, fall guard, the HUD
// navigation arrow and the reset. The tractor drives with the shared driving model; the
// automatic truck's route is its path follower's (path_following.h).
#pragma once

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/vehicles/common/look_at_script.h"
#include "game/vehicles/common/machine_controller.h"

namespace qs {

class LookAtPath;

class TruckController : public MachineControllerT<TruckController> {
 public:
  // The port truck is handed control through this flag rather than controlEnabled.
  bool controlled = false;
  Ref<LookAtScript> lookAtScript;  // the guidance pointer over the cab (its object: lookAtObj)
  Ref<LookAtPath> pathController;  // the automatic truck's path follower; none on the port truck
  float initYPosition = 0.0f;
  Vec3 naviVector{0.0f};  // the HUD arrow's angles at start; z follows the pointer

  void Start() override;
  void Update() override;
  void InitVehicle() override;

  void RemapRefs(const RefRemapper& m) override;
};

// The HUD navigation arrow of the straddle carrier, the port truck and the sideloader: turns
// the level's arrow after the machine's guidance pointer (b = the pointer's local heading;
// naviVector.z = 90 - b). Does nothing without a pointer or an arrow.
void TurnNaviArrow(GameController* gc, const LookAtScript* pointer, Vec3& naviVector);
// The arrow's angles at scene start, for naviVector.
Vec3 NaviArrowAngles(const GameController* gc);

}  // namespace qs
