/*
 * Replaces a UiText's string with its entry for the selected language, checked each frame or on
 * request.
 */
#include "game/menus/text_language_changer.h"

#include "engine/core/scene_object.h"
#include "game/flow/game_scene_loader.h"

namespace qs {

// Replaces any txt set beforehand with the one on this object.
void TextLanguageChanger::Start() {
  txt = gameObject().GetComponent<UiText>();
}

void TextLanguageChanger::Update() {
  const int lang = GameSceneLoader::selectedLanguage;
  if (!txt || selectedLanguage == lang || lang < 0 || size_t(lang) >= textDictionary.size()) return;
  txt->text = textDictionary[size_t(lang)];
  selectedLanguage = lang;
}

// Finds the text itself, so it also works before Start.
void TextLanguageChanger::UpdateLanguage() {
  if (!txt) txt = gameObject().GetComponent<UiText>();
  const int lang = GameSceneLoader::selectedLanguage;
  if (txt && lang >= 0 && size_t(lang) < textDictionary.size())
    txt->text = textDictionary[size_t(lang)];
}

}  // namespace qs
