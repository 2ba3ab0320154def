#pragma once

namespace qs {

// Registers the game's two scenes by name with the scene manager.
void RegisterGameScenes();

}  // namespace qs
