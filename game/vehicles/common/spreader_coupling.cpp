/*
 * Trigger callbacks on the corners and the body record what the spreader touches; the coupling
 * turns those records into a grip, a carried box and a release by rewriting the box's joint.
 * UpdateGrip latches the grip in colliderEntered and reports its start and end, and ApproachFactor
 * scales the lowering from what the body trigger met. Attach takes the joint and body from a
 * corner and then disables the corners, so their flags stay frozen while the box hangs; Release
 * and Reset enable and clear them again. For the diagonal-pair variant UpdateGrip has to run
 * before Attach, which reads the latch. The functions at the end wire a coupling from a machine
 * model's parts.
 */
#include "game/vehicles/common/spreader_coupling.h"

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigid_body.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/hud/alert_visibility_changer.h"
#include "game/hud/attach_button_color_changer.h"
#include "game/hud/move_and_rotate_arrow.h"
#include "game/vehicles/common/machine_models.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {
namespace {

const char* const kCornerNames[4] = {"SprColFL", "SprColFR", "SprColRL", "SprColRR"};

// A corner that is not wired counts as outside, so GripHolds needs no null checks of its own.
bool Inside(const Ref<SprColTrigger>& c) {
  return c && c->colliderInContainer;
}

std::string Named(const Collider& c) {
  return c.gameObject().name + " (" + c.gameObject().tag + ")";
}

}  // namespace

// ---- Corner trigger ----

void SprColTrigger::OnTriggerEnter(Collider& other) {
  // While disabled, neither callback changes anything: the flag and references keep the values
  // they had when the box was attached.
  if (disabled || other.gameObject().tag != "ContainerCollider") return;
  colliderInContainer = true;
  // The touched collider may sit below the box's root, so joint and body are looked up through its
  // parents. Either can be missing; Attach passes over a corner without a body and refuses a box
  // without a joint.
  containerParentJoint = other.gameObject().GetComponentInParent<ConfigurableJoint>();
  containerRigidbody = other.gameObject().GetComponentInParent<RigidBody>();
}

void SprColTrigger::OnTriggerExit(Collider& other) {
  if (disabled || other.gameObject().tag != "ContainerCollider") return;
  // Only the flag is cleared. The references stay until the next enter or Disconnect, so a reader
  // must test colliderInContainer before using them.
  colliderInContainer = false;
}

void SprColTrigger::Disconnect() {
  containerParentJoint = nullptr;
  containerRigidbody = nullptr;
  colliderInContainer = false;
}

void SprColTrigger::RemapRefs(const RefRemapper& m) {
  m(containerParentJoint);
  m(containerRigidbody);
}

// ---- Body trigger ----

void SprTrailerTrigger::OnTriggerEnter(Collider& other) {
  SceneObject& o = other.gameObject();
  if (o.tag == "Trailer") {
    colliderInTrailer = true;
    trailerRigidbody = other.attachedRigidbody();
    trailerScript = o.GetComponentInParent<TrailerController>();
    Transform* pivot = o.transform().find("ContainerPivot");
    containerPivotTrans = pivot ? &pivot->gameObject() : nullptr;
    // One count covers accepted entries of all three tags; OnTriggerExit drops the pivot and the
    // destination flags once it is back at zero.
    ++colliderCount;
  } else if (o.tag == "ContainerDestination") {
    if (autopilot) return;
    inContainerDestination = true;
    containerPivotTrans = &o;
    ++colliderCount;
  } else if (o.tag == "Container") {
    if (triggerLock || autopilot) return;
    // A box underneath is also a place to set down on, so it raises inContainerDestination, the
    // flag ApproachFactor reads, as well as inContainerTarget.
    inContainerDestination = true;
    inContainerTarget = true;
    containerPivotTrans = &o;
    ++colliderCount;
    ++containerCount;
  }
}

