// The spreader coupling every handling machine shares: the four corner triggers and the body
// trigger under the spreader, the grip test, attach and release, and the approach limiter that
// slows the lowering over its target.
//
// A container hangs from a spreader, rides on a trailer or stands in the yard by its joint
// alone: hanging, its vertical motion is Locked and its connected body the spreader's; riding,
// the trailer's; standing or released, vertical motion Free and no connected body, so it can
// only fall straight down. Every other motion of a container's joint stays locked.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace qs {

class ConfigurableJoint;
class RigidBody;
class TrailerController;
class GameController;
class LookAtScript;
struct MachineModel;

// One corner trigger ("SprColFL", "SprColFR", "SprColRL", "SprColRR").
class SprColTrigger : public ComponentT<SprColTrigger> {
 public:
  bool colliderInContainer = false;
  Ref<ConfigurableJoint> containerParentJoint;
  Ref<RigidBody> containerRigidbody;
  bool disabled = false;

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void Disconnect();
  void RemapRefs(const RefRemapper& m) override;
};

// The body trigger "SpreaderBody".
class SprTrailerTrigger : public ComponentT<SprTrailerTrigger> {
 public:
  bool colliderInTrailer = false;
  bool inContainerDestination = false;
  bool inContainerTarget = false;
  Ref<RigidBody> trailerRigidbody;
  bool triggerLock = false;
  bool autopilot = false;
  Ref<SceneObject> containerPivotTrans;
  Ref<TrailerController> trailerScript;
  int colliderCount = 0;
  int containerCount = 0;

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void Reset();
  void RemapRefs(const RefRemapper& m) override;
};

enum class GripVariant {
  kAllCorners,    // grip in place: straddle carrier, sideloader
  kDiagonalPair,  // re-seat: reachstacker, RTG, ship-to-shore, portal crane
};

// The coupling state a machine holds, and the operations on it. A machine's controller keeps
// one and wires its references once (the scene builder fills them from the model's parts).
struct SpreaderCoupling {
  GripVariant variant = GripVariant::kAllCorners;
  Ref<SprColTrigger> fl, fr, rl, rr;
  Ref<SprTrailerTrigger> body;
  Ref<RigidBody> spreaderRigidbody;
  Ref<SceneObject> spawnPivot;
  bool containerConnected = false;
  bool colliderEntered = false;
  float containerDistance = 0.0f;
  // Re-seating machines: the carried copy, and lowering blocked.
  Ref<SceneObject> containerObject;
  bool blockSpreaderDown = false;
  // Whether attach also sets the body trigger's triggerLock (grip-in-place machines, the
  // reachstacker and the RTG crane).
  bool lockBodyOnAttach = true;
  // Yaw added to the spreader's yaw when a re-seating machine squares the copy (RTG: -90).
  float reseatYawOffset = 0.0f;
  // Clearance over a destination for the approach limiter (straddle carrier: 0.05).
  float destinationClearance = 0.0f;

  bool GripHolds() const;
  // The per-frame grip test and its report to the level controller; `machineBody`, when
  // given, is stopped where it stands as the grip starts.
  void UpdateGrip(GameController* gc, SceneObject* machine, RigidBody* machineBody);
  // The factor (0 to 1) the lowering motion runs at this frame; 0 stops it.
  float ApproachFactor();
  // Attach the gripped container; false (nothing done) when the grip test does not hold.
  bool Attach(GameController* gc, Scene& scene);
  // Release the carried container: onto the trailer under the body trigger, or to fall.
  void Release(GameController* gc);
  // The help alert for an attach key pressed with nothing to grip.
  static void ShowHelp(GameController* gc);
  // Back to Free: corners enabled and cleared, body trigger reset, a carried copy destroyed.
  void Reset(Scene* scene);
  // The carried container's root object, or none.
  SceneObject* CarriedContainer() const;

  // The carried container's joint and body, whichever variant picked it up.
  Ref<ConfigurableJoint> carriedJoint;
  Ref<RigidBody> carriedBody;

  void RemapRefs(const RefRemapper& m);
};

// Tuning of the coupling, shared by every machine.
namespace coupling {
// A carried box is lowered onto a trailer to this height above the trailer's pivot, where the
// release sets it down (the drop is too small to see, and the box never meets the deck).
inline constexpr float kTrailerClearance = 0.05f;
// The approach slows linearly over the last half unit above its target ...
inline constexpr float kSlowZone = 0.5f;
// ... down to this fraction of its rate just before it stops.
inline constexpr float kSlowestFactor = 0.05f;
// The copy's yaw beyond the spreader frame's: a box's length is along its own x.
inline constexpr float kBoxAcrossFrame = 90.0f;
// How long the help alert for an attach with nothing to grip stays up, in seconds.
inline constexpr float kHelpSeconds = 5.0f;
}  // namespace coupling

// The trigger components on a model's spreader parts ("SprColFL", "SprColFR", "SprColRL",
// "SprColRR", "SpreaderBody"), added when missing. False when the model has no spreader.
bool AddSpreaderTriggers(const MachineModel& model);
// A coupling wired from a machine's model: the triggers (added when missing), the spreader's
// body, the spawn pivot and the re-seat yaw offset the model's spreader frame stands at. The
// caller sets what its machine adds (destinationClearance, lockBodyOnAttach). A model without a
// spreader gives a coupling with no references, whose grip test never holds.
SpreaderCoupling CouplingFromModel(const MachineModel& model, GripVariant variant);

}  // namespace qs
