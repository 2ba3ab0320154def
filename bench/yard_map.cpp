// yard_map: a labelled top-down map of the yard file, as a PNG.
//
//   yard_map [--yard FILE] --png OUT.png
//
// Everything is drawn on the CPU: a small even-odd polygon filler with 4x4 coverage per pixel
// (boxes, lines, arrows and rings are all polygons), and labels from the game's text engine,
// whose glyph atlas keeps its pages in memory, so no window or GL context is needed. North (+Z)
// is up, east (+X) to the right.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "engine/ui/text/text_engine.h"
#include "game/flow/display_texts.h"
#include "game/levels/container_templates.h"
#include "game/levels/yard_data.h"

namespace qs {
namespace {

// Every conversion from metres goes through this scale, so 25 m is 125 pixels. Font sizes, line
// widths and many label offsets are in pixels and do not follow it.
constexpr float kPixelsPerMetre = 5.0f;
// Pixels left free on all four sides of the playing area; MapView and the canvas size in DrawMap
// must both include it.
constexpr int kMargin = 60;

using Contour = std::vector<Vec2>;

// Channels run from 0 to 1; ToImage turns them into bytes.
struct Colour {
  float r, g, b;
};
constexpr Colour kInk{0.08f, 0.08f, 0.09f}, kWhite{1.0f, 1.0f, 1.0f};

// Keeps three floats per pixel, row by row from the top, so many translucent layers can be blended
// without rounding to bytes in between.
class Canvas {
 public:
  Canvas(int w, int h, Colour bg) : w_(w), h_(h), rgb_(size_t(w) * size_t(h) * 3) {
    for (size_t i = 0; i < rgb_.size(); i += 3) {
      rgb_[i] = bg.r;
      rgb_[i + 1] = bg.g;
      rgb_[i + 2] = bg.b;
    }
  }
  int width() const { return w_; }
  int height() const { return h_; }

  // Mixes the pixel towards c by a. Pixels off the canvas are dropped, so callers can draw labels
  // and shapes across the edge without clipping them first.
  void Blend(int x, int y, Colour c, float a) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0.0f) return;
    float* p = &rgb_[(size_t(y) * size_t(w_) + size_t(x)) * 3];
    // Summed coverage can creep above 1 by rounding, which would push the colour past c.
    a = std::min(a, 1.0f);
    p[0] += (c.r - p[0]) * a;
    p[1] += (c.g - p[1]) * a;
    p[2] += (c.b - p[2]) * a;
  }

  // Even-odd fill of one or more contours in pixel coordinates, 4 x 4 samples a pixel.
  void Fill(const std::vector<Contour>& contours, Colour c, float alpha = 1.0f) {
    // The box starts inside out. With no points it stays that way, x0 ends up above x1 and the
    // fill returns early, which is what makes the empty contour from Segment harmless.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const Contour& k : contours)
      for (const Vec2& p : k) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
      }
    // Clipping to the canvas here keeps the loops and the coverage row small for shapes that lie
    // partly outside.
    const int x0 = std::max(0, int(std::floor(minX))), x1 = std::min(w_ - 1, int(std::ceil(maxX)));
    const int y0 = std::max(0, int(std::floor(minY))), y1 = std::min(h_ - 1, int(std::ceil(maxY)));
    if (x0 > x1 || y0 > y1) return;
    std::vector<float> cover(size_t(x1 - x0 + 2));
    std::vector<float> xs;
    for (int y = y0; y <= y1; ++y) {
      std::fill(cover.begin(), cover.end(), 0.0f);
      for (int sub = 0; sub < 4; ++sub) {
        // The four sample rows sit at 0.125, 0.375, 0.625 and 0.875 of the pixel's height, each
        // worth a quarter of its coverage.
        const float sy = float(y) + (float(sub) + 0.5f) / 4.0f;
        xs.clear();
        for (const Contour& k : contours)
          for (size_t i = 0; i < k.size(); ++i) {
            // The modulo joins the last point to the first, so contours are given without
            // repeating their start.
            const Vec2 a = k[i], b = k[(i + 1) % k.size()];
            // Counting an end on the row as above for both ends makes a vertex shared by two edges
            // cross once, not twice. It also skips horizontal edges, so the division below never
            // has a zero divisor.
            if ((a.y <= sy) != (b.y <= sy))
              xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
          }
        std::sort(xs.begin(), xs.end());
        // Sorted crossings are taken in pairs, inside between the first and second, outside until
        // the third. A contour within another therefore becomes a hole, which Outline relies on.
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
          const float l = std::clamp(xs[i], float(x0), float(x1 + 1));
          const float r = std::clamp(xs[i + 1], float(x0), float(x1 + 1));
          for (int x = int(l); x < int(std::ceil(r)); ++x) {
            // Horizontal coverage is the exact overlap with the pixel, not a sample. A span from
            // 2.25 to 4.5 covers pixel 2 by 0.75, pixel 3 by 1 and pixel 4 by 0.5, each then
            // weighted by a quarter.
            const float covered = std::min(r, float(x + 1)) - std::max(l, float(x));
            if (covered > 0.0f) cover[size_t(x - x0)] += covered * 0.25f;
          }
        }
      }
      // Blended once per pixel after all four sample rows are summed, so a translucent fill gets
      // its alpha a single time.
      for (int x = x0; x <= x1; ++x) Blend(x, y, c, cover[size_t(x - x0)] * alpha);
    }
  }

  Image ToImage() const {
    Image img;
    img.width = w_;
    img.height = h_;
    img.rgba.resize(size_t(w_) * size_t(h_) * 4);
    for (size_t i = 0, n = size_t(w_) * size_t(h_); i < n; ++i) {
      // Adding 0.5 before the cast rounds to the nearest byte instead of down: 0.5 becomes 128,
      // and 1.0 stays 255.
      for (int k = 0; k < 3; ++k)
        img.rgba[i * 4 + size_t(k)] =
            uint8_t(std::clamp(rgb_[i * 3 + size_t(k)], 0.0f, 1.0f) * 255.0f + 0.5f);
      img.rgba[i * 4 + 3] = 255;
    }
    return img;
  }

 private:
  int w_, h_;
  std::vector<float> rgb_;
};

// Which part of the label touches the given point: with Left its left edge does, so the text runs
// to the right; with Below its top edge does, so the text hangs under the point.
enum class Anchor { Centre, Left, Right, Below, Above };

