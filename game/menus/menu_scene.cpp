// The menu scene: a view over a quiet corner of the yard behind the title screen, and the
// screens on one canvas, in the order they draw (later ones over earlier ones).
#include "game/menus/menu_scene.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/services/build_settings.h"
#include "engine/services/secure_prefs.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/game_scene_loader.h"
#include "game/hud/ad_cards.h"
#include "game/menus/game_controller_start.h"
#include "game/menus/menu_widgets.h"
#include "game/scenes/render_yard.h"

namespace qs {

namespace {

// The backdrop: enough stacks to look like a terminal from the menu's camera, few enough that
// the menu is up at once.
constexpr int kBackdropContainers = 700;
constexpr uint32_t kBackdropSeed = 7;

}  // namespace

void BuildMenu(Scene& scene) {
  SceneObject* root = scene.CreateObject("GameControllerStart");
  auto* menu = root->AddComponent<GameControllerStart>();
  // The texts are read now, so that the screens are built in the stored language (a hidden
  // screen's texts then need no update to show right); the controller's start picks the
  // language again after its first-run defaults, and every shown text follows it.
  SecurePrefs::Init(build::kPrefsPassword, build::kPrefsSalt);
  GameSceneLoader::SelectSystemLanguage();
  menu->CopyDisplayTexts();

  const RenderYard yard = BuildRenderYard(scene, {kBackdropContainers, kBackdropSeed});
  if (yard.camera) yard.camera->gameObject().name = "Main Camera";

  // Touches reach the widgets only from the menu's first frame on.
  SceneObject* events = scene.CreateObject("EventSystem");
  events->SetActive(false);
  UiEventSystem::Of(scene).gate = events;
  menu->eventSystemObj = events;

  SceneObject* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<UiCanvas>();
  canvas->AddComponent<UiRect>();
  const MenuBuilder b{scene, menu->texts, GameSceneLoader::selectedLanguage};
  BuildMainScreen(b, canvas, menu);
  BuildUpgradeScreen(b, canvas, menu);
  BuildLevelsScreen(b, canvas, menu);
  BuildSettingsScreen(b, canvas, menu);
  BuildHelpScreen(b, canvas, menu);
  BuildMenuPopups(b, canvas, menu);
  // An interstitial that came up as the player left a level stays up over the menu.
  BuildAdCards(scene, menu->texts, GameSceneLoader::selectedLanguage);
}

}  // namespace qs