void SprTrailerTrigger::OnTriggerExit(Collider& other) {
  const std::string& tag = other.gameObject().tag;
  if (tag == "Trailer") {
    Log::Debug("SpreaderBody: trailer left: " + Named(other));
    colliderInTrailer = false;
    inContainerDestination = false;
    inContainerTarget = false;
    trailerRigidbody = nullptr;
    trailerScript = nullptr;
    --colliderCount;
  } else if (tag == "ContainerDestination") {
    Log::Debug("SpreaderBody: destination left: " + Named(other));
    if (!autopilot) {
      inContainerDestination = false;
      --colliderCount;
    }
  } else if (tag == "Container") {
    Log::Debug("SpreaderBody: container left: " + Named(other));
    if (!triggerLock) {
      // The test sees the count before this exit: with two boxes inside, the first exit goes from
      // 2 to 1 and keeps the flags, the second from 1 to 0 and clears them. Under autopilot the
      // count still falls but the flags stay, unless colliderCount reaches zero below.
      if (containerCount-- == 1 && !autopilot) {
        inContainerDestination = false;
        inContainerTarget = false;
      }
      --colliderCount;
    }
  }
  // An exit can arrive without a counted entry, because the entry was ignored under a lock or
  // autopilot, or because Release zeroed the count with colliders still inside. Without this floor
  // the next real entry would bring the count only to 0.
  if (colliderCount < 0) colliderCount = 0;
  if (colliderCount == 0) {
    containerPivotTrans = nullptr;
    inContainerDestination = false;
    inContainerTarget = false;
  }
}

void SprTrailerTrigger::Reset() {
  containerPivotTrans = nullptr;
  colliderCount = 0;
  containerCount = 0;
  inContainerDestination = false;
  inContainerTarget = false;
}

void SprTrailerTrigger::RemapRefs(const RefRemapper& m) {
  m(trailerRigidbody);
  m(containerPivotTrans);
  m(trailerScript);
}

// ---- The coupling ----

bool SpreaderCoupling::GripHolds() const {
  // The diagonal variant accepts two opposite corners, so fl with rr holds even when fr is out,
  // while fl with fr, both at one end, does not.
  if (variant == GripVariant::kAllCorners)
    return Inside(fl) && Inside(fr) && Inside(rl) && Inside(rr);
  return (Inside(fl) && Inside(rr)) || (Inside(fr) && Inside(rl));
}

void SpreaderCoupling::UpdateGrip(GameController* gc, SceneObject* machine,
                                  RigidBody* machineBody) {
  const bool reseat = variant == GripVariant::kDiagonalPair;
  if (GripHolds()) {
    // The latch makes the report go out once per grip instead of on each call. A blocked
    // re-seating spreader returns without latching, so the grip is reported on a later call, once
    // the block is gone.
    if (colliderEntered || (reseat && blockSpreaderDown)) return;
    if (gc) gc->CollidersInContainer(machine);
    colliderEntered = true;
    // Not zero: a body at exactly zero speed would be put to sleep with the grip about to start.
    if (machineBody) machineBody->setVelocity(Vec3(std::numeric_limits<float>::denorm_min()));
  } else if (colliderEntered) {
    // Release clears the corner flags, so the next call arrives here and reports an exit even if
    // the box has not moved away.
    if (gc) gc->ColliderExitContainer(machine);
    colliderEntered = false;
  }
}

float SpreaderCoupling::ApproachFactor() {
  SprTrailerTrigger* b = body.get();
  if (!b) return 1.0f;
  float clearance;
  // The trailer counts as a target only with a box on the spreader; an empty one falls through to
  // the destination test.
  if (b->colliderInTrailer && containerConnected)
    clearance = coupling::kTrailerClearance;
  else if (b->inContainerDestination)
    clearance = destinationClearance;
  else
    return 1.0f;
  SceneObject* target = b->containerPivotTrans.get();
  SceneObject* pivot = spawnPivot.get();
  // Nothing left to measure against (the target went away this frame): no limit.
  if (!target || !pivot) return 1.0f;
  const float d = pivot->transform().position().y - target->transform().position().y;
  containerDistance = d;
  // This also covers a pivot already below its target, where d is negative.
  if (d <= clearance) return 0.0f;
  if (d >= coupling::kSlowZone) return 1.0f;
  // At d = 0.25 this gives 0.5 * 0.95 + 0.05 = 0.525, and at 0.5 it meets the full rate of 1. With
  // a clearance of 0.05 the slowest value reached before the stop is about 0.145.
  return d / coupling::kSlowZone * (1.0f - coupling::kSlowestFactor) + coupling::kSlowestFactor;
}

