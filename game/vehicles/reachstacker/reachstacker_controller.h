// The reachstacker's equipment: the luffing boom with the spreader kept level under its tip,
// the telescope, the spreader's two arms, the lift cylinders' look, the coupling (re-seated at
// the spreader's yaw), the fall guard and the reset. Driving is the shared driving model on the
// same root (`vehicleScript`).
//
// Positions are the model's own: the luff angle in degrees (0 lowest, -luffRange highest), the
// telescope's and the arms' travels in metres, each kept as the amount run in (0) down to minus
// its full travel, as the controls count them. The rates are data (assets/machines/
// reachstacker.json, "controls"), so that a full stroke takes the time the machine's controls
// were tuned for whatever the model's travel.
#pragma once

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/vehicles/common/machine_controller.h"
#include "game/vehicles/common/spreader_coupling.h"

namespace qs {

class RigidBody;
class SimpleCarController;
class DimReader;

// The control tuning, as read with the reachstacker's dimensions. "Time-scaled input" is frame
// time x 160 x the key's scale.
struct ReachstackerControls {
  float luffRate = 0.05f;            // degrees per unit of time-scaled input
  float telescopeRate = 0.0014925f;  // fraction of the telescope's travel per unit of input
  float armRate = 0.689655f;         // fraction of the arms' travel per second
  float lowestPivot = 1.38f;  // over open ground the spawn pivot stops this high over the root
};
// The values last read from the data file (the defaults above until then).
const ReachstackerControls& ReachstackerControlData();
// Reads the "controls" section (called by the reachstacker's dimensions reader).
void ReadReachstackerControls(DimReader& r, ReachstackerControls* c);

class ReachstackerController : public MachineControllerT<ReachstackerController> {
 public:
  Ref<RigidBody> RSRigidbody;
  float initYPosition = 0.0f;

  Ref<SceneObject> RSMainBoomTrans;
  Vec3 RSMainBoomRot{0.0f};  // x: the luff angle, 0 (lowest) to -luffRange (highest)
  float mainBoomRotateAmount = 0.0f;
  Vec3 boomAxis{1, 0, 0};  // the boom turns about this axis of its parent

  Ref<SceneObject> RSExtensionBoomTrans;
  Vec3 RSExtensionBoomVector{0.0f};  // its local position as built (telescope in)
  Vec3 telescopeAxis{0, 0, 1};       // out along this axis of its parent
  float extBoomMoveAmount = 0.0f;    // 0 in, down to -telescopeTravel out
  int extBoomMoveDirection = 0;      // +1 in, -1 out

  Ref<SceneObject> RSSpreaderTrans;  // the head the spreader hangs from, turned back by the luff
  Vec3 RSSpreaderVector{0.0f};
  Vec3 levelAxis{1, 0, 0};
  Ref<RigidBody> RSSpreaderRigidbody;

  Ref<SceneObject> RSSpreaderLeftArmTrans, RSSpreaderRightArmTrans;
  Vec3 RSSpreaderLeftArmVector{0.0f}, RSSpreaderRightArmVector{0.0f};
  Vec3 leftArmAxis{0, 0, -1}, rightArmAxis{0, 0, 1};  // out along these
  float spreaderMoveAmount = 0.0f;                    // 0 closed, down to -armTravel open
  bool openSpreader = false;

  // Lift cylinders: each end turned to face the other every frame.
  Ref<SceneObject> RSLpUpDummyTrans, RSLpDownDummyTrans, RSRpUpDummyTrans, RSRpDownDummyTrans;
  // The arms' cylinders, outer (on the arm) and inner (on the main beam) ends; turned like the
  // lift cylinders where the model has them (the present spreader model does not).
  Ref<SceneObject> RSSepFLODumTrans, RSSepFLIDumTrans, RSSepFRODumTrans, RSSepFRIDumTrans,
      RSSepRLODumTrans, RSSepRLIDumTrans, RSSepRRODumTrans, RSSepRRIDumTrans;

  Ref<SimpleCarController> vehicleScript;
  Ref<SceneObject> cabCamera;  // the cab view goes back to its start angles on reset
  Quat cabStartRotation{1, 0, 0, 0};
  bool damaged = false;
  SpreaderCoupling coupling;

  // The model's travel and the control tuning.
  float luffRange = 40.0f, telescopeTravel = 6.7f, armTravel = 3.065f;
  ReachstackerControls controls;

  void Start() override;
  void Update() override;
  void InitVehicle() override;

  bool containerConnected() const { return coupling.containerConnected; }
  float LuffAngle() const { return RSMainBoomRot.x; }
  // How far the telescope and the arms are out, 0 to their travel.
  float TelescopeOut() const { return -extBoomMoveAmount; }
  float ArmsOut() const { return -spreaderMoveAmount; }

  void RemapRefs(const RefRemapper& m) override;

 private:
  void TurnCylinders();
  void Luff();
  void Telescope();
  void Arms();
  void OnAttachKey();
  void PlaceParts();
  void UsePto(float scale);
};

}  // namespace qs
