// Wires the crane's equipment onto its model once the level scene stands: the winch bed, the
// spreader and its ropes, the cab camera, the coupling and the control tuning.
#include "engine/core/log.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "game/flow/game_controller.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/machine_setup.h"
#include "game/vehicles/rtg/rtg_controller.h"

namespace qs {

void SetUpRtg(Scene&, GameController& gc, const LevelMachineModels& models, const YardData&) {
  RtgController* rtg = gc.rtgScript.get();
  if (!rtg) return;
  const MachineModel& model = models.machines[size_t(kRtgCrane)];
  const VehicleSlot& slot = gc.vehicles[size_t(kRtgCrane)];
  rtg->RtgRigidbody = model.root ? model.root->GetComponent<RigidBody>() : nullptr;
  if (!rtg->RtgRigidbody) rtg->RtgRigidbody = rtg->gameObject().GetComponent<RigidBody>();
  rtg->RtgWinchbedTrans = model.part("trolley");
  rtg->RtgSpreaderTrans = model.part("spreader");
  if (rtg->RtgSpreaderTrans)
    rtg->RtgSpreaderRigidbody = rtg->RtgSpreaderTrans->GetComponent<RigidBody>();
  rtg->RtgRopeTrans = model.rope.object;
  rtg->ropeAxis = model.rope.axis;
  rtg->ropeLengthPerScale = model.rope.lengthPerScale;
  rtg->ropeRestScale = model.rope.restScale;
  if (slot.cabCamera) rtg->RtgCameraTrans = &slot.cabCamera->gameObject();
  rtg->vehicleScript = slot.driving;

  if (auto it = model.motions.find("trolley"); it != model.motions.end()) {
    rtg->winchbedMinus = -it->second.min;
    rtg->winchbedPlus = it->second.max;
  } else {
    Log::Warning("SetUpRtg: the model has no trolley motion; the default travel stands");
  }
  if (auto it = model.motions.find("hoist"); it != model.motions.end())
    rtg->hoistDown = -it->second.min;
  else
    Log::Warning("SetUpRtg: the model has no hoist motion; the default travel stands");
  rtg->controls = RtgControlData();

  // Re-seating with one diagonal pair, the copy a quarter turn back from the spreader; lowered
  // right down onto a destination.
  rtg->coupling = CouplingFromModel(model, GripVariant::kDiagonalPair);
  rtg->coupling.destinationClearance = 0.0f;
  rtg->coupling.lockBodyOnAttach = true;
}

}  // namespace qs
