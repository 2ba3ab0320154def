// The scrolling banner: a band across the screen that opens, lets two copies of a message slide
// in from either side until they meet in the middle, holds them for the message's time, then
// closes while both copies slide on through each other and out the opposite sides.
//
// Everything moves on scaled frame time, so the banner all but stands still while the game is
// paused (time scale 0.0001), and not at all while an ad is on screen (the level controller's
// pauseForAds). The band opens by growing its height scale from 0 to the full height scale it
// was built with, at a fixed rate; the builder gives it a small full scale (and its children the
// inverse) so that opening takes a fraction of a second. The texts' offsets are their
// transforms' local x, about the band's centre.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui_text.h"

namespace qs {

class GameController;
class Transform;

class ScrollTextController : public ComponentT<ScrollTextController> {
 public:
  static constexpr float kTextStartX = 800.0f;  // where each copy enters, either side
  static constexpr float kTextSpeed = 1000.0f;  // canvas units per second
  static constexpr float kHeightSpeed = 0.15f;  // height scale per second, opening and closing

  Ref<SceneObject> scrollPanel;  // this object; found on first use when unset
  Transform* scrollPanelTrans = nullptr;
  Vec3 scrollPanelVector{1.0f};        // working scale
  float scrollPanelInitScaleY = 1.0f;  // the full height scale, taken as built
  Ref<SceneObject> leftTextObj, rightTextObj;
  Ref<UiText> leftText, rightText;
  Transform* leftTextTrans = nullptr;
  Transform* rightTextTrans = nullptr;
  Vec3 leftTextVector{0.0f}, rightTextVector{0.0f};  // working local positions
  float time = 0.0f;
  bool running = false;
  Ref<GameController> gameRoot;

  void Start() override;
  void Update() override;

  void ShowAlert(const std::string& message, float duration);
  void StopAlert();

  void RemapRefs(const RefRemapper& m) override;

 private:
  void Init();
  bool initialised_ = false;
};

}  // namespace qs
