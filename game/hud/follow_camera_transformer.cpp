/*
 * Flies a camera along the game controller's followCamObjList, then gives the level back to the
 * player. RunTransformer arms it; Update takes a point as the target, glides there, and repeats
 * until arrival at the last one sets readyStop, which begins the hold counted down by
 * stopDuration. The normal end and Skip both call HandOver before RestoreControls, since the first
 * may switch the machine and the second picks the controls by the machine in use.
 */
#include "game/hud/follow_camera_transformer.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/hud/alert_visibility_changer.h"
#include "game/input/uni_input.h"

namespace qs {

namespace {
void Show(const Ref<SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

// Compares press times, not frames: with a poll at 10.4, presses 0.4 and 0.1 s old lie at 10.0 and
// 10.3, which is 0.3 apart and completes a double tap. The first tap never matches, because its
// distance from minus infinity is infinite.
bool DoubleTapJudge::Feed(const std::vector<PointerPress>& presses, bool touchScreen,
                          double pollTime) {
  for (const PointerPress& p : presses) {
    // A negative button marks a finger; a second finger landing beside a held one does not count.
    const bool tap = p.button < 0 ? p.fingersDown == 1 : !touchScreen && p.button <= 1;
    if (!tap) continue;
    const double at = pollTime - double(p.ago);
    // Presses arrive in event order; a stamp a little out of order still counts as close.
    if (std::abs(at - lastTap_) < kWindow) {
      Reset();
      return true;
    }
    lastTap_ = at;
  }
  return false;
}

// A machine's tag fixes its view whatever fromTop says; only other tags look at the flag, and only
// the top view replaces the default angles.
void FollowCameraTransformer::OffsetFor(const std::string& tag, bool fromTop, Vec3* offset,
                                        Vec3* euler) {
  // Each offset is the tag's own plus a common (0, 5, 10).
  *euler = {15, 200, 0};
  if (tag == "StraddleCarrier")
    *offset = {15, 20, 25};
  else if (tag == "Reachstacker")
    *offset = {10, 10, 20};
  else if (tag == "RtgCrane")
    *offset = {20, 30, 45};
  else if (tag == "PortTruck")
    *offset = {10, 10, 20};
  else if (tag == "PortalCrane")
    *offset = {20, 9, 30};
  else if (tag == "ShipCrane")
    *offset = {-20, -15, 30};
  else if (tag == "SideloaderTruck")
    *offset = {10, 10, 20};
  else if (fromTop)
    *offset = {0, 20, 14}, *euler = {45, 180, 0};
  else
    *offset = {10, 10, 20};
}

void FollowCameraTransformer::RemapRefs(const RefRemapper& m) {
  m(gameRoot);
  m(targetCamera);
}

void FollowCameraTransformer::Start() {
  // RunTransformer may come before Start, so whichever runs first records the position, before the
  // glide moves the camera.
  if (!started_) cameraFirstPosition = transform().position();
  started_ = true;
  if (targetCamera && !active) targetCamera->setEnabled(false);
}

void FollowCameraTransformer::RunTransformer() {
  if (!started_) {
    cameraFirstPosition = transform().position();
    started_ = true;
  }
  active = true;
  startLerp = false;
  listIndex = 0;
  if (targetCamera) targetCamera->setEnabled(true);
  cameraVectorSet = false;
  GameController* gc = gameRoot.get();
  if (gc && gc->alertTextScript && !gc->alertTextScript->running)
    gc->alertTextScript->ShowAlert(GameSceneLoader::skipName, 3.0f, true);
  if (gc && gc->activeAudioSource) gc->activeAudioSource->mute = true;
}

void FollowCameraTransformer::Reset() {
  transform().setPosition(cameraFirstPosition);
}

void FollowCameraTransformer::StopTransformer() {
  startLerp = false;
  lerpVariable = 0.0f;
}

void FollowCameraTransformer::HandOver() {
  GameController* gc = gameRoot.get();
  if (!gc) return;
  // -1 means no switch is wanted; setting it back makes a request count once.
  if (activeVehicle >= 0) {
    gc->ChangeActiveVehicle();
    activeVehicle = -1;
  }
  active = false;
  listIndex = 0;
  gc->timeElapsed = 0;
  gc->engineStartTime = 0;
  if (gc->engineSound) gc->engineSound->mute = false;
  gc->cameraFollowerRunning = false;
}

void FollowCameraTransformer::RestoreControls() {
  GameController* gc = gameRoot.get();
  if (!gc) return;
  const int i = gc->activeVehicle;
  const bool touch = UniInput::targeting;
  Show(gc->zxThumbObj, touch && i != kPortTruck);
  // The last test relies on the numbering of the machines: those after kShipCrane get this control
  // too.
  Show(gc->qeThumbObj, touch && (i == kReachstacker || i == kRtgCrane || i > kShipCrane));
  Show(gc->attachButtonObj, i != kPortTruck);
  Show(gc->openSprButtonObj, i == kReachstacker);
  Show(gc->cButtonObj, true);
  Show(gc->vButtonObj, true);
  Show(gc->lifeTextObj, i != kPortalCrane && i != kShipCrane);
  Show(gc->containerTextObj, true);
  Show(gc->speedoObj, i != kPortalCrane && i != kShipCrane);
  // On later levels the arrow is not touched here, so it stays hidden as Update left it.
  if (GameSceneLoader::LevelNumber <= 10)
    Show(gc->naviObj, i == kStraddle || i == kPortTruck || i == kSideloader);
}

void FollowCameraTransformer::Skip() {
  GameController* gc = gameRoot.get();
  active = false;
  startLerp = false;
  if (targetCamera) targetCamera->setEnabled(false);
  HandOver();
  if (gc && gc->alertTextScript) gc->alertTextScript->StopAlert();
  RestoreControls();
  if (gc && GameSceneLoader::LevelNumber != -1) {
    gc->showExtraAds = true;
    gc->ShowAdsExtra();
  }
  readyStop = false;
  stopDuration = 0;
}

void FollowCameraTransformer::Update() {
  GameController* gc = gameRoot.get();
  if (!active || !gc || gc->pauseForAds) return;
  const auto& points = gc->followCamObjList;
  const float dt = Time::deltaTime();

  if (!startLerp && listIndex < int(points.size())) {
    // A point whose object is gone keeps the previous cameraVector and angles, but still uses up
    // its place in the list.
    if (SceneObject* p = points[size_t(listIndex)].get()) {
      Vec3 offset, euler;
      OffsetFor(p->tag, lookContainerFromTop, &offset, &euler);
      bool machine = false;
      for (const MachineInfo& m : kMachines) machine = machine || p->tag == m.tag;
      if (!machine) Log::Debug(lookContainerFromTop ? "LO LO LO" : "FDFDFDF");
      cameraVector = p->transform().position() + offset;
      transform().setLocalEulerAngles(euler);
    }
    lerpVariable = 0;
    startLerp = true;
    if (targetCamera) targetCamera->setEnabled(true);
    for (const Ref<SceneObject>* o :
         {&gc->speedoObj, &gc->containerTextObj, &gc->zxThumbObj, &gc->qeThumbObj,
          &gc->attachButtonObj, &gc->openSprButtonObj, &gc->cButtonObj, &gc->vButtonObj,
          &gc->lifeTextObj, &gc->naviObj})
      Show(*o, false);
    if (gc->engineSound) gc->engineSound->Stop();
    listIndex += 1;
  }

  // Beside the double tap: the space bar, or a gamepad's south button (its "A").
  bool padSkip = false;
  for (int pad = 0; pad < Input::kMaxGamepads; ++pad)
    padSkip = padSkip || Input::GetGamepadButtonDown(GamepadButton::A, pad);
  const bool doubleTapped =
      doubleTap.Feed(Input::pressesThisFrame(), Input::touchSupported(), Time::unscaledTime());
  if (doubleTapped || Input::GetKeyDown(kSkipKey) || padSkip) {
    // Forgets a single tap made before a key or pad skip, so it cannot pair with a later one.
    doubleTap.Reset();
    Skip();
    return;
  }

  if (readyStop) {
    if (stopDuration > 0) {
      stopDuration -= dt;
      // Renewed on every frame of the hold, so the message lasts until StopAlert below, however
      // long the hold is.
      if (gc->alertTextScript && !messageString.empty())
        gc->alertTextScript->ShowAlert(messageString, 5.0f, false);
    } else {
      if (targetCamera) targetCamera->setEnabled(false);
      HandOver();
      RestoreControls();
      if (!gc->adShownOnLevelEnd) gc->showExtraAds = true;
      if (GameSceneLoader::LevelNumber != -1) gc->ShowAdsExtra();
      if (gc->alertTextScript) gc->alertTextScript->StopAlert();
      gc->TouchCameraDisabled = 0;
      gc->TouchCameraInsideDisabled = 0;
      readyStop = false;
      stopDuration = 0;
    }
  }

  // The step below depends on lerpVariable, not on dt alone, so without this test the camera would
  // keep moving at time scale 0.
  if (startLerp && Time::timeScale() != 0.0f) {
    // The fraction grows with time and applies to the distance still left, so the glide starts
    // gently. At 60 fps it is 0.016 after one second and 0.032 after two, when about 14 percent of
    // the way remains.
    lerpVariable += dt * 0.016f;
    const Vec3 p = transform().position();
    transform().setPosition(p + (cameraVector - p) * std::min(std::max(lerpVariable, 0.0f), 1.0f));
    // False on the first step towards a point, so arrival is tested from the second step on.
    if (cameraVectorSet) {
      // Closer than 0.5 units counts as arrived, and the camera snaps to the exact spot.
      if (100.0f * glm::length(transform().position() - cameraVector) < 50.0f) {
        transform().setPosition(cameraVector);
        startLerp = false;
        lerpVariable = 0;
        cameraVectorSet = false;
        if (listIndex == int(points.size())) readyStop = true;
      } else if (targetCamera) {
        targetCamera->setEnabled(true);
      }
    }
    cameraVectorSet = true;
  }
}

}  // namespace qs