// Labels laid out by the game's text engine and blended from its glyph atlas.
class Labeller {
 public:
  // Keeps references, so the canvas must outlive the labeller.
  explicit Labeller(Canvas& c) : canvas_(c), text_(TextEngine::Get()) {}
  // True when the engine has at least one font face to lay text out with. DrawMap asks before
  // drawing anything.
  bool ok() { return !text_.ChainFaces("").empty(); }

  // Ink box of a text: left, top, right, bottom, relative to the pen origin (y down).
  Vec4 Measure(const std::string& s, float px) {
    // Must use the same layout arguments as Draw, or the box would not fit the glyphs drawn there.
    const TextLayout layout = text_.Layout({s, "", px});
    Vec4 box(1e9f, 1e9f, -1e9f, -1e9f);
    for (const LaidGlyph& g : layout.glyphs) {
      const GlyphAtlas::Entry& e = text_.Glyph(g.face, g.glyph, layout.pixelSize);
      // A negative page means there are no atlas pixels to read, so the glyph adds nothing to the
      // ink box.
      if (e.page < 0) continue;
      // Pen and top count upwards while the box counts downwards, hence the signs. A glyph on the
      // baseline with top = 12 starts at -12.
      const float l = g.pen.x + float(e.left), t = -g.pen.y - float(e.top);
      box = Vec4(std::min(box.x, l), std::min(box.y, t), std::max(box.z, l + float(e.width)),
                 std::max(box.w, t + float(e.height)));
    }
    // No glyph left any ink, so the box is still inside out. A zero box keeps the anchor
    // arithmetic in Draw finite.
    if (box.x > box.z) box = Vec4(0.0f);
    return box;
  }

  // Moves the pen origin so that the text's ink, not its advance width or line height, meets the
  // anchor point, then blends the glyphs pixel by pixel.
  void Draw(const std::string& s, Vec2 at, float px, Colour c, Anchor anchor = Anchor::Centre,
            Colour halo = kInk, float haloAlpha = 0.85f) {
    const Vec4 box = Measure(s, px);
    Vec2 origin = at;
    const float w = box.z - box.x, h = box.w - box.y;
    switch (anchor) {
      case Anchor::Centre:
        // Subtracting the ink box's own offset matters because ink seldom starts at the pen. A box
        // from x = 1 to 21 has its middle at 11, so the origin goes 11 pixels left of the point.
        origin -= Vec2(box.x + w * 0.5f, box.y + h * 0.5f);
        break;
      case Anchor::Left:
        origin -= Vec2(box.x, box.y + h * 0.5f);
        break;
      case Anchor::Right:
        origin -= Vec2(box.z, box.y + h * 0.5f);
        break;
      case Anchor::Below:
        origin -= Vec2(box.x + w * 0.5f, box.y);
        break;
      case Anchor::Above:
        origin -= Vec2(box.x + w * 0.5f, box.w);
        break;
    }
    const TextLayout layout = text_.Layout({s, "", px});
    // The halo of the whole text is laid before any letter, otherwise a glyph's halo would darken
    // the letter before it.
    for (int pass = 0; pass < 2; ++pass)
      for (const LaidGlyph& g : layout.glyphs) {
        const GlyphAtlas::Entry& e = text_.Glyph(g.face, g.glyph, layout.pixelSize);
        if (e.page < 0) continue;
        const std::vector<uint8_t>& page = text_.atlas().pagePixels(e.page);
        // The pen is rounded to whole pixels so atlas pixels map one to one onto the canvas and
        // need no resampling.
        const int gx = int(std::lround(origin.x + g.pen.x)) + e.left;
        const int gy = int(std::lround(origin.y - g.pen.y)) - e.top;
        for (int y = 0; y < e.height; ++y)
          for (int x = 0; x < e.width; ++x) {
            // Pages are rows of kPageSize pixels with four bytes each; the glyph's coverage is
            // read from the fourth.
            const float a =
                float(page[(size_t(e.y + y) * GlyphAtlas::kPageSize + size_t(e.x + x)) * 4 + 3]) /
                255.0f;
            // Each inked pixel tints a 5 x 5 square. At full coverage and the default alpha one
            // tint is 0.85 * 0.3 = 0.255, two overlapping ones reach about 0.445, so the halo is
            // dense near strokes and thins outwards.
            if (pass == 0) {
              // A soft dark halo keeps labels legible over any ground.
              for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                  canvas_.Blend(gx + x + dx, gy + y + dy, halo, a * haloAlpha * 0.3f);
            } else {
              canvas_.Blend(gx + x, gy + y, c, a);
            }
          }
      }
  }

 private:
  Canvas& canvas_;
  TextEngine& text_;
};

// World (x, z) to pixels.
struct MapView {
  // West and north edges of the playing area in metres, which map to the inner corner of the top
  // left margin.
  float x0, z1;
  Vec2 operator()(Vec2 w) const {
    // World z grows north but pixel y grows down, so z is subtracted from the north edge. With x0
    // = -100 and z1 = 200, the point (-90, 190) lands on pixel (110, 110).
    return Vec2((w.x - x0) * kPixelsPerMetre + kMargin, (z1 - w.y) * kPixelsPerMetre + kMargin);
  }
  // Height is dropped; the map looks straight down.
  Vec2 operator()(const Vec3& w) const { return (*this)(Vec2(w.x, w.z)); }
};

// Unit heading in world (x, z): yaw 0 gives (0, 1), north, and yaw 90 gives (1, 0), east. Callers
// working in pixels must flip the second component.
Vec2 Along(float yawDeg) {
  return Vec2(std::sin(yawDeg * kDeg2Rad), std::cos(yawDeg * kDeg2Rad));
}
// Unit vector to the right of the heading: yaw 0 gives (1, 0), east, and yaw 90 gives (0, -1),
// south.
Vec2 Across(float yawDeg) {
  return Vec2(std::cos(yawDeg * kDeg2Rad), -std::sin(yawDeg * kDeg2Rad));
}

// Takes metres and returns pixels. The corners go round the box in order, as Fill and the
// edge-by-edge dashed outlines need; size.x lies across the heading and size.y along it.
Contour BoxContour(const MapView& v, Vec2 centre, Vec2 size, float yaw) {
  const Vec2 ax = Across(yaw) * (size.x * 0.5f), az = Along(yaw) * (size.y * 0.5f);
  return {v(centre - ax - az), v(centre + ax - az), v(centre + ax + az), v(centre - ax + az)};
}
// Only the yaw of the pose counts; pitch, roll and height do not show on the map.
Contour BoxContour(const MapView& v, const BoxArea& b) {
  return BoxContour(v, Vec2(b.pose.position.x, b.pose.position.z), Vec2(b.size.x, b.size.z),
                    b.pose.euler.y);
}

