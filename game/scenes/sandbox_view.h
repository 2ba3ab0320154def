// What the player sees, hears and touches in the proving ground: the vehicle, the stacks and a
// yard of scenery drawn; a chase camera that one finger (or the mouse) orbits; a HUD with the
// speed, a line in every language, a button, a toggle and a drop-down that do visible things;
// on-screen pedals and hook buttons; the engine sound following the speed.
//
// Headless runs keep the built-in scripted drive; with a window (desktop or browser) the entry
// point hands the vehicle to the keyboard and the on-screen buttons instead.
#pragma once

#include "game/scenes/sandbox_scene.h"

namespace qs {

class Scene;

void AddSandboxView(Scene& scene, const SandboxParts& parts);

// The player's controls: the keyboard (W S A D, Z X, T) and the on-screen buttons. The desktop
// with a window and the browser page install it with SetSandboxControlSource.
SandboxControls SandboxManualControls();

// A few numbers a test can read to see that touches reached the game.
struct SandboxViewState {
  float speedKmh = 0.0f;
  float cameraOrbit = 0.0f;  // degrees the player turned the camera
  int resets = 0;            // presses of the reset button
  bool shadows = true;
  int cameraMode = 0;  // 0 chase, 1 top, 2 side
  bool gasHeld = false;
  int language = 0;  // of the cycling line
};
const SandboxViewState& SandboxViewStateNow();

}  // namespace qs
