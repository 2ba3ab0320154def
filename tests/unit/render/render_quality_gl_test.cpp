// The quality tiers in pictures: shadows under a box at every tier, starting at its foot; no
// acne on a flat lit plane that casts shadows itself; soft shadow edges where the tier asks for
// them; smoothed edges with intermediate colours; small parts left out far away.
//
// Needs a GL context from SDL's offscreen driver, as render_gl_test.cpp does; fails without.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/gl.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/quality.h"
#include "engine/render/render_target.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/render/shaders.h"
#include "engine/render/window.h"
#include "unit/render/offscreen_gl.h"

namespace qs {
namespace {

constexpr int kW = 160, kH = 120;

class QualityPictureTest : public test::OffscreenGlTest<kW, kH> {
 protected:
  void SetUp() override {
    MakeTarget();
    if (HasFatalFailure()) return;
  }
  MeshRenderer* AddGround(float size) {
    SceneObject* g = scene_->CreateObject("ground");
    auto m = std::make_shared<Material>("ground", Vec4(0.8f, 0.8f, 0.8f, 1));
    return g->AddComponent<MeshRenderer>(meshes::Plane(size, size, 10), m);
  }
  MeshRenderer* AddBox(const Vec3& pos, const Vec3& size, const Vec4& colour, bool unlit) {
    SceneObject* o = scene_->CreateObject("box");
    o->transform().setPosition(pos);
    auto m = std::make_shared<Material>("box", colour);
    m->unlit = unlit;
    return o->AddComponent<MeshRenderer>(meshes::Box(size), m);
  }
  Image Draw(const QualitySettings& q) {
    renderer_->SetQuality(q);
    scene_->StartPending();
    renderer_->Render(*scene_, target_.get());
    return target_->Read();
  }
  static Vec4 Pixel(const Image& img, const Camera& cam, const Vec3& p) {
    const Vec3 s = cam.WorldToScreenPoint(p, Vec2(kW, kH));
    return img.At(int(s.x), kH - 1 - int(s.y));
  }
  static float Brightness(const Vec4& c) { return (c.x + c.y + c.z) / 3.0f; }
};

const QualityTier kAllTiers[] = {QualityTier::kLow, QualityTier::kMedium, QualityTier::kHigh};

// A box standing on the ground with the sun 45 degrees up toward +X: its shadow lies from its
// foot to 2 m beyond it. Dark right at the foot means the shadow is not pushed off its caster.
TEST_F(QualityPictureTest, ShadowUnderABoxFromItsFootAtEveryTier) {
  Camera* cam = AddTopCamera(30, 8);
  AddGround(40)->castShadows = false;
  AddBox({0, 1, 0}, {2, 2, 2}, {0.1f, 0.1f, 0.9f, 1}, false);
  world().settings.sunDirection = glm::normalize(Vec3(1, -1, 0));
  for (QualityTier tier : kAllTiers) {
    SCOPED_TRACE(QualityTierName(tier));
    const Image img = Draw(QualitySettingsFor(tier));
    const float lit = Brightness(Pixel(img, *cam, {-4.0f, 0, 3}));
    for (float x : {1.3f, 2.0f, 2.6f})
      EXPECT_LT(Brightness(Pixel(img, *cam, {x, 0, 0})), lit * 0.75f) << "in the shadow at " << x;
    EXPECT_NEAR(Brightness(Pixel(img, *cam, {2.0f, 0, 2.5f})), lit, 0.04f) << "beside it";
    EXPECT_NEAR(Brightness(Pixel(img, *cam, {3.6f, 0, 0})), lit, 0.04f) << "past its end";
  }
}

// The ground casts shadows too and is lit at a slant: with the map's depth compared against
// itself, any missing bias shows as dark speckles or bands. Every pixel must match the picture
// drawn without shadows.
TEST_F(QualityPictureTest, NoAcneOnAFlatLitPlane) {
  SceneObject* o = scene_->CreateObject("camera");
  o->transform().setPosition({0, 6, -14});
  o->transform().lookAt({0, 0, 6});
  auto* cam = o->AddComponent<Camera>();
  cam->clearFlags = ClearFlags::SolidColor;
  cam->backgroundColor = {0, 0, 0, 1};
  AddGround(200);
  for (float elevation : {60.0f, 25.0f, 12.0f}) {
    SCOPED_TRACE(elevation);
    const float e = elevation * kDeg2Rad;
    world().settings.sunDirection = glm::normalize(Vec3(0.4f, -std::sin(e), std::cos(e)));
    for (QualityTier tier : kAllTiers) {
      SCOPED_TRACE(QualityTierName(tier));
      world().settings.shadows = false;
      const Image plain = Draw(QualitySettingsFor(tier));
      world().settings.shadows = true;
      const Image shadowed = Draw(QualitySettingsFor(tier));
      int speckles = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          if (Brightness(plain.At(x, y)) - Brightness(shadowed.At(x, y)) > 0.03f) ++speckles;
      EXPECT_EQ(speckles, 0);
    }
  }
}

// The camera glides over a shadowed yard in whole view pixels, far enough for the shadowed
// region to move on several times: every world point keeps the shade it had, so the shadow's
// edges do not crawl or shimmer as the view moves.
TEST_F(QualityPictureTest, ShadowsHoldStillWhileTheCameraMoves) {
  const float size = 8;  // half the view's height, metres
  Camera* cam = AddTopCamera(30, size);
  MeshRenderer* ground = AddGround(80);
  ground->castShadows = false;
  // No highlights and no fog: they change with the eye's place, shadows must not.
  ground->sharedMaterial->specular = 0;
  world().settings.fogDensity = 0;
  for (int i = 0; i < 6; ++i)
    AddBox({-6.0f + 2.7f * float(i), 1.0f + 0.3f * float(i), 0.7f * float(i)}, {1.3f, 2, 1.7f},
           {0.1f, 0.1f, 0.9f, 1}, false)
        ->sharedMaterial->specular = 0;
  world().settings.sunDirection = glm::normalize(Vec3(0.8f, -1, 0.35f));
  const float pixel = 2.0f * size / float(kH);
  for (QualityTier tier : kAllTiers) {
    SCOPED_TRACE(QualityTierName(tier));
    QualitySettings q = QualitySettingsFor(tier);
    q.renderScale = 1.0f;  // whole view pixels are whole scene pixels
    q.edges = EdgeSmoothing::kNone;
    cam->transform().setPosition({0, 30, 0});
    const Image first = Draw(q);
    for (int step : {1, 7, 30, 61}) {
      SCOPED_TRACE(step);
      cam->transform().setPosition({float(step) * pixel, 30, 0});
      const Image moved = Draw(q);
      // The same world point is `step` pixels further left in the moved picture.
      float worst = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = step; x < kW; ++x)
          worst = std::max(worst, glm::length(Vec3(first.At(x, y) - moved.At(x - step, y))));
      EXPECT_LT(worst, 0.03f);
    }
  }
}

// Pixels along one row of the picture whose brightness lies strictly between the shadow's and
// the sunlit ground's: the width of the shadow's edge.
int EdgePixels(const Image& img, int row, float dark, float lit) {
  int n = 0;
  for (int x = 0; x < img.width; ++x) {
    const float b = (img.At(x, row).x + img.At(x, row).y + img.At(x, row).z) / 3.0f;
    const float t = (b - dark) / (lit - dark);
    if (t > 0.15f && t < 0.85f) ++n;
  }
  return n;
}

TEST_F(QualityPictureTest, SoftShadowEdgesWhereTheTierAsksForThem) {
  Camera* cam = AddTopCamera(30, 8);
  AddGround(40)->castShadows = false;
  // A tall thin wall: its shadow is a band with two long edges across the rows.
  AddBox({0, 2, 0}, {0.5f, 4, 12}, {0.1f, 0.1f, 0.9f, 1}, false);
  world().settings.sunDirection = glm::normalize(Vec3(1, -1, 0.2f));
  QualitySettings hard = QualitySettingsFor(QualityTier::kHigh);
  hard.edges = EdgeSmoothing::kNone;
  hard.shadowTaps = 1;
  QualitySettings soft = hard;
  soft.shadowTaps = 4;
  int hardEdge = 0, softEdge = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const Image img = Draw(pass ? soft : hard);
    const float dark = Brightness(Pixel(img, *cam, {2.5f, 0, 0}));
    const float lit = Brightness(Pixel(img, *cam, {-5.0f, 0, 0}));
    ASSERT_LT(dark, lit * 0.75f);
    for (int row = kH / 2 - 20; row < kH / 2 + 20; row += 4)
      (pass ? softEdge : hardEdge) += EdgePixels(img, row, dark, lit);
  }
  EXPECT_GT(softEdge, hardEdge + 10) << "hard " << hardEdge << ", soft " << softEdge;
}