// An outline as a ring: the box and the box shrunk by `width` pixels.
std::vector<Contour> Outline(const Contour& c, float width) {
  // The mean of the corners is the centre that the inner contour shrinks towards.
  Vec2 centre(0.0f);
  for (const Vec2& p : c) centre += p / float(c.size());
  Contour inner;
  for (const Vec2& p : c) {
    const Vec2 d = p - centre;
    const float len = glm::length(d);
    // A corner of a square has to move width times the root of two along its diagonal for the
    // sides to move in by width, hence 1.41. On long boxes the border is a little uneven. Corners
    // within width of the centre collapse onto it instead of dividing by a tiny length.
    inner.push_back(len > width ? centre + d * ((len - width * 1.41f) / len) : centre);
  }
  std::reverse(inner.begin(), inner.end());
  return {c, inner};
}

Contour Segment(Vec2 a, Vec2 b, float width) {
  Vec2 d = b - a;
  const float len = glm::length(d);
  // Too short to have a direction. The empty contour draws nothing when filled.
  if (len < 1e-3f) return {};
  d /= len;
  // Half the width to either side, at right angles to the line.
  const Vec2 n(-d.y * width * 0.5f, d.x * width * 0.5f);
  return {a + n, b + n, b - n, a - n};
}

void Line(Canvas& c, Vec2 a, Vec2 b, float width, Colour col, float alpha = 1.0f,
          float dash = 0.0f) {
  if (dash <= 0.0f) {
    c.Fill({Segment(a, b, width)}, col, alpha);
    return;
  }
  // Dashes and gaps are equally long and the last dash is cut at the end: 30 pixels with dash 12
  // gives 0 to 12 and 24 to 30. A zero length skips the loop, so t / len is never 0 / 0.
  const float len = glm::length(b - a);
  for (float t = 0.0f; t < len; t += dash * 2.0f)
    c.Fill({Segment(a + (b - a) * (t / len), a + (b - a) * (std::min(t + dash, len) / len), width)},
           col, alpha);
}

void Arrow(Canvas& c, Vec2 a, Vec2 b, float width, Colour col, float head = 9.0f) {
  const float len = glm::length(b - a);
  // Nothing is drawn below two pixels, which also keeps the division by len sound when both ends
  // coincide.
  if (len < 2.0f) return;
  const Vec2 d = (b - a) / len, n(-d.y, d.x);
  // The head takes at most 60 percent of the arrow, so a short one keeps some shaft: at length 10
  // a head of 9 shrinks to 6. The shaft stops at the base so it does not blunt the tip.
  const Vec2 tip = b, base = b - d * std::min(head, len * 0.6f);
  Line(c, a, base, width, col);
  c.Fill({{tip, base + n * (head * 0.5f), base - n * (head * 0.5f)}}, col);
}

// A polygon of n corners, so a small n gives a visible shape: DrawRoutes uses 8 for its stop
// signs.
Contour Circle(Vec2 centre, float r, int n = 48) {
  Contour k;
  for (int i = 0; i < n; ++i) {
    const float a = float(i) / float(n) * 2.0f * kPi;
    k.push_back(centre + Vec2(std::cos(a), std::sin(a)) * r);
  }
  return k;
}

void Ring(Canvas& c, Vec2 centre, float r, float width, Colour col, float alpha = 1.0f,
          bool dashed = false) {
  // Segments grow in number with the radius to stay near 19 pixels long; a radius of 300 gives 100
  // of them. Small circles keep at least 24.
  const int n = std::max(24, int(r / 3.0f));
  const Contour k = Circle(centre, r, n);
  // Dashing leaves out the odd segments, so dash and gap have the length of one segment.
  for (int i = 0; i < n; ++i)
    if (!dashed || i % 2 == 0)
      c.Fill({Segment(k[size_t(i)], k[size_t(i + 1) % k.size()], width)}, col, alpha);
}

// Colours of the surfaces, by kind.
Colour SurfaceColour(const std::string& kind) {
  if (kind == "water") return {0.13f, 0.33f, 0.50f};
  if (kind == "quay") return {0.66f, 0.64f, 0.60f};
  if (kind == "pad") return {0.55f, 0.54f, 0.51f};
  if (kind == "lane") return {0.27f, 0.28f, 0.30f};
  if (kind == "rail") return {0.42f, 0.30f, 0.20f};
  if (kind == "track") return {0.40f, 0.36f, 0.32f};
  if (kind == "hull") return {0.45f, 0.12f, 0.12f};
  // Kinds not listed here get a mid grey, so a new kind still shows up on the map.
  return {0.5f, 0.5f, 0.5f};
}

// Operator liveries, picked per stack so an area reads as a yard of boxes.
Colour Livery(unsigned seed) {
  static const Colour kLiveries[] = {
      {0.12f, 0.32f, 0.62f}, {0.72f, 0.18f, 0.14f}, {0.15f, 0.50f, 0.30f}, {0.85f, 0.55f, 0.12f},
      {0.55f, 0.58f, 0.62f}, {0.35f, 0.22f, 0.45f}, {0.78f, 0.70f, 0.20f}, {0.20f, 0.55f, 0.62f}};
  // Unsigned arithmetic wraps by definition, so a seed gives the same colour each time. The shift
  // brings higher bits down, because the modulo by eight looks at just the lowest three.
  seed = seed * 2654435761u + 0x9e3779b9u;
  seed ^= seed >> 13;
  return kLiveries[seed % (sizeof(kLiveries) / sizeof(kLiveries[0]))];
}

// "stsLaneA" -> "STS lane A", "southCrossLane" -> "south cross lane".
std::string LaneTitle(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const char ch = name[i];
    // The cast to unsigned char is needed because isupper and tolower are undefined for negative
    // values. The test on i avoids a leading space when a name starts with a capital.
    if (std::isupper(static_cast<unsigned char>(ch)) && i > 0) out += ' ';
    out += char(std::tolower(static_cast<unsigned char>(ch)));
  }
  // By now "stsLaneA" has become "sts lane a"; a known abbreviation at the start is raised again,
  // giving "STS lane a".
  for (const char* abbr : {"sts", "rtg"})
    if (out.rfind(abbr, 0) == 0)
      for (size_t k = 0; k < 3; ++k)
        out[k] = char(std::toupper(static_cast<unsigned char>(out[k])));
  // A single letter after the last space is a lane's letter, so it goes back to upper case: "STS
  // lane A".
  if (out.size() > 2 && out[out.size() - 2] == ' ')
    out.back() = char(std::toupper(static_cast<unsigned char>(out.back())));
  return out;
}

