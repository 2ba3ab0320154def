// Scenes by name. A load replaces the current scene between frames: the frame that asks finishes
// in the old scene, the old scene is torn down (every OnDestroy runs), and the new one is built
// by its registered builder before the next frame starts. Process-wide state lives in statics and
// survives the switch.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"

namespace qs {

using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
 public:
  static void Register(const std::string& name, SceneBuilder builder);
  static bool IsRegistered(const std::string& name);
  // Deferred to the end of the frame. Unknown names are logged and ignored: the current scene
  // keeps running rather than leaving the player with nothing.
  static void LoadScene(const std::string& name);
  // Immediate, for start-up and tests; returns false for an unknown name.
  static bool LoadSceneNow(const std::string& name);
  static Scene* active();
  static bool loadPending();
  static const std::string& pendingName();
  // Called by the frame loop between frames; true when a new scene was loaded.
  static bool ApplyPendingLoad();
  // Tears down the current scene (exit, tests).
  static void Unload();
  // Called before a scene is torn down (the preferences store flushes here).
  static void AddUnloadHook(std::function<void(Scene&)> hook);
  static void ClearForTests();
};

}  // namespace qs