// A white square turned 20 degrees on black: its slanted edges cross pixels part-way. Drawn
// unsmoothed at full scale every pixel is black or white; every smoothing leaves blends.
TEST_F(QualityPictureTest, SmoothedEdgesHaveIntermediateColours) {
  SceneObject* o = scene_->CreateObject("camera");
  o->transform().setPositionAndRotation({0, 0, -10}, QuatFromEuler(0, 0, 20));
  auto* cam = o->AddComponent<Camera>();
  cam->clearFlags = ClearFlags::SolidColor;
  cam->backgroundColor = {0, 0, 0, 1};
  world().settings.shadows = false;
  world().settings.fogDensity = 0;
  AddBox({0, 0, 0}, {5, 5, 0.1f}, {1, 1, 1, 1}, true);
  struct Case {
    const char* name;
    QualitySettings q;
    bool smoothed;
  };
  QualitySettings none{}, filter{}, samples{};
  filter.edges = EdgeSmoothing::kFilter;
  samples.edges = EdgeSmoothing::kMultisample;
  samples.samples = 4;
  // Half scale shown texel for texel: every edge as hard as it was drawn.
  QualitySettings sharp = QualitySettingsFor(QualityTier::kLow);
  sharp.nearestUpscale = true;
  const Case cases[] = {
      {"none", none, false},
      {"filter", filter, true},
      {"multisample", samples, true},
      {"low", QualitySettingsFor(QualityTier::kLow), true},
      {"low, nearest upscale", sharp, false},
      {"medium", QualitySettingsFor(QualityTier::kMedium), true},
      {"high", QualitySettingsFor(QualityTier::kHigh), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image img = Draw(c.q);
    EXPECT_EQ(renderer_->stats().sceneWidth, int(std::lround(kW * c.q.renderScale)));
    int blends = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const float b = Brightness(img.At(x, y));
        if (b > 0.12f && b < 0.88f) ++blends;
      }
    // The square's outline is some 300 pixels long at this size.
    if (c.smoothed) {
      EXPECT_GT(blends, 150);
    } else {
      EXPECT_LT(blends, 10);
    }
    EXPECT_GT(Brightness(img.Mean(0.45f, 0.45f, 0.55f, 0.55f)), 0.95f) << "the square itself";
  }
}