std::string ShortCorner(const std::string& name) {
  // Drops the nine letters of the prefix, so "container12_1" becomes "12_1"; other names pass
  // unchanged.
  return name.rfind("container", 0) == 0 ? name.substr(9) : name;
}

std::string AreaTitle(const std::string& area, const std::string& corner) {
  // An empty title tells DrawStacks to draw none. The lines and reach lines get one title per
  // group from DrawGroupTitles instead.
  if (area == "lines") return "";
  if (area == "rtgBlock") return "RTG block";
  if (area == "blocks8and9" || area == "blocks10and11") return "block " + ShortCorner(corner);
  if (area == "outerReachLines" || area == "innerReachLines") return "";
  if (area == "portalCraneArea") return "portal crane area";
  if (area == "portalCraneSideArea") return "side area";
  if (area == "train") return "train (8 wagons)";
  if (area == "ship") return "ship";
  return "";
}

struct MachineStyle {
  const char* label;
  Colour colour;
};
// Looked up by vehicle index, so the rows must keep the order of those indices. The legend lists
// them in the same order.
const MachineStyle kMachineStyles[kVehicleCount] = {
    {"straddle carrier", {0.96f, 0.76f, 0.05f}}, {"reachstacker", {0.95f, 0.45f, 0.08f}},
    {"RTG crane", {0.96f, 0.76f, 0.05f}},        {"port truck", {0.20f, 0.75f, 0.95f}},
    {"portal crane", {0.92f, 0.30f, 0.22f}},     {"ship-to-shore crane", {0.90f, 0.20f, 0.55f}},
    {"sideloader", {0.45f, 0.85f, 0.30f}},
};

// The automatic truck has no vehicle index of its own, so its style stands outside the table.
const MachineStyle kAutoTruckStyle{"automatic truck", {0.60f, 0.90f, 1.0f}};

Colour GroupColour(const std::string& group) {
  if (group == "RtgCranePathGroup") return {0.25f, 0.95f, 0.95f};
  if (group == "ShipCranePathGroup") return {1.0f, 0.45f, 0.85f};
  // The portal crane's group gets its orange from this fallback, and the legend depends on that
  // too.
  return {1.0f, 0.62f, 0.15f};
}

// What the drawing steps share.
struct Map {
  // The references point at DrawMap's arguments and locals, so a Map must not outlive that call.
  // The labeller draws into the same canvas as c.
  const YardData& y;
  Canvas& c;
  Labeller& text;
  MapView v;
  float x0, x1, z0, z1;  // the playing area, world metres
  // Width in pixels of the strip at the canvas's right side that DrawFrame fills.
  int legendWidth;
};

// The ground: surfaces in the file's order, centre lines along long lanes, rails on the
// track, and the ship's bow and bridge.
void DrawGround(Map& map) {
  const YardData& y = map.y;
  Canvas& c = map.c;
  Labeller& text = map.text;
  const MapView& v = map.v;
  for (const SurfaceData& s : y.surfaces) {
    c.Fill({BoxContour(v, s.area)}, SurfaceColour(s.kind));
    // Picks lanes more than three times as long in their own z as they are wide, so lanes that are
    // long in x get no centre line.
    if (s.kind == "lane" && s.area.size.z > s.area.size.x * 3.0f) {
      // A dashed centre line along long lanes.
      const Vec2 m(s.area.pose.position.x, s.area.pose.position.z);
      // The line stops 2 m short of both ends: on a 100 m lane it reaches 48 m either way from the
      // middle.
      const Vec2 d = Along(s.area.pose.euler.y) * (s.area.size.z * 0.5f - 2.0f);
      Line(c, v(m - d), v(m + d), 1.2f, {0.85f, 0.85f, 0.80f}, 0.6f, 12.0f);
    }
    if (s.kind == "track") {
      const Vec2 m(s.area.pose.position.x, s.area.pose.position.z);
      const Vec2 d = Along(s.area.pose.euler.y) * (s.area.size.z * 0.5f);
      // One rail on either side of the centre line, 1.44 m apart.
      for (float off : {-0.72f, 0.72f}) {
        const Vec2 o = Across(s.area.pose.euler.y) * off;
        Line(c, v(m - d + o), v(m + d + o), 1.6f, {0.75f, 0.75f, 0.78f});
      }
    }
  }
  // A second pass, so that no surface later in the list can cover the bow, the bridge or the
  // label.
  for (const SurfaceData& s : y.surfaces)
    if (s.kind == "hull") {
      // The ship's bow and a bridge at the stern, so the hull reads as a ship.
      const Vec2 m(s.area.pose.position.x, s.area.pose.position.z);
      // The offsets below are added along the world axes without the hull's yaw, so this expects a
      // hull lying north to south with its bow to the north.
      const float hx = s.area.size.x * 0.5f, hz = s.area.size.z * 0.5f;
      c.Fill({{v(m + Vec2(-hx, hz)), v(m + Vec2(0.0f, hz + 18.0f)), v(m + Vec2(hx, hz))}},
             SurfaceColour("hull"));
      // Centred 5 m from the south end and 8 m deep, the bridge covers 1 to 9 m from the stern and
      // leaves 2 m free at each side.
      c.Fill({BoxContour(v, m + Vec2(0.0f, -hz + 5.0f), Vec2(s.area.size.x - 4.0f, 8.0f), 0.0f)},
             {0.92f, 0.92f, 0.90f});
      text.Draw("ship: 15 across, 9 bays, 8 high", v(m + Vec2(hx + 6.0f, 0.0f)), 20.0f, kWhite,
                Anchor::Left);
    }
}