bool SpreaderCoupling::Attach(GameController* gc, Scene& scene) {
  if (containerConnected) return false;
  const bool reseat = variant == GripVariant::kDiagonalPair;
  // A re-seating machine goes by the latch UpdateGrip left, a grip-in-place machine by the corners
  // as they are now.
  if (reseat ? (!colliderEntered || blockSpreaderDown) : !GripHolds()) return false;
  // The box under the first corner, in this order, that sits in one.
  RigidBody* picked = nullptr;
  ConfigurableJoint* joint = nullptr;
  for (SprColTrigger* c : {fr.get(), rl.get(), rr.get(), fl.get()}) {
    // With a diagonal grip some corners may be empty, so the search goes on to the first corner
    // that has a body to offer.
    if (!c || !c->colliderInContainer || !c->containerRigidbody) continue;
    picked = c->containerRigidbody.get();
    joint = c->containerParentJoint.get();
    break;
  }
  // Tested before any state is changed, so a refusal leaves the coupling and the box as they were.
  if (!picked || !joint || !spreaderRigidbody) {
    Log::Warning("SpreaderCoupling: the gripped box has no body or joint; nothing attached");
    return false;
  }

  containerConnected = true;
  // While locked, the body trigger counts containers neither in nor out, so the box on the
  // spreader does not disturb its counts.
  if (lockBodyOnAttach && body) body->triggerLock = true;

  if (reseat) {
    SceneObject& original = picked->gameObject();
    const Transform& at = spawnPivot ? spawnPivot->transform() : spreaderRigidbody->transform();
    const Vec3 was = original.transform().position();
    // Only x and z come from the pivot. The box keeps its own height, so re-seating neither lifts
    // it nor pushes it into what it stands on.
    const Vec3 centred(at.position().x, was.y, at.position().z);
    // The sum can leave the 0 to 360 range and is wrapped when used: a spreader yaw of 300 with
    // offset 0 gives 390, so the copy stands at 30.
    const float yaw = Yaw(spreaderRigidbody->transform().rotation()) + reseatYawOffset +
                      coupling::kBoxAcrossFrame;
    SceneObject* copy = scene.Instantiate(original, centred, QuatFromEuler(0, Wrap360(yaw), 0),
                                          original.transform().parent());
    copy->name = original.name;
    // From here neither `original` nor the old `picked` and `joint` may be used; the last two are
    // replaced from the copy just below.
    scene.Destroy(&original);
    if (gc) gc->AddReference(copy);
    containerObject = copy;
    picked = copy->GetComponent<RigidBody>();
    joint = copy->GetComponent<ConfigurableJoint>();
    // The corners still refer to the destroyed box. They are pointed at the copy by hand, as they
    // are about to be disabled and would not pick it up through a trigger.
    for (SprColTrigger* c : {fl.get(), fr.get(), rl.get(), rr.get()}) {
      if (!c) continue;
      c->containerParentJoint = joint;
      c->containerRigidbody = picked;
    }
    if (!picked || !joint) {
      Log::Warning("SpreaderCoupling: the re-seated copy lost its body or joint");
      containerConnected = false;
      if (body) body->triggerLock = false;
      return false;
    }
  }

  // The locked vertical motion makes the box follow the hoist, and gravity goes off because the
  // joint now holds it. The body must not be kinematic, or the joint could not move it.
  joint->yMotion = JointMotion::Locked;
  joint->connectedBody = spreaderRigidbody;
  picked->setUseGravity(false);
  picked->setIsKinematic(false);
  picked->startAsleep = false;
  // Release, Reset and CarriedContainer work from these two references, so they do not depend on
  // what the corners hold.
  carriedJoint = joint;
  carriedBody = picked;

  if (auto* arrow = picked->gameObject().GetComponentInChildren<MoveAndRotateArrow>(true))
    arrow->gameObject().SetActive(false);
  // With the flags frozen, GripHolds stays true and UpdateGrip reports no exit while the box
  // hangs.
  for (SprColTrigger* c : {fl.get(), fr.get(), rl.get(), rr.get()})
    if (c) c->disabled = true;
  if (gc && gc->attachButton) gc->attachButton->Attached();
  Log::Debug("SpreaderCoupling: attached " + picked->gameObject().name);
  return true;
}

