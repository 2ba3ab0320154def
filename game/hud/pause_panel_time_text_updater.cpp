/*
 * Each frame the elapsed time of gameRoot goes through LevelTimeText into timeText; while either
 * reference is unset, the text is left as it was.
 */
#include "game/hud/pause_panel_time_text_updater.h"

#include "engine/core/scene_object.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_points.h"

namespace qs {

void PausePanelTimeTextUpdater::Start() {
  if (!timeText) timeText = gameObject().GetComponent<UiText>();
}

void PausePanelTimeTextUpdater::Update() {
  if (timeText && gameRoot) timeText->text = LevelTimeText(timeWord, gameRoot->timeElapsed);
}

void PausePanelTimeTextUpdater::RemapRefs(const RefRemapper& m) {
  m(timeText);
  m(gameRoot);
}

}  // namespace qs