// Stacks: every stack of every area as a box seen from above; the hidden corner fields as
// dashed outlines.
void DrawStacks(Map& map) {
  const YardData& y = map.y;
  Canvas& c = map.c;
  Labeller& text = map.text;
  const MapView& v = map.v;
  for (const YardArea& a : y.areas) {
    for (const std::string& name : a.corners) {
      // The pointer is used unchecked, so every corner named by an area must exist in the yard
      // data.
      const Pose& corner = *y.corner(name);
      // These fields hold no stacks, so one dashed container outline stands for each and the
      // titles and names below are skipped.
      if (a.name == "unbuilt") {
        const Vec2 p(corner.position.x, corner.position.z);
        const Contour k =
            BoxContour(v, p, Vec2(kContainerSize.x, kContainerSize.z), corner.euler.y);
        for (size_t i = 0; i < k.size(); ++i)
          Line(c, k[i], k[(i + 1) % k.size()], 1.0f, kWhite, 0.6f, 4.0f);
        continue;
      }
      // Starting from the corner's name gives neighbouring blocks different colour patterns. The
      // hash is the standard library's own, so another library may colour the map differently.
      unsigned seed = unsigned(std::hash<std::string>{}(name));
      for (int col = 0; col < a.w; ++col)
        for (int row = 0; row < a.l; ++row) {
          // Level 0 is enough, since boxes higher in the stack would cover the same spot from
          // above.
          const Vec3 p = StackPosition(a, corner, col, row, 0);
          const Contour k = BoxContour(v, Vec2(p.x, p.z), Vec2(kContainerSize.x, kContainerSize.z),
                                       corner.euler.y);
          // Column and row are weighted differently so that neighbours along either direction get
          // different seeds.
          c.Fill({k}, Livery(seed + unsigned(col * 131 + row * 7)));
          c.Fill(Outline(k, 0.8f), kInk, 0.55f);
        }
      if (a.name == "train") {
        // A wagon frame round each row, drawn after the boxes and with yaw 0, so the train is
        // expected to run north to south.
        for (int row = 0; row < a.l; ++row) {
          const Vec3 p = StackPosition(a, corner, 0, row, 0);
          c.Fill(Outline(BoxContour(v, Vec2(p.x, p.z), Vec2(3.05f, 13.6f), 0.0f), 1.5f),
                 {0.2f, 0.2f, 0.22f});
        }
      }
      // Titles stand beyond the area's north end, clear of its boxes.
      const BoxArea fp = StackFootprint(a, corner);
      // Half the footprint's length plus 1.5 m north of its centre.
      const Vec2 north = v(Vec2(fp.pose.position.x, fp.pose.position.z + fp.size.z * 0.5f + 1.5f));
      const std::string title = AreaTitle(a.name, name);
      // The ship already has its label from DrawGround.
      if (!title.empty() && a.name != "ship") text.Draw(title, north, 16.0f, kWhite, Anchor::Above);
      // Corner names under each line and block: the level set-up's names for them. Reach lines
      // stand 2.53 m apart, so their names step down one under the other.
      Vec2 south = v(Vec2(corner.position.x, corner.position.z - kContainerSize.z * 0.5f - 1.0f));
      if (a.name == "outerReachLines" || a.name == "innerReachLines")
        south.y += float(name.back() - '1') * 12.0f;
      text.Draw(ShortCorner(name), south, 11.0f, {0.95f, 0.95f, 0.85f}, Anchor::Below);
    }
  }
}

// Names of the lanes the routes and hand-overs use (the lanes between lines go unnamed), at the
// south end of lanes running north and the west end of lanes running east.
void DrawLaneNames(Map& map) {
  const YardData& y = map.y;
  Labeller& text = map.text;
  const MapView& v = map.v;
  for (const SurfaceData& s : y.surfaces) {
    // The test is for a lower-case prefix, so "laneX" is skipped while "stsLaneA" is named.
    if (s.kind != "lane" || s.name.rfind("lane", 0) == 0 || s.name.rfind("reachLane", 0) == 0)
      continue;
    const Vec2 m(s.area.pose.position.x, s.area.pose.position.z);
    // Direction is judged by the longer side in the lane's own axes, not by its yaw.
    const bool north = s.area.size.z > s.area.size.x;
    // Steps back from the middle to 3 m inside the end, so the label starts on the lane itself and
    // runs inwards.
    const Vec2 at = north ? m - Along(s.area.pose.euler.y) * (s.area.size.z * 0.5f - 3.0f)
                          : m - Across(s.area.pose.euler.y) * (s.area.size.x * 0.5f - 3.0f);
    text.Draw(LaneTitle(s.name), v(at), 11.0f, {0.85f, 0.85f, 0.80f},
              north ? Anchor::Above : Anchor::Left);
  }
}

// Group titles for the lines and reach lines, beyond their north ends.
void DrawGroupTitles(Map& map) {
  const YardData& y = map.y;
  Labeller& text = map.text;
  const MapView& v = map.v;
  // Metres from a line's corner to its title. Eleven steps of 12.77 m make 140.47 m to the last
  // box's centre, then half a container and 1.5 m of clearance.
  const float lineLength = 11.0f * 12.77f + kContainerSize.z * 0.5f + 1.5f;
  for (int g : {1, 2, 3, 4, 6, 7}) {
    // The third line of the group carries the title. A group without that corner is left untitled.
    const Pose* mid = y.corner("container" + std::to_string(g) + "_3");
    if (mid)
      text.Draw("lines " + std::to_string(g),
                v(Vec2(mid->position.x, mid->position.z + lineLength)), 16.0f, kWhite,
                Anchor::Above);
  }
  for (int g : {12, 13}) {
    const Pose* a = y.corner("container" + std::to_string(g) + "_1");
    const Pose* b = y.corner("container" + std::to_string(g) + "_4");
    if (a && b)
      text.Draw("reach lines " + std::to_string(g),
                v(Vec2((a->position.x + b->position.x) * 0.5f, a->position.z + lineLength)), 16.0f,
                kWhite, Anchor::Above);
  }
}

