// Wires the machine's equipment onto its model once the level scene stands.
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "game/flow/game_controller.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/machine_setup.h"
#include "game/vehicles/reachstacker/reachstacker_controller.h"

namespace qs {

// Fills the reachstacker controller's references and travel limits from the loaded machine model,
// then its coupling, and last the driving script, cab camera and control tuning from the game
// controller's vehicle slot. Without a reachstacker controller it does nothing. Model and slot are
// both picked by the same machine index, so the two arrays must keep the same order.
void SetUpReachstacker(Scene&, GameController& gc, const LevelMachineModels& models,
                       const YardData&) {
  ReachstackerController* rs = gc.reachScript.get();
  if (!rs) return;
  const MachineModel& model = models.machines[size_t(kReachstacker)];
  rs->RSRigidbody = model.root ? model.root->GetComponent<RigidBody>() : nullptr;
  // Covers a model with no root, or a root without a body, by looking on the controller's own
  // object.
  if (!rs->RSRigidbody) rs->RSRigidbody = rs->gameObject().GetComponent<RigidBody>();
  rs->RSMainBoomTrans = model.part("boom");
  rs->RSExtensionBoomTrans = model.part("telescope");
  rs->RSSpreaderTrans = model.part("spreaderHead");
  rs->RSSpreaderLeftArmTrans = model.part("armLeft");
  rs->RSSpreaderRightArmTrans = model.part("armRight");
  rs->RSLpUpDummyTrans = model.part("liftLeftUp");
  rs->RSLpDownDummyTrans = model.part("liftLeftDown");
  rs->RSRpUpDummyTrans = model.part("liftRightUp");
  rs->RSRpDownDummyTrans = model.part("liftRightDown");

  // A key the model lacks gives null, and the blocks below then leave the controller's existing
  // values in place.
  auto motion = [&](const char* key) -> const PartMotion* {
    auto it = model.motions.find(key);
    return it == model.motions.end() ? nullptr : &it->second;
  };
  if (const PartMotion* m = motion("luff")) {
    rs->boomAxis = m->axis;
    // The range is kept as a positive size: a motion minimum of -50 gives 50. The motion's maximum
    // is not read here.
    rs->luffRange = -m->min;
  }
  if (const PartMotion* m = motion("level")) rs->levelAxis = m->axis;
  if (const PartMotion* m = motion("telescope")) {
    rs->telescopeAxis = m->axis;
    rs->telescopeTravel = m->max;
  }
  if (const PartMotion* m = motion("armLeft")) {
    rs->leftArmAxis = m->axis;
    rs->armTravel = m->max;
  }
  if (const PartMotion* m = motion("armRight")) rs->rightArmAxis = m->axis;

  // Re-seated at the spreader's yaw, and set right down onto a destination.
  rs->coupling = CouplingFromModel(model, GripVariant::kDiagonalPair);
  // These overrides must follow the assignment above, which replaces the whole coupling.
  rs->coupling.destinationClearance = 0.0f;
  rs->coupling.lockBodyOnAttach = true;
  rs->RSSpreaderRigidbody = rs->coupling.spreaderRigidbody;

  const VehicleSlot& slot = gc.vehicles[size_t(kReachstacker)];
  rs->vehicleScript = slot.driving;
  if (slot.cabCamera) rs->cabCamera = &slot.cabCamera->gameObject();
  rs->controls = ReachstackerControlData();
}

}  // namespace qs
