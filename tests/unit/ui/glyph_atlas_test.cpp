/*
 * Feeds the glyph atlas bitmaps of one uniform value, so a single texel is enough to tell whose
 * pixels landed where. The first test checks packing on the CPU pages alone. The second runs Sync
 * against recording overlays and compares their textures with those pages byte for byte. Sync must
 * follow Add, because only then do new texels reach an overlay.
 */
#include <gtest/gtest.h>

#include "engine/ui/text/glyph_atlas.h"
#include "recording_overlay.h"

namespace qs {
namespace {

GlyphBitmap Bitmap(int w, int h, uint8_t value) {
  GlyphBitmap b;
  b.width = w;
  b.height = h;
  b.left = 1;
  b.top = h;
  b.coverage.assign(size_t(w) * h, value);
  return b;
}

// Four bytes per texel with alpha last: x = 2, y = 1 reads byte (kPageSize + 2) * 4 + 3.
uint8_t AlphaAt(const std::vector<uint8_t>& rgba, int x, int y) {
  return rgba[(size_t(y) * GlyphAtlas::kPageSize + size_t(x)) * 4 + 3];
}

TEST(GlyphAtlas, PacksWithoutOverlapAndGrowsByPages) {
  GlyphAtlas atlas;
  std::vector<std::pair<uint64_t, GlyphAtlas::Entry>> added;
  uint32_t seed = 7;
  for (uint64_t key = 1; key <= 900; ++key) {
    // A fixed seed gives the same sizes on every run, and the unsigned product wraps by
    // definition. Both sides fall in 4 to 63.
    seed = seed * 1103515245u + 12345u;
    const int w = 4 + int(seed >> 16) % 60, h = 4 + int(seed >> 8) % 60;
    added.push_back({key, atlas.Add(key, Bitmap(w, h, uint8_t(key % 250 + 1)))});
  }
  ASSERT_GE(atlas.pageCount(), 2);
  for (size_t i = 0; i < added.size(); ++i) {
    const GlyphAtlas::Entry& a = added[i].second;
    ASSERT_GE(a.page, 0);
    EXPECT_GE(a.x, 0);
    EXPECT_GE(a.y, 0);
    EXPECT_LE(a.x + a.width, GlyphAtlas::kPageSize);
    EXPECT_LE(a.y + a.height, GlyphAtlas::kPageSize);
    // The stored texels are the glyph's.
    const auto& px = atlas.pagePixels(a.page);
    const uint8_t v = uint8_t(added[i].first % 250 + 1);
    EXPECT_EQ(AlphaAt(px, a.x, a.y), v);
    EXPECT_EQ(AlphaAt(px, a.x + a.width - 1, a.y + a.height - 1), v);
    for (size_t j = i + 1; j < added.size(); ++j) {
      const GlyphAtlas::Entry& b = added[j].second;
      if (a.page != b.page) continue;
      // Two glyphs are apart if a gap of kPadding separates them along at least one axis. A glyph
      // at x = 0 and 10 wide needs its right neighbour at 10 + kPadding or beyond.
      const bool apart = a.x + a.width + GlyphAtlas::kPadding <= b.x ||
                         b.x + b.width + GlyphAtlas::kPadding <= a.x ||
                         a.y + a.height + GlyphAtlas::kPadding <= b.y ||
                         b.y + b.height + GlyphAtlas::kPadding <= a.y;
      ASSERT_TRUE(apart) << "glyphs " << added[i].first << " and " << added[j].first;
    }
  }
  // A key already there is not stored twice; a bitmap larger than a page is stored as empty.
  const int pages = atlas.pageCount();
  // Keys start at 1, so key 5 is added[4].
  EXPECT_EQ(atlas.Add(5, Bitmap(10, 10, 1)).x, added[4].second.x);
  EXPECT_EQ(atlas.Add(5000, Bitmap(GlyphAtlas::kPageSize + 1, 8, 1)).page, -1);
  EXPECT_EQ(atlas.pageCount(), pages);
}

TEST(GlyphAtlas, OverlayTexturesFollowTheCpuPages) {
  GlyphAtlas atlas;
  test::RecordingOverlay overlay({64, 64});
  atlas.Add(1, Bitmap(20, 30, 200));
  atlas.Sync(overlay);
  ASSERT_EQ(overlay.textures.size(), 1u);
  // Added after the texture exists: reaches it by an update, not by a new texture.
  const GlyphAtlas::Entry e = atlas.Add(2, Bitmap(10, 12, 90));
  atlas.Sync(overlay);
  ASSERT_EQ(overlay.textures.size(), 1u);
  EXPECT_EQ(overlay.textures.at(atlas.texture(0)).rgba, atlas.pagePixels(0));
  EXPECT_EQ(AlphaAt(overlay.textures.at(atlas.texture(0)).rgba, e.x + 3, e.y + 3), 90);

  // A second overlay gets every page afresh.
  test::RecordingOverlay other({64, 64});
  atlas.Sync(other);
  ASSERT_EQ(other.textures.size(), 1u);
  EXPECT_EQ(other.textures.at(atlas.texture(0)).rgba, atlas.pagePixels(0));
  // Declared later, the overlay is destroyed before the atlas, so the atlas drops it while it
  // still exists.
  atlas.Forget(other);
}

}  // namespace
}  // namespace qs
