#include "engine/ui/text/font_source.h"

#include <filesystem>

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qs {
namespace {

[[maybe_unused]] bool SameFamily(std::string a, std::string b) {
  auto lower = [](std::string& s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  };
  lower(a);
  lower(b);
  return a == b;
}

}  // namespace

std::optional<std::string> ReadFontFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (!in.good() && !in.eof()) return std::nullopt;
  return ss.str();
}

#ifdef __EMSCRIPTEN__
std::optional<FontData> FontconfigSource::Load(const std::string& family, std::string* error) {
  if (error) *error = "no fontconfig in the browser build (\"" + family + "\")";
  return std::nullopt;
}
#else
std::optional<FontData> FontconfigSource::Load(const std::string& family, std::string* error) {
  static const bool ready = [] {
    if (!FcInit()) return false;
    // Fontconfig keeps its configuration and caches until told to let go; nothing of ours
    // holds onto them past the lookups.
    std::atexit(FcFini);
    return true;
  }();
  if (!ready) {
    if (error) *error = "fontconfig could not be initialised";
    return std::nullopt;
  }
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) {
    if (error) *error = "no font matches \"" + family + "\"";
    return std::nullopt;
  }
  std::optional<FontData> out;
  FcChar8* file = nullptr;
  int index = 0;
  bool familyFound = false;
  FcChar8* name = nullptr;
  // A face can carry several family names (translations); any of them counts.
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (SameFamily(reinterpret_cast<const char*>(name), family)) familyFound = true;
  if (!familyFound) {
    if (error) *error = "font family \"" + family + "\" is not installed";
  } else if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
    if (error) *error = "fontconfig gave no file for \"" + family + "\"";
  } else {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    const std::string path = reinterpret_cast<const char*>(file);
    if (auto bytes = ReadFontFile(path)) {
      out = FontData{family, path, std::make_shared<const std::string>(std::move(*bytes)), index};
    } else if (error) {
      *error = "cannot read font file " + path;
    }
  }
  FcPatternDestroy(match);
  return out;
}
#endif

FontFileSource::FontFileSource(Reader reader) : reader_(std::move(reader)) {
  if (!reader_) reader_ = ReadFontFile;
}

void FontFileSource::Add(const std::string& family, const std::string& path, int faceIndex) {
  files_[family] = {path, faceIndex};
}

std::optional<FontData> FontFileSource::Load(const std::string& family, std::string* error) {
  auto it = files_.find(family);
  if (it == files_.end()) {
    if (error) *error = "no font file given for \"" + family + "\"";
    return std::nullopt;
  }
  auto bytes = reader_(it->second.first);
  if (!bytes) {
    if (error) *error = "cannot read font file " + it->second.first;
    return std::nullopt;
  }
  return FontData{family, it->second.first, std::make_shared<const std::string>(std::move(*bytes)),
                  it->second.second};
}

namespace {
// Where the browser build's packaging preloads the fonts (copied from the Debian font packages
// into the virtual file system).
struct PreloadedFont {
  const char* family;
  const char* path;
  const char* hostPath;  // the same file where the browser build's tests run under node
  int faceIndex;
};
[[maybe_unused]] const PreloadedFont kPreloadedFonts[] = {
    {"DejaVu Sans", "/fonts/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0},
    {"WenQuanYi Micro Hei", "/fonts/wqy-microhei.ttc",
     "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0},
    {"Loma", "/fonts/Loma.ttf", "/usr/share/fonts/truetype/tlwg/Loma.ttf", 0},
};
}  // namespace

std::unique_ptr<FontSource> MakeDefaultFontSource() {
#ifdef __EMSCRIPTEN__
  auto files = std::make_unique<FontFileSource>();
  for (const PreloadedFont& f : kPreloadedFonts) {
    // Where the tests run under node the host's file stands in; otherwise a font not packaged
    // (the CJK one) is looked for where the page puts it once fetched.
    std::error_code ec;
    const bool onHost = !std::filesystem::exists(f.path, ec) && std::filesystem::exists(f.hostPath, ec);
    files->Add(f.family, onHost ? f.hostPath : f.path, f.faceIndex);
  }
  return files;
#else
  return std::make_unique<FontconfigSource>();
#endif
}

}  // namespace qs
