// The fly-over at level start: a camera glides from point to point over the level (the
// machines to use, the container to pick up, the destination), holds at the last one with an
// optional message, then hands control to the level's machine and starts the level clock.
// A double tap (or the space bar, or a gamepad's south button) ends it at once.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/input/pointer.h"

namespace qs {

class Camera;
class GameController;

// The double tap, judged by when the presses happened, not by the frames that delivered them:
// on a slow phone both taps may arrive in one frame, or in two frames far apart in wall time.
// A tap is a finger going down alone on the screen; without a touch screen, a press of the left
// or right pointer button (a touch screen's own pointer buttons are its fingers' echoes).
class DoubleTapJudge {
 public:
  // The two taps of a double tap lie less than this apart.
  static constexpr double kWindow = 0.5;
  // One frame's presses (Input::pressesThisFrame), with the real time of the frame's poll (each
  // press happened `ago` before it). True when a double tap completed; the judge starts afresh.
  bool Feed(const std::vector<PointerPress>& presses, bool touchScreen, double pollTime);
  void Reset() { lastTap_ = kNever; }

 private:
  static constexpr double kNever = -std::numeric_limits<double>::infinity();
  double lastTap_ = kNever;
};

class FollowCameraTransformer : public ComponentT<FollowCameraTransformer> {
 public:
  Ref<GameController> gameRoot;
  Ref<Camera> targetCamera;
  bool lookContainerFromTop = true;
  bool cameraVectorSet = false;
  int activeVehicle = -1;
  float lerpVariable = 0.0f;
  bool startLerp = false;
  bool readyStop = false;
  float stopDuration = 0.0f;
  int listIndex = 0;
  bool active = false;
  DoubleTapJudge doubleTap;
  std::string messageString;
  Vec3 cameraFirstPosition{0.0f};
  Vec3 cameraVector{0.0f};

  // A key that skips the fly-over on the desktop, beside the double tap (space).
  static constexpr int kSkipKey = 32;

  void Start() override;
  void Update() override;
  void RunTransformer();
  void Reset();
  void StopTransformer();
  // Ends the fly-over at once, as a double tap does.
  void Skip();

  // Where the camera goes for a point with this tag, and how it is turned.
  static void OffsetFor(const std::string& tag, bool fromTop, Vec3* offset, Vec3* euler);

  void RemapRefs(const RefRemapper& m) override;

 private:
  void HandOver();
  void RestoreControls();
  bool started_ = false;
};

}  // namespace qs