// Machines at their start poses, with their heading, and the two trailers.
void DrawMachines(Map& map) {
  const YardData& y = map.y;
  Canvas& c = map.c;
  Labeller& text = map.text;
  const MapView& v = map.v;
  // The index selects the gantry drawing and the label's side. A value of -1 matches neither,
  // which is how the automatic truck shares this code.
  auto drawMachine = [&](const MachinePlacement& m, const MachineStyle& style, int index) {
    const Pose& s = m.start;
    const Vec2 root(s.position.x, s.position.z);
    if (index == kRtgCrane || index == kShipCrane) {
      // The gantry over its legs (the ship crane's boom reaches out over the water).
      float lo = 1e9f, hi = -1e9f;
      // Extent of the legs across the machine, in its own axes before the start pose is applied.
      for (const BoxArea& b : m.footprint) {
        lo = std::min(lo, b.pose.position.x - b.size.x * 0.5f);
        hi = std::max(hi, b.pose.position.x + b.size.x * 0.5f);
      }
      // Lengthens the span by 48.5 m on the crane's +x side. Legs from -10 to 10 thus give a span
      // from -10 to 58.5, centred at 24.25.
      if (index == kShipCrane) hi += 50.0f - 1.5f;
      BoxArea span;
      span.pose = s;
      // The span's centre is off the root, so the offset has to be turned by the start rotation
      // before it is added.
      span.pose.position += s.rotation() * Vec3((lo + hi) * 0.5f, 0.0f, 0.0f);
      span.size = Vec3(hi - lo, 1.0f, index == kShipCrane ? 14.0f : 4.0f);
      // Drawn translucent and before the footprint boxes, so the ground shows through and the legs
      // stay on top.
      c.Fill({BoxContour(v, span)}, style.colour, 0.35f);
      c.Fill(Outline(BoxContour(v, span), 1.5f), style.colour, 0.9f);
    }
    for (const BoxArea& local : m.footprint) {
      const Contour k = BoxContour(v, PlaceBox(s, local));
      c.Fill({k}, style.colour);
      c.Fill(Outline(k, 1.2f), kInk);
    }
    const Vec2 p = v(root), d = Along(s.euler.y);
    // The second component is negated because pixel y points down. The length is a fixed 22
    // pixels, whatever the machine's size.
    Arrow(c, p, p + Vec2(d.x, -d.y) * 22.0f, 2.5f, kInk, 10.0f);
    // Pixel extents of the placed footprint, starting from the root so that a machine with no
    // footprint boxes still gets a label beside its position.
    float right = p.x, top = p.y, bottom = p.y;
    for (const BoxArea& local : m.footprint)
      for (const Vec2& q : BoxContour(v, PlaceBox(s, local))) {
        right = std::max(right, q.x);
        top = std::min(top, q.y);
        bottom = std::max(bottom, q.y);
      }
    // Beside the machine, or above or below it where its neighbours crowd the side.
    if (index == kShipCrane)
      text.Draw(style.label, Vec2(p.x, top - 8.0f), 15.0f, style.colour, Anchor::Above);
    else if (index == kPortalCrane)
      text.Draw(style.label, Vec2(p.x, bottom + 6.0f), 15.0f, style.colour, Anchor::Below);
    else
      text.Draw(style.label, Vec2(right + 8.0f, p.y), 15.0f, style.colour, Anchor::Left);
  };
  for (const MachineInfo& info : kMachines)
    drawMachine(y.machines[size_t(info.index)], kMachineStyles[info.index], info.index);
  drawMachine(y.autoTruck, kAutoTruckStyle, -1);
  // Both trailers are drawn with the truck's single trailer size.
  for (const Pose* trailer : {&y.trailerStart, &y.autoTrailerStart}) {
    const Contour k =
        BoxContour(v, Vec2(trailer->position.x, trailer->position.z),
                   Vec2(y.truck.trailerSize.x, y.truck.trailerSize.z), trailer->euler.y);
    c.Fill({k}, {0.55f, 0.58f, 0.62f});
    c.Fill(Outline(k, 1.2f), kInk);
  }
}

// Where the RTG crane's legs run along its block, the reach of the portal crane's jib, and
// the ship crane's rail travel.
void DrawReach(Map& map) {
  const YardData& y = map.y;
  Canvas& c = map.c;
  Labeller& text = map.text;
  const MapView& v = map.v;
  // A yard without this block simply gets no strips.
  if (const YardArea* block = y.area("rtgBlock")) {
    const MachinePlacement& rtg = y.machines[kRtgCrane];
    const Pose& corner = *y.corner(block->corners[0]);
    // Centres of the first and last rows; the strips below take the last to be the northern one.
    const float za = StackPosition(*block, corner, 0, 0, 0).z,
                zb = StackPosition(*block, corner, 0, block->l - 1, 0).z;
    for (const BoxArea& leg : rtg.footprint) {
      // Leg offsets are added without rotation, so this holds for a crane starting at yaw 0. The
      // strip runs half a leg's length past both row centres.
      const float x = rtg.start.position.x + leg.pose.position.x;
      c.Fill(
          {BoxContour(v, Vec2(x, (za + zb) * 0.5f), Vec2(leg.size.x, zb - za + leg.size.z), 0.0f)},
          kMachineStyles[kRtgCrane].colour, 0.25f);
    }
  }
  {
    const Pose& pc = y.machines[kPortalCrane].start;
    // Ring wants pixels, so a reach of 40 m is passed as 200. The outer limit is drawn heavier
    // than the inner one below.
    Ring(c, v(pc.position), y.reach.portalMaxRadius * kPixelsPerMetre, 1.5f,
         kMachineStyles[kPortalCrane].colour, 0.9f, true);
    Ring(c, v(pc.position), y.reach.portalMinRadius * kPixelsPerMetre, 1.0f,
         kMachineStyles[kPortalCrane].colour, 0.7f, true);
    const Pose& sc = y.machines[kShipCrane].start;
    // The rail limits are offsets from the crane's start. The line is drawn 20 m west of the
    // crane, clear of its root.
    const Vec2 a(sc.position.x - 20.0f, sc.position.z + y.reach.shipRailMin);
    const Vec2 b(sc.position.x - 20.0f, sc.position.z + y.reach.shipRailMax);
    // Two arrows leave the start position, one to each limit, so their lengths show how far the
    // crane can go either way.
    Arrow(c, v(Vec2(a.x, sc.position.z)), v(b), 2.0f, kMachineStyles[kShipCrane].colour);
    Arrow(c, v(Vec2(a.x, sc.position.z)), v(a), 2.0f, kMachineStyles[kShipCrane].colour);
    text.Draw("rail travel", v(Vec2(a.x - 2.0f, sc.position.z + 30.0f)), 13.0f,
              kMachineStyles[kShipCrane].colour, Anchor::Right);
  }
}

