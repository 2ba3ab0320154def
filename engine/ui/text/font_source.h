// Where font files come from. The text engine asks for a family by name and gets the file's
// bytes; on the desktop fontconfig finds the file, in the browser the fonts are preloaded files
// at known paths. Keeping this behind one small interface is what lets both builds share the
// rest of the text code.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace qs {

struct FontData {
  std::string family;
  std::string file;  // for messages only
  std::shared_ptr<const std::string> bytes;
  int faceIndex = 0;  // within a collection (.ttc)
};

class FontSource {
 public:
  virtual ~FontSource() = default;
  // The face of that family, or nullopt with a message when it is not available.
  virtual std::optional<FontData> Load(const std::string& family, std::string* error) = 0;
};

// Desktop: asks fontconfig, and refuses a substitute of another family, so that the fallback
// chain moves on to the next font instead of silently shaping with the wrong one.
class FontconfigSource : public FontSource {
 public:
  std::optional<FontData> Load(const std::string& family, std::string* error) override;
};

// Known files per family (the browser's preloaded fonts, or tests pinning exact files).
class FontFileSource : public FontSource {
 public:
  using Reader = std::function<std::optional<std::string>(const std::string& path)>;
  // Without a reader, files are read from the local file system.
  explicit FontFileSource(Reader reader = nullptr);
  void Add(const std::string& family, const std::string& path, int faceIndex = 0);
  std::optional<FontData> Load(const std::string& family, std::string* error) override;

 private:
  Reader reader_;
  std::map<std::string, std::pair<std::string, int>> files_;
};

// Reads a whole file; nullopt when it cannot be read.
std::optional<std::string> ReadFontFile(const std::string& path);

std::unique_ptr<FontSource> MakeDefaultFontSource();

}  // namespace qs
