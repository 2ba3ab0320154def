#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "engine/ui/text/text_engine.h"
#include "game/flow/display_texts.h"

namespace qs {
namespace {

TextEngine& Engine() {
  return TextEngine::Get();
}

size_t CodepointCount(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(Text, EveryDisplayTextOfEveryLanguageHasAllItsGlyphs) {
  DisplayTexts texts;
  std::string error;
  ASSERT_TRUE(texts.Load(AssetDir() + "/lang/texts.json", &error)) << error;
  ASSERT_EQ(texts.languages().size(), 12u);
  const char* fields[] = {"timeName",          "distanceName",     "angleName",
                          "containerName",     "allowedName",      "loadTruckName",
                          "unloadTruckName",   "skipName",         "shareName",
                          "waitLoadingName",   "levelName",        "lifeName",
                          "dropContainerName", "putContainerName", "stopTruckName",
                          "transparentName",   "rearSteerName",    "limitVisibilityName",
                          "combineGasName",    "pointName",        "levelEndSkipWatchName",
                          "damagedInfoName",   "watchName",        "repairName",
                          "pressName",         "spreaderHelpName"};
  int checked = 0;
  for (int lang = 0; lang < 12; ++lang) {
    const std::string& code = texts.languages()[size_t(lang)];
    for (const char* field : fields) {
      const std::string* s = texts.Get(field, lang);
      ASSERT_NE(s, nullptr) << field << " " << code;
      // Shaping works per paragraph; a display text may hold line breaks.
      size_t start = 0;
      while (start <= s->size()) {
        const size_t end = std::min(s->find('\n', start), s->size());
        const std::string line = s->substr(start, end - start);
        for (const ShapedGlyph& g : Engine().Shape(line, code, 24)) {
          EXPECT_GE(g.face, 0) << field << " " << code;
          EXPECT_NE(g.glyph, 0u) << field << " [" << code << "] \"" << line << "\" at byte "
                                 << g.cluster;
        }
        start = end + 1;
      }
      const TextLayout l = Engine().Layout({*s, code, 24, {300, 0}, true});
      EXPECT_EQ(l.missingGlyphs, 0) << field << " " << code;
      EXPECT_GE(l.lineCount, 1) << field << " " << code;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 12 * 26);
}

TEST(Text, EachLanguageUsesItsOwnFontFirst) {
  struct Case {
    const char* language;
    const char* sample;
    const char* family;
  } cases[] = {
      {"en", "Time", "DejaVu Sans"},
      {"ru", "Время", "DejaVu Sans"},
      {"tr", "Süre Açı", "DejaVu Sans"},
      {"zh", "时间", "WenQuanYi Micro Hei"},
      {"ko", "시간", "WenQuanYi Micro Hei"},
      {"ja", "タイム", "WenQuanYi Micro Hei"},
      {"th", "เวลา", "Loma"},
  };
  for (const Case& k : cases)
    for (const ShapedGlyph& g : Engine().Shape(k.sample, k.language, 20))
      EXPECT_EQ(Engine().faceFamily(g.face), k.family) << k.language;
}

TEST(Text, MissingCharactersComeFromTheNextFontOfTheChain) {
  // An English label holding a Chinese word and a Thai word.
  const std::vector<ShapedGlyph> g = Engine().Shape("Port 港 ท่า", "en", 20);
  std::set<std::string> families;
  for (const ShapedGlyph& s : g) {
    EXPECT_NE(s.glyph, 0u);
    families.insert(Engine().faceFamily(s.face));
  }
  EXPECT_EQ(families, (std::set<std::string>{"DejaVu Sans", "WenQuanYi Micro Hei", "Loma"}));
}

TEST(Text, ThaiIsShapedIntoClusters) {
  // Consonants carrying tone marks and vowels above and below.
  const std::string thai = "ไม่มีเครื่องจักรอื่นอยู่ใกล้พอ";
  const std::vector<ShapedGlyph> g = Engine().Shape(thai, "th", 32);
  std::set<uint32_t> clusters;
  for (const ShapedGlyph& s : g) clusters.insert(s.cluster);
  EXPECT_LT(clusters.size(), CodepointCount(thai));
  // Marks stack over their consonant instead of taking room of their own.
  int zeroAdvance = 0;
  for (const ShapedGlyph& s : g) zeroAdvance += s.advance == 0;
  EXPECT_GT(zeroAdvance, 3);
}

TEST(Text, LineBreaks) {
  struct Case {
    const char* text;
    int lines;
  } cases[] = {
      {"", 0},           {"one line", 1},     {"a\nb", 2},       {"a\n\nb", 3},
      {"trailing\n", 2}, {"crlf\r\nline", 2}, {"x\ny\nz\nw", 4},
  };
  for (const Case& k : cases) {
    const TextLayout l = Engine().Layout({k.text, "en", 20});
    EXPECT_EQ(l.lineCount, k.lines) << '"' << k.text << '"';
    EXPECT_NEAR(l.size.y, l.lineHeight * float(k.lines), 1e-3f) << '"' << k.text << '"';
  }
}

TEST(Text, WrappingKeepsLinesInsideTheBox) {
  struct Case {
    const char* language;
    const char* text;
  } cases[] = {
      {"en", "No other machine is close enough to switch to"},
      {"ja", "切り替えられる距離に他の機械がありません"},  // no spaces: breaks between characters
      {"th", "ไม่มีเครื่องจักรอื่นอยู่ใกล้พอที่จะสลับไปใช้"},            // no spaces: breaks between clusters
      {"de", "Keine andere Maschine ist nah genug zum Wechseln"},
  };
  for (const Case& k : cases) {
    const float width = 160;
    const TextLayout one = Engine().Layout({k.text, k.language, 24});
    const TextLayout wrapped = Engine().Layout({k.text, k.language, 24, {width, 0}, true});
    EXPECT_EQ(one.lineCount, 1) << k.language;
    EXPECT_GT(wrapped.lineCount, 1) << k.language;
    EXPECT_LE(wrapped.size.x, width + 0.01f) << k.language;
    EXPECT_EQ(wrapped.glyphs.size(), one.glyphs.size()) << k.language;
    // Off, the same box does not wrap.
    EXPECT_EQ(Engine().Layout({k.text, k.language, 24, {width, 0}, false}).lineCount, 1);
  }
  // English breaks at the space: "close" does not end up split.
  const TextLayout l = Engine().Layout({"aaaa bbbb", "en", 20, {70, 0}, true});
  ASSERT_EQ(l.lineCount, 2);
  EXPECT_EQ(l.glyphs[4].pen.y, l.glyphs[0].pen.y);  // the space stays on the first line
  EXPECT_LT(l.glyphs[5].pen.y, l.glyphs[0].pen.y);
  EXPECT_NEAR(l.glyphs[5].pen.x, 0, 0.5f);

  // Thai breaks at syllable edges: each new line starts on a leading vowel or after a vowel
  // that ends a syllable.
  const std::string th = "ไม่มีเครื่องจักรอื่นอยู่ใกล้พอที่จะสลับไปใช้";
  // Wide enough for the longest run between two such edges.
  const TextLayout t = Engine().Layout({th, "th", 24, {230, 0}, true});
  ASSERT_GT(t.lineCount, 1);
  const std::vector<ShapedGlyph> thShaped = Engine().Shape(th, "th", 24);
  ASSERT_EQ(thShaped.size(), t.glyphs.size());
  auto cpAt = [&](uint32_t offset) {
    const auto b0 = static_cast<unsigned char>(th[offset]);
    return ((b0 & 0x0F) << 12) | ((th[offset + 1] & 0x3F) << 6) | (th[offset + 2] & 0x3F);
  };
  for (size_t i = 1; i < t.glyphs.size(); ++i) {
    if (t.glyphs[i].pen.y < t.glyphs[i - 1].pen.y) {
      const uint32_t first = cpAt(thShaped[i].cluster);
      const uint32_t last = cpAt(thShaped[i - 1].cluster);
      EXPECT_TRUE((first >= 0x0E40 && first <= 0x0E44) || last == 0x0E30 || last == 0x0E33)
          << "line broken mid-syllable at glyph " << i;
    }
  }

  // Korean breaks between words too, not between syllables.
  const std::string ko = "전환할 수 있을 만큼 가까운 다른 장비가 없습니다";
  const TextLayout k = Engine().Layout({ko, "ko", 24, {250, 0}, true});
  ASSERT_GT(k.lineCount, 1);
  const std::vector<ShapedGlyph> shaped = Engine().Shape(ko, "ko", 24);
  ASSERT_EQ(shaped.size(), k.glyphs.size());
  for (size_t i = 1; i < k.glyphs.size(); ++i) {
    if (k.glyphs[i].pen.y < k.glyphs[i - 1].pen.y) {  // first glyph of a new line
      EXPECT_EQ(ko[shaped[i - 1].cluster], ' ') << "line broken inside a word at glyph " << i;
    }
  }
}

TEST(Text, Alignment) {
  const Vec2 box{400, 200};
  const TextLayout ref = Engine().Layout({"Angle", "en", 30});
  struct Case {
    TextAlignH h;
    TextAlignV v;
    float left;  // expected pen x of the first glyph
  } cases[] = {
      {TextAlignH::Left, TextAlignV::Top, 0},
      {TextAlignH::Center, TextAlignV::Middle, (box.x - ref.size.x) / 2},
      {TextAlignH::Right, TextAlignV::Bottom, box.x - ref.size.x},
  };
  float lastBaseline = 1e9f;
  for (const Case& k : cases) {
    const TextLayout l = Engine().Layout({"Angle", "en", 30, box, false, k.h, k.v});
    ASSERT_FALSE(l.glyphs.empty());
    EXPECT_NEAR(l.glyphs[0].pen.x, k.left, 0.01f);
    // Top, then middle, then bottom: each baseline lower than the one before, all inside.
    EXPECT_LT(l.glyphs[0].pen.y, lastBaseline);
    EXPECT_GT(l.glyphs[0].pen.y, 0);
    EXPECT_LT(l.glyphs[0].pen.y, box.y);
    lastBaseline = l.glyphs[0].pen.y;
  }
}

TEST(Text, BrokenUtf8ShowsReplacementSigns) {
  struct Case {
    std::string text;
    size_t glyphs;
  } cases[] = {
      {"ab\xff", 3},     // a stray byte
      {"a\xe0\xb8", 3},  // a sequence cut short at the end: one sign per byte
      {"\xc3\x28x", 3},  // a lead byte followed by a non-continuation byte
  };
  for (const Case& k : cases) {
    const std::vector<ShapedGlyph> g = Engine().Shape(k.text, "en", 20);
    EXPECT_EQ(g.size(), k.glyphs);
    for (const ShapedGlyph& s : g) EXPECT_NE(s.glyph, 0u);
  }
}

TEST(Text, UnavailableFontsDegradeWithoutFailing) {
  auto source = std::make_unique<FontFileSource>();
  source->Add("DejaVu Sans", "/nonexistent/font.ttf");
  TextEngine engine(std::move(source));
  const TextLayout l = engine.Layout({"Time", "en", 20});
  EXPECT_EQ(l.missingGlyphs, 4);
  EXPECT_EQ(l.lineCount, 1);
  EXPECT_TRUE(engine.ChainFaces("en").empty());
}

TEST(Text, AFontFileThatArrivesLaterIsUsedAfterARetry) {
  // The browser build fetches its CJK font while the game already runs.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qs_late_font";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path late = dir / "Loma.ttf";
  auto source = std::make_unique<FontFileSource>();
  source->Add("Loma", late.string());
  TextEngine engine(std::move(source));
  EXPECT_EQ(engine.Layout({"เวลา", "th", 20}).missingGlyphs, 4);
  std::filesystem::copy_file("/usr/share/fonts/truetype/tlwg/Loma.ttf", late);
  EXPECT_EQ(engine.Layout({"เวลา", "th", 20}).missingGlyphs, 4) << "a miss is remembered";
  engine.RetryMissingFonts();
  EXPECT_EQ(engine.Layout({"เวลา", "th", 20}).missingGlyphs, 0);
  EXPECT_EQ(engine.faceCount(), 1);
  engine.RetryMissingFonts();  // a loaded face is kept, not loaded twice
  EXPECT_EQ(engine.Layout({"เวลา", "th", 20}).missingGlyphs, 0);
  EXPECT_EQ(engine.faceCount(), 1);
  std::filesystem::remove_all(dir);
}

TEST(Text, FontFilesByPathServeLikeFontconfig) {
  // What the browser build does: fixed files, no fontconfig.
  auto source = std::make_unique<FontFileSource>();
  source->Add("Loma", "/usr/share/fonts/truetype/tlwg/Loma.ttf");
  TextEngine engine(std::move(source));
  const TextLayout l = engine.Layout({"เวลา", "th", 20});
  EXPECT_EQ(l.missingGlyphs, 0);
  EXPECT_EQ(engine.faceCount(), 1);
}

}  // namespace
}  // namespace qs
