// The renderer drawing known scenes off-screen, checked by the colours of a few regions.
//
// Every test needs a GL context from SDL's offscreen driver (EGL on Mesa's software
// rasteriser, which the install script provides). When none can be made the tests fail with
// the reason: a silent skip would hide a broken renderer.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_target.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "unit/render/offscreen_gl.h"
#include "unit/temp_dir.h"

namespace qs {
namespace {

constexpr int kW = 160, kH = 120;
const Vec4 kRed{0.9f, 0.1f, 0.1f, 1}, kGreen{0.1f, 0.9f, 0.1f, 1}, kBlue{0.1f, 0.1f, 0.9f, 1};

class RenderTest : public test::OffscreenGlTest<kW, kH> {
 protected:
  void SetUp() override {
    MakeTarget();
    if (HasFatalFailure()) return;
    world().settings.shadows = false;
  }

  Camera* AddCamera(const Vec3& pos, const Vec3& target) {
    SceneObject* o = scene_->CreateObject("camera");
    o->transform().setPosition(pos);
    o->transform().lookAt(target);
    auto* c = o->AddComponent<Camera>();
    c->clearFlags = ClearFlags::SolidColor;
    c->backgroundColor = {0, 0, 0, 1};
    return c;
  }
  MeshRenderer* AddBox(const Vec3& pos, const Vec3& size, std::shared_ptr<Material> m) {
    SceneObject* o = scene_->CreateObject("box");
    o->transform().setPosition(pos);
    return o->AddComponent<MeshRenderer>(meshes::Box(size), std::move(m));
  }
  static std::shared_ptr<Material> Flat(const Vec4& c) {
    auto m = std::make_shared<Material>("flat", c);
    m->unlit = true;
    return m;
  }
  Image Draw() {
    scene_->StartPending();
    renderer_->Render(*scene_, target_.get());
    return target_->Read();
  }
  // Pixel of a world point in the last drawn picture (rows from the top).
  static Vec4 Pixel(const Image& img, const Camera& cam, const Vec3& p) {
    const Vec3 s = cam.WorldToScreenPoint(p, Vec2(kW, kH));
    return img.At(int(s.x), kH - 1 - int(s.y));
  }
  static float Brightness(const Vec4& c) { return (c.x + c.y + c.z) / 3.0f; }
  static bool IsRed(const Vec4& c) { return c.x > 0.4f && c.y < 0.25f && c.z < 0.25f; }
};

TEST_F(RenderTest, BoxInFrontAgainstTheSky) {
  Camera* cam = AddCamera({0, 1, -10}, {0, 1, 0});
  cam->clearFlags = ClearFlags::Skybox;
  auto lit = std::make_shared<Material>("red", kRed);
  AddBox({0, 1, 0}, {3, 3, 3}, lit);
  world().settings.sunDirection = glm::normalize(Vec3(0.3f, -0.5f, 1.0f));  // toward the box
  const Image img = Draw();
  const Vec4 mid = img.Mean(0.45f, 0.45f, 0.55f, 0.55f);
  EXPECT_TRUE(IsRed(mid)) << mid.x << " " << mid.y << " " << mid.z;
  const Vec4 top = img.Mean(0.0f, 0.0f, 1.0f, 0.1f);
  EXPECT_GT(top.z, top.x) << "sky above the box";
  EXPECT_GT(Brightness(top), 0.3f);

  // The face toward the camera faces away from a sun behind the box: it gets ambient only.
  // Seeing the sunlit back face instead would mean the winding or the culling is wrong.
  world().settings.sunDirection = glm::normalize(Vec3(0.3f, -0.5f, -1.0f));
  const Vec4 shaded = Draw().Mean(0.45f, 0.45f, 0.55f, 0.55f);
  EXPECT_LT(shaded.x, mid.x * 0.8f);
}

// The disc is drawn where the sun is, wherever that falls in the view, and only there; the sky
// is bluer overhead than at the horizon.
TEST_F(RenderTest, SunDiscAndSkyGradient) {
  Camera* cam = AddCamera({0, 0, 0}, {0, 0, 1});
  cam->clearFlags = ClearFlags::Skybox;
  cam->fieldOfView = 60;
  const Vec3 toSunCases[] = {{0, 0.3f, 1}, {0.4f, 0.35f, 1}, {-0.45f, -0.3f, 1}};
  for (const Vec3& toSun : toSunCases) {
    SCOPED_TRACE(toSun.x);
    world().settings.sunDirection = -glm::normalize(toSun);
    const Image img = Draw();
    const Vec3 sun = glm::normalize(toSun) * 100.0f;
    // The disc is white; ten degrees off it the sky is blue, with less red.
    EXPECT_GT(Pixel(img, *cam, sun).x, 0.97f) << "the disc";
    const Vec3 off = Vec3(glm::angleAxis(10 * kDeg2Rad, kUp) * sun);
    EXPECT_LT(Pixel(img, *cam, off).x, 0.9f);
  }
  world().settings.sunDirection = glm::normalize(Vec3(0, -1, -1));  // behind the camera
  cam->transform().lookAt({0, 0.4f, 1});
  const Image img = Draw();
  const Vec4 high = img.Mean(0.4f, 0.0f, 0.6f, 0.05f), low = img.Mean(0.4f, 0.9f, 0.6f, 0.95f);
  EXPECT_GT(high.z - high.x, low.z - low.x + 0.1f);
}

// Below the horizon the sky is the flat haze the view is cleared to. Where the sky pass
// leaves rows out, no step shows between them and the rows it draws, even with the sun's glow
// reaching below the horizon; a view wholly below the horizon draws no sky at all.
TEST_F(RenderTest, SkyBelowTheHorizonIsTheHazeWithNoStep) {
  Camera* cam = AddCamera({0, 0, 0}, {0, 0, 1});
  cam->clearFlags = ClearFlags::Skybox;
  cam->fieldOfView = 70;
  const Vec3 haze = world().settings.skyHorizon;
  struct Case {
    float pitch;  // degrees down
    Vec3 toSun;
    bool glowBelow;  // the sun's glow reaches the bottom of the view
  };
  const Case cases[] = {{0, {0.2f, 0.6f, -1}, false},
                        {20, {0.2f, 0.6f, -1}, false},
                        {-20, {0.2f, 0.6f, -1}, false},
                        {0, {0.25f, -0.03f, 1}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    world().settings.sunDirection = -glm::normalize(c.toSun);
    cam->transform().setRotation(QuatFromEuler(c.pitch, 0, 0));
    const Image img = Draw();
    // Rows from the top; the horizon's row, and every step below it.
    const Vec3 h =
        cam->WorldToScreenPoint(cam->transform().position() + Vec3(0, 0, 1000), Vec2(kW, kH));
    const int horizon = std::clamp(kH - 1 - int(h.y) + 2, 1, kH);
    for (int y = horizon; y < kH; ++y) {
      const Vec4 a = img.At(kW / 2, y - 1), b = img.At(kW / 2, y);
      ASSERT_LT(glm::length(Vec3(a - b)), 0.02f) << "rows " << y - 1 << " and " << y;
    }
    // Three degrees above the horizon the sky has left the haze behind.
    const Vec3 above =
        cam->transform().position() + Vec3(0, std::tan(3.0f * kDeg2Rad), 1) * 1000.0f;
    EXPECT_GT(glm::length(Vec3(Pixel(img, *cam, above)) - haze), 0.05f);
    const float offHaze = glm::length(Vec3(img.At(kW / 2, kH - 1)) - haze);
    if (c.glowBelow) {
      EXPECT_GT(offHaze, 0.02f);
    } else {
      EXPECT_LT(offHaze, 0.01f);
    }
  }
  world().settings.sunDirection = glm::normalize(Vec3(0.2f, -0.6f, -1));
  cam->transform().setRotation(QuatFromEuler(60, 0, 0));  // looking down, no horizon in view
  const Image img = Draw();
  EXPECT_LT(glm::length(Vec3(img.Mean(0, 0, 1, 1)) - haze), 0.01f);
  EXPECT_EQ(renderer_->stats().drawCalls, 0);
}

TEST_F(RenderTest, DisabledThingsDrawNothing) {
  struct Case {
    const char* name;
    void (*off)(MeshRenderer& r, Camera& c);
    bool cameraOff;
  };
  const Case cases[] = {
      {"renderer disabled", [](MeshRenderer& r, Camera&) { r.setEnabled(false); }, false},
      {"object inactive", [](MeshRenderer& r, Camera&) { r.gameObject().SetActive(false); }, false},
      {"no mesh", [](MeshRenderer& r, Camera&) { r.mesh = nullptr; }, false},
      {"camera disabled", [](MeshRenderer&, Camera& c) { c.setEnabled(false); }, true},
      {"layer not in the camera's mask",
       [](MeshRenderer& r, Camera& c) {
         r.gameObject().layer = 4;
         c.cullingMask = ~(1u << 4);
       },
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    scene_ = std::make_unique<Scene>(k.name);
    world().settings.shadows = false;
    Camera* cam = AddCamera({0, 0, -10}, {0, 0, 0});
    cam->backgroundColor = {0, 0, 0.5f, 1};
    MeshRenderer* r = AddBox({0, 0, 0}, {4, 4, 4}, Flat(kRed));
    scene_->StartPending();
    EXPECT_TRUE(IsRed(Draw().Mean(0.45f, 0.45f, 0.55f, 0.55f))) << "drawn while on";
    k.off(*r, *cam);
    const Vec4 mid = Draw().Mean(0.45f, 0.45f, 0.55f, 0.55f);
    EXPECT_FALSE(IsRed(mid));
    // With no camera at all the frame is black; otherwise the camera's background shows.
    EXPECT_NEAR(mid.z, k.cameraOff ? 0.0f : 0.5f, 0.02f);
  }
}

TEST_F(RenderTest, BoxCastsAShadowOnTheGround) {
  Camera* cam = AddTopCamera(30, 8);
  auto ground = std::make_shared<Material>("ground", Vec4(0.8f, 0.8f, 0.8f, 1));
  SceneObject* g = scene_->CreateObject("ground");
  auto* gr = g->AddComponent<MeshRenderer>(meshes::Plane(40, 40, 10), ground);
  gr->castShadows = false;
  AddBox({0, 3, 0}, {2, 2, 2}, std::make_shared<Material>("box", kBlue));
  // Light travelling toward +X and down at 45 degrees: the shadow falls about 3 m to the +X.
  world().settings.sunDirection = glm::normalize(Vec3(1, -1, 0));
  world().settings.shadows = true;
  const Image img = Draw();
  const float inShadow = Brightness(Pixel(img, *cam, {3.2f, 0, 0}));
  const float inSun = Brightness(Pixel(img, *cam, {-4.5f, 0, 3}));
  const float besideShadow = Brightness(Pixel(img, *cam, {3.2f, 0, 3.5f}));
  EXPECT_LT(inShadow, inSun * 0.75f);
  EXPECT_LT(inShadow, besideShadow * 0.75f);

  // Without the shadow map the same spot is as bright as the rest of the ground.
  world().settings.shadows = false;
  const Image flat = Draw();
  EXPECT_NEAR(Brightness(Pixel(flat, *cam, {3.2f, 0, 0})), inSun, 0.03f);
  // A renderer that receives no shadows stays bright under the box.
  world().settings.shadows = true;
  gr->receiveShadows = false;
  EXPECT_NEAR(Brightness(Pixel(Draw(), *cam, {3.2f, 0, 0})), inSun, 0.03f);
}

// Ground wholly beyond the shadows' reach is drawn without the shadow lookup: it must look as
// it does through the full lookup, and a shadow on nearer ground must still fall.
TEST_F(RenderTest, GroundBeyondTheShadowsLooksTheSameWithoutTheLookup) {
  SceneObject* co = scene_->CreateObject("camera");
  co->transform().setPosition({0, 10, -12});
  co->transform().lookAt({0, 0, 10});
  auto* cam = co->AddComponent<Camera>();
  cam->clearFlags = ClearFlags::SolidColor;
  cam->backgroundColor = {0, 0, 0, 1};
  auto ground = std::make_shared<Material>("ground", Vec4(0.8f, 0.8f, 0.8f, 1));
  const auto plane = meshes::Plane(200, 200, 10, 10);
  SceneObject* whole = scene_->CreateObject("whole ground");
  whole->AddComponent<MeshRenderer>(plane, ground)->castShadows = false;
  SceneObject* tiled = scene_->CreateObject("tiled ground");
  for (auto& t : meshes::SplitIntoTiles(*plane, 20)) {
    SceneObject* o = scene_->CreateObject("tile", &tiled->transform());
    o->AddComponent<MeshRenderer>(std::move(t), ground)->castShadows = false;
  }
  AddBox({0, 3, 0}, {2, 2, 2}, std::make_shared<Material>("box", kBlue));
  world().settings.sunDirection = glm::normalize(Vec3(1, -1, 0));
  world().settings.shadows = true;
  world().settings.shadowDistance = 25;
  const Vec3 shadow(3.2f, 0, 0), sunlit(-4, 0, 2), far(0, 0, 60), farSide(-20, 0, 50);

  tiled->SetActive(false);
  const Image one = Draw();
  EXPECT_EQ(renderer_->stats().shadowFree, 0) << "one mesh reaching into the shadows";
  tiled->SetActive(true);
  whole->SetActive(false);
  const Image pieces = Draw();
  EXPECT_GT(renderer_->stats().shadowFree, 0) << "the far tiles went without the lookup";
  for (const Vec3& p : {far, farSide, sunlit})
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(Pixel(pieces, *cam, p)[c], Pixel(one, *cam, p)[c], 1.5f / 255)
          << p.x << "," << p.z;
  EXPECT_LT(Brightness(Pixel(pieces, *cam, shadow)),
            Brightness(Pixel(pieces, *cam, sunlit)) * 0.75f);
}

// The shadow map is kept while nothing in it changes, and redrawn as soon as something does:
// a stale map would leave a shadow where the caster was.
TEST_F(RenderTest, ShadowMapIsRedrawnWhenACasterOrTheCameraMoves) {
  struct Case {
    const char* name;
    void (*change)(MeshRenderer& box, Camera& cam);
    Vec3 shadowAfter;  // where the box's shadow falls afterwards, (3.2, 0, 0) before
  };
  const Case cases[] = {
      {"caster moved",
       [](MeshRenderer& b, Camera&) {
         b.transform().setPosition({0, 3, 4});
       },
       {3.2f, 0, 4}},
      {"caster's mesh edited",
       [](MeshRenderer& b, Camera&) {
         for (Vertex& v : b.mesh->vertices) v.position.z += 4;
         b.mesh->Touch();
       },
       {3.2f, 0, 4}},
      {"caster replaced by another at the same place",
       [](MeshRenderer& b, Camera&) {
         b.mesh = meshes::Box({2, 2, 2});
         b.transform().setPosition({0, 3, 4});
       },
       {3.2f, 0, 4}},
      {"caster stops casting",
       [](MeshRenderer& b, Camera&) { b.castShadows = false; },
       {0, 0, -100}},
      {"camera moved far: the shadow stays where it was on the ground",
       [](MeshRenderer&, Camera& c) {
         c.transform().setPosition({0, 70, 0});
       },
       {3.2f, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    scene_ = std::make_unique<Scene>(k.name);
    Camera* cam = AddTopCamera(30, 8);
    SceneObject* g = scene_->CreateObject("ground");
    g->AddComponent<MeshRenderer>(meshes::Plane(40, 40, 10),
                                  std::make_shared<Material>("ground", Vec4(0.8f, 0.8f, 0.8f, 1)))
        ->castShadows = false;
    MeshRenderer* box = AddBox({0, 3, 0}, {2, 2, 2}, std::make_shared<Material>("box", kBlue));
    world().settings.sunDirection = glm::normalize(Vec3(1, -1, 0));
    world().settings.shadows = true;
    const Vec3 before(3.2f, 0, 0);
    const Vec3 sunny(-4.5f, 0, 3);
    auto shade = [&](const Image& img, const Vec3& p) {
      return Brightness(Pixel(img, *cam, p)) / Brightness(Pixel(img, *cam, sunny));
    };
    const Image first = Draw();
    EXPECT_EQ(renderer_->stats().shadowMapsReused, 0);
    EXPECT_LT(shade(first, before), 0.75f);
    const Image again = Draw();
    EXPECT_EQ(renderer_->stats().shadowMapsReused, 1) << "nothing changed";
    EXPECT_NEAR(shade(again, before), shade(first, before), 0.01f);

    k.change(*box, *cam);
    const Image after = Draw();
    EXPECT_EQ(renderer_->stats().shadowMapsReused, 0);
    EXPECT_GT(shade(after, k.shadowAfter == before ? Vec3(3.2f, 0, 4) : before), 0.9f)
        << "no shadow left behind";
    if (k.shadowAfter.z > -50) {
      EXPECT_LT(shade(after, k.shadowAfter), 0.75f);
    }
  }
}

// A caster that moves is drawn each frame over the kept map of the still ones, its shadow
// following it and none left behind; once it has stood still a while it rejoins the kept map.
// A camera creeping along keeps the map for several frames at a time.
TEST_F(RenderTest, MovingCastersAreDrawnOverTheKeptMapOfStillOnes) {
  Camera* cam = AddTopCamera(30, 8);
  SceneObject* g = scene_->CreateObject("ground");
  g->AddComponent<MeshRenderer>(meshes::Plane(40, 40, 10),
                                std::make_shared<Material>("ground", Vec4(0.8f, 0.8f, 0.8f, 1)))
      ->castShadows = false;
  auto blue = std::make_shared<Material>("box", kBlue);
  MeshRenderer* mover = AddBox({0, 3, 0}, {2, 2, 2}, blue);
  AddBox({0, 3, -5}, {2, 2, 2}, blue);  // stays put; its shadow falls at (3.2, 0, -5)
  world().settings.sunDirection = glm::normalize(Vec3(1, -1, 0));
  world().settings.shadows = true;
  const Vec3 sunny(-4.5f, 0, 3);
  auto shade = [&](const Image& img, const Vec3& p) {
    return Brightness(Pixel(img, *cam, p)) / Brightness(Pixel(img, *cam, sunny));
  };
  Draw();
  EXPECT_EQ(renderer_->stats().shadowCastersMoving, 0) << "a scene starts at rest";
  Draw();
  EXPECT_EQ(renderer_->stats().shadowMapsReused, 1);

  int kept = 0;
  Image img;
  for (int i = 1; i <= 6; ++i) {
    mover->transform().setPosition({0, 3, 0.5f * float(i)});
    img = Draw();
    EXPECT_EQ(renderer_->stats().shadowCastersMoving, 1);
    kept += renderer_->stats().shadowMapsReused;
    ASSERT_LT(shade(img, {3.2f, 0, 0.5f * float(i)}), 0.75f) << "frame " << i;
    ASSERT_LT(shade(img, {3.2f, 0, -5}), 0.75f) << "the still box's shadow, frame " << i;
  }
  EXPECT_EQ(kept, 5) << "only the first move redraws the kept map, without the mover";
  EXPECT_GT(shade(img, {3.2f, 0, -1.3f}), 0.9f) << "no shadow left where it started";

  int redrawn = 0;
  for (int i = 0; i < 40; ++i) {
    img = Draw();
    redrawn += 1 - renderer_->stats().shadowMapsReused;
  }
  EXPECT_EQ(renderer_->stats().shadowCastersMoving, 0) << "at rest again";
  EXPECT_EQ(redrawn, 1) << "the kept map takes it back once";
  EXPECT_LT(shade(img, {3.2f, 0, 3}), 0.75f);

  redrawn = 0;
  for (int i = 1; i <= 20; ++i) {
    cam->transform().setPosition({0.1f * float(i), 30, 0});
    img = Draw();
    redrawn += 1 - renderer_->stats().shadowMapsReused;
  }
  EXPECT_LE(redrawn, 3);
  EXPECT_LT(shade(img, {3.2f, 0, 3}), 0.75f);
  EXPECT_LT(shade(img, {3.2f, 0, -5}), 0.75f);
}

TEST_F(RenderTest, InstancingDrawsEveryInstanceInOneCall) {
  AddTopCamera(20, 10);  // 20 m across the picture's height: 6 pixels a metre
  auto green = Flat(kGreen);
  auto cube = meshes::Box(Vec3(1.0f));
  constexpr int kSide = 8;
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j) {
      SceneObject* o = scene_->CreateObject("cube");
      o->transform().setPosition({float(i) * 2 - 7, 0, float(j) * 2 - 7});
      o->AddComponent<MeshRenderer>(cube, green);
    }
  const Image img = Draw();
  int lit = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) lit += img.At(x, y).y > 0.5f;
  const float perCube = 6.0f * 6.0f;
  EXPECT_NEAR(float(lit), perCube * kSide * kSide, perCube * kSide * kSide * 0.15f);
  EXPECT_EQ(renderer_->stats().instances, kSide * kSide);
  EXPECT_EQ(renderer_->stats().drawCalls, 1);
}

// A batch too big for one submission goes in pieces, each instance still where it belongs.
TEST_F(RenderTest, ABigBatchIsDrawnInPiecesWithEveryInstance) {
  Camera* cam = AddTopCamera(20, 10);
  auto green = Flat(kGreen);
  auto cube = meshes::Box(Vec3(0.3f));
  constexpr int kSide = 40;  // 1,600 cubes of 12 triangles
  std::vector<Vec3> at;
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j) {
      SceneObject* o = scene_->CreateObject("cube");
      at.push_back({float(i) * 0.5f - 9.75f, 0, float(j) * 0.5f - 9.75f});
      o->transform().setPosition(at.back());
      o->AddComponent<MeshRenderer>(cube, green);
    }
  const Image img = Draw();
  for (const Vec3& p : at) ASSERT_GT(Pixel(img, *cam, p).y, 0.5f) << p.x << " " << p.z;
  EXPECT_EQ(renderer_->stats().instances, kSide * kSide);
  EXPECT_GE(renderer_->stats().drawCalls, 3);
  EXPECT_GE(renderer_->stats().flushes, 3);
}

// Counting pixels by material: a box over the ground, seen from above, takes its footprint's
// pixels and the ground keeps the rest (the box drawn first hides those from the ground).
TEST_F(RenderTest, PixelCountsShowWhoseShadingFillsTheFrame) {
  AddTopCamera(30, 6);  // 12 m across the rows: 10 pixels a metre
  auto ground = Flat(kGreen), top = Flat(kRed);
  ground->name = "ground", top->name = "top";
  AddBox({0, -0.5f, 0}, {40, 1, 40}, ground);
  AddBox({0, 1, 0}, {4, 2, 4}, top);
  Draw();
  EXPECT_TRUE(renderer_->pixelCounts().empty()) << "counted without being asked";
  renderer_->SetCountPixels(true);
  Draw();
  renderer_->SetCountPixels(false);
  const auto& n = renderer_->pixelCounts();
  ASSERT_EQ(n.size(), 2u);
  const int scene = renderer_->stats().sceneWidth * renderer_->stats().sceneHeight;
  const double perMetre = renderer_->stats().sceneHeight / 12.0;
  EXPECT_NEAR(double(n.at("top")), 16 * perMetre * perMetre, 0.1 * 16 * perMetre * perMetre);
  EXPECT_EQ(n.at("top") + n.at("ground"), scene);
}

TEST_F(RenderTest, MaterialColourAndTextureOffsetChangeThePixels) {
  AddCamera({0, 0, -10}, {0, 0, 0});
  auto shared = Flat(Vec4(1.0f));
  auto tex = textures::Split(kRed, kGreen);
  tex->repeat = true;
  shared->mainTexture = tex;
  MeshRenderer* a = AddBox({-2.5f, 0, 0}, {4, 4, 0.1f}, shared);
  MeshRenderer* b = AddBox({2.5f, 0, 0}, {4, 4, 0.1f}, shared);
  // Each face spans about a quarter of the picture's width, from x0.
  auto halves = [](const Image& img, float x0) {
    return std::pair{img.Mean(x0 + 0.04f, 0.45f, x0 + 0.09f, 0.55f),
                     img.Mean(x0 + 0.17f, 0.45f, x0 + 0.22f, 0.55f)};
  };
  const Image before = Draw();
  auto [aLeft, aRight] = halves(before, 0.21f);
  ASSERT_TRUE(IsRed(aLeft) || IsRed(aRight));
  EXPECT_NE(IsRed(aLeft), IsRed(aRight)) << "one half of each face is red, the other green";

  // Half a texture of offset swaps the halves; on its own material, b is left as it was.
  a->material()->SetTextureOffset("_MainTex", {0.5f, 0});
  const Image shifted = Draw();
  auto [sLeft, sRight] = halves(shifted, 0.21f);
  EXPECT_EQ(IsRed(sLeft), IsRed(aRight));
  EXPECT_EQ(IsRed(sRight), IsRed(aLeft));
  auto [bLeft, bRight] = halves(shifted, 0.53f);
  EXPECT_EQ(IsRed(bLeft), IsRed(aLeft));

  // "_Color" multiplies the texture.
  b->material()->SetColor("_Color", {0, 0, 1, 1});
  const Image tinted = Draw();
  auto [tLeft, tRight] = halves(tinted, 0.53f);
  EXPECT_LT(tLeft.x + tRight.x + tLeft.y + tRight.y, 0.1f);
  // The texture's red and green carry only a tenth of blue each.
  EXPECT_NEAR(tLeft.z, 0.1f, 0.03f);
  EXPECT_NEAR(tRight.z, 0.1f, 0.03f);
  b->material()->SetColor("_Color", {1, 1, 1, 1});
  b->material()->mainTexture = nullptr;
  b->material()->SetColor("_Color", kBlue);
  auto [uLeft, uRight] = halves(Draw(), 0.53f);
  EXPECT_GT(uLeft.z, 0.8f);
  EXPECT_GT(uRight.z, 0.8f);
}

TEST_F(RenderTest, CamerasDrawInDepthOrderIntoTheirRects) {
  Camera* a = AddCamera({0, 0, -10}, {0, 0, 0});
  Camera* b = AddCamera({0, 0, -10}, {0, 0, 0});
  a->backgroundColor = kRed;
  b->backgroundColor = kBlue;
  struct Case {
    float depthA, depthB;
    bool redWins;
  };
  for (const Case& c : {Case{1, 0, true}, Case{0, 1, false}, Case{-3, -2, false}}) {
    a->depth = c.depthA;
    b->depth = c.depthB;
    const Vec4 mid = Draw().Mean(0.4f, 0.4f, 0.6f, 0.6f);
    EXPECT_EQ(mid.x > mid.z, c.redWins) << c.depthA << " vs " << c.depthB;
  }
  // A picture-in-picture camera only covers its rectangle.
  a->depth = 1;
  b->depth = 0;
  a->rect = {0.5f, 0.0f, 0.5f, 1.0f};
  const Image img = Draw();
  EXPECT_GT(img.Mean(0.1f, 0.4f, 0.4f, 0.6f).z, 0.8f);
  EXPECT_GT(img.Mean(0.6f, 0.4f, 0.9f, 0.6f).x, 0.8f);
}

TEST_F(RenderTest, LayerCullDistancesAndOrthographicSize) {
  Camera* cam = AddCamera({0, 0, -30}, {0, 0, 0});
  MeshRenderer* r = AddBox({0, 0, 0}, {4, 4, 4}, Flat(kRed));
  r->gameObject().layer = 9;
  for (auto [limit, drawn] : {std::pair{0.0f, true}, {20.0f, false}, {40.0f, true}}) {
    cam->layerCullDistances[9] = limit;
    EXPECT_EQ(IsRed(Draw().Mean(0.48f, 0.48f, 0.52f, 0.52f)), drawn) << limit;
  }
  cam->layerCullDistances[9] = 20;
  cam->layerCullDistances[0] = 0;
  r->gameObject().layer = 0;  // the limit is per layer
  EXPECT_TRUE(IsRed(Draw().Mean(0.48f, 0.48f, 0.52f, 0.52f)));

  // Orthographic: doubling the size halves the box on the screen.
  cam->orthographic = true;
  auto redRows = [](const Image& img) {
    int n = 0;
    for (int y = 0; y < kH; ++y) n += IsRed(img.At(kW / 2, y));
    return n;
  };
  cam->orthographicSize = 4;
  const int big = redRows(Draw());
  cam->orthographicSize = 8;
  const int small = redRows(Draw());
  EXPECT_NEAR(big, kH / 2, 2);
  EXPECT_NEAR(small, kH / 4, 2);
}

// Draws a translucent white veil over everything, then a red quad clipped to the left half.
class VeilDrawer : public OverlayDrawer {
 public:
  void DrawOverlay(Scene&, Overlay& o) override {
    const Vec2 s = o.screenSize();
    o.DrawQuad({{{0, 0}, {s.x, 0}, s, {0, s.y}}, {0, 0}, {1, 1}, {1, 1, 1, 0.5f}, 0});
    o.PushClip({0, 0}, {s.x * 0.5f, s.y});
    o.PushClip({0, s.y * 0.5f}, s);  // nested: only the top-left quarter is left
    o.DrawQuad({{{0, 0}, {s.x, 0}, s, {0, s.y}}, {0, 0}, {1, 1}, kRed, texture});
    o.PopClip();
    o.PopClip();
  }
  TextureHandle texture = 0;
};

TEST_F(RenderTest, OverlayBlendsOnTopAndClips) {
  Camera* cam = AddCamera({0, 0, -10}, {0, 0, 0});
  cam->backgroundColor = {0, 0, 0, 1};
  AddBox({0, 0, 0}, {30, 30, 1}, Flat(kBlue));  // fills the view
  VeilDrawer veil;
  const uint8_t white[4] = {255, 255, 255, 255};
  veil.texture = renderer_->overlay().CreateTexture(1, 1, white);
  ASSERT_NE(veil.texture, 0u);
  OverlayDrawers::Add(&veil);
  const Image img = Draw();
  OverlayDrawers::Remove(&veil);
  const Vec4 veiled = img.Mean(0.6f, 0.6f, 0.9f, 0.9f);  // bottom right: veil only
  EXPECT_NEAR(veiled.x, 0.5f * 0.1f + 0.5f, 0.05f);
  EXPECT_NEAR(veiled.z, 0.5f * 0.9f + 0.5f, 0.05f);
  EXPECT_TRUE(IsRed(img.Mean(0.05f, 0.05f, 0.45f, 0.45f))) << "top-left quarter";
  EXPECT_FALSE(IsRed(img.Mean(0.05f, 0.55f, 0.45f, 0.95f))) << "clipped away below";
  EXPECT_FALSE(IsRed(img.Mean(0.55f, 0.05f, 0.95f, 0.45f))) << "clipped away right";
  EXPECT_GE(renderer_->overlay().drawCallsLastFrame(), 2);
  renderer_->overlay().DestroyTexture(veil.texture);
}

TEST_F(RenderTest, ScreenshotOfThePresentedFrame) {
  Camera* cam = AddCamera({0, 0, -10}, {0, 0, 0});
  cam->backgroundColor = kGreen;
  scene_->StartPending();
  test::TempDir dir;
  const std::string path = dir.path() + "/shot.png";
  renderer_->CaptureNextFrame(path);
  renderer_->OnRender(*scene_);
  ASSERT_TRUE(renderer_->captured());
  ASSERT_EQ(renderer_->captureError(), "");
  std::ifstream f(path, std::ios::binary);
  std::stringstream bytes;
  bytes << f.rdbuf();
  const std::string png = bytes.str();
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                                            int(png.size()), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr) << "not a PNG";
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  EXPECT_NEAR(px[(h / 2 * w + w / 2) * 4 + 1], 230, 3);  // green
  EXPECT_EQ(px[3], 255);
  stbi_image_free(px);

  // A folder that cannot exist gives a reason, not a crash.
  renderer_->CaptureNextFrame("/proc/no/such/dir/shot.png");
  renderer_->OnRender(*scene_);
  EXPECT_NE(renderer_->captureError(), "");
}

TEST(NullRendererTest, RunsTheSameComponentsWithoutAGpu) {
  Scene scene("headless");
  SceneObject* o = scene.CreateObject("box");
  o->AddComponent<MeshRenderer>(meshes::Box(Vec3(1.0f)), std::make_shared<Material>());
  o->AddComponent<Camera>();
  scene.StartPending();
  VeilDrawer veil;
  OverlayDrawers::Add(&veil);
  NullRenderer r;
  r.OnRender(scene);
  r.OnRender(scene);
  OverlayDrawers::Remove(&veil);
  EXPECT_EQ(r.framesRendered(), 2);
  EXPECT_EQ(r.overlay().quadsDrawn(), 4);
  EXPECT_EQ(scene.system<RenderWorld>().renderers().size(), 1u);
  EXPECT_NE(r.overlay().CreateTexture(4, 4, nullptr), 0u);
}

}  // namespace
}  // namespace qs