void SpreaderCoupling::Release(GameController* gc) {
  if (!containerConnected) return;
  ConfigurableJoint* joint = carriedJoint.get();
  RigidBody* box = carriedBody.get();
  SprTrailerTrigger* b = body.get();
  SceneObject* pivot = nullptr;
  if (b && b->colliderInTrailer) {
    // The trailer's own pivot, whatever the body trigger met after the trailer.
    if (b->trailerScript && b->trailerScript->containerPivot)
      pivot = b->trailerScript->containerPivot.get();
    else if (b->trailerRigidbody)
      if (Transform* t = b->trailerRigidbody->transform().find("ContainerPivot"))
        pivot = &t->gameObject();
  }
  if (joint && box) {
    // `pivot` is set only when `b` exists, so testing it first also guards the use of `b`.
    if (pivot && b->trailerRigidbody) {
      Transform& t = box->transform();
      const float p = Yaw(pivot->transform().rotation());
      const Vec3 e = EulerFromQuat(t.rotation());
      // The pivot's yaw, or its reverse for a box turned end for end past it (both read in
      // 0 to 360, so the choice is made by this one test, not by the nearer of the two).
      const float yaw = p - e.y <= -180.0f ? p + 180.0f : p;
      // With the pivot at 10 and the box at 200, p - e.y is -190, so the box is set at 190. Its x
      // and z angles are kept.
      t.setPositionAndRotation(pivot->transform().position(), QuatFromEuler(e.x, yaw, e.z));
      joint->yMotion = JointMotion::Locked;
      joint->connectedBody = b->trailerRigidbody;
      Log::Debug("SpreaderCoupling: set on the trailer " + box->gameObject().name);
    } else {
      // With no connected body and the vertical motion free, gravity has to come back on for the
      // box to drop.
      joint->connectedBody = nullptr;
      joint->yMotion = JointMotion::Free;
      box->setUseGravity(true);
      Log::Debug("SpreaderCoupling: released " + box->gameObject().name);
    }
  }
  // The state is cleared even when the joint or body has gone, so the coupling cannot stay
  // connected to a vanished box.
  containerConnected = false;
  carriedJoint = nullptr;
  carriedBody = nullptr;
  if (b) {
    // colliderInTrailer and the trailer references are left alone, since the trailer may still be
    // under the spreader.
    b->triggerLock = false;
    b->colliderCount = 0;
    b->inContainerTarget = false;
    b->inContainerDestination = false;
  }
  for (SprColTrigger* c : {fl.get(), fr.get(), rl.get(), rr.get()}) {
    if (!c) continue;
    c->disabled = false;
    // Clearing the flag means a corner needs a fresh enter before it counts toward a grip again.
    c->Disconnect();
  }
  if (gc && gc->attachButton) gc->attachButton->Deattached();
}

void SpreaderCoupling::ShowHelp(GameController* gc) {
  if (gc && gc->alertTextScript)
    gc->alertTextScript->ShowAlert(GameSceneLoader::spreaderHelpName, coupling::kHelpSeconds,
                                   false);
}

