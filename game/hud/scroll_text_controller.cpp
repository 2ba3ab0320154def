#include "game/hud/scroll_text_controller.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "game/flow/game_controller.h"

namespace qs {

void ScrollTextController::RemapRefs(const RefRemapper& m) {
  m(scrollPanel);
  m(scrollPanelTrans);
  m(leftTextObj);
  m(rightTextObj);
  m(leftText);
  m(rightText);
  m(leftTextTrans);
  m(rightTextTrans);
  m(gameRoot);
}

// The first of Start and ShowAlert takes the band's built scale as its full height and closes
// it; the band may well be shown by a message before its first frame.
void ScrollTextController::Init() {
  if (initialised_) return;
  initialised_ = true;
  if (!scrollPanel) scrollPanel = &gameObject();
  if (!scrollPanelTrans) scrollPanelTrans = &scrollPanel->transform();
  scrollPanelVector = scrollPanelTrans->localScale();
  scrollPanelInitScaleY = scrollPanelVector.y;
  scrollPanelVector.y = 0.0f;
  scrollPanelTrans->setLocalScale(scrollPanelVector);
  if (leftTextObj) {
    if (!leftTextTrans) leftTextTrans = &leftTextObj->transform();
    if (!leftText) leftText = leftTextObj->GetComponent<UiText>();
  }
  if (rightTextObj) {
    if (!rightTextTrans) rightTextTrans = &rightTextObj->transform();
    if (!rightText) rightText = rightTextObj->GetComponent<UiText>();
  }
  if (leftTextTrans) leftTextVector = leftTextTrans->localPosition();
  if (rightTextTrans) rightTextVector = rightTextTrans->localPosition();
}

void ScrollTextController::Start() {
  Init();
}

void ScrollTextController::ShowAlert(const std::string& message, float duration) {
  Init();
  if (leftTextTrans) {
    leftTextVector = leftTextTrans->localPosition();
    leftTextVector.x = -kTextStartX;
    leftTextTrans->setLocalPosition(leftTextVector);
  }
  if (rightTextTrans) {
    rightTextVector = rightTextTrans->localPosition();
    rightTextVector.x = kTextStartX;
    rightTextTrans->setLocalPosition(rightTextVector);
  }
  scrollPanel->SetActive(true);
  if (leftText) leftText->text = message;
  if (rightText) rightText->text = message;
  time = duration;
  running = true;
}

void ScrollTextController::StopAlert() {
  time = 0.0f;
  running = false;
}

void ScrollTextController::Update() {
  Init();
  if (gameRoot && gameRoot->pauseForAds) return;
  const float dt = Time::deltaTime();
  scrollPanelVector = scrollPanelTrans->localScale();
  if (leftTextTrans) leftTextVector = leftTextTrans->localPosition();
  if (rightTextTrans) rightTextVector = rightTextTrans->localPosition();

  // Each motion tests its limit before its step, so it may end one step past it; the next
  // frame puts it on the limit.
  bool hide = false;
  if (time > 0.0f) {
    if (scrollPanelVector.y < scrollPanelInitScaleY) scrollPanelVector.y += kHeightSpeed * dt;
    if (leftTextVector.x < 0.0f)
      leftTextVector.x += kTextSpeed * dt;
    else
      leftTextVector.x = 0.0f;
    if (rightTextVector.x > 0.0f)
      rightTextVector.x -= kTextSpeed * dt;
    else
      rightTextVector.x = 0.0f;
    time -= dt;
  } else {
    if (scrollPanelVector.y > 0.0f) scrollPanelVector.y -= kHeightSpeed * dt;
    if (leftTextVector.x > -kTextStartX)
      leftTextVector.x += kTextSpeed * dt;
    else
      leftTextVector.x = 0.0f;
    if (rightTextVector.x < kTextStartX)
      rightTextVector.x -= kTextSpeed * dt;
    else
      rightTextVector.x = 0.0f;
    // Closed: a band at no height is hidden as well, so an idle banner costs nothing.
    if (scrollPanelVector.y <= 0.0f) {
      scrollPanelVector.y = 0.0f;
      hide = true;
    }
    running = false;
    time = 0.0f;
  }
  scrollPanelTrans->setLocalScale(scrollPanelVector);
  if (leftTextTrans) leftTextTrans->setLocalPosition(leftTextVector);
  if (rightTextTrans) rightTextTrans->setLocalPosition(rightTextVector);
  if (hide) scrollPanel->SetActive(false);
}

}  // namespace qs