// The drop place, where a loose box appears, the trailer place.
void DrawPlaces(Map& map) {
  const YardData& y = map.y;
  Canvas& c = map.c;
  Labeller& text = map.text;
  const MapView& v = map.v;
  {
    // The data holds just a pose for this place, so the container's size is added to get a box to
    // outline.
    BoxArea drop;
    drop.pose = y.dropPlace;
    drop.size = kContainerSize;
    c.Fill(Outline(BoxContour(v, drop), 2.5f), {0.3f, 1.0f, 0.3f});
    // Subtracted after the conversion, so the 12 is in pixels, not metres.
    text.Draw("drop place", v(y.dropPlace.position) - Vec2(12.0f, 0.0f), 15.0f, {0.3f, 1.0f, 0.3f},
              Anchor::Right);
    const Contour spawn = BoxContour(v, y.spawnArea);
    for (size_t i = 0; i < spawn.size(); ++i)
      Line(c, spawn[i], spawn[(i + 1) % spawn.size()], 2.0f, {0.3f, 1.0f, 0.3f}, 1.0f, 6.0f);
    text.Draw("loose container", v(y.spawnArea.pose.position) + Vec2(0.0f, 42.0f), 13.0f,
              {0.3f, 1.0f, 0.3f}, Anchor::Below);
    BoxArea tp;
    tp.pose = y.trailerPlace;
    tp.size = y.truck.trailerSize;
    c.Fill(Outline(BoxContour(v, tp), 2.5f), {1.0f, 0.95f, 0.2f});
    text.Draw("trailer place", v(y.trailerPlace.position) - Vec2(14.0f, 0.0f), 14.0f,
              {1.0f, 0.95f, 0.2f}, Anchor::Right);
    // The two diagonals form a cross ten pixels wide at the look-at point.
    const Vec2 look = v(y.autodriveTruckPortalCraneLookAt.position);
    Line(c, look - Vec2(5, 5), look + Vec2(5, 5), 2.0f, kWhite);
    Line(c, look - Vec2(5, -5), look + Vec2(5, -5), 2.0f, kWhite);
  }
}

// Routes of the automatic truck: arrows from point to point, stops and box toggles marked.
void DrawRoutes(Map& map) {
  const YardData& y = map.y;
  Canvas& c = map.c;
  Labeller& text = map.text;
  const MapView& v = map.v;
  for (const PathGroupData& g : y.pathGroups) {
    const Colour col = GroupColour(g.name);
    // Finds a point by name within its own group. Null means the name is not there, and the route
    // simply has no arrow onwards from that point.
    auto find = [&](const std::string& n) -> const PathPointData* {
      for (const PathPointData& p : g.points)
        if (p.name == n) return &p;
      return nullptr;
    };
    // The truck's start is not one of the points, so its first leg is drawn separately. The test
    // guards front(), which needs a non-empty list.
    if (!g.points.empty())
      Arrow(c, v(y.autoTruck.start.position), v(g.points.front().pose.position), 1.6f, col, 7.0f);
    for (const PathPointData& p : g.points) {
      const Vec2 a = v(p.pose.position);
      if (const PathPointData* n = find(p.next)) {
        // Linked points must lie apart, as a zero-length difference has no direction to normalise.
        const Vec2 b = v(n->pose.position), d = glm::normalize(b - a);
        // Stopping 3 pixels short at both ends keeps the arrow off the dots, whose radius is 2.6.
        Arrow(c, a + d * 3.0f, b - d * 3.0f, 1.6f, col, 7.0f);
      }
      c.Fill({Circle(a, 2.6f, 12)}, col);
      // A target speed of exactly zero marks a stop. The red octagon is larger than the dot and
      // covers it.
      if (p.targetSpeed == 0) {
        c.Fill({Circle(a, 7.0f, 8)}, {0.9f, 0.1f, 0.1f});
        text.Draw("STOP", a + Vec2(10.0f, 0.0f), 12.0f, kWhite, Anchor::Left);
      }
      if (p.instantiateContainerAtPath) {
        // A 4 m square turned by 45 degrees, so it shows as a diamond, distinct from the
        // containers.
        c.Fill(Outline(BoxContour(v, Vec2(p.pose.position.x, p.pose.position.z), Vec2(4.0f, 4.0f),
                                  45.0f),
                       2.0f),
               kWhite);
        text.Draw("box on/off", a + Vec2(0.0f, 14.0f), 11.0f, kWhite, Anchor::Below);
      }
    }
  }
}

// The fly-over's first position and the automatic-truck levels' camera point.
void DrawCameras(Map& map) {
  const YardData& y = map.y;
  Canvas& c = map.c;
  Labeller& text = map.text;
  const MapView& v = map.v;
  auto camera = [&](const Pose& p, const std::string& label) {
    // f is the heading in pixels with y flipped, and n is at right angles to it.
    const Vec2 a = v(p.position), d = Along(p.euler.y), f(d.x, -d.y), n(-f.y, f.x);
    // The tip stands at the camera and the triangle opens 16 pixels ahead. It shows direction, not
    // the camera's real field of view.
    c.Fill({{a, a + f * 16.0f + n * 8.0f, a + f * 16.0f - n * 8.0f}}, kWhite, 0.9f);
    text.Draw(label, a - f * 10.0f, 12.0f, kWhite, Anchor::Centre);
  };
  camera(y.autoTruckCamObject, "truck view");
  camera(y.flyoverStart, "fly-over start");
}

