#include "game/hud/thumb_control.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/game_controller.h"

namespace qs {

using namespace thumb_tuning;

bool SliderKeysFor(int inputAxis, SliderKeys* out) {
  using K = ScaledKey;
  static constexpr SliderKeys kPairs[] = {
      {K::kS, K::kW}, {K::kD, K::kA}, {K::kX, K::kZ}, {K::kE, K::kQ}, {K::kF, K::kR}};
  if (inputAxis < 0 || inputAxis >= int(std::size(kPairs))) return false;
  *out = kPairs[inputAxis];
  return true;
}

// ---- ThumbLogic -------------------------------------------------------------------------------

void ThumbLogic::Init(const Vec2& centre) {
  controlImageInitialPosition = centre;
  controlImageTempVector = centre;
}

void ThumbLogic::FollowTouch(const Vec2& touch) {
  controlImageTempVector = controlImageInitialPosition;
  if (followsX()) controlImageTempVector.x = touch.x;
  if (followsY()) controlImageTempVector.y = touch.y;
}

void ThumbLogic::Clamp() {
  if (kind == ThumbKind::kFourWay) return;  // the four-way knob stays under the finger
  const float limit = kind == ThumbKind::kSteering ? kSteeringTravel : kSliderTravel;
  const int axis = followsY() ? 1 : 0;
  const float d = controlImageTempVector[axis] - controlImageInitialPosition[axis];
  if (std::fabs(d) > limit) {
    controlImageTempVector = controlImageInitialPosition;
    controlImageTempVector[axis] += d > 0 ? limit : -limit;
  }
}

void ThumbLogic::Press(std::span<const Vec2> touches, const CameraBlock& block) {
  const size_t n = touches.size();
  touchIndex = n == 1 ? 0 : n == 2 ? 1 : -1;
  if (touchIndex >= 0) {
    FollowTouch(touches[size_t(touchIndex)]);
    Clamp();
    // The vertical slider answers at once; the others from the next frame.
    if (kind == ThumbKind::kVertical) WriteTargets();
  }
  pointerDown = true;
  block.Add(1);
}

void ThumbLogic::Step(std::span<const Vec2> touches) {
  if (!pointerDown) return;
  const int n = int(touches.size());
  if ((touchIndex != 0 && touchIndex != 1) || n < 1) return;
  // The platform renumbers touches when a finger lifts: the second finger becomes the first.
  if (touchIndex == 1 && n < 2) {
    touchIndex = 0;
    indexFix = true;
  } else if (n >= 2 && indexFix) {
    touchIndex = 1;
    indexFix = false;
  }
  // A finger far from this control belongs to the other thumb.
  if (glm::length(touches[size_t(touchIndex)] - controlImageInitialPosition) > kOwnershipRadius) {
    if (touchIndex == 1)
      touchIndex = 0;
    else if (n >= 2)
      touchIndex = 1;
  }
  FollowTouch(touches[size_t(touchIndex)]);
  Clamp();
  WriteTargets();
}

void ThumbLogic::Release(const CameraBlock& block) {
  controlImageTempVector = controlImageInitialPosition;
  touchIndex = -1;
  using K = ScaledKey;
  switch (kind) {
    case ThumbKind::kFourWay:
      UniInput::SetScaleTarget(K::kW, 0);
      UniInput::SetScaleTarget(K::kS, 0);
      [[fallthrough]];
    case ThumbKind::kSteering:
      UniInput::SetScaleTarget(K::kA, 0);
      UniInput::SetScaleTarget(K::kD, 0);
      break;
    case ThumbKind::kVertical:
    case ThumbKind::kHorizontal:
      changeLeftScale(0);
      changeRightScale(0);
      break;
  }
  pointerDown = false;
  block.Add(-1);
}

void ThumbLogic::changeLeftScale(float scale) const {
  SliderKeys k;
  if (SliderKeysFor(inputAxis, &k)) UniInput::SetScaleTarget(k.left, scale);
}

void ThumbLogic::changeRightScale(float scale) const {
  SliderKeys k;
  if (SliderKeysFor(inputAxis, &k)) UniInput::SetScaleTarget(k.right, scale);
}

void ThumbLogic::WriteTargets() const {
  using K = ScaledKey;
  const Vec2 d = knobOffset();
  // Steering (and the four-way's x) zero the opposite key's scale at once, so a change of
  // direction does not wait for the old key to ramp down.
  auto steer = [](float dx, float cap, K neg, K pos) {
    if (dx > 0) {
      UniInput::ZeroScale(neg);
      UniInput::SetScaleTarget(neg, 0);
      UniInput::SetScaleTarget(pos, std::min(dx / kSteeringFullOffset, cap));
    } else if (dx < 0) {
      UniInput::SetScaleTarget(neg, std::min(-dx / kSteeringFullOffset, cap));
      UniInput::ZeroScale(pos);
      UniInput::SetScaleTarget(pos, 0);
    }
  };
  switch (kind) {
    case ThumbKind::kSteering:
      // The clamp keeps the offset within full lock, so no cap is needed.
      steer(d.x, INFINITY, K::kA, K::kD);
      break;
    case ThumbKind::kFourWay:
      steer(d.x, 1.0f, K::kA, K::kD);
      steer(d.y, 1.0f, K::kS, K::kW);
      break;
    case ThumbKind::kVertical:
    case ThumbKind::kHorizontal: {
      // Sliders only zero the opposite target and let the ramp take the old key down.
      const float o = kind == ThumbKind::kVertical ? d.y : d.x;
      if (o > 0) {
        changeLeftScale(0);
        changeRightScale(o * kSliderGain);
      } else if (o < 0) {
        changeLeftScale(-o * kSliderGain);
        changeRightScale(0);
      }
      break;
    }
  }
}

// ---- ThumbControl -----------------------------------------------------------------------------

CameraBlock ThumbControl::block() const {
  GameController* gc = gameRoot.get();
  if (!gc) return {};
  return {&gc->TouchCameraDisabled, &gc->TouchCameraInsideDisabled};
}

float ThumbControl::CanvasScale() const {
  for (const Transform* t = &transform(); t; t = t->parent())
    if (const UiCanvas* c = t->gameObject().GetComponent<UiCanvas>())
      return c->ScaleFor(UiCanvas::screen());
  return 1.0f;
}

// A finger that lifted this frame is no longer on the screen for the thumbs: on a slow phone
// one thumb lifting and the other pressing often fall into one frame, and the press must count
// the fingers still down, not the one going.
std::vector<Vec2> ThumbControl::CanvasTouches() const {
  const float s = CanvasScale();
  std::vector<Vec2> out;
  for (const Touch& t : Input::touches())
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
      out.push_back(t.position / s);
  return out;
}

void ThumbControl::Init() {
  if (!controlImageTransform) controlImageTransform = gameObject().GetComponent<UiRect>();
  if (!controlImageTransform) return;
  if (!initDone_) restingAnchor_ = controlImageTransform->anchoredPosition;
  controlImageTransform->anchoredPosition = restingAnchor_;
  const Vec2 screen = controlImageTransform->PivotScreenPosition();
  logic.Init(screen / CanvasScale());
  initScreen_ = UiCanvas::screen();
  initDone_ = true;
}

void ThumbControl::OnHorizontalThumbDown() {
  const std::vector<Vec2> touches = CanvasTouches();
  logic.Press(touches, block());
  PlaceKnob();
}
void ThumbControl::OnVerticalThumbDown() {
  OnHorizontalThumbDown();
}
void ThumbControl::OnHorizontalThumbUp() {
  logic.Release(block());
  PlaceKnob();
}
void ThumbControl::OnVerticalThumbUp() {
  OnHorizontalThumbUp();
}

void ThumbControl::OnPointerDown(const UiPointerEvent&) {
  if (!initDone_) Init();
  if (logic.kind == ThumbKind::kVertical)
    OnVerticalThumbDown();
  else
    OnHorizontalThumbDown();
}

void ThumbControl::OnPointerUp(const UiPointerEvent&) {
  if (logic.kind == ThumbKind::kVertical)
    OnVerticalThumbUp();
  else
    OnHorizontalThumbUp();
}

void ThumbControl::PlaceKnob() {
  if (controlImageTransform)
    controlImageTransform->anchoredPosition = restingAnchor_ + logic.knobOffset();
}

void ThumbControl::Update() {
  UiSelectable::Update();
  // A new screen size (the phone turned) moves the layout: an idle knob takes its new centre.
  if (initDone_ && !logic.pointerDown && UiCanvas::screen() != initScreen_) Init();
  const std::vector<Vec2> touches = CanvasTouches();
  logic.Step(touches);
  PlaceKnob();
}

void ThumbControl::RemapRefs(const RefRemapper& m) {
  UiSelectable::RemapRefs(m);
  m(gameRoot);
  m(controlImageTransform);
}

}  // namespace qs
