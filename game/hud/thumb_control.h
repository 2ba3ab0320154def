// The on-screen thumb controls: a knob the player drags with one finger. Its offset from its
// resting centre becomes a target strength for one or two virtual keys of the unified input,
// which the scales then follow in the touch scheme.
//
// How it works:
// - ThumbLogic is the whole behaviour on plain numbers: positions are canvas units of the HUD
//   canvas (pixels of the 1280 x 720 reference screen) and the touch list is the platform's,
//   in the order the fingers went down. A press picks the finger to follow (the only one, or the
//   second when two are down: the other thumb is already busy elsewhere); every frame the control
//   re-checks that choice, because the platform renumbers touches when a finger lifts.
// - While held, a control blocks both touch cameras through the level controller's two
//   counters, so steering with one thumb never also swings the view.
// - ThumbControl is the scene component on the knob: the UI routes the knob's press and release
//   to it, and it moves the knob's image to where the logic put the knob.
#pragma once

#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui_selectable.h"
#include "game/input/uni_input.h"

namespace qs {

class GameController;
class UiRect;

enum class ThumbKind {
  kSteering,    // A / D from the knob's x
  kFourWay,     // A / D from x and W / S from y together
  kVertical,    // one key pair (inputAxis) from y
  kHorizontal,  // one key pair (inputAxis) from x
};

// The geometry every player's thumb has learnt; changing it changes how the machines feel.
namespace thumb_tuning {
// Steering: the knob stops 80 units either side, and that is full lock.
inline constexpr float kSteeringTravel = 80.0f;
inline constexpr float kSteeringFullOffset = 80.0f;
// Sliders: a short 50-unit travel, full strength at the end of it (offset x 2 / 100).
inline constexpr float kSliderTravel = 50.0f;
inline constexpr float kSliderGain = 2.0f / 100.0f;
// A followed finger this far from the resting centre is taken for the other thumb's.
inline constexpr float kOwnershipRadius = 150.0f;
}  // namespace thumb_tuning

// The two touch-camera block counters of the level controller.
struct CameraBlock {
  int* outside = nullptr;
  int* inside = nullptr;
  void Add(int n) const {
    if (outside) *outside += n;
    if (inside) *inside += n;
  }
};

// The key pair a slider serves: the "right" key when the knob is above (vertical) or right of
// (horizontal) its centre, the "left" key below or left of it.
struct SliderKeys {
  ScaledKey left, right;
};
// inputAxis 0 S/W, 1 D/A, 2 X/Z, 3 E/Q, 4 F/R; any other value serves nothing.
bool SliderKeysFor(int inputAxis, SliderKeys* out);

class ThumbLogic {
 public:
  ThumbKind kind = ThumbKind::kSteering;
  int inputAxis = 0;  // sliders only

  Vec2 controlImageInitialPosition{0.0f};  // resting centre, recorded by Init
  Vec2 controlImageTempVector{0.0f};       // where the knob is now
  int touchIndex = -1;                     // touch followed: 0, 1, or -1 (none)
  bool pointerDown = false;
  bool indexFix = false;  // fell back from touch 1 to 0; returns to 1 when two are down

  void Init(const Vec2& centre);
  // The knob's press: `touches` is the platform's touch list at that moment.
  void Press(std::span<const Vec2> touches, const CameraBlock& block);
  // Every frame while the scene runs.
  void Step(std::span<const Vec2> touches);
  void Release(const CameraBlock& block);

  // Sliders: a target for the left or right key of the pair.
  void changeLeftScale(float scale) const;
  void changeRightScale(float scale) const;

  Vec2 knobOffset() const { return controlImageTempVector - controlImageInitialPosition; }

 private:
  bool followsX() const { return kind != ThumbKind::kVertical; }
  bool followsY() const { return kind == ThumbKind::kVertical || kind == ThumbKind::kFourWay; }
  void FollowTouch(const Vec2& touch);
  void Clamp();
  void WriteTargets() const;
};

// The scene component on a knob. The four kinds are the four classes below; they differ only in
// which logic they run and which press handler the knob is bound to.
class ThumbControl : public UiSelectable {
 public:
  Ref<GameController> gameRoot;
  UiRect* controlImageTransform = nullptr;  // the knob's rect (on this object)
  ThumbLogic logic;

  void Init();
  void OnHorizontalThumbDown();
  void OnVerticalThumbDown();
  void OnHorizontalThumbUp();
  void OnVerticalThumbUp();
  void changeLeftScale(float scale) const { logic.changeLeftScale(scale); }
  void changeRightScale(float scale) const { logic.changeRightScale(scale); }

  void Update() override;
  void RemapRefs(const RefRemapper& m) override;

  // The platform's touches in this control's canvas units.
  std::vector<Vec2> CanvasTouches() const;

 protected:
  void OnPointerDown(const UiPointerEvent&) override;
  void OnPointerUp(const UiPointerEvent&) override;

 private:
  CameraBlock block() const;
  float CanvasScale() const;
  void PlaceKnob();
  Vec2 restingAnchor_{0.0f};
  Vec2 initScreen_{0.0f};
  bool initDone_ = false;
};

template <class Derived, ThumbKind K>
class ThumbControlT : public ThumbControl {
 public:
  ThumbControlT() { logic.kind = K; }
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

class ThumbSteeringController
    : public ThumbControlT<ThumbSteeringController, ThumbKind::kSteering> {};
class Thumb4WayController : public ThumbControlT<Thumb4WayController, ThumbKind::kFourWay> {};
class ThumbVerticalController
    : public ThumbControlT<ThumbVerticalController, ThumbKind::kVertical> {};
class ThumbHorizontalController
    : public ThumbControlT<ThumbHorizontalController, ThumbKind::kHorizontal> {};

}  // namespace qs
