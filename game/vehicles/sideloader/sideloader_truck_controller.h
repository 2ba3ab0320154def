// The sideloader truck's equipment: two cranes on one carriage that slides out sideways (+X)
// and a lift that raises and lowers the spreader between them; the coupling, the torque cut
// while the empty arms are out, the HUD arrow, the fall guard and the reset. Driving is the
// shared driving model on the same root (`vehicleScript`).
//
// Positions are the model's own metres: the slide runs from its inner end out to
// `slideTravel`, the lift from `-liftDown` to `+liftUp` about the height where a carried box
// rests on the deck. The rates and the slide thresholds are data (assets/machines/
// sideloader.json, "controls"): a full stroke takes the same time whatever the model's travel.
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

// The control tuning, as read with the sideloader's dimensions. Rates are metres per unit of
// time-scaled input (frame time x 160 x key scale); slide thresholds are fractions of the travel.
struct SideloaderControls {
  float slideRate = 0.0084783f;
  float liftUpRate = 0.0085034f;
  float liftDownRate = 0.0062f;
  float torqueCutSlide = 0.492f;  // empty arms beyond this: a third of the torque
  float deckSlide = 0.633f;       // a carried box inside this is over the deck
  float freeSlideIn = 0.703f;     // beyond this the arms come in whatever the lift's height
};
// The values last read from the data file (the defaults above until then).
const SideloaderControls& SideloaderControlData();
// Reads the "controls" section (called by the sideloader's dimensions reader).
void ReadSideloaderControls(DimReader& r, SideloaderControls* c);

class SideloaderTruckController : public MachineControllerT<SideloaderTruckController> {
 public:
  bool forkliftOnDeck = true;  // a carried box is over the deck
  bool forkliftLifted = true;  // the lift is at or above its start height
  Ref<RigidBody> SLRigidbody;
  float initYPosition = 0.0f;

  Ref<SceneObject> SLForkliftMainTrans;  // the carriage
  Vec3 SLForkliftMainVector{0.0f};       // its local position; x is the slide position
  int SLForkliftMainMoveDirection = 0;
  float forkliftMainMoveAmount = 0.0f;  // slide position at start (the inner end)

  Ref<SceneObject> SLForkliftExtensionTrans;  // the lift
  Vec3 SLForkliftExtensionVector{0.0f};       // its local position; y is the lift height
  int SLForkliftExtensionMoveDirection = 0;
  float forkliftExtensionMoveAmount = 0.0f;  // lift height at start

  Ref<SceneObject> SLSpreaderTrans;
  Ref<RigidBody> SLSpreaderRigidbody;
  Ref<SimpleCarController> vehicleScript;
  float initialTorque = 0.0f;
  bool damaged = false;
  Ref<LookAtScript> lookAtScript;
  Vec3 naviVector{0.0f};
  SpreaderCoupling coupling;

  // The model's travel (metres, from MachineModel::motions) and the control tuning.
  float slideTravel = 3.9f, liftUp = 2.5f, liftDown = 1.55f;
  SideloaderControls controls;
  Ref<SceneObject> slideStage;  // the telescope's middle stage, moved half as far as the carriage
  // Stabiliser legs: a look only, they come down as the arms go out past the torque cut.
  Ref<SceneObject> stabiliserFront, stabiliserRear;
  float legReach = 0.0f;

  void Start() override;
  void Update() override;
  void InitVehicle() override;

  float SlideOut() const { return SLForkliftMainVector.x - forkliftMainMoveAmount; }
  float LiftHeight() const { return SLForkliftExtensionVector.y - forkliftExtensionMoveAmount; }

  void RemapRefs(const RefRemapper& m) override;

 private:
  void Slide(bool carrying);
  void Lift(bool carrying);
  void OnAttachKey(bool carrying);
  void AfterAttach();
  void PlaceParts();
  void UsePto(float scale);
};

}  // namespace qs