// The playing area, a scale bar, north, a legend.
void DrawFrame(Map& map) {
  const YardData& y = map.y;
  Canvas& c = map.c;
  Labeller& text = map.text;
  const MapView& v = map.v;
  const float x0 = map.x0, x1 = map.x1, z0 = map.z0, z1 = map.z1;
  c.Fill(Outline(BoxContour(v, y.outOfArea), 3.0f), {0.95f, 0.15f, 0.15f});
  text.Draw("playing area limit", v(Vec2(x0 + 4.0f, z1 - 4.0f)), 14.0f, {0.95f, 0.3f, 0.3f},
            Anchor::Left);
  {
    const Vec2 a = v(Vec2(x0 + 10.0f, z0 + 10.0f));
    // Four blocks of 25 m, 125 pixels each, so the bar is 100 m or 500 pixels long.
    for (int i = 0; i < 4; ++i) {
      const float w = 25.0f * kPixelsPerMetre;
      c.Fill({{a + Vec2(w * float(i), -8.0f), a + Vec2(w * float(i + 1), -8.0f),
               a + Vec2(w * float(i + 1), 0.0f), a + Vec2(w * float(i), 0.0f)}},
             i % 2 ? kInk : kWhite);
    }
    // Steps of two label every second boundary: 0 m, 50 m and 100 m at 0, 250 and 500 pixels.
    for (int i = 0; i <= 4; i += 2)
      text.Draw(std::to_string(i * 25) + " m", a + Vec2(25.0f * kPixelsPerMetre * float(i), -14.0f),
                13.0f, kWhite, Anchor::Above);
    const Vec2 n = v(Vec2(x1 - 14.0f, z1 - 24.0f));
    // Negative y is up in pixels, so the point at -22 is the tip.
    c.Fill({{n + Vec2(0, -22), n + Vec2(9, 8), n + Vec2(-9, 8)}}, kWhite);
    text.Draw("N", n + Vec2(0.0f, 12.0f), 16.0f, kWhite, Anchor::Below);
  }
  {
    // The legend starts 20 pixels into the strip that DrawMap added at the right. ly is the
    // running line position and has to be moved on by hand after plain text.
    float lx = float(c.width() - map.legendWidth + 20), ly = float(kMargin + 10);
    text.Draw("Quayside yard", Vec2(lx, ly), 28.0f, kWhite, Anchor::Left);
    ly += 40.0f;
    text.Draw(y.file, Vec2(lx, ly), 12.0f, {0.8f, 0.8f, 0.8f}, Anchor::Left);
    ly += 34.0f;
    // Captures ly by reference and moves it down 26 pixels, so calls stack up in the order
    // written.
    auto swatch = [&](Colour col, const std::string& label) {
      c.Fill({{Vec2(lx, ly - 7), Vec2(lx + 22, ly - 7), Vec2(lx + 22, ly + 7), Vec2(lx, ly + 7)}},
             col);
      text.Draw(label, Vec2(lx + 32.0f, ly), 14.0f, kWhite, Anchor::Left);
      ly += 26.0f;
    };
    for (const MachineStyle& s : kMachineStyles) swatch(s.colour, s.label);
    swatch(kAutoTruckStyle.colour, kAutoTruckStyle.label);
    swatch({0.55f, 0.58f, 0.62f}, "trailer");
    swatch(SurfaceColour("lane"), "lane");
    swatch(SurfaceColour("pad"), "pad");
    swatch(SurfaceColour("quay"), "quay");
    swatch(SurfaceColour("water"), "water");
    // Colours come from the same functions as the map's, so the legend follows when they change.
    swatch(GroupColour("RtgCranePathGroup"), "route to the RTG crane");
    swatch(GroupColour("PortalCranePathGroup"), "route to the portal crane");
    swatch(GroupColour("ShipCranePathGroup"), "route to the ship-to-shore crane");
    ly += 10.0f;
    text.Draw("dashed: corner fields no level builds", Vec2(lx, ly), 13.0f, kWhite, Anchor::Left);
    ly += 22.0f;
    text.Draw("rings: the portal crane's reach", Vec2(lx, ly), 13.0f, kWhite, Anchor::Left);
    ly += 22.0f;
    text.Draw("arrows on machines: their heading", Vec2(lx, ly), 13.0f, kWhite, Anchor::Left);
  }
}

// Returns the process exit code: 0 once the file is written, 1 when there is no font or writing
// fails.
int DrawMap(const YardData& y, const std::string& out) {
  const BoxArea& area = y.outOfArea;
  // Edges are taken from the box's centre and size without its yaw, so the playing area is
  // expected to lie along the axes.
  const float x0 = area.pose.position.x - area.size.x * 0.5f,
              x1 = area.pose.position.x + area.size.x * 0.5f;
  const float z0 = area.pose.position.z - area.size.z * 0.5f,
              z1 = area.pose.position.z + area.size.z * 0.5f;
  const MapView v{x0, z1};
  const int legendWidth = 420;
  // An area of 200 by 300 m gives 1000 + 120 + 420 = 1540 by 1500 + 120 = 1620 pixels.
  Canvas c(int((x1 - x0) * kPixelsPerMetre) + 2 * kMargin + legendWidth,
           int((z1 - z0) * kPixelsPerMetre) + 2 * kMargin, {0.22f, 0.27f, 0.23f});
  Labeller text(c);
  if (!text.ok()) {
    std::fprintf(stderr, "yard_map: no font for the labels (fontconfig found no DejaVu Sans)\n");
    return 1;
  }

  // Values are matched to Map's fields by position, so reordering the struct means reordering this
  // list.
  Map map{y, c, text, v, x0, x1, z0, z1, legendWidth};
  // There is no depth, so whatever is drawn later covers what came before. The ground must come
  // first, and routes and cameras after the stacks and machines they cross.
  DrawGround(map);
  DrawStacks(map);
  DrawLaneNames(map);
  DrawGroupTitles(map);
  DrawMachines(map);
  DrawReach(map);
  DrawPlaces(map);
  DrawRoutes(map);
  DrawCameras(map);
  DrawFrame(map);

  std::string error;
  if (!WritePng(c.ToImage(), out, &error)) {
    std::fprintf(stderr, "yard_map: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %d x %d, %zu areas, %zu path groups\n", out.c_str(), c.width(), c.height(),
              y.areas.size(), y.pathGroups.size());
  return 0;
}

}  // namespace
}  // namespace qs

int main(int argc, char** argv) {
  // An empty png stands for an option not given; the yard file has a default, the output does not.
  std::string yardPath = qs::AssetDir() + "/yard.json", png;
  for (int i = 1; i < argc; ++i) {
    // The check on argc makes an option without its value fall through to the usage message. A
    // repeated option keeps the last value.
    if (std::strcmp(argv[i], "--yard") == 0 && i + 1 < argc) {
      yardPath = argv[++i];
    } else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      png = argv[++i];
    } else {
      std::fprintf(stderr, "usage: yard_map [--yard FILE] --png OUT.png\n");
      // Exit code 2 is for wrong arguments, 1 for a yard that cannot be loaded or a map that
      // cannot be made.
      return 2;
    }
  }
  if (png.empty()) {
    std::fprintf(stderr, "usage: yard_map [--yard FILE] --png OUT.png\n");
    return 2;
  }
  qs::YardData yard;
  std::string error;
  if (!qs::LoadYard(yardPath, &yard, &error)) {
    std::fprintf(stderr, "yard_map: %s\n", error.c_str());
    return 1;
  }
  return qs::DrawMap(yard, png);
}
