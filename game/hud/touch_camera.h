// The touch cameras: one finger dragged over the screen turns the view of the machine in use.
//
// - TouchCamera sits on the pivot of a machine's outside camera (the camera is its child), so a
//   drag swings the pivot and the camera orbits the machine; the pitch never goes below the
//   rig's own.
// - TouchCameraInside sits on the cab camera and turns the view inside the cab, half as fast in
//   yaw and without limits. While a drag has turned it in the last 3 s, disableLookAt tells the
//   cranes that keep their cab camera on the spreader to leave it alone.
// Both stand still while a thumb control is held (the level controller's block counters),
// while the other kind of view is in use, or while their machine does not have control
// (`active`). They read the unified input's touch count and pointer, so a mouse drag does the
// same on the desktop.
//
// Drag arithmetic: the angle added per frame is atan(pixels x s / b), where s is the camera's
// orthographic-size setting (the rig's drag scale) and b the pivot-to-camera depth; the
// arctangent's value is added to the angles in degrees as it comes, which caps the turn per
// frame at about 1.57 degrees (3.14 for the orbit's yaw).
//
// The three small camera tools of the same family are at the end: CameraLookAt, CameraController
// and SwitchCamera.
#pragma once

#include <array>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace qs {

class Camera;
class GameController;
class Scene;
class SceneObject;
class Transform;

// Each touch camera's own view of which machine has control. vehicleIndex -1 leaves `active` to
// whoever writes it; otherwise the camera copies, every frame, whether the level controller has
// handed that machine control (its controller's switch; the port truck's own flag).
bool MachineHasControl(const GameController& gc, int vehicleIndex);

// What both touch cameras keep of the touches between frames.
struct TouchMemory {
  std::array<std::optional<Vec2>, 2> oldTouchPositions;
  Vec2 oldTouchVector{0.0f};
  float oldTouchDistance = 0.0f;
  void Clear() { oldTouchPositions = {}; }
};

// One drag step of atan(pixels x s / b), in "degrees" as the arctangent gives it; a drag of 0
// pixels turns nothing, whatever the depth.
float DragTurn(float pixels, float dragScale, float depth);

class TouchCamera : public ComponentT<TouchCamera>, public TouchMemory {
 public:
  float b = 0.0f;  // own world z minus the camera's, at scene start
  bool active = false;
  Transform* cameraTrans = nullptr;
  Ref<Camera> camera;
  Vec3 cameraVector{0.0f};
  float cameraYRotation = 0.0f;
  Ref<GameController> gameRoot;
  int vehicleIndex = -1;
  // When above 0, Start sets the camera's drag scale to this times b, so that a pixel of drag
  // turns the orbit alike on every rig; 0 keeps the camera's own setting.
  float dragDegreesPerPixel = 0.0f;

  void Start() override;
  void Update() override;
  void RemapRefs(const RefRemapper& m) override;
};

class TouchCameraInside : public ComponentT<TouchCameraInside>, public TouchMemory {
 public:
  // How long after the last one-finger frame the cab view is left to the player.
  static constexpr float kLookAtHold = 3.0f;
  static constexpr float kDepth = 5.0f;

  float b = kDepth;
  bool disableLookAt = false;
  float disableTime = 0.0f;
  bool active = false;
  Transform* cameraTrans = nullptr;
  Ref<Camera> camera;
  Vec3 cameraVector{0.0f};
  Ref<GameController> gameRoot;
  int vehicleIndex = -1;

  // For the cranes that turn their cab camera toward the spreader: whether the player has
  // turned the cab view on this object lately (false when it carries no cab touch camera).
  static bool LookAtDisabled(const SceneObject* cabCamera);

  void Start() override;
  void Update() override;
  void RemapRefs(const RefRemapper& m) override;
};

// Turns its object to face its parent's position every frame.
class CameraLookAt : public ComponentT<CameraLookAt> {
 public:
  Transform* cameraTrans = nullptr;
  Transform* parentTrans = nullptr;
  void Start() override;
  void Update() override;
};

// Debug view toggle: the physical C key flips both cameras on and off.
class CameraController : public ComponentT<CameraController> {
 public:
  static constexpr int kToggleKey = 99;
  std::array<Ref<Camera>, 2> cams;
  void Update() override;
  void RemapRefs(const RefRemapper& m) override;
};

// Logs the screen size at start and whenever it changes (a phone turned).
class SwitchCamera : public ComponentT<SwitchCamera> {
 public:
  int width = 0, height = 0;
  void Start() override;
  void Update() override;
};

// Scene wiring for one machine: puts an orbit pivot ("OutCamPivot") between the outside camera
// and its parent, with a TouchCamera on it, and a TouchCameraInside on the cab camera; both
// follow the machine's control as the level controller hands it out. The drag scales of both
// rigs are set from the tuning in the source file. Either camera may be missing.
void AddTouchCameras(Scene& scene, GameController* gc, int vehicleIndex, Camera* outside,
                     Camera* cab);

}  // namespace qs
