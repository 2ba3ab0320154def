// Wires the portal crane's equipment onto its model once the level scene stands: the parts its
// controller moves, the companion components, the coupling, the model's travel and the tuning.
#include "engine/core/scene.h"
#include "game/flow/game_controller.h"
#include "game/flow/placement/place_mark.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/machine_setup.h"
#include "game/vehicles/portal_crane/portal_crane_controller.h"
#include "game/vehicles/portal_crane/portal_crane_parts.h"

namespace qs {

namespace {

template <class T>
T* Ensure(SceneObject* o) {
  // A part the model lacks gives null, and a component already there is reused, so a second run
  // adds no duplicate.
  if (!o) return nullptr;
  if (T* t = o->GetComponent<T>()) return t;
  return o->AddComponent<T>();
}

}  // namespace

void SetUpPortalCrane(Scene&, GameController& gc, const LevelMachineModels& models,
                      const YardData&) {
  PortalCraneController* pc = gc.portalCraneScript.get();
  const MachineModel& m = models.machines[kPortalCrane];
  // Without the controller or a model root nothing at all is wired.
  if (!pc || !m.root) return;
  pc->PCUpperBodyTrans = m.part("upperBody");
  pc->PCMainArmTrans = m.part("mainArm");
  pc->jibHead = m.part("jibHead");
  pc->PCSpreaderPivotTrans = m.part("spreaderPivot");
  pc->PCSpreaderBodyTrans = m.part("spreader");
  pc->PCRopeTrans = m.rope.object;
  pc->PCUpperArmTrans = m.part("upperArm");
  pc->PCUpperArmUpDummyTrans = m.part("upperArmDummy");
  pc->PCExtensionArmTrans = m.part("extensionArm");
  pc->PCExtensionArmUpDummyTrans = m.part("extensionArmDummy");
  pc->ropeAxis = m.rope.axis;
  pc->ropeLengthPerScale = m.rope.lengthPerScale;

  // A model that lacks a motion leaves the controller's limits for it as they were.
  if (auto it = m.motions.find("luff"); it != m.motions.end()) {
    pc->luffMin = it->second.min;
    pc->luffMax = it->second.max;
  }
  if (auto it = m.motions.find("hoist"); it != m.motions.end()) {
    pc->hoistUp = it->second.max;
    // The motion counts down as negative while the controller keeps a depth: a minimum of -12 is
    // stored as 12.
    pc->hoistDownSector = -it->second.min;
  }
  const PortalCraneControls& c = PortalCraneControlData();
  pc->controls = c;
  pc->hoistDownOutside = PortalCraneOutsideDepth();
  pc->sectorHalfAngle = PortalCraneSectorHalfAngle();
  pc->PCSpreaderPivotMoveAmountLimit = c.freeTurnTravel;

  pc->coupling = CouplingFromModel(m, GripVariant::kDiagonalPair);
  // The coupling has just been replaced as a whole, so these two settings, and the copies of its
  // pivot and body below, must come after that assignment.
  pc->coupling.lockBodyOnAttach = false;
  pc->coupling.destinationClearance = 0.0f;
  pc->spawnPivot = pc->coupling.spawnPivot;
  pc->spreaderBody = pc->coupling.spreaderRigidbody;
  pc->containerDestination = gc.trailerPlaceScript;

  if (SceneObject* spr = m.part("spreader")) pc->spreaderScript = Ensure<PCSpreaderRotation>(spr);
  // The Start of this component and of LookatContainer registers with the crane only if the
  // reference is set, so it has to be in place before they run.
  if (auto* base = Ensure<LookatBase>(m.part("lookatBase"))) base->crane = pc;
  if (auto* look = Ensure<LookatContainer>(m.part("lookatPivot"))) look->crane = pc;
  // These two get no crane reference: with no target set, their Start finds the aiming point by
  // path.
  Ensure<PortalCraneUpperArm>(m.part("upperArm"));
  Ensure<PortalCraneExtensionArm>(m.part("extensionArm"));
}

}  // namespace qs
