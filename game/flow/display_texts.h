// The per-language lists of the display texts, read from assets/lang/texts.json.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qs {

class DisplayTexts {
 public:
  // Loads the table; on failure keeps what it had and returns false with a message.
  bool Load(const std::string& path, std::string* error);
  bool LoadFromString(const std::string& json, std::string* error);
  bool loaded() const { return !texts_.empty(); }
  // Entry of field at language index; nullptr when the field or index is unknown.
  const std::string* Get(const std::string& field, int language) const;
  const std::vector<std::string>& languages() const { return languages_; }
  // Copies every field of that language into the cross-scene record; fields or languages the
  // table lacks keep their current text.
  void CopyToSceneLoader(int language) const;

 private:
  std::vector<std::string> languages_;
  std::map<std::string, std::vector<std::string>> texts_;
};

// The folder of the game's data files: $QUAYSIDE_ASSETS, else the one the build was made from.
std::string AssetDir();

}  // namespace qs