// Past the tier's far-detail distance small parts go; large ones stay at any distance, and so
// do unlit ones (the game's arrows and marks are meant to be seen from afar).
TEST_F(QualityPictureTest, SmallPartsFarAwayAreLeftOutByTheLowerTiers) {
  SceneObject* o = scene_->CreateObject("camera");
  o->transform().setPosition({0, 0, 0});
  auto* cam = o->AddComponent<Camera>();
  cam->farClipPlane = 2000;
  world().settings.shadows = false;
  AddBox({0, 0, 140}, {1, 1, 1}, {1, 0, 0, 1}, false);    // small, far
  AddBox({0, 0, 300}, {20, 20, 2}, {0, 1, 0, 1}, false);  // large, farther
  AddBox({0, 0, 30}, {1, 1, 1}, {0, 0, 1, 1}, false);     // small, near
  AddBox({3, 0, 140}, {1, 1, 1}, {1, 1, 0, 1}, true);     // small, far, a sign
  for (QualityTier tier : kAllTiers) {
    SCOPED_TRACE(QualityTierName(tier));
    const QualitySettings q = QualitySettingsFor(tier);
    Draw(q);
    const bool leftOut = q.detailDistance > 0.0f && q.detailDistance < 139.0f;
    EXPECT_EQ(renderer_->stats().detailCulled, leftOut ? 1 : 0);
    EXPECT_EQ(renderer_->stats().instances, leftOut ? 3 : 4);
  }
}

// The browser build compiles the same sources as GLSL ES 3.00: each program, with each variant's
// switch, must compile and link as such (the desktop driver takes ES sources too).
TEST_F(QualityPictureTest, EveryProgramCompilesAsGlslEs300) {
  const char* es = "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
  struct Program {
    const char* name;
    const char* define;
    const char* vertex;
    const char* fragment;
  };
  const Program programs[] = {
      {"lit", "", shaders::kLitVertex, shaders::kLitFragment},
      {"lit soft", "#define QS_SOFT_SHADOWS 1\n", shaders::kLitVertex, shaders::kLitFragment},
      {"lit unshadowed", "#define QS_NO_SHADOWS 1\n", shaders::kLitVertex, shaders::kLitFragment},
      {"shadow", "", shaders::kShadowVertex, shaders::kShadowFragment},
      {"sky", "", shaders::kSkyVertex, shaders::kSkyFragment},
      {"sky grid", "", shaders::kSkyGridVertex, shaders::kSkyGridFragment},
      {"resolve", "", shaders::kResolveVertex, shaders::kResolveFragment},
      {"resolve filter", "#define QS_EDGE_FILTER 1\n", shaders::kResolveVertex,
       shaders::kResolveFragment},
      {"overlay", "", shaders::kOverlayVertex, shaders::kOverlayFragment},
      {"overlay flat", "#define QS_FLAT 1\n", shaders::kOverlayVertex, shaders::kOverlayFragment},
  };
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    GLuint prog = glCreateProgram();
    for (GLenum kind : {GLenum(GL_VERTEX_SHADER), GLenum(GL_FRAGMENT_SHADER)}) {
      GLuint sh = glCreateShader(kind);
      const char* parts[3] = {es, p.define, kind == GL_VERTEX_SHADER ? p.vertex : p.fragment};
      glShaderSource(sh, 3, parts, nullptr);
      glCompileShader(sh);
      GLint ok = 0;
      glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
      char log[2048] = {};
      glGetShaderInfoLog(sh, sizeof log, nullptr, log);
      EXPECT_TRUE(ok) << (kind == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") << log;
      glAttachShader(prog, sh);
      glDeleteShader(sh);
    }
    glLinkProgram(prog);
    GLint linked = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &linked);
    EXPECT_TRUE(linked);
    glDeleteProgram(prog);
  }
}

}  // namespace
}  // namespace qs
