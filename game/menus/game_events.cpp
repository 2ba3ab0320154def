#include "game/menus/game_events.h"

namespace qs {
namespace {

// Taken by value, so that a handler may subscribe or unsubscribe while it is being told.
void Raise(std::vector<GameEvents::Handler> handlers, SceneObject* unit) {
  for (const GameEvents::Handler& h : handlers)
    if (h) h(unit);
}

}  // namespace

void GameEvents::WorldButtonClicked(SceneObject* unit) {
  Raise(onWorldButtonClicked, unit);
}
void GameEvents::LevelButtonClicked(SceneObject* unit) {
  Raise(onLevelButtonClicked, unit);
}
void GameEvents::UpdateLanguage(SceneObject* unit) {
  Raise(onUpdateLanguage, unit);
}

}  // namespace qs
