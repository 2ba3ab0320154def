// The volume that encloses the playing area. Whatever leaves it ends the game: a machine that
// leaves is broken (its life set to 0, stored and in the cross-scene record), and a box that
// leaves is simply lost.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace qs {

class GameController;

class RetryLevelOnFail : public ComponentT<RetryLevelOnFail> {
 public:
  Ref<GameController> gameRoot;

  void OnTriggerExit(Collider& other) override;
  void RemapRefs(const RefRemapper& m) override { m(gameRoot); }
};

// Sets the stored life and the cross-scene life of the machine the tag names to 0; false for
// a tag that names no machine with a life.
bool BreakMachineByTag(const std::string& tag);

}  // namespace qs
