// The straddle carrier's equipment: the hoist that raises and lowers the spreader between the
// side frames on its ropes, the coupling (grip in place: all four corners), the HUD arrow, the
// fall guard and the reset. Driving is the shared driving model on the same root
// (`vehicleScript`); while the hoist moves it runs the power take-off.
//
// The hoist's travel is the model's own (MachineModel::motions "hoist", metres from the top
// down); its rate is data (assets/machines/straddle.json, "controls"). The ropes follow the
// spreader as the model's rope rig says: their centre moves half as far, and their stretch
// changes by the travel over the rig's length per unit of scale.
#pragma once

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/vehicles/common/look_at_script.h"
#include "game/vehicles/common/machine_controller.h"
#include "game/vehicles/common/spreader_coupling.h"

namespace qs {

class RigidBody;
class SimpleCarController;
class DimReader;
class Camera;

// The control tuning, as read with the straddle carrier's dimensions.
struct StraddleControls {
  float hoistRate = 0.01f;              // metres per unit of time-scaled input
  float destinationClearance = 0.05f;   // the limiter stops this far above a destination
  float forgetDestinationKmh = 15.0f;   // faster than this, a destination seen is forgotten
  float fallDepth = 5.0f;               // this far below the start height: fallen off the yard
  float brokenSpreaderHeight = -69.0f;  // a spreader starting below this: the scene is broken
};
// The values last read from the data file (the defaults above until then).
const StraddleControls& StraddleControlData();
// Reads the "controls" section (called by the straddle carrier's dimensions reader).
void ReadStraddleControls(DimReader& r, StraddleControls* c);

class StraddleController : public MachineControllerT<StraddleController> {
 public:
  Ref<RigidBody> StrRigidbody;
  float initYPosition = 0.0f;

  Ref<SceneObject> StrSpreaderTrans;
  Vec3 StrSpreaderVector{0.0f};             // the spreader's local position
  float spreaderVerticalMoveAmount = 0.0f;  // 0 at the top, down to -hoistTravel
  int spreaderVerticalMoveDirection = 0;
  Ref<RigidBody> StrSpreaderRigidbody;

  Ref<SceneObject> StrRopeTrans;
  Vec3 StrRopeVector{0.0f};
  float StrRopeInitialY = 0.0f;
  Vec3 ropeScaleVector{1.0f};
  int ropeAxis = 2;  // the local axis the rope stretches along
  float ropeLengthPerScale = 0.016f;
  float ropeRestScale = 100.0f;

  Ref<SimpleCarController> vehicleScript;
  Ref<LookAtScript> lookAtScript;
  Vec3 naviVector{0.0f};
  bool damaged = false;
  SpreaderCoupling coupling;

  // The touch cameras' active flags: the orbit and cab cameras respond to touches only while
  // their machine is in use. The cab camera's pose at start is what a reset turns it back to.
  bool touchCamActive = false, touchCamInsideActive = false;
  Ref<Camera> cabCamera;
  Quat cabCameraRestRotation{1, 0, 0, 0};

  float hoistTravel = 6.45f;  // the model's travel, metres
  StraddleControls controls;

  void Start() override;
  void Update() override;
  void InitVehicle() override;

  void RemapRefs(const RefRemapper& m) override;

 private:
  void TakeRestPose();
  bool restTaken_ = false;
  void Hoist();
  void MoveHoist(float amount);
  void PlaceParts();
  void OnAttachKey();
};

}  // namespace qs
