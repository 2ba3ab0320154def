// The level scene's panels and HUD widgets, built in the UI toolkit. The builder makes the
// widgets and hands back references; the level scene wires the buttons to the level
// controller's handlers, and the controller writes the texts and shows and hides the objects.
#pragma once

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace qs {

class AlertVisibilityChanger;
class AttachButtonColorChanger;
class LevelCompleteTextColorChange;
class PausePanelTimeTextUpdater;
class PlacementGauge;
class ScrollTextController;
class DisplayTexts;
class Transform;

struct LevelPanels {
  // Pause panel: level number, resume, retry, main menu.
  Ref<SceneObject> pausePanel;
  Ref<UiText> pausePanelLevelText;
  Ref<UiButton> pauseResumeButton, pauseRetryButton, pauseMainMenuButton;

  // Level-end panel, success and time-out share it (levelCompletedObj / timeoutObj).
  Ref<SceneObject> levelEndPanel, levelCompletedObj, timeoutObj, nextLevelButtonObj,
      watchButtonEndObj, watchTextObj, coinsObj;
  Ref<UiText> levelEndPanelLevelText, levelPointText, levelTimeText, distanceText, angleText,
      timePointText, distancePointText, anglePointText, levelEndWatchText, totalXpText, watchText,
      coinsText;
  Ref<UiButton> endRetryButton, endNextLevelButton, endMainMenuButton, endSkipButton,
      endWatchButton;

  // Game-over panel: retry, main menu.
  Ref<SceneObject> gameOverPanelObj;
  Ref<UiButton> gameOverRetryButton, gameOverMainMenuButton;

  // Damage panel (filled by the damage rules): machine name, texts, repair and watch buttons.
  Ref<SceneObject> repairPanelObj, coinsRepairObj;
  Ref<UiText> vehicleRepairText, repairWatchText, damagedText, repairCoinsText;
  Ref<UiButton> repairButton, repairWatchButton, repairMainMenuButton;

  // HUD.
  Ref<UiText> countdownText;
  Ref<SceneObject> containerTextObj;
  Ref<UiText> containerLeftText;
  Ref<SceneObject> lifeTextObj;
  Ref<UiText> lifeText;
  Ref<SceneObject> speedoObj, speedoImageObj, speedoNeedleObj;
  Transform* speedometerNeedleTransform = nullptr;  // rotates about its local Z
  Ref<UiButton> pauseButton;
  Ref<AlertVisibilityChanger> alertTextScript;
  Ref<ScrollTextController> scrollTextScript;

  // Added by the panels themselves. endSkipButton and endWatchButton are the one skip button
  // of the time-out variant (on watchButtonEndObj; it pays with coins or offers the video), and
  // repairButton and repairWatchButton the damage panel's one repair button: bind each once.
  Ref<UiText> pausePanelTimeText;  // the pause panel's clock line ("Time: 01:15")
  Ref<UiText> levelCompletedText;  // the success heading's text (its colour may swing)
  Ref<UiText> speedoValueText;     // the speedometer's digits, kept by the speedometer
  Ref<SceneObject> alertTextObj, scrollPanelObj, countdownObj;
  Ref<SceneObject> panelsCanvas;  // the panels draw on their own canvas, above every HUD widget

  // On-screen controls and indicators (hud_indicators.h). The attach, C and V buttons feed
  // the unified input themselves (T, C, V); the spreader button's click is the level
  // controller's to bind, and its label is openSprButtonText.
  Ref<SceneObject> attachButtonObj, openSprButtonObj, cButtonObj, vButtonObj, naviObj,
      placementGaugeObj;
  Ref<UiButton> attachButton, openSprButton, cButton, vButton;
  Ref<UiText> openSprButtonText;
  Ref<UiImage> naviImage;
  Ref<AttachButtonColorChanger> attachButtonScript;       // the attach button's lamp
  Ref<PlacementGauge> placementGauge;                     // its source is the level scene's to set
  Ref<PausePanelTimeTextUpdater> pauseClockScript;        // needs the level controller (gameRoot)
  Ref<LevelCompleteTextColorChange> levelCompleteScript;  // likewise, for its frame rate
};

// Builds every panel (hidden) and the HUD under `canvas`, labelled in `language` (language
// index) from the texts table; the panels' own labels (pause, resume, retry, ...) are keys of
// that same table.
LevelPanels BuildLevelPanels(Scene& scene, SceneObject* canvas, const DisplayTexts& texts,
                             int language);

}  // namespace qs
