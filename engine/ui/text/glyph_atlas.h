// Glyph atlas: rasterised glyphs packed into RGBA pages (white, coverage in alpha), uploaded to
// the overlay lazily.
//
// Pages are filled shelf by shelf and never repacked, so an entry's place is stable for the life
// of the atlas; a page that is full is left as it is and a new page is started. The CPU copy is
// the master: textures are made on first use by an overlay and only the rows changed since the
// last upload are sent again. A different overlay (a new renderer) gets all pages afresh.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "engine/render/overlay.h"

namespace qs {

struct GlyphBitmap {
  int width = 0, height = 0;
  int left = 0, top = 0;          // from the pen position to the bitmap's left and top edges
  std::vector<uint8_t> coverage;  // width * height, top row first
};

class GlyphAtlas {
 public:
  static constexpr int kPageSize = 512;
  static constexpr int kPadding = 1;  // empty texels between glyphs, so filtering never bleeds

  struct Entry {
    int page = -1;                            // -1: nothing to draw (a space)
    int x = 0, y = 0, width = 0, height = 0;  // texels; y counts from the page's top row
    int left = 0, top = 0;
  };

  ~GlyphAtlas();
  // Adds a glyph under its key; returns the stored entry (a bitmap larger than a page is stored
  // as empty rather than failing the text around it).
  const Entry& Add(uint64_t key, const GlyphBitmap& bitmap);
  const Entry* Find(uint64_t key) const;

  // Makes every page's texture current for this overlay and returns page textures by index.
  void Sync(Overlay& overlay);
  TextureHandle texture(int page) const;
  // After this, the next Sync makes every page afresh (see UiCanvas::OverlayGone).
  void Forget(Overlay& overlay) {
    if (overlay_ == &overlay) overlay_ = nullptr;
  }
  int pageCount() const { return int(pages_.size()); }
  const std::vector<uint8_t>& pagePixels(int page) const { return pages_.at(size_t(page)).rgba; }

 private:
  struct Page {
    std::vector<uint8_t> rgba;
    int shelfY = 0, shelfHeight = 0, cursorX = 0;
    int dirtyTop = 0, dirtyBottom = 0;  // rows not yet uploaded: [top, bottom)
    TextureHandle texture = 0;
  };
  bool place(Page& p, int w, int h, int* x, int* y);

  std::vector<Page> pages_;
  std::map<uint64_t, Entry> entries_;
  Overlay* overlay_ = nullptr;
};

}  // namespace qs