void SpreaderCoupling::Reset(Scene* scene) {
  // A box still held in place is let go where it is; a re-seated copy belongs to the coupling.
  if (containerObject) {
    // Release does not clear containerObject, so the latest re-seated copy is destroyed here even
    // after it was set down.
    if (scene) scene->Destroy(containerObject.get());
  } else if (carriedJoint && carriedBody) {
    carriedJoint->connectedBody = nullptr;
    carriedJoint->yMotion = JointMotion::Free;
    carriedBody->setUseGravity(true);
  }
  containerObject = nullptr;
  carriedJoint = nullptr;
  carriedBody = nullptr;
  containerConnected = false;
  colliderEntered = false;
  blockSpreaderDown = false;
  containerDistance = 0.0f;
  for (SprColTrigger* c : {fl.get(), fr.get(), rl.get(), rr.get()}) {
    if (!c) continue;
    c->disabled = false;
    c->Disconnect();
  }
  if (body) {
    // The trigger's own Reset does not touch the lock, so it is lifted here.
    body->triggerLock = false;
    body->Reset();
  }
}

SceneObject* SpreaderCoupling::CarriedContainer() const {
  // Needed because containerObject can still name a copy that has already been released.
  if (!containerConnected) return nullptr;
  if (RigidBody* b = carriedBody.get()) return &b->gameObject();
  return containerObject.get();
}

void SpreaderCoupling::RemapRefs(const RefRemapper& m) {
  // Each Ref the coupling holds is passed on here; a newly added one needs its own line.
  m(fl);
  m(fr);
  m(rl);
  m(rr);
  m(body);
  m(spreaderRigidbody);
  m(spawnPivot);
  m(containerObject);
  m(carriedJoint);
  m(carriedBody);
}

// ---- Wiring from a model ----

namespace {

// Returns the component already there or adds it, so wiring a model twice makes no duplicates. A
// missing part gives null, which the callers store as an empty reference.
template <class T>
T* Ensure(SceneObject* o) {
  if (!o) return nullptr;
  if (T* t = o->GetComponent<T>()) return t;
  return o->AddComponent<T>();
}

SceneObject* SpreaderPart(const MachineModel& m, const char* key, const char* name) {
  // The model's keyed entry wins; the object name is the fallback for a model without that key.
  if (SceneObject* o = m.part(key)) return o;
  return m.part(name);
}

}  // namespace

bool AddSpreaderTriggers(const MachineModel& model) {
  if (!model.part("spreader")) return false;
  for (const char* n : kCornerNames) Ensure<SprColTrigger>(model.part(n));
  Ensure<SprTrailerTrigger>(SpreaderPart(model, "bodyTrigger", "SpreaderBody"));
  return true;
}

SpreaderCoupling CouplingFromModel(const MachineModel& model, GripVariant variant) {
  SpreaderCoupling c;
  c.variant = variant;
  c.lockBodyOnAttach = true;
  SceneObject* spreader = model.part("spreader");
  if (!spreader) {
    Log::Warning("CouplingFromModel: the model has no spreader");
    return c;
  }
  AddSpreaderTriggers(model);
  // The triggers exist by now where the model has the parts, so these calls only fetch them.
  c.fl = Ensure<SprColTrigger>(model.part("SprColFL"));
  c.fr = Ensure<SprColTrigger>(model.part("SprColFR"));
  c.rl = Ensure<SprColTrigger>(model.part("SprColRL"));
  c.rr = Ensure<SprColTrigger>(model.part("SprColRR"));
  c.body = Ensure<SprTrailerTrigger>(SpreaderPart(model, "bodyTrigger", "SpreaderBody"));
  c.spreaderRigidbody = spreader->GetComponent<RigidBody>();
  c.spawnPivot = SpreaderPart(model, "spawnPivot", "SpawnPivot");
  if (c.spawnPivot) {
    // Whole quarter turns only: the frame is built square to its spreader.
    const float off = DeltaAngle(Yaw(spreader->transform().rotation()),
                                 Yaw(c.spawnPivot->transform().rotation()));
    // An offset of -87 becomes -90 and one of 40 becomes 0. It is taken from the rotations at the
    // moment of wiring and not updated afterwards.
    c.reseatYawOffset = std::round(off / 90.0f) * 90.0f;
  }
  return c;
}

}  // namespace qs
