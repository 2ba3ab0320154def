// The portal crane's controller: hand operation (slew, luff, hoist, attach and release) and the
// automatic sequence that loads or unloads the port truck's trailer once its countdown ends.
//
// The crane steers by two references (portal_crane_parts.h): `lookatBase`, fixed to the upper
// body, gives its heading, and `lookatPivot`, on the slewing axis, always faces `target`. The
// automatic phases run one after the other, each switching on the next: turn until the two
// headings agree, luff until the spawn pivot stands over the target, lower onto it, take the
// box (then lift and start again toward `destination`) or set the carried box down and hand the
// truck back to the player. While a phase runs the keys are ignored.
//
// Positions are the model's own: the luff angle in degrees about the jib's foot, the hoist
// travel in metres from the spreader's rest height (up to `hoistUp`, down to `hoistDownSector`
// inside the working sector and `hoistDownOutside` outside it). Every rate is data
// (assets/machines/portal.json, "controls"), chosen so that a full stroke takes the time the
// original controls give.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "game/vehicles/common/machine_controller.h"
#include "game/vehicles/common/spreader_coupling.h"

namespace qs {

class DimReader;
class ContainerAtTarget;
class PCSpreaderRotation;

// The control tuning. Manual rates are per unit of time-scaled input (frame time x 160 x the
// key's scale); the automatic ones per second. Hoist rates are metres, turn and luff degrees.
struct PortalCraneControls {
  float turnRate = 0.1f;
  float luffRate = 0.05f;
  float hoistUpRate = 0.008333334f;  // above the rest height
  float hoistDownRate = 0.033f;      // below it
  float freeTurnTravel = -63.4f;     // travel above which the crane slews freely
  float autoTurnRate = 16.0f;
  float autoTurnSlowdown = 0.8f;  // at each reversal of the automatic turn
  float autoTurnSlowest = 0.2f;
  float headingTolerance = 0.2f;  // degrees
  float autoLuffRate = 8.0f;
  float overTargetTolerance = 0.2f;    // metres, horizontally
  float autoHoistUpRate = 2.6666667f;  // above the rest height
  float autoHoistDownRate = 10.57f;    // below it
  float lowerSlowZone = 7.9f;          // metres above the target: a fifth of the speed
  float lowerSlowFactor = 0.2f;
  float onTargetTolerance = 0.1f;  // metres, vertically
};
const PortalCraneControls& PortalCraneControlData();
// The lower hoist limit outside the working sector (metres) and the sector's half angle, as
// last read from the data file.
float PortalCraneOutsideDepth();
float PortalCraneSectorHalfAngle();
void ReadPortalCraneControls(DimReader& r, PortalCraneControls* c);

class PortalCraneController : public MachineControllerT<PortalCraneController> {
 public:
  // --- Parts (scene) ---
  Ref<SceneObject> PCUpperBodyTrans, PCMainArmTrans, jibHead, PCSpreaderPivotTrans,
      PCSpreaderBodyTrans, PCRopeTrans, PCUpperArmTrans, PCUpperArmUpDummyTrans,
      PCExtensionArmTrans, PCExtensionArmUpDummyTrans;
  Ref<PCSpreaderRotation> spreaderScript;
  Ref<SceneObject> lookatPivot, lookatBase;
  // Where a carried container's centre sits under the spreader, and the spreader's body (the
  // scene builder sets both; the coupling holds them too).
  Ref<SceneObject> spawnPivot;
  Ref<RigidBody> spreaderBody;
  SpreaderCoupling coupling;
  // The trailer place's detector, switched off while the crane works on the trailer.
  Ref<ContainerAtTarget> containerDestination;

  // --- The model's travel ---
  float luffMin = -6.5f, luffMax = 28.5f;
  float hoistUp = 1.3f, hoistDownSector = 11.6f, hoistDownOutside = 6.5f;
  float sectorHalfAngle = 68.0f;
  int ropeAxis = 2;
  float ropeLengthPerScale = 1.0f;
  PortalCraneControls controls;

  // --- State ---
  float PCUpperBodyRotY = 0.0f;  // accumulated slew, counted with the spreader body's sign
  float UpBodyRotMod = 0.0f;     // the same in 0 to 360
  float PCMainArmRot = 0.0f;     // the luff angle
  float PCMainArmRotAmount = 0.0f;
  float PCSpreaderPivotMoveAmount = 0.0f;  // hoist travel, + up
  int PCSpreaderPivotMoveDirection = 0;
  float PCSpreaderPivotMoveAmountLimit = -63.4f;
  Vec3 PCSpreaderPivotVector{0.0f}, PCRopeVector{0.0f}, ropeScaleVector{1.0f};
  bool startAutoDriveActive = false;

  // The automatic sequence.
  Ref<SceneObject> target;       // what it works toward: a box to take or a place to set one
  Ref<SceneObject> destination;  // the next target after a lift
  bool autopilotEnabled = false;
  bool autopilotRun = false;
  bool rotateEnabled = false, moveToTargetEnabled = false, downToTargetEnabled = false,
       liftTargetEnabled = false, containerToTrailerEnabled = false;
  float autopilotMovementScale = 1.0f;
  int movementDirection = 0;
  float lastDistance = 0.0f;
  bool firstDistanceRun = true;
  int direction = 1;

  // Touch cameras' active flags (the touch cameras read them).
  bool touchCamActive = false, touchCamInsideActive = false;

  bool containerConnected() const { return coupling.containerConnected; }
  SceneObject* containerObject() const { return coupling.CarriedContainer(); }

  void Start() override;
  void Update() override;
  void ConnectOrDisconnectContainer();
  // Hangs a container on the spreader and returns it: a copy of `container` when given (which
  // is then destroyed), else a new marked one from the upper half of `templates`.
  SceneObject* InstantiateContainer(const std::vector<Ref<SceneObject>>& templates,
                                    SceneObject* container);
  void InitVehicle() override;

  // The lower hoist limit at the present heading.
  float LowerLimit() const;
  bool InWorkingSector() const;

  void RemapRefs(const RefRemapper& m) override;

 private:
  // The automatic phases (portal_crane_autopilot.cpp).
  void RunAutopilot(float dt);
  void AutoTurn(float dt);
  void AutoMove(float dt);
  void AutoLower(float dt);
  void AutoLift(float dt);
  void AutoSetDown();
  void ShowDrivingHud(bool shown);
  SceneObject* BoxAt(SceneObject* what) const;

  void ManualStep();
  void Slew(float upperTurn);
  void ApplyLuff();
  // Moves the spreader by `dy` metres of travel (+ up), ropes along.
  void Hoist(float dy);
  void AimCylinders();
  void CarryAlong();
  void ConsumeT();

  Vec3 pivotRest_{0.0f}, ropeRest_{0.0f}, ropeScaleRest_{1.0f};
};

}  // namespace qs
