// The full-screen cards the game's own ads are: a gameplay tip beside a picture of the game as
// it stood the moment the ad came up. AdCards draws whatever the ad service says is on screen
// and answers its buttons; it also lets the service's time pass once a frame, after every
// other component, so the service's callbacks land between the game's frames.
//
// The picture: the frame the ad is asked for, a small graphic on a canvas drawn before every
// other copies the 3D view out of the framebuffer into a texture (a quarter of the pixels);
// the card opens on the next frame with it. Without a GL overlay (headless runs) the card
// shows a drawn yard instead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/overlay.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace qs {

class Scene;
class DisplayTexts;

// The two card styles the stored "AdsChoice" picks between, by their sponsors' names.
std::string_view AdCardStyleName(int style);

class AdSnapshot : public UiGraphic {
 public:
  AdSnapshot() { raycastTarget = false; }
  void Request() {
    wanted_ = true;
    ready_ = false;
  }
  bool ready() const { return ready_; }
  TextureHandle texture() const { return texture_; }
  float aspect() const { return aspect_; }
  void Draw(UiDrawContext& ctx, const UiLayout& layout) override;
  std::unique_ptr<Component> Clone() const override { return std::make_unique<AdSnapshot>(*this); }

 private:
  bool wanted_ = false, ready_ = false;
  TextureHandle texture_ = 0;
  float aspect_ = 16.0f / 9.0f;
};

class AdCards : public ComponentT<AdCards> {
 public:
  // Last in the frame: the service's callbacks come after every component's Update.
  int executionPriority() const override { return 1000; }

  struct Tip {
    std::string title, body;
  };
  std::vector<Tip> tips;
  std::string badgeText, tipHeading, closeInText, rewardInText, rewardEarnedText, nextTipText,
      closeText, pictureCaption;

  Ref<SceneObject> card, closeButtonObj, countdownObj, rewardEarnedObj, pictureObj, drawnYardObj;
  Ref<AdSnapshot> snapshot;
  Ref<UiImage> backdrop, panel, badge, picture, progressFill, progressTrack, nextTipFace,
      countdownFace, closeFace;
  Ref<UiText> sponsorText, badgeLabel, headingText, titleText, bodyText, countdownText,
      nextTipLabel, rewardEarnedLabel, captionText;
  Ref<UiButton> closeButton, nextTipButton;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void RemapRefs(const RefRemapper& m) override;

  int tipIndex() const { return tip_; }
  bool cardShowing() const;
  // Shows the next tip (the card's own button also counts a click with the service).
  void NextTip();
  void ApplyStyle(int style);

 private:
  void Open();
  bool attached_ = false, opening_ = false;
  int waitFrames_ = 0, tip_ = -1;
};

// Builds the cards (hidden) on a canvas of their own above every panel, labelled in `language`.
AdCards* BuildAdCards(Scene& scene, const DisplayTexts& texts, int language);

}  // namespace qs
