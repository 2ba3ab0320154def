/*
 * Turns UTF-8 text into positioned glyphs and rasterises them with FreeType and HarfBuzz. Layout
 * splits the text into paragraphs, has Shape turn each into glyphs, groups those into clusters,
 * breaks lines and finally shifts the lines into the box; Glyph later takes the face index, glyph
 * id and integer size a layout holds and fills the atlas. All of this shares one Impl: a face list
 * that only grows, so indexes stay valid, plus one HarfBuzz buffer and one current size per face.
 * Nothing is locked, so an engine serves one thread at a time.
 */
#include "engine/ui/text/text_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/log.h"

namespace qs {
namespace {

// Font families tried per language, first choice first. A character the first face lacks is
// looked up in the next, so every chain ends with the fonts of the other scripts: a Thai text
// quoting a Latin name, or a Latin label showing a Chinese player name, still draws.
struct LanguageChain {
  const char* language;
  std::vector<std::string> families;
};
// The entry with the empty language must stay last, because FallbackChain returns the last entry
// when no language matches.
const std::vector<LanguageChain>& Chains() {
  static const std::vector<LanguageChain> kChains = {
      {"zh", {"WenQuanYi Micro Hei", "DejaVu Sans", "Loma"}},
      {"ja", {"WenQuanYi Micro Hei", "DejaVu Sans", "Loma"}},
      {"ko", {"WenQuanYi Micro Hei", "DejaVu Sans", "Loma"}},
      {"th", {"Loma", "DejaVu Sans", "WenQuanYi Micro Hei"}},
      // Latin, Cyrillic and Turkish, and any language not listed.
      {"", {"DejaVu Sans", "WenQuanYi Micro Hei", "Loma"}},
  };
  return kChains;
}

struct Codepoint {
  uint32_t cp;
  uint32_t offset;  // bytes into the paragraph
};

// Yields one entry per character or broken byte. Offsets strictly increase, which the binary
// search in Layout relies on.
std::vector<Codepoint> DecodeUtf8(std::string_view s) {
  std::vector<Codepoint> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the length; a stray continuation byte gives 0 and counts
    // as broken. For E0 B8 81 the length is 3 and cp goes 0, 0x38, 0xE01.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    // A sequence cut off by the end of the string fails here, and the loop tests ok first, so no
    // byte past the end is read.
    bool ok = len > 0 && i + size_t(len) <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + size_t(k)]);
      if ((c >> 6) != 2) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      cp = 0xFFFD;  // a broken byte shows as a replacement sign and costs one byte
      len = 1;
    }
    out.push_back({cp, uint32_t(i)});
    i += size_t(len);
  }
  return out;
}

bool IsMark(uint32_t cp) {
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), cp)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
      return true;
    default:
      // The joiner U+200D is a format character, not a mark, by category; listing it keeps it in
      // the face of the character before it.
      return cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F);
  }
}

bool IsSpace(uint32_t cp) {
  return cp == ' ' || cp == '\t' || cp == 0x3000 || cp == 0xA0;
}

// Ideographs and kana: a line may break on either side of any of them. Hangul is not among
// them: Korean separates words with spaces and breaks lines there.
bool IsCjk(uint32_t cp) {
  // The first range also covers CJK punctuation such as U+3002, so Layout has to ask NoBreakBefore
  // as well before it allows a break.
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFF00 && cp <= 0xFFEF);
}

// Thai writes no spaces between words and we carry no dictionary; syllable edges are the next
// best break: before a leading vowel (it always starts a syllable) and after the vowels and
// the repetition mark that end one.
bool ThaiBreakBefore(uint32_t cp) {
  return cp >= 0x0E40 && cp <= 0x0E44;
}
bool ThaiBreakAfter(uint32_t cp) {
  return cp == 0x0E30 || cp == 0x0E33 || cp == 0x0E46;
}

