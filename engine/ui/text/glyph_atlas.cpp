/*
 * Packs glyph coverage bitmaps into square RGBA pages and hands the pages to an Overlay as
 * textures. Add places a glyph on the last page, or on a new one, and widens that page's dirty
 * band. Sync later uploads the bands, so it has to run after Add before new glyphs can be drawn.
 */
#include "engine/ui/text/glyph_atlas.h"

#include <algorithm>

namespace qs {

GlyphAtlas::~GlyphAtlas() = default;

// Fills a shelf from left to right; when w no longer fits, the next shelf starts below the tallest
// glyph of this one. If kPageSize were 512, a 20-wide glyph at cursorX 500 would open a new shelf.
bool GlyphAtlas::place(Page& p, int w, int h, int* x, int* y) {
  if (p.cursorX + w > kPageSize) {
    p.shelfY += p.shelfHeight;
    p.shelfHeight = 0;
    p.cursorX = 0;
  }
  if (p.shelfY + h > kPageSize || w > kPageSize) return false;
  *x = p.cursorX;
  *y = p.shelfY;
  p.cursorX += w;
  p.shelfHeight = std::max(p.shelfHeight, h);
  return true;
}

const GlyphAtlas::Entry& GlyphAtlas::Add(uint64_t key, const GlyphBitmap& bitmap) {
  if (auto it = entries_.find(key); it != entries_.end()) return it->second;
  Entry e;
  e.left = bitmap.left;
  e.top = bitmap.top;
  e.width = bitmap.width;
  e.height = bitmap.height;
  const int w = bitmap.width + kPadding, h = bitmap.height + kPadding;
  // A blank glyph, such as a space, or one too big for a page gets an entry with its metrics but
  // no place in a page.
  if (bitmap.width > 0 && bitmap.height > 0 && w <= kPageSize && h <= kPageSize) {
    int x = 0, y = 0;
    if (pages_.empty() || !place(pages_.back(), w, h, &x, &y)) {
      Page fresh;
      fresh.rgba.assign(size_t(kPageSize) * kPageSize * 4, 0);
      // White everywhere, so bilinear filtering at a glyph's rim only fades alpha.
      for (size_t i = 0; i < fresh.rgba.size(); i += 4)
        fresh.rgba[i] = fresh.rgba[i + 1] = fresh.rgba[i + 2] = 255;
      fresh.dirtyTop = 0;
      fresh.dirtyBottom = kPageSize;
      pages_.push_back(std::move(fresh));
      place(pages_.back(), w, h, &x, &y);
    }
    Page& p = pages_.back();
    for (int row = 0; row < bitmap.height; ++row)
      for (int col = 0; col < bitmap.width; ++col)
        p.rgba[(size_t(y + row) * kPageSize + size_t(x + col)) * 4 + 3] =
            bitmap.coverage[size_t(row) * size_t(bitmap.width) + size_t(col)];
    // Equal bounds mean a clean page. Otherwise the band grows to cover both: 10 to 30 joined with
    // a glyph 12 high at 40 becomes 10 to 52.
    if (p.dirtyTop == p.dirtyBottom) {
      p.dirtyTop = y;
      p.dirtyBottom = y + bitmap.height;
    } else {
      p.dirtyTop = std::min(p.dirtyTop, y);
      p.dirtyBottom = std::max(p.dirtyBottom, y + bitmap.height);
    }
    e.page = int(pages_.size()) - 1;
    e.x = x;
    e.y = y;
  }
  return entries_.emplace(key, e).first->second;
}

const GlyphAtlas::Entry* GlyphAtlas::Find(uint64_t key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

void GlyphAtlas::Sync(Overlay& overlay) {
  if (overlay_ != &overlay) {
    // Handles of another overlay mean nothing here; start every page over.
    overlay_ = &overlay;
    for (Page& p : pages_) {
      p.texture = 0;
      p.dirtyTop = 0;
      p.dirtyBottom = kPageSize;
    }
  }
  for (Page& p : pages_) {
    if (!p.texture) {
      p.texture = overlay.CreateTexture(kPageSize, kPageSize, p.rgba.data());
    } else if (p.dirtyBottom > p.dirtyTop) {
      // Rows are contiguous in the page, so a band of full rows needs no copy.
      overlay.UpdateTexture(p.texture, 0, p.dirtyTop, kPageSize, p.dirtyBottom - p.dirtyTop,
                            p.rgba.data() + size_t(p.dirtyTop) * kPageSize * 4);
    }
    p.dirtyTop = p.dirtyBottom = 0;
  }
}

// Gives 0 until Sync has created the page's texture.
TextureHandle GlyphAtlas::texture(int page) const {
  return page >= 0 && page < int(pages_.size()) ? pages_[size_t(page)].texture : 0;
}

}  // namespace qs
