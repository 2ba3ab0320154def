// Floors take their texture in world coordinates, so neighbouring and crossing pieces of the
// same floor meet without a seam, and a large-scale vertex tint (per tessellation corner)
// breaks up the texture's repeat. Paint is laid as short pieces, each taking a different
// stretch of its worn strip, so no two lines wear alike; a piece whose middle lies on another
// lane is left out, which opens the lines where lanes cross as real markings are.
#include "game/scenes/scenery_ground.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

#include "engine/render/mesh.h"
#include "game/levels/yard_data.h"
#include "game/scenes/scenery_textures.h"

namespace qs::scenery {
namespace {

// Paint measures, metres: real yards use 10 to 15 cm lines.
struct PaintMeasures {
  static constexpr float kLineWidth = 0.2f, kEdgeInset = 0.35f;
  static constexpr float kPiece = 12.0f;             // length of one solid piece
  static constexpr float kDash = 3.0f, kGap = 5.0f;  // dashed dividers
  static constexpr float kTrafficLane = 6.0f;  // a wide lane is cut into lanes about this wide
  static constexpr float kArrowEvery = 60.0f;
  static constexpr float kBayPitch = 12.77f, kBayStart = 0.31f;  // a pad's slots from its end
  static constexpr float kGlyphW = 1.3f, kGlyphH = 1.9f, kGlyphPitch = 1.55f;
  static constexpr float kLabelOut = 2.6f;        // the label's middle beyond the pad's end
  static constexpr float kQuayLineInland = 1.8f;  // the yellow safety line along the quay edge
};
using P = PaintMeasures;

Vec4 Tinted(const Vec4& tint, float variation, float x, float z) {
  const float big = WorldNoise(x / 70.0f, z / 70.0f, 31) * 2.0f - 1.0f;
  const float mid = WorldNoise(x / 23.0f, z / 23.0f, 32) * 2.0f - 1.0f;
  const float k = 1.0f + variation * (0.7f * big + 0.3f * mid);
  return Vec4(Vec3(tint) * k, 1.0f);
}

void Triangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
  const Vec3 u = m.vertices[b].position - m.vertices[a].position;
  const Vec3 v = m.vertices[c].position - m.vertices[a].position;
  // Faces up: cross(b - a, c - a) must point along +Y.
  if (u.z * v.x - u.x * v.z < 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// A flat floor over a footprint, tessellated in cells, textured in world coordinates.
template <class TintFn>
void AppendFloor(Mesh& m, const Footprint& f, float y, float tile, float cell, TintFn tint) {
  const Vec2 along = f.Along(), across = f.Across();
  const float len = f.Length(), wid = f.Width();
  const int na = std::max(1, int(std::ceil(len / cell))),
            nb = std::max(1, int(std::ceil(wid / cell)));
  const uint32_t base = uint32_t(m.vertices.size());
  for (int j = 0; j <= na; ++j)
    for (int i = 0; i <= nb; ++i) {
      const Vec2 p = f.centre + along * (len * (float(j) / float(na) - 0.5f)) +
                     across * (wid * (float(i) / float(nb) - 0.5f));
      Vertex v;
      v.position = Vec3(p.x, y, p.y);
      // u against x keeps the picture the right way round seen from above.
      v.uv = Vec2(-p.x, p.y) / tile;
      v.color = PackColor(tint(p.x, p.y));
      m.vertices.push_back(v);
    }
  for (int j = 0; j < na; ++j)
    for (int i = 0; i < nb; ++i) {
      const uint32_t a = base + uint32_t(j * (nb + 1) + i), b = a + uint32_t(nb + 1);
      Triangle(m, a, b, b + 1);
      Triangle(m, a, b + 1, a + 1);
    }
}

// One quad of paint: from `a` to `b` on the ground, `width` wide, taking the atlas rectangle
// `uv` (u across the piece, v0..v1 along it, bottom to top).
void AppendQuad(Mesh& m, const Vec2& a, const Vec2& b, float width, float y, const Vec4& uv,
                uint32_t colour) {
  const Vec2 d = glm::normalize(b - a);
  // Seen from above with `d` as the picture's up, its right is this way (see AppendFloor).
  const Vec2 right(-d.y, d.x);
  const Vec2 h = right * (width * 0.5f);
  const uint32_t base = uint32_t(m.vertices.size());
  const Vec2 corners[4] = {a - h, a + h, b + h, b - h};
  const Vec2 uvs[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
  for (int i = 0; i < 4; ++i) {
    Vertex v;
    v.position = Vec3(corners[i].x, y, corners[i].y);
    v.uv = uvs[i];
    v.color = colour;
    m.vertices.push_back(v);
  }
  Triangle(m, base, base + 1, base + 2);
  Triangle(m, base, base + 2, base + 3);
}

struct Lane {
  Footprint f;
};

// What lays the paint: every piece goes through Piece, which both the mesh and the checks use.
class Painter {
 public:
  Painter(const YardData& yard, Mesh* mesh, std::vector<PaintPiece>* pieces, float y)
      : yard_(yard), mesh_(mesh), pieces_(pieces), y_(y) {
    for (const SurfaceData& s : yard.surfaces)
      if (s.kind == "lane") lanes_.push_back({Of(s.area)});
  }

  void Run(const LandLayout* land) {
    for (size_t i = 0; i < lanes_.size(); ++i) LaneLines(i);
    int fallback = 0;
    for (const SurfaceData& s : yard_.surfaces) {
      const Footprint f = Of(s.area);
      if (s.kind == "pad" && IsStackPad(s.kind, f)) {
        PadLines(f);
        const std::string label = BlockLabel(s.name, "R" + std::to_string(++fallback));
        for (float end : {-1.0f, 1.0f}) Label(f, end, label);
      }
    }
    if (land)
      for (const QuayEdge& q : land->quays)
        Line(q.At(q.from + 2.0f, P::kQuayLineInland), q.At(q.to - 2.0f, P::kQuayLineInland),
             MarkingAtlas::kYellowLine, -1, 0);
  }

 private:
  bool OnOtherLane(const Vec2& p, int except) const {
    for (size_t i = 0; i < lanes_.size(); ++i)
      if (int(i) != except && lanes_[i].f.Contains(p, -0.2f)) return true;
    return false;
  }

  uint32_t Grime(const Vec2& p) const {
    const float k = 0.82f + 0.18f * WorldNoise(p.x / 9.0f, p.y / 9.0f, 41);
    return PackColor({k, k, k, 1});
  }

  void Piece(const Vec2& a, const Vec2& b, float width, const Vec4& uv, int kind) {
    if (pieces_) pieces_->push_back({(a + b) * 0.5f, kind});
    if (mesh_) AppendQuad(*mesh_, a, b, width, y_, uv, Grime((a + b) * 0.5f));
  }

  // A solid line cut into pieces; a piece lying on a lane other than `lane` is left out.
  void Line(const Vec2& a, const Vec2& b, const Vec4& strip, int lane, int kind,
            float width = P::kLineWidth) {
    const float len = glm::length(b - a);
    if (len < 0.1f) return;
    const Vec2 d = (b - a) / len;
    for (float t = 0.0f; t < len; t += P::kPiece) {
      const float e = std::min(len, t + P::kPiece);
      const Vec2 p0 = a + d * t, p1 = a + d * e;
      if (lane != -2 && OnOtherLane((p0 + p1) * 0.5f, lane)) continue;
      // Each piece a different stretch of the strip, so the wear does not repeat.
      const float share = (e - t) / P::kPiece * 0.5f;
      const float v0 = 0.5f * WorldNoise(p0.x * 0.37f, p0.y * 0.37f, 43);
      Piece(p0, p1, width, {strip.x, v0, strip.z, v0 + share}, kind);
    }
  }

  void Dashed(const Vec2& a, const Vec2& b, const Vec4& strip, int lane) {
    const float len = glm::length(b - a);
    const Vec2 d = (b - a) / len;
    for (float t = P::kGap * 0.5f; t + P::kDash <= len; t += P::kDash + P::kGap) {
      const Vec2 p0 = a + d * t, p1 = a + d * (t + P::kDash);
      if (OnOtherLane((p0 + p1) * 0.5f, lane)) continue;
      const float v0 = 0.6f * WorldNoise(p0.x * 0.37f, p0.y * 0.37f, 44);
      Piece(p0, p1, P::kLineWidth, {strip.x, v0, strip.z, v0 + 0.3f}, 0);
    }
  }

  void LaneLines(size_t i) {
    const Footprint& f = lanes_[i].f;
    const Vec2 A = f.Along(), C = f.Across();
    const float len = f.Length(), wid = f.Width();
    const Vec2 s = f.centre - A * (len * 0.5f), e = f.centre + A * (len * 0.5f);
    const float edge = wid * 0.5f - P::kEdgeInset;
    for (float side : {-1.0f, 1.0f})
      Line(s + C * (side * edge), e + C * (side * edge), MarkingAtlas::kWhiteLine, int(i), 0);
    if (wid < 10.0f) {
      // A narrow lane: one dashed yellow line down its middle.
      Dashed(s, e, MarkingAtlas::kYellowLine, int(i));
      return;
    }
    const int n = std::clamp(int(std::lround(wid / P::kTrafficLane)), 2, 6);
    const float inner = 2.0f * edge;
    for (int k = 1; k < n; ++k) {
      const float off = -edge + inner * float(k) / float(n);
      const bool middle = n % 2 == 0 && k == n / 2;
      if (middle)
        Line(s + C * off, e + C * off, MarkingAtlas::kYellowLine, int(i), 0);
      else
        Dashed(s + C * off, e + C * off, MarkingAtlas::kWhiteLine, int(i));
    }
    // Direction arrows, keeping to the right: lanes on the +C half run along +A.
    const Vec4 arrow = MarkingAtlas::Glyph('>');
    for (int k = 0; k < n; ++k) {
      const float off = -edge + inner * (float(k) + 0.5f) / float(n);
      const bool forward = off > 0.0f;
      for (float t = P::kArrowEvery * 0.5f; t < len - 4.0f; t += P::kArrowEvery) {
        const Vec2 mid = s + A * t + C * off;
        if (OnOtherLane(mid, int(i))) continue;
        const Vec2 d = forward ? A : -A;
        Piece(mid - d * 2.2f, mid + d * 2.2f, 1.5f, arrow, 2);
      }
    }
  }

  // A stack pad's slots: its long edges and a bay line across at each end of every slot.
  void PadLines(const Footprint& f) {
    const Vec2 A = f.Along(), C = f.Across();
    const float len = f.Length(), wid = f.Width();
    const Vec2 s = f.centre - A * (len * 0.5f), e = f.centre + A * (len * 0.5f);
    const float edge = wid * 0.5f - 0.1f;
    for (float side : {-1.0f, 1.0f})
      Line(s + C * (side * edge), e + C * (side * edge), MarkingAtlas::kWhiteLine, -2, 1, 0.12f);
    for (float t = P::kBayStart; t <= len - P::kBayStart + 0.01f; t += P::kBayPitch) {
      const Vec2 mid = s + A * t;
      Line(mid - C * edge, mid + C * edge, MarkingAtlas::kWhiteLine, -2, 1, 0.12f);
    }
  }

  // The block's lettering on the lane beyond the pad's end `end` (-1 start, +1 far end), read
  // from that lane facing the block.
  void Label(const Footprint& f, float end, const std::string& text) {
    const Vec2 A = f.Along();
    const Vec2 out = A * end;
    const Vec2 mid = f.centre + out * (f.Length() * 0.5f + P::kLabelOut);
    const Vec2 up = -out;
    // The reader's right, seen from above with `up` as the picture's up (see AppendQuad).
    const Vec2 right(-up.y, up.x);
    const float w = float(text.size() - 1) * P::kGlyphPitch;
    for (size_t i = 0; i < text.size(); ++i) {
      const Vec4 uv = MarkingAtlas::Glyph(text[i]);
      if (uv.z <= uv.x) continue;
      const Vec2 c = mid + right * (float(i) * P::kGlyphPitch - w * 0.5f);
      Piece(c - up * (P::kGlyphH * 0.5f), c + up * (P::kGlyphH * 0.5f), P::kGlyphW, uv, 2);
    }
  }

  const YardData& yard_;
  Mesh* mesh_;
  std::vector<PaintPiece>* pieces_;
  float y_;
  std::vector<Lane> lanes_;
};

}  // namespace

bool IsStackPad(const std::string& kind, const Footprint& f) {
  return kind == "pad" && f.Length() >= 100.0f && f.Width() < 20.0f;
}

std::string BlockLabel(const std::string& name, const std::string& fallback) {
  if (name.rfind("pad", 0) != 0 || name.size() < 4 || !std::isdigit(uint8_t(name[3])))
    return fallback;
  size_t i = 3;
  int block = 0;
  while (i < name.size() && std::isdigit(uint8_t(name[i]))) block = block * 10 + (name[i++] - '0');
  if (block < 1 || block > 26) return fallback;
  std::string out(1, char('A' + block - 1));
  if (i < name.size() && name[i] == '_') out += name.substr(i + 1);
  for (char c : out)
    if (!std::isalnum(uint8_t(c))) return fallback;
  return out;
}

FloorMeshes BuildFloors(const YardData& yard, const LandLayout& land, float g,
                        const FloorLook& look) {
  FloorMeshes out;
  out.asphalt = std::make_shared<Mesh>("yard asphalt");
  out.concrete = std::make_shared<Mesh>("yard concrete");
  out.paint = std::make_shared<Mesh>("yard paint");

  // The land: the yard's old asphalt, turning to rough ground past the yard's edge.
  const Rect& y = land.yard;
  const Rect& l = land.land;
  auto landTint = [&](float x, float z) {
    const float dx = std::max({y.x0 - x, x - y.x1, 0.0f}),
                dz = std::max({y.z0 - z, z - y.z1, 0.0f});
    const float past = std::clamp((std::max(dx, dz) - 30.0f) / 80.0f, 0.0f, 1.0f);
    const Vec4 t = look.landTint + (look.outerTint - look.landTint) * past;
    return Tinted(t, look.variation * (1.0f + past), x, z);
  };
  // Each floor is gathered with its height first and laid highest first: a merged mesh draws
  // in its own order, and the layers underneath then fail the depth test instead of being
  // shaded and painted over (a software rasteriser pays for every covered pixel).
  struct Piece {
    float lift;
    bool concrete;
    Footprint f;
    std::function<Vec4(float, float)> tint;
    float tile, cell;
  };
  std::vector<Piece> pieces;
  const Footprint whole{Vec2((l.x0 + l.x1) * 0.5f, (l.z0 + l.z1) * 0.5f),
                        Vec2((l.x1 - l.x0) * 0.5f, (l.z1 - l.z0) * 0.5f), 0.0f};
  pieces.push_back({0.0f, false, whole, landTint, look.asphaltTile, look.landCell});
  int lane = 0;
  for (const SurfaceData& s : yard.surfaces) {
    const Footprint f = Of(s.area);
    auto tint = [&look](const Vec4& t) {
      return [&look, t](float x, float z) { return Tinted(t, look.variation, x, z); };
    };
    if (s.kind == "lane") {
      const float lift =
          FloorHeights::kLane + FloorHeights::kLaneStep * float(lane++ % FloorHeights::kLaneLevels);
      pieces.push_back({lift, false, f, tint(look.laneTint), look.asphaltTile, look.cell});
    } else if (s.kind == "pad") {
      const bool wide = s.area.size.x * s.area.size.z > 20000.0f;
      if (wide)
        pieces.push_back({FloorHeights::kWidePad, false, f, landTint, look.asphaltTile, look.cell});
      else
        pieces.push_back(
            {FloorHeights::kPad, true, f, tint(look.padTint), look.concreteTile, look.cell});
    } else if (s.kind == "quay") {
      const bool strip = f.Width() < 2.0f;
      pieces.push_back({strip ? FloorHeights::kQuayStrip : FloorHeights::kQuay, true, f,
                        tint(look.quayTint), look.concreteTile, look.cell});
    }
  }
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const Piece& a, const Piece& b) { return a.lift > b.lift; });
  for (const Piece& p : pieces)
    AppendFloor(p.concrete ? *out.concrete : *out.asphalt, p.f, g + p.lift, p.tile, p.cell, p.tint);
  Painter(yard, out.paint.get(), nullptr, g + FloorHeights::kPaint).Run(&land);
  for (auto* m : {&out.asphalt, &out.concrete, &out.paint}) (*m)->Touch();
  return out;
}

std::vector<PaintPiece> PaintPieces(const YardData& yard) {
  std::vector<PaintPiece> out;
  Painter(yard, nullptr, &out, 0.0f).Run(nullptr);
  return out;
}

}  // namespace qs::scenery