// Characters that must not begin a line.
bool NoBreakBefore(uint32_t cp) {
  static const std::u32string kClosers = U",.!?:;)]}%、。，．！？）」』】〉》：；ー…・";
  return kClosers.find(char32_t(cp)) != std::u32string::npos;
}

// Digits, punctuation and inherited marks have no script of their own; Shape lets them join
// whatever run they stand in.
bool IsCommonScript(hb_script_t s) {
  return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

}  // namespace

struct TextEngine::Impl {
  struct Face {
    std::string family;
    // Neither FreeType nor the HarfBuzz blob copies the font data, so this share must live as long
    // as ft and hb do.
    std::shared_ptr<const std::string> bytes;
    FT_Face ft = nullptr;
    hb_font_t* hb = nullptr;
    float upem = 1000;
    float ascender = 0, descender = 0, height = 0;  // font units
    // Size last set on ft, 0 before the first; Glyph uses it to skip needless size changes.
    int currentPx = 0;
  };

  std::unique_ptr<FontSource> source;
  FT_Library ft = nullptr;
  // The position in this vector is the face index handed to callers. Loading a font may reallocate
  // it, so no Face reference may be held across load.
  std::vector<Face> faces;
  std::map<std::string, int> byFamily;  // -1: tried and not available
  std::map<std::string, std::vector<int>> chainFaces;
  hb_buffer_t* buffer = nullptr;

  // Faces go before the library, since FT_Done_FreeType would destroy those still open and
  // FT_Done_Face would then free them twice. The font bytes are released after this body, when the
  // members are destroyed.
  ~Impl() {
    for (Face& f : faces) {
      if (f.hb) hb_font_destroy(f.hb);
      if (f.ft) FT_Done_Face(f.ft);
    }
    if (buffer) hb_buffer_destroy(buffer);
    if (ft) FT_Done_FreeType(ft);
  }

