// GameController: choosing the nearest allowed machine and handing control to it.
#include <algorithm>
#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/render/camera.h"
#include "engine/services/secure_prefs.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/hud/alert_visibility_changer.h"
#include "game/input/uni_input.h"
#include "game/vehicles/common/machine_controller.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/reachstacker/reachstacker_controller.h"
#include "game/vehicles/truck/truck_controller.h"

namespace qs {

namespace {

// Metres between the roots within which the player may switch from machine a to machine n.
float SwitchRadius(int a, int n) {
  // The tests run from the smallest radius to the largest and later ones overwrite earlier ones,
  // so the widest applicable reach wins: kRtgCrane to kShipCrane gives 20, then 50. With n == -1
  // (no candidate) only a decides.
  float r = 10.0f;
  if (n == kReachstacker || n == kRtgCrane || a == kRtgCrane || (a == kReachstacker && n != -1))
    r = 20.0f;
  if (n == kPortalCrane || a == kPortalCrane) r = 25.0f;
  if (n == kShipCrane || a == kShipCrane) r = 50.0f;
  return r;
}

// Machines without a life counter fall to the default of 100, so they never count as broken.
int LifeOf(int vehicle) {
  switch (vehicle) {
    case kStraddle:
      return GameSceneLoader::straddleLife;
    case kReachstacker:
      return GameSceneLoader::reachstackerLife;
    case kRtgCrane:
      return GameSceneLoader::rtgLife;
    case kPortTruck:
      return GameSceneLoader::truckLife;
    case kSideloader:
      return GameSceneLoader::sideloaderLife;
    default:
      return 100;
  }
}

void Show(const Ref<SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}

}  // namespace

// Returns the index of the closest allowed machine within reach, or -1. It changes no control
// itself; beyond the radius it only shows the alert.
int GameController::NearestVehicle() {
  const int a = activeVehicle;
  // With no candidate this start value survives, exceeds every radius, and so leads to the alert
  // and -1.
  float best = 1e13f;
  int result = -1;
  // When the active index names no machine there is no point to measure from, so the loop skips
  // every slot.
  SceneObject* here = MachineByIndex(a) ? vehicles[size_t(a)].obj.get() : nullptr;
  for (int n = 0; n < kVehicleCount; ++n) {
    if (n == a) continue;
    SceneObject* other = vehicles[size_t(n)].obj.get();
    if (!other || !here) continue;
    const bool allowed = std::any_of(allowedVehiclesList.begin(), allowedVehiclesList.end(),
                                     [&](const Ref<SceneObject>& o) { return o.get() == other; });
    if (!allowed) continue;
    const float d = glm::length(here->transform().position() - other->transform().position());
    // A machine at exactly the same position is passed over, as d is then 0.
    if (d < best && d != 0.0f) {
      best = d;
      result = n;
    }
  }
  // The ship-to-shore crane is boarded only from the port truck.
  if (result == kShipCrane && a != kPortTruck) result = -1;
  // The radius depends on the pair. From kStraddle, a kReachstacker 15 m away is within 20 and is
  // returned; a kSideloader 15 m away is beyond 10, giving the alert and -1.
  const float r = SwitchRadius(a, result);
  if (best > r && alertTextScript)
    alertTextScript->ShowAlert(GameSceneLoader::allowedName, 3.0f, true);
  return best < r ? result : -1;
}

// Brings cameras, sound, control flags and HUD into line with activeVehicle, which the caller must
// set first. Everything is switched off before the chosen machine is switched on, so it can also
// be run again for the same machine, as RepairVehicle does.
void GameController::ChangeActiveVehicle() {
  const int i = activeVehicle;
  // The active slot is included here; its listener comes back on further down, leaving no other
  // slot's listener enabled.
  for (VehicleSlot& v : vehicles) {
    if (v.audioSource) v.audioSource->Stop();
    if (v.listener) v.listener->setEnabled(false);
  }
  // These are starting values; the per-machine switch below overrides them, for example hiding the
  // attach button for kPortTruck.
  Show(attachButtonObj, true);
  Show(zxThumbObj, UniInput::targeting);
  Show(qeThumbObj, UniInput::targeting);
  Show(openSprButtonObj, false);
  Show(naviObj, false);

  for (int n = 0; n < kVehicleCount; ++n) {
    if (n == i) continue;
    VehicleSlot& v = vehicles[size_t(n)];
    if (v.driving) v.driving->controlled = false;
    if (v.outCamera) v.outCamera->setEnabled(false);
    if (v.cabCamera) v.cabCamera->setEnabled(false);
    if (v.script) v.script->controlEnabled = false;
    // The port truck has a second control flag on truckScript, which must change together with the
    // slot's own.
    if (n == kPortTruck && truckScript) truckScript->controlled = false;
  }

  const MachineInfo* m = MachineByIndex(i);
  if (!m) return;  // index 7 (the spare of changeVehicle) names no machine
  VehicleSlot& v = vehicles[size_t(i)];
  if (v.outCamera) v.outCamera->setEnabled(true);
  if (v.cabCamera) v.cabCamera->setEnabled(false);
  activeCamera = v.outCamera;
  if (v.script) v.script->controlEnabled = true;
  if (i == kPortTruck && truckScript) truckScript->controlled = true;
  if (v.listener) v.listener->setEnabled(true);
  if (m->wheeled) {
    const int life = LifeOf(i);
    // At life 0 the machine is selected and shown but stays without control.
    if (v.driving) v.driving->controlled = life > 0;
    engineSoundActive = true;
    engineStartTime = timeElapsed;
    // Must be set before the VehicleDamagedEvent call near the end, which nulls it again for a
    // broken machine.
    vehicleToBeControlled = v.driving;
    activeAudioSource = v.audioSource;
    if (i != kRtgCrane && engineStartSound) engineStartSound->Play();
    Show(lifeTextObj, true);
    if (lifeText) lifeText->text = GameSceneLoader::lifeName + "\n" + std::to_string(life) + " %";
  } else {
    engineSoundActive = false;
    // With no active source, pause, resume and level end leave engine sound alone for the cranes.
    activeAudioSource = nullptr;
    Show(speedoObj, false);
    Show(lifeTextObj, false);
    Show(qeThumbObj, false);
  }

  // What each machine shows: speedometer, Q/E thumb, Z/X thumb, attach and spreader buttons,
  // the navigation arrow (levels 1 to 10 only).
  const bool touch = UniInput::targeting;
  switch (i) {
    case kStraddle:
      Show(speedoObj, true), Show(qeThumbObj, false), Show(zxThumbObj, touch);
      break;
    case kReachstacker:
      Show(speedoObj, true), Show(qeThumbObj, touch), Show(zxThumbObj, touch);
      Show(openSprButtonObj, true);
      break;
    case kRtgCrane:
      Show(speedoObj, true), Show(qeThumbObj, touch), Show(zxThumbObj, touch);
      break;
    case kPortTruck:
      Show(speedoObj, true), Show(qeThumbObj, false), Show(zxThumbObj, false);
      Show(attachButtonObj, false);
      break;
    case kPortalCrane:
    case kShipCrane:
      Show(qeThumbObj, false), Show(zxThumbObj, touch);
      break;
    case kSideloader:
      Show(qeThumbObj, touch), Show(zxThumbObj, touch);
      break;
    default:
      break;
  }
  // The arrow was hidden at the top, so outside these levels it stays hidden.
  if (GameSceneLoader::LevelNumber >= 1 && GameSceneLoader::LevelNumber <= 10)
    Show(naviObj, i == kStraddle || i == kPortTruck || i == kSideloader);

  // A broken machine (life 0) gets no control until it is repaired: the damage panel stops it,
  // cancels the pending hand-over and offers the repair.
  if (m->wheeled && LifeOf(i) <= 0) VehicleDamagedEvent();
  cameraOut = true;
  // Keeps a finished level from regaining an engine source. OnNextLevelClick hides the panel
  // before calling here, so the new level keeps its source.
  if (panelShowing(levelEndPanel)) activeAudioSource = nullptr;
}

// Toggles the spreader, keeping reachSprOpen, the machine's flag and the label in step. The label
// names the next action, so an open spreader reads "< Close". With a box connected, the early
// return leaves all three unchanged.
void GameController::OnClickOpenSpreader() {
  ReachstackerController* reach = reachScript.get();
  if (reachSprOpen) {
    // A carried box keeps the spreader closed.
    if (reach && reach->containerConnected()) return;
    reachSprOpen = false;
    if (reach) reach->openSpreader = false;
    if (openSprButtonText) openSprButtonText->text = "< Open";
  } else {
    reachSprOpen = true;
    if (reach) reach->openSpreader = true;
    if (openSprButtonText) openSprButtonText->text = "< Close";
  }
}

// Only flips the flag; the thumbs handled in ChangeActiveVehicle follow it when that next runs.
void GameController::TargetingClick() {
  UniInput::targeting = !UniInput::targeting;
}

// Only moves the index; control, cameras and sound follow once ChangeActiveVehicle runs.
void GameController::changeVehicle() {
  // Runs 0, 1, ..., 7 and round again; 7 names no machine, so a hand-over to it does nothing.
  activeVehicle = activeVehicle + 1 == 8 ? 0 : activeVehicle + 1;
}

}  // namespace qs
