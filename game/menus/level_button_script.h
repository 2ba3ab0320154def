// The level a level-selection button starts; the menu sets it when it copies the template.
#pragma once

#include "engine/core/component.h"

namespace qs {

class LevelButtonScript : public ComponentT<LevelButtonScript> {
 public:
  int levelIndex = 0;  // 1 to 32
};

}  // namespace qs
