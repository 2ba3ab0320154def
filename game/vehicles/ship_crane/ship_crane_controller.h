// The ship-to-shore crane's controller: the whole crane travels along its rails (A, D), the
// trolley ("winch bed") runs along the boom (W out over the ship, S back), the spreader hangs
// from it on ropes (Z up, X down), T attaches and releases. It re-seats a gripped box square
// under the spreader, blocks lowering after an attach until the spreader has left the trailer,
// and in the automatic-truck levels it sends the automatic truck on and counts the boxes set on
// its trailer. It has no wheels, no driving model, no damage and no fall guard.
//
// Positions are the model's own metres, measured from the pose as built (MachineModel::motions
// "travel", "trolley", "hoist"): two of the limits depend on where the other motion stands.
// Over the quay (trolley short of the ship, "trolleyOverShip") the spreader goes no lower than
// the roof of a box on the ground ("hoistOverQuay"); out over the ship it may go down to the
// hoist's full depth. With the spreader that low the trolley cannot be run back toward the
// quay, only further out. The rates are data (assets/machines/ship.json, "controls") so that a
// full stroke takes the same time whatever the model's travel.
#pragma once

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/vehicles/common/machine_controller.h"
#include "game/vehicles/common/spreader_coupling.h"

namespace qs {

class DimReader;

// The control tuning. Rates are metres per unit of time-scaled input (frame time x 160 x key
// scale); the cab camera's turn is in degrees a second.
struct ShipCraneControls {
  float railRate = 0.0166667f;
  float trolleyRate = 0.0096006f;
  float hoistRate = 0.0234286f;
  float cabTurnRate = 80.0f;
  int autoTruckSpeed = 15;  // km/h the automatic truck drives on at
};
// The values last read from the data file (the defaults above until then).
const ShipCraneControls& ShipCraneControlData();
// Reads the "controls" section (called by the crane's dimensions reader).
void ReadShipCraneControls(DimReader& r, ShipCraneControls* c);

class ShipCraneController : public MachineControllerT<ShipCraneController> {
 public:
  bool startAutoDriveActive = false;
  // A solid collider at the crane's legs that keeps the truck out of them in some levels.
  Ref<SceneObject> legCollider;

  // Rail travel: the crane's own position; travel from the start, within the rail limits.
  Vec3 SCMainBodyVector{0.0f};
  int SCMainBodyMoveDirection = 0;
  float mainBodyMoveAmount = 0.0f;
  float railBackLimit = -33.0f, railForwardLimit = 69.5f;

  Ref<SceneObject> SCWinchbedTrans;  // the trolley
  Vec3 SCWinchbedVector{0.0f};       // its local position; x runs along the boom
  float SCWinchedMoveAmount = 0.0f;
  int SCWinchbedMoveDirection = 0;
  float winchbedBackLimit = -7.3f;  // lowest travel while the spreader is high
  float winchbedForwardLimit = 60.0f;
  float winchbedGroundLimit = 60.0f;  // lowest travel while the spreader is low
  float winchbedDeckFrom = 18.24f;    // from this travel on the spreader is over the ship

  Ref<SceneObject> SCSpreaderTrans;
  Vec3 SCSpreaderVector{0.0f};  // its local position; y is the hoist
  float SCSpreaderMoveAmount = 0.0f;
  int SCSpreaderMoveDirection = 0;
  float spreaderUpLimit = 1.0f;
  float spreaderDownGroundLimit = -35.2f;  // lowest hoist over the quay
  float spreaderDownDeckLimit = -40.0f;    // lowest hoist out over the ship

  Ref<SceneObject> SCOutCamPivotTrans;  // kept at the spreader's height, over the crane's middle
  Vec3 SCOutCamPivotVector{0.0f};
  Ref<SceneObject> SCRopeTrans;
  Vec3 SCRopeVector{0.0f}, ropeScaleVector{1.0f};
  int ropeAxis = 1;
  float ropeLengthPerScale = 1.0f;
  Ref<SceneObject> SCCameraTrans;  // the cab camera, turned toward the spreader

  SpreaderCoupling coupling;
  ShipCraneControls controls;

  void Start() override;
  void Update() override;
  void InitVehicle() override;

  float HoistTravel() const { return SCSpreaderMoveAmount; }
  float TrolleyTravel() const { return SCWinchedMoveAmount; }
  float RailTravel() const { return mainBodyMoveAmount; }
  // The lowest the spreader may go where the trolley stands now.
  float SpreaderLowerLimit() const {
    return SCWinchedMoveAmount < winchbedDeckFrom ? spreaderDownGroundLimit : spreaderDownDeckLimit;
  }

  void RemapRefs(const RefRemapper& m) override;

 private:
  void ForgetOwnLoad();
  void TurnCabCamera();
  void MoveTrolley();
  void MoveSpreader();
  void Travel();
  void OnAttachKey();
  void StartAutoTruck();
  void PlaceParts();
  void FollowSpreaderWithPivot();

  // The poses as built, for the reset.
  Vec3 winchbedRest_{0.0f}, spreaderRest_{0.0f}, ropeRest_{0.0f}, ropeScaleRest_{1.0f};
  bool started_ = false;
};

}  // namespace qs
