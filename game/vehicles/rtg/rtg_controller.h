// The RTG crane's equipment: the winch bed (trolley) across the gantry, the spreader on its
// ropes under it, the cab camera that keeps the spreader in view, the coupling (re-seating, the
// copy squared a quarter turn back from the spreader's yaw) and its part in the levels where an
// automatic truck is loaded or unloaded under the crane. Driving along the block is the shared
// driving model on the same root.
//
// Positions are the model's own metres: the winch bed runs along its parent's X from its start
// by the model's "trolley" motion, the spreader along Y from its rest at the top down by the
// "hoist" motion. The ropes follow the spreader's height (their centre by half of it, their
// stretch by the rig's length per scale unit). The rates are data (assets/machines/rtg.json,
// "controls"): a full stroke takes the time the data's notes give.
#pragma once

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/vehicles/common/look_at_script.h"
#include "game/vehicles/common/machine_controller.h"
#include "game/vehicles/common/spreader_coupling.h"

namespace qs {

class RigidBody;
class DimReader;
class SimpleCarController;

// The control tuning, read with the crane's dimensions. Rates are metres per unit of
// time-scaled input (frame time x 160 x key scale).
struct RtgControls {
  float winchbedRate = 0.015f;
  float hoistRate = 0.025f;
  float cameraTurnRate = 80.0f;  // degrees a second the cab camera turns after the spreader
};
// The values last read from the data file (the defaults above until then).
const RtgControls& RtgControlData();
// Reads the "controls" section (called by the crane's dimensions reader).
void ReadRtgControls(DimReader& r, RtgControls* c);

class RtgController : public MachineControllerT<RtgController> {
 public:
  // After this crane sets a container on the automatic truck's trailer, the truck drives on.
  bool startAutoDriveActive = false;

  Ref<SceneObject> RtgWinchbedTrans;
  Vec3 RtgWinchbedVector{0.0f};  // its local position; x is across the gantry
  int RtgWinchbedMoveDirection = 0;
  float RtgWinchbedInitialPosition = 0.0f;
  Ref<RigidBody> RtgRigidbody;
  float initYPosition = 0.0f;

  Ref<SceneObject> RtgSpreaderTrans;
  Vec3 RtgSpreaderVector{0.0f};  // its local position; y is the hoist height under the bed
  int RtgSpreaderMoveDirection = 0;
  float RtgSpreaderInitialPosition = 0.0f;
  Ref<RigidBody> RtgSpreaderRigidbody;

  Ref<SceneObject> RtgRopeTrans;
  float RtgRopeInitialPosition = 0.0f;
  Vec3 RtgRopeVector{0.0f};
  Vec3 ropeScaleVector{1.0f};
  int ropeAxis = 2;                 // the local axis the rope stretches along
  float ropeLengthPerScale = 1.0f;  // metres of rope per unit of that scale
  float ropeRestScale = 100.0f;

  Ref<SceneObject> RtgCameraTrans;  // the cab camera
  Quat cameraRestRotation{1, 0, 0, 0};
  Ref<SimpleCarController> vehicleScript;
  bool damaged = false;
  SpreaderCoupling coupling;

  // The model's travel, as offsets from the start positions (metres, MachineModel::motions).
  float winchbedMinus = 8.9f, winchbedPlus = 8.8f, hoistDown = 15.774f;
  RtgControls controls;

  void Start() override;
  void Update() override;
  void InitVehicle() override;

  // Where the parts stand against their limits (metres from the start positions).
  float WinchbedOffset() const { return RtgWinchbedVector.x - RtgWinchbedInitialPosition; }
  float HoistOffset() const { return RtgSpreaderVector.y - RtgSpreaderInitialPosition; }
  float WinchbedMin() const { return RtgWinchbedInitialPosition - winchbedMinus; }
  float WinchbedMax() const { return RtgWinchbedInitialPosition + winchbedPlus; }
  float SpreaderMin() const { return RtgSpreaderInitialPosition - hoistDown; }
  float SpreaderMax() const { return RtgSpreaderInitialPosition; }

  void RemapRefs(const RefRemapper& m) override;

 private:
  void MoveWinchbed();
  void MoveSpreader();
  void OnAttachKey();
  void StartAutoTruck();
  void PlaceParts();
  void TurnCamera();
};

}  // namespace qs
