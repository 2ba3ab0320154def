// The menu scene's controller. For now it does what every menu start must do before anything is
// shown: open the store, write the first-run defaults, pick the language and copy its texts, and
// take the working copies of the options. The menu's widgets bind to the fields below.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/ui/ui_text.h"
#include "game/flow/display_texts.h"

namespace qs {

class GameControllerStart : public ComponentT<GameControllerStart> {
 public:
  void Start() override;

  // First-run defaults, working copies of the lives, and the menu texts.
  void InitPrefs();
  // Copies the selected language's entry of every display text into the cross-scene record.
  void CopyDisplayTexts();
  void ShowSetAsideNotice();

  // What the menu shows, and the labels that show it (wired by the scene builder; may be none).
  std::string versionText;
  std::string coinText;
  std::string experienceText;
  Ref<UiText> versionLabel, coinLabel, experienceLabel;
  // Shown when this run found the save unreadable and set it aside (once per set-aside file).
  Ref<UiText> noticeLabel;
  int languageSelectorValue = 0;
  bool stopDropdownEvent = false;

  // The per-language text lists.
  DisplayTexts texts;

  void RemapRefs(const RefRemapper& m) override {
    m(versionLabel);
    m(coinLabel);
    m(experienceLabel);
    m(noticeLabel);
  }

  // The notice text for a set-aside save, in the current language; empty when there is none.
  static std::string SetAsideNotice();

  // A level asked for on the command line: started as soon as the menu has started.
  static inline int commandLineLevel = 0;
};

}  // namespace qs
