#include "game/scenes/scenes.h"

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "game/flow/game_scene_loader.h"
#include "game/menus/game_controller_start.h"

namespace qs {
namespace {

void BuildMenuScene(Scene& scene) {
  SceneObject* root = scene.CreateObject("GameControllerStart");
  root->AddComponent<GameControllerStart>();
}

// The level scene is built by the level set-up; until then it only says which level it holds.
class LevelScenePlaceholder : public ComponentT<LevelScenePlaceholder> {
 public:
  void Start() override {
    Log::Debug("level scene for level " + std::to_string(GameSceneLoader::LevelNumber));
  }
};

void BuildLevelScene(Scene& scene) {
  scene.CreateObject("GameRoot")->AddComponent<LevelScenePlaceholder>();
}

}  // namespace

void RegisterGameScenes() {
  SceneManager::Register(kMenuSceneName, BuildMenuScene);
  SceneManager::Register(kLevelSceneName, BuildLevelScene);
}

}  // namespace qs
