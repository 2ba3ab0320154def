// The pause panel's clock: the level's elapsed time as "Time: mm:ss" in the selected
// language, rewritten every frame while the panel shows.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/ui_text.h"

namespace qs {

class GameController;

class PausePanelTimeTextUpdater : public ComponentT<PausePanelTimeTextUpdater> {
 public:
  Ref<UiText> timeText;  // the text on this object; found at start when unset
  Ref<GameController> gameRoot;
  std::string timeWord = "Time";  // the "time" word of the selected language

  void Start() override;
  void Update() override;

  void RemapRefs(const RefRemapper& m) override;
};

}  // namespace qs
