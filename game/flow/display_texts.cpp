/*
 * Turns one JSON file into a table of texts per field and language, and copies one language of it
 * into the cross-scene record. Load reads the file with a size limit and hands the text to
 * LoadFromString, which checks all of it before replacing the table. Get does the bounds-checked
 * lookup that CopyToSceneLoader relies on.
 */
#include "game/flow/display_texts.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/file_read.h"
#include "game/flow/game_scene_loader.h"

#ifndef QUAYSIDE_ASSET_DIR
#define QUAYSIDE_ASSET_DIR "assets"
#endif

namespace qs {

std::string AssetDir() {
  const char* env = std::getenv("QUAYSIDE_ASSETS");
  // A variable that is set but empty counts as unset.
  if (env && *env) return env;
#ifdef __EMSCRIPTEN__
  // The page preloads the assets at /assets; tests under node read the source folder.
  if (std::filesystem::exists("/assets/lang")) return "/assets";
#endif
  return QUAYSIDE_ASSET_DIR;
}

bool DisplayTexts::Load(const std::string& path, std::string* error) {
  // Every language's texts in one file: tens of kilobytes, never megabytes.
  constexpr size_t kMaxTextsBytes = size_t(4) << 20;
  std::string text, why;
  if (!ReadBoundedFile(path, kMaxTextsBytes, &text, &why)) {
    *error = "cannot read " + path + ": " + why;
    return false;
  }
  // The parser knows no file name, so the path is put in front of its message here.
  if (!LoadFromString(text, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

bool DisplayTexts::LoadFromString(const std::string& text, std::string* error) {
  // With exceptions off, a syntax error gives a discarded value, which the next test catches.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    *error = "not valid JSON";
    return false;
  }
  if (!j.contains("languages") || !j["languages"].is_array() || !j.contains("texts") ||
      !j["texts"].is_object()) {
    *error = "needs \"languages\" (array) and \"texts\" (object)";
    return false;
  }
  std::vector<std::string> langs;
  for (auto& l : j["languages"]) {
    if (!l.is_string()) {
      *error = "language codes must be strings";
      return false;
    }
    langs.push_back(l.get<std::string>());
  }
  std::map<std::string, std::vector<std::string>> texts;
  for (auto& [field, list] : j["texts"].items()) {
    // A language index is a position in each list, so lengths must match: with 3 languages, a
    // field of 2 texts rejects the whole table.
    if (!list.is_array() || list.size() != langs.size()) {
      *error = "field " + field + " must list one text per language";
      return false;
    }
    std::vector<std::string> v;
    for (auto& t : list) {
      if (!t.is_string()) {
        *error = "field " + field + " has a text that is not a string";
        return false;
      }
      v.push_back(t.get<std::string>());
    }
    texts[field] = std::move(v);
  }
  // Both members change only here, after the last check, so a failed load leaves the old pair
  // matching.
  languages_ = std::move(langs);
  texts_ = std::move(texts);
  return true;
}

const std::string* DisplayTexts::Get(const std::string& field, int language) const {
  auto it = texts_.find(field);
  // The negative test must come before the cast, which would turn -1 into a huge index.
  if (it == texts_.end() || language < 0 || size_t(language) >= it->second.size()) return nullptr;
  // Points into the table, so a later successful load leaves it dangling.
  return &it->second[size_t(language)];
}

void DisplayTexts::CopyToSceneLoader(int language) const {
  // The record's field list drives the loop, so extra fields in the table are ignored.
  for (const std::string& field : GameSceneLoader::DisplayTextFields())
    if (const std::string* t = Get(field, language)) *GameSceneLoader::DisplayText(field) = *t;
}

}  // namespace qs
