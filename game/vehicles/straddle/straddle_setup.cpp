// Wires the machine's equipment onto its model once the level scene stands.
#include "engine/physics/rigid_body.h"
#include "game/flow/game_controller.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/machine_setup.h"
#include "game/vehicles/straddle/straddle_controller.h"

namespace qs {

void SetUpStraddle(Scene&, GameController& gc, const LevelMachineModels& models, const YardData&) {
  StraddleController* s = gc.straddleScript.get();
  if (!s) return;
  const MachineModel& model = models.machines[size_t(kStraddle)];
  s->StrRigidbody = model.root ? model.root->GetComponent<RigidBody>() : nullptr;
  if (!s->StrRigidbody) s->StrRigidbody = s->gameObject().GetComponent<RigidBody>();
  s->StrSpreaderTrans = model.part("spreader");
  s->StrRopeTrans = model.rope.object;
  s->ropeAxis = model.rope.axis;
  s->ropeLengthPerScale = model.rope.lengthPerScale;
  s->ropeRestScale = model.rope.restScale;
  s->vehicleScript = gc.vehicles[kStraddle].driving;
  s->cabCamera = gc.vehicles[kStraddle].cabCamera;
  if (auto it = model.motions.find("hoist"); it != model.motions.end())
    s->hoistTravel = -it->second.min;
  s->controls = StraddleControlData();
  // Grip in place, and lowered to a little above a destination as over a trailer.
  s->coupling = CouplingFromModel(model, GripVariant::kAllCorners);
  s->coupling.destinationClearance = s->controls.destinationClearance;
}

}  // namespace qs
