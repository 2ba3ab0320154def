// Text engine: fonts, fallback, shaping and line layout.
//
// A text is split at "\n" into paragraphs; each paragraph is itemised into runs that share one
// font face and one script, and each run is shaped by HarfBuzz with the whole paragraph as
// context (Thai marks stack and reorder there). The face of a character is the first one in its
// language's fallback chain that has a glyph for it; combining marks stay with their base
// character's face. Lines wrap at spaces, around CJK characters, and, when a word alone is
// wider than the box, between clusters. Positions are in pixels of the requested size, y up,
// relative to the bottom-left corner of the layout box.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/text/font_source.h"
#include "engine/ui/text/glyph_atlas.h"

namespace qs {

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

struct ShapedGlyph {
  int face = 0;          // index into the engine's faces
  uint32_t glyph = 0;    // 0 is the font's "missing glyph"
  uint32_t cluster = 0;  // byte offset of the first character of its cluster in the paragraph
  float advance = 0;     // pixels
  Vec2 offset{0, 0};     // pixels, from the pen position
};

struct TextLayoutRequest {
  std::string_view text;
  std::string language;  // code such as "th"; empty for the default chain
  float pixelSize = 16;
  Vec2 box{0, 0};  // layout box in pixels; width 0 means no wrapping
  bool wrap = false;
  TextAlignH alignH = TextAlignH::Left;
  TextAlignV alignV = TextAlignV::Top;
};

struct LaidGlyph {
  int face = 0;
  uint32_t glyph = 0;
  Vec2 pen{0, 0};  // baseline origin of the glyph, pixels from the box's bottom-left
};

struct TextLayout {
  std::vector<LaidGlyph> glyphs;
  int lineCount = 0;
  Vec2 size{0, 0};  // width of the widest line, height of all lines
  float lineHeight = 0;
  int missingGlyphs = 0;
  int pixelSize = 0;  // the integer size the glyphs are rasterised at
};

class TextEngine {
 public:
  // The process-wide engine; made with the default font source on first use.
  static TextEngine& Get();
  // Replaces the process-wide engine's font source (the browser build, tests); drops every face.
  static void SetFontSource(std::unique_ptr<FontSource> source);

  explicit TextEngine(std::unique_ptr<FontSource> source);
  ~TextEngine();
  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

  // Families tried for a language, in order.
  static const std::vector<std::string>& FallbackChain(const std::string& language);

  // Shapes one paragraph (no line breaks).
  std::vector<ShapedGlyph> Shape(std::string_view paragraph, const std::string& language,
                                 float pixelSize);
  TextLayout Layout(const TextLayoutRequest& request);
  Vec2 Measure(std::string_view text, const std::string& language, float pixelSize) {
    return Layout({text, language, pixelSize}).size;
  }

  // The atlas entry of a laid-out glyph at an integer pixel size, rasterised on first use.
  const GlyphAtlas::Entry& Glyph(int face, uint32_t glyph, int pixelSize);
  GlyphAtlas& atlas() { return atlas_; }

  int faceCount() const;
  const std::string& faceFamily(int face) const;
  // Faces of a language's chain that could be loaded (failures are logged once).
  std::vector<int> ChainFaces(const std::string& language);
  // Tries again the fonts that could not be loaded (a font file that arrived since, as the
  // browser build's CJK font does); the next layout uses what loads.
  void RetryMissingFonts();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  GlyphAtlas atlas_;
};

}  // namespace qs
