// The yard's scenery: its furniture keeps out of every machine's way, its pictures are the
// size they say, vary and tile, and its lettering and water drift come out right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/display_texts.h"
#include "game/levels/yard_data.h"
#include "game/scenes/scenery_ground.h"
#include "game/scenes/scenery_layout.h"
#include "game/scenes/scenery_surroundings.h"
#include "game/scenes/scenery_textures.h"
#include "game/scenes/yard_scenery.h"
#include "game/vehicles/common/machine_models.h"

namespace qs {

class TimeTestAccess {
 public:
  static void SetTime(double t) { Time::sTime = t; }
};

namespace scenery {
namespace {

const YardData& Yard() {
  static const YardData yard = [] {
    YardData y;
    std::string error;
    EXPECT_TRUE(LoadYard(AssetDir() + "/yard.json", &y, &error)) << error;
    return y;
  }();
  return yard;
}

// Whether p lies in the box `a` (its own yaw) grown by `margin`.
bool InBox(const BoxArea& a, const Vec2& p, float margin) {
  const float c = std::cos(a.pose.euler.y * kDeg2Rad), s = std::sin(a.pose.euler.y * kDeg2Rad);
  const Vec2 d = p - Vec2(a.pose.position.x, a.pose.position.z);
  return std::fabs(d.x * c - d.y * s) <= a.size.x * 0.5f + margin &&
         std::fabs(d.x * s + d.y * c) <= a.size.z * 0.5f + margin;
}

// What a standing thing must keep out of, worked out here from the yard file alone: the lanes,
// the stack rows, the RTG crane's run along its block, each machine's footprint at its start
// and the places boxes and trailers are set down. `clear` is the thing's own radius with room
// to spare.
std::string Obstruction(const Vec2& p, float clear) {
  const YardData& y = Yard();
  for (const SurfaceData& s : y.surfaces) {
    if (s.kind == "lane" && InBox(s.area, p, clear)) return "lane " + s.name;
    const float w = std::min(s.area.size.x, s.area.size.z),
                l = std::max(s.area.size.x, s.area.size.z);
    if (s.kind == "pad" && w < 20.0f && l > 100.0f && InBox(s.area, p, clear))
      return "stack pad " + s.name;
  }
  const YardArea* block = y.area("rtgBlock");
  const Pose* first = block ? y.corner(block->corners.front()) : nullptr;
  if (first) {
    const Vec3& rtg = y.machines[size_t(kRtgCrane)].start.position;
    const float len = float(block->l - 1) * block->z;
    if (std::fabs(p.x - rtg.x) <= 12.8f + clear && p.y >= first->position.z - 6.4f - clear &&
        p.y <= first->position.z + len + 6.4f + clear)
      return "the RTG crane's run";
  }
  for (int i = 0; i < kVehicleCount; ++i) {
    const MachinePlacement& m = y.machines[size_t(i)];
    // The ship-to-shore crane travels its rails along Z: its legs sweep the whole run.
    const float travel = i == kShipCrane ? 100.0f : 0.0f;
    for (float dz = -travel; dz <= travel; dz += 2.0f)
      for (BoxArea f : m.footprint) {
        const Quat q = QuatFromEuler(m.start.euler.x, m.start.euler.y, m.start.euler.z);
        f.pose.position = m.start.position + q * f.pose.position + Vec3(0, 0, dz);
        f.pose.euler.y += m.start.euler.y;
        if (InBox(f, p, clear)) return "machine " + std::to_string(i) + "'s footprint";
      }
  }
  for (const Pose* place : {&y.dropPlace, &y.trailerPlace})
    if (glm::length(Vec2(place->position.x, place->position.z) - p) < 8.0f) return "a place";
  if (InBox(y.spawnArea, p, clear + 1.0f)) return "the spawn area";
  return "";
}

TEST(SceneryLayout, MastsAndBollardsStandClearOfEveryMachinesWay) {
  const LandLayout land = LayOutLand(Yard(), Yard().groundY, Yard().groundY - 2.5f);
  std::vector<Vec2> masts = MastSpots(Yard(), land);
  const std::vector<Vec2> perimeter = PerimeterMastSpots(Yard(), land),
                          bollards = BollardSpots(Yard(), land);
  ASSERT_FALSE(masts.empty());
  ASSERT_GE(perimeter.size(), 8u);
  for (const Vec2& p : perimeter) {
    // Outside the playing area, on the land.
    EXPECT_FALSE(InBox(Yard().outOfArea, p, 0.0f)) << p.x << ", " << p.y;
    EXPECT_TRUE(land.land.Contains(p.x, p.y)) << p.x << ", " << p.y;
  }
  masts.insert(masts.end(), perimeter.begin(), perimeter.end());
  ASSERT_FALSE(bollards.empty());
  ASSERT_FALSE(land.quays.empty());
  for (const Vec2& p : masts)
    EXPECT_EQ(Obstruction(p, 1.0f), "") << "mast at " << p.x << ", " << p.y;
  for (const Vec2& p : bollards) {
    EXPECT_EQ(Obstruction(p, QuayMeasures::kCapR + 0.5f), "")
        << "bollard at " << p.x << ", " << p.y;
    // On the quay, a step from its edge, never over the water.
    EXPECT_TRUE(land.land.Contains(p.x, p.y)) << p.x << ", " << p.y;
    float nearest = 1e9f;
    for (const QuayEdge& q : land.quays)
      nearest = std::min(nearest, std::fabs((q.alongZ() ? p.x : p.y) - q.edge));
    EXPECT_LT(nearest, 2.0f) << p.x << ", " << p.y;
  }
}

TEST(SceneryLayout, LaneLinesOpenWhereLanesCrossAndLetteringStaysOffTheStacks) {
  std::vector<Footprint> lanes;
  for (const SurfaceData& s : Yard().surfaces)
    if (s.kind == "lane") lanes.push_back(Of(s.area));
  int lines = 0, letters = 0;
  for (const PaintPiece& piece : PaintPieces(Yard())) {
    if (piece.kind == 0) {
      ++lines;
      // A lane line lies on exactly one lane: none runs on across a crossing lane.
      int on = 0;
      for (const Footprint& f : lanes) on += f.Contains(piece.centre, -0.3f) ? 1 : 0;
      EXPECT_LE(on, 1) << piece.centre.x << ", " << piece.centre.y;
    } else if (piece.kind == 2) {
      ++letters;
      const std::string what = Obstruction(piece.centre, 0.0f);
      EXPECT_EQ(what.rfind("stack pad", 0), std::string::npos)
          << what << " at " << piece.centre.x << ", " << piece.centre.y;
    }
  }
  EXPECT_GT(lines, 100);
  EXPECT_GT(letters, 10);
}

TEST(SceneryLabels, BlockLetteringComesFromThePadsName) {
  const struct {
    const char* name;
    const char* label;
  } cases[] = {{"pad3_5", "C5"}, {"pad1_1", "A1"}, {"pad12", "L"},    {"padRtgBlock", "R1"},
               {"pad0", "R1"},   {"pad27", "R1"},  {"pad2_x!", "R1"}, {"lane3", "R1"}};
  for (const auto& c : cases) EXPECT_EQ(BlockLabel(c.name, "R1"), c.label) << c.name;
}

TEST(SceneryTextures, PicturesHaveTheirSizeVaryAndTile) {
  const struct {
    const char* what;
    std::function<std::shared_ptr<Texture>()> make;
    int w, h;
    float minLuminance, minAlpha;
    bool tiles;
  } cases[] = {
      {"asphalt", [] { return WornAsphalt(); }, 512, 512, 0.01f, 0.0f, true},
      {"concrete", [] { return SlabConcrete(); }, 512, 512, 0.02f, 0.0f, true},
      {"water", [] { return HarbourWater(); }, 256, 256, 0.03f, 0.0f, true},
      {"paint", [] { return MarkingPaint(); }, 512, 512, 0.0f, 0.1f, false},
      {"clouds", [] { return CloudPuffs(); }, 256, 128, 0.01f, 0.1f, false},
  };
  for (const auto& c : cases) {
    const std::shared_ptr<Texture> t = c.make();
    ASSERT_EQ(t->width(), c.w) << c.what;
    ASSERT_EQ(t->height(), c.h) << c.what;
    EXPECT_TRUE(t->mipmaps) << c.what;
    const TextureSpread s = MeasureSpread(*t);
    EXPECT_GE(s.luminance, c.minLuminance) << c.what;
    EXPECT_GE(s.alpha, c.minAlpha) << c.what;
    if (!c.tiles) continue;
    // Across the wrap the picture changes no more than across the inner columns a slab's or
    // a noise cell's width apart (where joints and lattice lines fall).
    // Eight columns' mean either side of a cut, so single grains do not count.
    auto cutStep = [&](int x) {
      double sum = 0;
      for (int y = 0; y < t->height(); ++y) {
        Vec4 left(0.0f), right(0.0f);
        for (int k = 0; k < 8; ++k) {
          left += t->GetPixel((x - 1 - k + t->width()) % t->width(), y);
          right += t->GetPixel((x + k) % t->width(), y);
        }
        sum += glm::length(left - right) / 8.0;
      }
      return sum / t->height();
    };
    double inside = 0;
    for (int x = 64; x < t->width(); x += 64) inside = std::max(inside, cutStep(x));
    EXPECT_LT(cutStep(0), inside * 1.5 + 1e-3) << c.what;
  }
}

TEST(SceneryTextures, EveryGlyphHasPaintInItsCell) {
  const std::shared_ptr<Texture> t = MarkingPaint();
  for (const char* c = MarkingAtlas::kGlyphs; *c; ++c) {
    const Vec4 r = MarkingAtlas::Glyph(*c) * float(MarkingAtlas::kSize);
    ASSERT_GT(r.z, r.x) << *c;
    ASSERT_LE(r.z, float(t->width())) << *c;
    ASSERT_LE(r.w, float(t->height())) << *c;
    int painted = 0;
    for (int y = int(r.y); y < int(r.w); ++y)
      for (int x = int(r.x); x < int(r.z); ++x) painted += t->GetPixel(x, y).w > 0.3f;
    EXPECT_GT(painted, 400) << *c;
  }
  EXPECT_EQ(MarkingAtlas::Glyph('#'), Vec4(0.0f));
  EXPECT_EQ(MarkingAtlas::Glyph('\0'), Vec4(0.0f));
}

TEST(SceneryWater, DriftFollowsTheClockAndWraps) {
  TextureDrift d;
  d.velocity = {0.25f, -0.1f};
  const struct {
    double t;
    Vec2 offset;
  } cases[] = {
      {0.0, {0, 0}}, {1.0, {0.25f, 0.9f}}, {5.0, {0.25f, 0.5f}}, {1e5 + 2.0, {0.5f, 0.8f}}};
  for (const auto& c : cases) {
    const Vec2 o = d.OffsetAt(c.t);
    EXPECT_NEAR(o.x, c.offset.x, 1e-3f) << c.t;
    EXPECT_NEAR(o.y, c.offset.y, 1e-3f) << c.t;
  }
}

// The scenery as the level scene builds it: every mast's collider stands clear, and the water's
// texture moves with the clock.
TEST(YardScenery, BuiltMastsStandClearAndTheWaterMoves) {
  Scene scene("scenery");
  BuildYardScenery(scene, Yard());
  int masts = 0;
  for (BoxCollider* c : scene.FindObjectsOfType<BoxCollider>()) {
    if (c->gameObject().name != "LightMast") continue;
    ++masts;
    const Vec3 p = c->gameObject().transform().position();
    if (!InBox(Yard().outOfArea, Vec2(p.x, p.z), 0.0f)) continue;  // the perimeter's
    EXPECT_EQ(Obstruction(Vec2(p.x, p.z), 1.0f), "") << p.x << ", " << p.z;
  }
  EXPECT_GT(masts, 8);

  std::vector<MeshRenderer*> water;
  for (MeshRenderer* r : scene.FindObjectsOfType<MeshRenderer>())
    if (r->gameObject().GetComponent<TextureDrift>()) water.push_back(r);
  ASSERT_FALSE(water.empty());
  scene.StartPending();
  TimeTestAccess::SetTime(0.0);
  scene.RunUpdate();
  const Vec2 first = water.front()->sharedMaterial->mainTextureOffset();
  TimeTestAccess::SetTime(7.0);
  scene.RunUpdate();
  const TextureDrift* drift = water.front()->gameObject().GetComponent<TextureDrift>();
  for (MeshRenderer* r : water) {
    const Vec2 now = r->sharedMaterial->mainTextureOffset();
    EXPECT_GT(glm::length(now - first), 1e-3f);
    EXPECT_NEAR(now.x, drift->OffsetAt(7.0).x, 1e-5f);
    EXPECT_NEAR(now.y, drift->OffsetAt(7.0).y, 1e-5f);
  }
  TimeTestAccess::SetTime(0.0);
}

}  // namespace
}  // namespace scenery
}  // namespace qs
