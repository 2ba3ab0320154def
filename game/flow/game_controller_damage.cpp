// GameController: a machine broken in a crash, the damage panel and the repair (the crashes
// themselves are CrashTrigger's, in damage.cpp).
#include <string>

#include "engine/core/log.h"
#include "engine/physics/rigid_body.h"
#include "engine/services/secure_prefs.h"
#include "game/flow/damage.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/flow/stored_keys.h"
#include "game/flow/stored_values.h"
#include "game/hud/damage_panel.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/reachstacker/reachstacker_controller.h"
#include "game/vehicles/rtg/rtg_controller.h"
#include "game/vehicles/sideloader/sideloader_truck_controller.h"
#include "game/vehicles/straddle/straddle_controller.h"

namespace qs {

namespace {

constexpr int kRepairCost = 100;

void Show(const Ref<SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}

void SetText(const Ref<UiText>& t, const std::string& s) {
  if (t) t->text = s;
}

// The panel's widgets come from its DamagePanel when the scene builder set none itself; the
// repair button is bound once, to whichever controller took the panel first.
void AdoptDamagePanel(GameController& gc) {
  if (!gc.repairPanelObj) return;
  DamagePanel* panel = gc.repairPanelObj->GetComponent<DamagePanel>();
  if (!panel) return;
  if (!gc.vehicleRepairText) gc.vehicleRepairText = panel->vehicleRepairText;
  if (!gc.repairWatchText) gc.repairWatchText = panel->repairWatchText;
  if (!gc.damagedText) gc.damagedText = panel->damagedText;
  if (!gc.coinsText) gc.coinsText = panel->coinsText;
  if (!gc.coinsRepairObj) gc.coinsRepairObj = panel->coinsRepairObj;
  if (!panel->onRepairClick)
    panel->onRepairClick = [root = Ref<GameController>(&gc)] {
      if (root) root->OnWatchRepairClick();
    };
}

// The machine controller's `damaged` flag; the port truck and the cranes have none.
void SetDamagedFlag(GameController& gc, int vehicle, bool damaged) {
  switch (vehicle) {
    case kStraddle:
      if (gc.straddleScript) gc.straddleScript->damaged = damaged;
      break;
    case kReachstacker:
      if (gc.reachScript) gc.reachScript->damaged = damaged;
      break;
    case kRtgCrane:
      if (gc.rtgScript) gc.rtgScript->damaged = damaged;
      break;
    case kSideloader:
      if (gc.sideloaderTruckScript) gc.sideloaderTruckScript->damaged = damaged;
      break;
    default:
      break;
  }
}

}  // namespace

void GameController::VehicleDamagedEvent() {
  AdoptDamagePanel(*this);
  Show(repairPanelObj, true);
  SetText(damagedText, GameSceneLoader::damagedInfoName);
  watchingAdsForSkipLevel = false;

  const int coins = StoredInt(keys::kCoins);
  const bool payable = coins >= kRepairCost;
  if (!payable && hasRewardedVideo) RequestRewardedInterstitial();
  Show(coinsRepairObj, true);
  SetText(coinsText, std::to_string(coins));
  SetText(repairWatchText, payable ? GameSceneLoader::repairName : GameSceneLoader::watchName);

  const MachineInfo* m = MachineByIndex(activeVehicle);
  if (!m || !m->wheeled) return;  // the cranes take no damage: the panel is all
  SetText(vehicleRepairText, std::string(MachineRepairName(activeVehicle)));
  VehicleSlot& v = vehicles[size_t(activeVehicle)];
  if (v.obj)
    if (auto* body = v.obj->GetComponent<RigidBody>(); body && !body->isKinematic())
      body->setVelocity(Vec3(0.0f));
  if (v.driving) v.driving->controlled = false;
  vehicleToBeControlled = nullptr;  // a pending engine start hands over nothing
  SetDamagedFlag(*this, activeVehicle, true);
  Log::Debug(std::string(m->key) + " broken: damage panel open, " + std::to_string(coins) +
             " coins");
}

void GameController::RepairVehicle(bool /*watchedAds*/) {
  Show(repairPanelObj, false);
  const int i = activeVehicle;
  if (SetMachineLife(i, 100)) {
    VehicleSlot& v = vehicles[size_t(i)];
    if (v.driving) v.driving->controlled = true;
    SetDamagedFlag(*this, i, false);
    Log::Debug(std::string(MachineByIndex(i)->key) + " repaired");
  }
  ChangeActiveVehicle();
}

void GameController::OnWatchRepairClick() {
  const int coins = StoredInt(keys::kCoins);
  if (coins >= kRepairCost) {
    SecurePrefs::SetInt(keys::kCoins, coins - kRepairCost);
    RepairVehicle(false);
    return;
  }
  WatchRewardedVideo();
}

}  // namespace qs
