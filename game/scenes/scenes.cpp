#include "game/scenes/scenes.h"

#include "engine/core/scene_manager.h"
#include "game/flow/game_scene_loader.h"
#include "game/menus/menu_scene.h"
#include "game/scenes/level_scene.h"

namespace qs {
namespace {

// The menu: its controller, backdrop and screens (game/menus/menu_scene.cpp).
void BuildMenuScene(Scene& scene) {
  BuildMenu(scene);
}

}  // namespace

void RegisterGameScenes() {
  SceneManager::Register(kMenuSceneName, BuildMenuScene);
  SceneManager::Register(kLevelSceneName, BuildLevelSceneFromAssets);
}

}  // namespace qs
