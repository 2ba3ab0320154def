// A static hub for three menu events. Raising one with no subscriber does nothing; nothing in
// the game subscribes today, they are there for tools and analytics to listen to.
#pragma once

#include <functional>
#include <vector>

namespace qs {

class SceneObject;

struct GameEvents {
  using Handler = std::function<void(SceneObject*)>;
  static inline std::vector<Handler> onWorldButtonClicked;
  static inline std::vector<Handler> onLevelButtonClicked;
  static inline std::vector<Handler> onUpdateLanguage;

  static void WorldButtonClicked(SceneObject* unit);
  static void LevelButtonClicked(SceneObject* unit);
  static void UpdateLanguage(SceneObject* unit);
};

}  // namespace qs
