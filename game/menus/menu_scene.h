// Builds the menu scene ("showcaseCameraScene"): its controller, the backdrop, and every screen
// wired to the controller's fields and handlers.
#pragma once

#include "engine/core/scene.h"

namespace qs {

class GameControllerStart;
struct MenuBuilder;

void BuildMenu(Scene& scene);

// The screens, one file each; `canvas` is the menu's canvas, `root` the layer they go on.
void BuildMainScreen(const MenuBuilder& b, SceneObject* canvas, GameControllerStart* menu);
void BuildLevelsScreen(const MenuBuilder& b, SceneObject* canvas, GameControllerStart* menu);
void BuildSettingsScreen(const MenuBuilder& b, SceneObject* canvas, GameControllerStart* menu);
void BuildUpgradeScreen(const MenuBuilder& b, SceneObject* canvas, GameControllerStart* menu);
void BuildHelpScreen(const MenuBuilder& b, SceneObject* canvas, GameControllerStart* menu);
// The pop-ups, last, so that they draw over every screen they can open from.
void BuildMenuPopups(const MenuBuilder& b, SceneObject* canvas, GameControllerStart* menu);

}  // namespace qs
