#include "game/scenes/scenes.h"

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "game/flow/game_scene_loader.h"
#include "game/menus/game_controller_start.h"
#include "game/scenes/level_scene.h"
#include "game/scenes/sandbox_scene.h"

namespace qs {
namespace {

// Until the level grid exists, the menu shows the title, the stored progress and a way into the
// proving ground.
void BuildMenuScene(Scene& scene) {
  SceneObject* root = scene.CreateObject("GameControllerStart");
  auto* menu = root->AddComponent<GameControllerStart>();

  SceneObject* camObj = scene.CreateObject("Main Camera");
  camObj->transform().setPosition({0, 12, -40});
  camObj->transform().lookAt({0, 30, 60});
  camObj->AddComponent<Camera>();

  SceneObject* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<UiCanvas>();
  canvas->AddComponent<UiRect>();
  const Vec4 panel{0.06f, 0.08f, 0.11f, 0.72f};
  UiRect* title = ui::AddRect(scene, canvas, "Title", {0.5f, 1}, {0.5f, 1}, {0, -90}, {900, 120});
  UiText* t = ui::AddLabel(scene, &title->gameObject(), "Quayside", 96);
  t->shadowColor = {0, 0, 0, 0.5f};
  UiRect* info =
      ui::AddRect(scene, canvas, "Progress", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {520, 150});
  ui::AddShape(info, UiImage::Shape::RoundedRectangle, panel, 18);
  auto line = [&](const char* name, float y) {
    UiRect* r =
        ui::AddRect(scene, &info->gameObject(), name, {0.5f, 1}, {0.5f, 1}, {0, y}, {500, 44});
    return ui::AddLabel(scene, &r->gameObject(), "", 32);
  };
  menu->coinLabel = line("Coins", -10);
  menu->experienceLabel = line("Experience", -56);
  menu->versionLabel = line("Version", -102);
  menu->versionLabel->fontSize = 24;

  // The notice of a save that could not be read, above everything else until the next menu.
  UiRect* notice =
      ui::AddRect(scene, canvas, "SaveNotice", {0.5f, 0}, {0.5f, 0}, {0, 90}, {1100, 110});
  ui::AddShape(notice, UiImage::Shape::RoundedRectangle, {0.55f, 0.12f, 0.08f, 0.9f}, 18);
  UiText* noticeText = ui::AddLabel(scene, &notice->gameObject(), "", 28);
  menu->noticeLabel = noticeText;
  notice->gameObject().SetActive(false);

  UiRect* br =
      ui::AddRect(scene, canvas, "SandboxButton", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -130}, {360, 84});
  auto* button = br->gameObject().AddComponent<UiButton>();
  button->targetGraphic =
      ui::AddShape(br, UiImage::Shape::RoundedRectangle, {0.16f, 0.44f, 0.76f, 0.95f}, 20);
  ui::AddLabel(scene, &br->gameObject(), "Proving ground", 36);
  button->onClick.AddListener([] { SceneManager::LoadScene(kSandboxSceneName); });
}

}  // namespace

void RegisterGameScenes() {
  SceneManager::Register(kMenuSceneName, BuildMenuScene);
  SceneManager::Register(kLevelSceneName, BuildLevelSceneFromAssets);
}

}  // namespace qs