  // Returns the face index, or -1 on failure. Both results are remembered, so a missing font is
  // searched for and logged once until RetryMissingFonts.
  int load(const std::string& family) {
    if (auto it = byFamily.find(family); it != byFamily.end()) return it->second;
    int index = -1;
    std::string error;
    std::optional<FontData> data = source ? source->Load(family, &error) : std::nullopt;
    if (data && ft) {
      Face f;
      f.family = family;
      f.bytes = data->bytes;
      const auto* bytes = reinterpret_cast<const FT_Byte*>(f.bytes->data());
      if (FT_New_Memory_Face(ft, bytes, FT_Long(f.bytes->size()), data->faceIndex, &f.ft) == 0) {
        hb_blob_t* blob = hb_blob_create(f.bytes->data(), unsigned(f.bytes->size()),
                                         HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face_t* face = hb_face_create(blob, unsigned(data->faceIndex));
        f.hb = hb_font_create(face);
        // The font holds a reference to the face and the face one to the blob, so the local
        // references can be dropped here.
        hb_face_destroy(face);
        hb_blob_destroy(blob);
        // FreeType gives 0 units for a face without scalable outlines; 1000 keeps the divisions by
        // upem finite.
        f.upem = float(f.ft->units_per_EM ? f.ft->units_per_EM : 1000);
        // With the scale equal to upem, HarfBuzz answers in font units and one hb_font serves all
        // pixel sizes. Shape converts: an advance of 1024 at 2048 units per em and 16 px is 8 px.
        hb_font_set_scale(f.hb, int(f.upem), int(f.upem));
        f.ascender = float(f.ft->ascender);
        f.descender = float(f.ft->descender);
        f.height = float(f.ft->height);
        // Face has no destructor, so moving it merely copies the raw handles; they are freed once,
        // in ~Impl.
        faces.push_back(std::move(f));
        index = int(faces.size()) - 1;
      } else {
        error = "FreeType cannot open " + data->file;
      }
    }
    if (index < 0) Log::Warning("text: font \"" + family + "\" unavailable: " + error);
    byFamily[family] = index;
    return index;
  }
};

namespace {
std::unique_ptr<TextEngine>& GlobalEngine() {
  static std::unique_ptr<TextEngine> engine;
  return engine;
}
}  // namespace

TextEngine& TextEngine::Get() {
  auto& e = GlobalEngine();
  if (!e) e = std::make_unique<TextEngine>(MakeDefaultFontSource());
  return *e;
}

// Destroys the previous engine: references obtained from Get, its atlas entries and its face
// indexes must not be used afterwards.
void TextEngine::SetFontSource(std::unique_ptr<FontSource> source) {
  GlobalEngine() = std::make_unique<TextEngine>(std::move(source));
}

TextEngine::TextEngine(std::unique_ptr<FontSource> source) : impl_(std::make_unique<Impl>()) {
  impl_->source = std::move(source);
  if (FT_Init_FreeType(&impl_->ft) != 0) {
    // A null library makes load refuse every font, so Shape yields face -1 glyphs of zero width
    // instead of failing.
    impl_->ft = nullptr;
    Log::Error("text: FreeType could not be initialised; no text will be drawn");
  }
  impl_->buffer = hb_buffer_create();
}

// Defined here because Impl is incomplete in the header, where unique_ptr could not delete it.
TextEngine::~TextEngine() = default;

const std::vector<std::string>& TextEngine::FallbackChain(const std::string& language) {
  // Only the part before the first dash or underscore counts: "zh-Hant" becomes "zh". Without
  // either, the whole string is compared, and case matters.
  const std::string primary = language.substr(0, language.find_first_of("-_"));
  for (const LanguageChain& c : Chains())
    if (primary == c.language) return c.families;
  return Chains().back().families;
}

std::vector<int> TextEngine::ChainFaces(const std::string& language) {
  const std::vector<std::string>& chain = FallbackChain(language);
  // The key is the list of families, not the language, so "zh", "ja" and "ko" share one cached
  // entry. The newline keeps adjacent names apart.
  std::string key;
  for (const std::string& family : chain) key += family + '\n';
  auto it = impl_->chainFaces.find(key);
  if (it != impl_->chainFaces.end()) return it->second;
  std::vector<int> faces;
  for (const std::string& family : chain)
    if (int f = impl_->load(family); f >= 0) faces.push_back(f);
  impl_->chainFaces[key] = faces;
  return faces;
}

void TextEngine::RetryMissingFonts() {
  std::erase_if(impl_->byFamily, [](const auto& entry) { return entry.second < 0; });
  // The cached chains were built without the failed fonts and would hide one that loads now.
  // Loaded faces stay where they are, so existing indexes and atlas keys still hold.
  impl_->chainFaces.clear();
}

int TextEngine::faceCount() const {
  return int(impl_->faces.size());
}
const std::string& TextEngine::faceFamily(int face) const {
  return impl_->faces.at(size_t(face)).family;
}

std::vector<ShapedGlyph> TextEngine::Shape(std::string_view paragraph, const std::string& language,
                                           float pixelSize) {
  std::vector<ShapedGlyph> out;
  const std::vector<int> chain = ChainFaces(language);
  const std::vector<Codepoint> cps = DecodeUtf8(paragraph);
  if (cps.empty()) return out;
  if (chain.empty()) {
    // With no font at all, each character still gets a zero-width placeholder with its offset, so
    // line counting works and Layout counts it as missing.
    for (const Codepoint& c : cps) out.push_back({-1, 0, c.offset, 0, {0, 0}});
    return out;
  }

  hb_unicode_funcs_t* ufuncs = hb_unicode_funcs_get_default();
  std::vector<int> faceOf(cps.size());
  for (size_t i = 0; i < cps.size(); ++i) {
    // A mark at the very start has no base, so it is looked up in the chain like any other
    // character.
    if (i > 0 && IsMark(cps[i].cp)) {
      faceOf[i] = faceOf[i - 1];
      continue;
    }
    // If no face in the chain has the character, the first one draws its missing-glyph sign.
    faceOf[i] = chain.front();
    for (int f : chain) {
      if (FT_Get_Char_Index(impl_->faces[size_t(f)].ft, cps[i].cp) != 0) {
        faceOf[i] = f;
        break;
      }
    }
  }

  hb_language_t lang =
      language.empty() ? hb_language_get_default() : hb_language_from_string(language.c_str(), -1);
  // Cuts the paragraph into runs of one face and one script. The first real script settles a run
  // that began with common characters: with a single face, "12 abc где" gives the Latin run "12
  // abc " and the Cyrillic run "где".
  size_t start = 0;
  while (start < cps.size()) {
    hb_script_t script = hb_unicode_script(ufuncs, cps[start].cp);
    size_t end = start + 1;
    for (; end < cps.size(); ++end) {
      if (faceOf[end] != faceOf[start]) break;
      const hb_script_t s = hb_unicode_script(ufuncs, cps[end].cp);
      if (IsCommonScript(s)) continue;
      if (IsCommonScript(script)) {
        script = s;
        continue;
      }
      if (s != script) break;
    }
    const uint32_t byteStart = cps[start].offset;
    const uint32_t byteEnd = end < cps.size() ? cps[end].offset : uint32_t(paragraph.size());
    Impl::Face& face = impl_->faces[size_t(faceOf[start])];

    hb_buffer_t* buf = impl_->buffer;
    // Clearing also resets script, direction and language, so they are set again for each run.
    hb_buffer_clear_contents(buf);
    // Passing the whole paragraph with a range gives HarfBuzz the surrounding text and makes
    // cluster values count bytes from the paragraph start, as cpAt in Layout expects.
    hb_buffer_add_utf8(buf, paragraph.data(), int(paragraph.size()), byteStart,
                       int(byteEnd - byteStart));
    // A run of only digits or punctuation never met a real script; Latin gives it a definite one
    // and left-to-right order.
    if (IsCommonScript(script)) script = HB_SCRIPT_LATIN;
    hb_buffer_set_script(buf, script);
    hb_buffer_set_direction(buf, hb_script_get_horizontal_direction(script) == HB_DIRECTION_RTL
                                     ? HB_DIRECTION_RTL
                                     : HB_DIRECTION_LTR);
    hb_buffer_set_language(buf, lang);
    hb_shape(face.hb, buf, nullptr, 0);

    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    const float scale = pixelSize / face.upem;
    for (unsigned g = 0; g < n; ++g) {
      out.push_back({faceOf[start],
                     info[g].codepoint,
                     info[g].cluster,
                     float(pos[g].x_advance) * scale,
                     {float(pos[g].x_offset) * scale, float(pos[g].y_offset) * scale}});
    }
    start = end;
  }
  return out;
}

// Works in two passes: lines are first built with pens relative to their own start and baseline,
// then shifted once all widths and the line count are known.
TextLayout TextEngine::Layout(const TextLayoutRequest& rq) {
  TextLayout layout;
  // Glyphs are rasterised at integer sizes, so shaping uses the same rounded size: 15.6 becomes
  // 16, and anything that rounds below 1 becomes 1.
  layout.pixelSize = std::max(1, int(std::lround(rq.pixelSize)));
  const float px = float(layout.pixelSize);
  const std::vector<int> chain = ChainFaces(rq.language);
  float ascender = px * 0.8f, lineHeight = px * 1.2f;
  if (!chain.empty()) {
    const Impl::Face& primary = impl_->faces[size_t(chain.front())];
    const float s = px / primary.upem;
    ascender = primary.ascender * s;
    // The descender is negative, so subtracting it adds depth. With 1000 units per em, ascender
    // 800, descender -200 and height 1200, 20 px gives a line height of 24 and an ascender of 16 +
    // (24 - 20) / 2 = 18.
    lineHeight = std::max(primary.height, primary.ascender - primary.descender) * s;
    // Half the line gap goes above the first line, so a line is centred in its line box.
    ascender += (lineHeight - (primary.ascender - primary.descender) * s) * 0.5f;
  }
  layout.lineHeight = lineHeight;
  // Empty text has no lines and zero size, though lineHeight and pixelSize are already set.
  if (rq.text.empty()) return layout;

  struct Line {
    size_t first, end;  // into layout.glyphs
    float width;
  };
  std::vector<Line> lines;
  const bool wrap = rq.wrap && rq.box.x > 0;

  size_t parStart = 0;
  // Less-or-equal lets a trailing newline open one more, empty paragraph: "a\n" makes two lines.
  while (parStart <= rq.text.size()) {
    size_t parEnd = rq.text.find('\n', parStart);
    if (parEnd == std::string_view::npos) parEnd = rq.text.size();
    std::string_view par = rq.text.substr(parStart, parEnd - parStart);
    if (!par.empty() && par.back() == '\r') par.remove_suffix(1);

    const std::vector<ShapedGlyph> shaped = Shape(par, rq.language, px);
    for (const ShapedGlyph& g : shaped)
      if (g.glyph == 0) ++layout.missingGlyphs;

    // Clusters: the units a line may break between.
    struct Cluster {
      size_t first, end;
      float width;
      uint32_t cp;
    };
    std::vector<Cluster> clusters;
    const std::vector<Codepoint> cps = DecodeUtf8(par);
    // Finds the character that starts a cluster, which alone decides the break rules for it. An
    // offset past the last character gives 0.
    auto cpAt = [&](uint32_t offset) {
      auto it = std::lower_bound(cps.begin(), cps.end(), offset,
                                 [](const Codepoint& c, uint32_t o) { return c.offset < o; });
      return it == cps.end() ? 0u : it->cp;
    };
    // Neighbouring glyphs with equal cluster values are joined, so a base and its stacked marks
    // never part at a line end: values 0, 0, 3 make two clusters.
    for (size_t g = 0; g < shaped.size(); ++g) {
      if (clusters.empty() || shaped[g].cluster != shaped[clusters.back().first].cluster)
        clusters.push_back({g, g, 0, cpAt(shaped[g].cluster)});
      clusters.back().end = g + 1;
      clusters.back().width += shaped[g].advance;
    }

    // Appends clusters [c0, c1) as one line. An empty range still adds a line, which is how blank
    // paragraphs take up height.
    auto emit = [&](size_t c0, size_t c1) {
      Line line{layout.glyphs.size(), layout.glyphs.size(), 0};
      float x = 0, visible = 0;
      for (size_t c = c0; c < c1; ++c) {
        for (size_t g = clusters[c].first; g < clusters[c].end; ++g) {
          const ShapedGlyph& sg = shaped[g];
          layout.glyphs.push_back({sg.face, sg.glyph, {x + sg.offset.x, sg.offset.y}});
          x += sg.advance;
        }
        if (!IsSpace(clusters[c].cp)) visible = x;  // trailing spaces take no room
      }
      line.end = layout.glyphs.size();
      line.width = visible;
      lines.push_back(line);
    };

    // Greedy wrapping: on overflow, go back to the last allowed break and measure again from
    // there. With 10 px clusters and a 50 px box, "aaa bbb" reaches 60 at the second b, so the
    // line ends before cluster 4 and the first b is measured anew.
    size_t lineStart = 0, c = 0, lastBreak = 0;
    float width = 0;
    while (c < clusters.size()) {
      const Cluster& cl = clusters[c];
      if (c > lineStart && !IsSpace(cl.cp) && !NoBreakBefore(cl.cp) &&
          (IsSpace(clusters[c - 1].cp) || IsCjk(cl.cp) || IsCjk(clusters[c - 1].cp) ||
           ThaiBreakBefore(cl.cp) || ThaiBreakAfter(clusters[c - 1].cp)))
        lastBreak = c;
      // A space never triggers a wrap, so it hangs past the edge and a wrapped line does not start
      // with one.
      if (wrap && c > lineStart && !IsSpace(cl.cp) && width + cl.width > rq.box.x) {
        // Without an allowed break the line is split before the cluster that does not fit. Either
        // way the split lies beyond lineStart, so the loop advances even when a single cluster is
        // wider than the box.
        const size_t at = lastBreak > lineStart ? lastBreak : c;
        emit(lineStart, at);
        lineStart = c = at;
        lastBreak = at;
        width = 0;
        continue;
      }
      width += cl.width;
      ++c;
    }
    emit(lineStart, clusters.size());
    parStart = parEnd + 1;
  }

  layout.lineCount = int(lines.size());
  for (const Line& l : lines) layout.size.x = std::max(layout.size.x, l.width);
  layout.size.y = float(lines.size()) * lineHeight;

  // An axis without a box size takes the text's own, so short lines still align against the widest
  // one.
  const Vec2 box{rq.box.x > 0 ? rq.box.x : layout.size.x, rq.box.y > 0 ? rq.box.y : layout.size.y};
  // Top edge of the text block, y up. For a box 100 high and text 40 high it is 100, 70 or 40 for
  // top, middle and bottom.
  float top = box.y;
  if (rq.alignV == TextAlignV::Middle) top = (box.y + layout.size.y) * 0.5f;
  if (rq.alignV == TextAlignV::Bottom) top = layout.size.y;
  for (size_t i = 0; i < lines.size(); ++i) {
    float x0 = 0;
    if (rq.alignH == TextAlignH::Center) x0 = (box.x - lines[i].width) * 0.5f;
    if (rq.alignH == TextAlignH::Right) x0 = box.x - lines[i].width;
    const float baseline = top - ascender - float(i) * lineHeight;
    for (size_t g = lines[i].first; g < lines[i].end; ++g) {
      layout.glyphs[g].pen.x += x0;
      layout.glyphs[g].pen.y += baseline;
    }
  }
  return layout;
}

const GlyphAtlas::Entry& TextEngine::Glyph(int face, uint32_t glyph, int pixelSize) {
  // Face in the top 16 bits, size in the next 16, glyph in the low 32: face 1 at 16 px with glyph
  // 5 is 0x0001001000000005.
  const uint64_t key = (uint64_t(uint32_t(face) & 0xFFFF) << 48) |
                       (uint64_t(uint32_t(pixelSize) & 0xFFFF) << 32) | glyph;
  if (const GlyphAtlas::Entry* e = atlas_.Find(key)) return *e;
  // Stays empty if the face index is out of range or FreeType fails, and is stored all the same,
  // so the glyph is not tried again at this size.
  GlyphBitmap bitmap;
  if (face >= 0 && face < faceCount()) {
    Impl::Face& f = impl_->faces[size_t(face)];
    if (f.currentPx != pixelSize && FT_Set_Pixel_Sizes(f.ft, 0, FT_UInt(pixelSize)) == 0)
      f.currentPx = pixelSize;
    // Light hinting moves outlines only vertically, so the shaper's advances still fit.
    if (f.currentPx == pixelSize &&
        FT_Load_Glyph(f.ft, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0 &&
        FT_Render_Glyph(f.ft->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bm = f.ft->glyph->bitmap;
      bitmap.width = int(bm.width);
      bitmap.height = int(bm.rows);
      bitmap.left = f.ft->glyph->bitmap_left;
      bitmap.top = f.ft->glyph->bitmap_top;
      // The bitmap belongs to the face's glyph slot and is overwritten by the next load, so the
      // pixels are copied out, row by row because pitch may exceed the width.
      bitmap.coverage.resize(size_t(bitmap.width) * size_t(bitmap.height));
      for (int row = 0; row < bitmap.height; ++row)
        std::copy_n(bm.buffer + std::ptrdiff_t(row) * bm.pitch, bitmap.width,
                    bitmap.coverage.begin() + std::ptrdiff_t(row) * bitmap.width);
    }
  }
  return atlas_.Add(key, bitmap);
}

}  // namespace qs
