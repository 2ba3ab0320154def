// Wires the crane's equipment onto its model once the level scene stands: its parts, the
// limits of its three motions in the model's metres, its coupling and its control tuning.
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "game/flow/game_controller.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/machine_setup.h"
#include "game/vehicles/ship_crane/ship_crane_controller.h"

namespace qs {

void SetUpShipCrane(Scene&, GameController& gc, const LevelMachineModels& models, const YardData&) {
  ShipCraneController* sc = gc.shipCraneScript.get();
  const MachineModel& m = models.machines[size_t(kShipCrane)];
  if (!sc || !m.root) return;
  sc->SCWinchbedTrans = m.part("trolley");
  sc->SCSpreaderTrans = m.part("spreader");
  sc->SCOutCamPivotTrans = m.part("outCamPivot");
  sc->SCRopeTrans = m.rope.object;
  sc->ropeAxis = m.rope.axis;
  sc->ropeLengthPerScale = m.rope.lengthPerScale;
  sc->legCollider = m.part("legCollider");
  if (Camera* cab = gc.vehicles[size_t(kShipCrane)].cabCamera.get())
    sc->SCCameraTrans = &cab->gameObject();

  auto motion = [&](const char* key) -> const PartMotion* {
    auto it = m.motions.find(key);
    if (it == m.motions.end()) {
      Log::Warning(std::string("ship crane: the model has no motion ") + key);
      return nullptr;
    }
    return &it->second;
  };
  if (const PartMotion* t = motion("travel")) {
    sc->railBackLimit = t->min;
    sc->railForwardLimit = t->max;
  }
  if (const PartMotion* t = motion("trolley")) {
    sc->winchbedBackLimit = t->min;
    sc->winchbedForwardLimit = t->max;
    // With the spreader low, the trolley may not run back at all.
    sc->winchbedGroundLimit = t->max;
  }
  if (const PartMotion* t = motion("trolleyOverShip")) sc->winchbedDeckFrom = t->min;
  if (const PartMotion* h = motion("hoist")) {
    sc->spreaderUpLimit = h->max;
    sc->spreaderDownDeckLimit = h->min;
  }
  if (const PartMotion* h = motion("hoistOverQuay")) sc->spreaderDownGroundLimit = h->min;

  // Re-seating at the spreader's yaw, lowered right down onto a destination.
  sc->coupling = CouplingFromModel(m, GripVariant::kDiagonalPair);
  sc->coupling.lockBodyOnAttach = false;
  sc->coupling.destinationClearance = 0.0f;
  sc->controls = ShipCraneControlData();
}

}  // namespace qs
