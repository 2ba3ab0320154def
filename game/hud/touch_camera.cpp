#include "game/hud/touch_camera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/flow/game_controller.h"
#include "game/input/uni_input.h"
#include "game/vehicles/common/machine_controller.h"
#include "game/vehicles/truck/truck_controller.h"

namespace qs {

namespace {

// How far a drag turns the views: degrees per screen pixel of a slow drag (the arctangent
// flattens fast ones). The orbit's rig scale follows its own depth (see TouchCamera), so every
// machine's outside view turns alike however far its camera stands and whichever way the
// machine faces at the start; the cab views turn at the same rate in pitch (the orbit's yaw is
// twice as quick by design).
constexpr float kOrbitDegreesPerPixel = 0.03f;
constexpr float kCabDegreesPerPixel = 0.03f;

Camera* FirstCamera(SceneObject& o) {
  return o.GetComponentInChildren<Camera>(true);
}

}  // namespace

bool MachineHasControl(const GameController& gc, int vehicleIndex) {
  if (vehicleIndex < 0 || vehicleIndex >= kVehicleCount) return false;
  if (vehicleIndex == kPortTruck && gc.truckScript) return gc.truckScript->controlled;
  const MachineController* m = gc.vehicles[size_t(vehicleIndex)].script.get();
  return m && m->controlEnabled;
}

float DragTurn(float pixels, float dragScale, float depth) {
  const float x = pixels * dragScale;
  // 0 / 0 would be no number; any other division by a zero depth is a full-rate turn.
  if (x == 0.0f) return 0.0f;
  return std::atan(x / depth);
}

// ---- Orbit camera -----------------------------------------------------------------------------

void TouchCamera::Start() {
  Camera* cam = FirstCamera(gameObject());
  if (!cam) return;
  camera = cam;
  cameraTrans = &cam->transform();
  b = transform().position().z - cameraTrans->position().z;
  cameraVector = cameraTrans->localPosition();
  if (dragDegreesPerPixel > 0) {
    // A zero depth would leave no scale at all; the arctangent then turns at its full rate.
    cam->orthographicSize = dragDegreesPerPixel * (b != 0.0f ? b : 1.0f);
  }
}

void TouchCamera::Update() {
  GameController* gc = gameRoot.get();
  if (gc && vehicleIndex >= 0) active = MachineHasControl(*gc, vehicleIndex);
  const bool blocked = gc && gc->TouchCameraDisabled > 0;
  if (blocked || !GameController::cameraOut || !active) {
    Clear();
    return;
  }
  const int n = UniInput::touchCount();
  if (n == 0) {
    Clear();
  } else if (n == 1) {
    const Vec2 p = UniInput::GetTouch(0).position();
    if (!oldTouchPositions[0] || oldTouchPositions[1]) {
      // A drag starts here: nothing to compare with yet, so no jump.
      oldTouchPositions[0] = p;
      oldTouchPositions[1].reset();
    } else {
      const Vec2 d = *oldTouchPositions[0] - p;
      const float s = camera ? camera->orthographicSize : 0.0f;
      const Vec3 e = transform().localEulerAngles();
      const float pitch = std::max(e.x + DragTurn(d.y, s, b), 0.0f);
      const float yaw = e.y - 2.0f * DragTurn(d.x, s, b);
      transform().setLocalEulerAngles({pitch, yaw, 0.0f});
      oldTouchPositions[0] = p;
    }
  } else if (!oldTouchPositions[1]) {
    // Two fingers: remember them (a later gesture could measure from here); no turn.
    const Vec2 a = Input::GetTouch(0).position, c = Input::GetTouch(1).position;
    oldTouchPositions[0] = a;
    oldTouchPositions[1] = c;
    oldTouchVector = a - c;
    oldTouchDistance = glm::length(oldTouchVector);
  }
  if (cameraTrans) cameraYRotation = cameraTrans->eulerAngles().y;
}

void TouchCamera::RemapRefs(const RefRemapper& m) {
  m(camera);
  m(gameRoot);
  cameraTrans = camera ? &camera->transform() : nullptr;
}

// ---- Cab camera -------------------------------------------------------------------------------

void TouchCameraInside::Start() {
  b = kDepth;
  Camera* cam = gameObject().GetComponent<Camera>();
  if (!cam) cam = FirstCamera(gameObject());
  if (!cam) return;
  camera = cam;
  cameraTrans = &cam->transform();
  cameraVector = cameraTrans->localPosition();
}

void TouchCameraInside::Update() {
  GameController* gc = gameRoot.get();
  if (gc && vehicleIndex >= 0) active = MachineHasControl(*gc, vehicleIndex);
  const bool blocked = gc && gc->TouchCameraInsideDisabled > 0;
  if (blocked || GameController::cameraOut || !active) {
    // The stored positions stay: a drag resumes from where it was when the block lifts.
    disableLookAt = false;
    disableTime = 0;
    return;
  }
  if (disableLookAt) {
    disableTime += Time::deltaTime();
    if (disableTime > kLookAtHold) {
      disableLookAt = false;
      disableTime = 0;
    }
  }
  const int n = UniInput::touchCount();
  if (n == 0) {
    Clear();
  } else if (n == 1) {
    disableLookAt = true;
    disableTime = 0;
    const Vec2 p = UniInput::GetTouch(0).position();
    if (oldTouchPositions[0] && !oldTouchPositions[1]) {
      const Vec2 d = *oldTouchPositions[0] - p;
      const float s = camera ? camera->orthographicSize : 0.0f;
      const Vec3 e = transform().localEulerAngles();
      transform().setLocalEulerAngles(
          {e.x + DragTurn(d.y, s, kDepth), e.y - DragTurn(d.x, s, kDepth), 0.0f});
      oldTouchPositions[0] = p;
    } else {
      oldTouchPositions[0] = p;
      oldTouchPositions[1].reset();
    }
  } else if (!oldTouchPositions[1]) {
    const Vec2 p = UniInput::GetTouch(0).position();
    oldTouchPositions[0] = p;
    oldTouchPositions[1] = p;
    oldTouchVector = Vec2(0.0f);
    oldTouchDistance = 0;
  }
}

bool TouchCameraInside::LookAtDisabled(const SceneObject* cabCamera) {
  if (!cabCamera) return false;
  const TouchCameraInside* t = cabCamera->GetComponent<TouchCameraInside>();
  return t && t->disableLookAt;
}

void TouchCameraInside::RemapRefs(const RefRemapper& m) {
  m(camera);
  m(gameRoot);
  cameraTrans = camera ? &camera->transform() : nullptr;
}

// ---- Small camera tools -----------------------------------------------------------------------

void CameraLookAt::Start() {
  cameraTrans = &transform();
  parentTrans = transform().parent();
}

void CameraLookAt::Update() {
  if (cameraTrans && parentTrans) cameraTrans->lookAt(parentTrans->position());
}

void CameraController::Update() {
  if (!Input::GetKeyDown(kToggleKey)) return;
  for (Ref<Camera>& c : cams)
    if (c) c->setEnabled(!c->enabled());
}

void CameraController::RemapRefs(const RefRemapper& m) {
  for (Ref<Camera>& c : cams) m(c);
}

namespace {
void LogScreen(int w, int h) {
  Log::Debug("Screen.width:" + std::to_string(w) + " Screen.height:" + std::to_string(h));
}
}  // namespace

void SwitchCamera::Start() {
  width = Application::screenWidth();
  height = Application::screenHeight();
  LogScreen(width, height);
}

void SwitchCamera::Update() {
  const int w = Application::screenWidth(), h = Application::screenHeight();
  if (w == width && h == height) return;
  width = w;
  height = h;
  LogScreen(w, h);
}

// ---- Wiring -----------------------------------------------------------------------------------

void AddTouchCameras(Scene& scene, GameController* gc, int vehicleIndex, Camera* outside,
                     Camera* cab) {
  if (outside) {
    Transform& cam = outside->transform();
    // The pivot stands at the camera's parent's origin with no turn, so the camera keeps its
    // pose and the orbit turns about the machine's own vertical axis.
    SceneObject* pivot = scene.CreateObject("OutCamPivot", cam.parent());
    cam.setParent(&pivot->transform(), true);
    auto* orbit = pivot->AddComponent<TouchCamera>();
    orbit->gameRoot = gc;
    orbit->vehicleIndex = vehicleIndex;
    orbit->dragDegreesPerPixel = kOrbitDegreesPerPixel;
  }
  if (cab) {
    auto* inside = cab->gameObject().AddComponent<TouchCameraInside>();
    inside->gameRoot = gc;
    inside->vehicleIndex = vehicleIndex;
    cab->orthographicSize = kCabDegreesPerPixel * TouchCameraInside::kDepth;
  }
}

}  // namespace qs
