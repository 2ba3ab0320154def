// A UI text that follows the selected language: it shows its entry for the cross-scene language
// index whenever that index changes, so a language switch reaches every such text within the
// frame. An index beyond its list leaves the text as it is and is tried again next frame.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/ui_text.h"

namespace qs {

class TextLanguageChanger : public ComponentT<TextLanguageChanger> {
 public:
  std::vector<std::string> textDictionary;  // one entry per language index
  Ref<UiText> txt;
  int selectedLanguage = -1;  // shown now; -1 before the first

  void Start() override;
  void Update() override;
  // Shows the entry of the present language at once, without remembering it.
  void UpdateLanguage();
  void RemapRefs(const RefRemapper& m) override { m(txt); }
};

}  // namespace qs
