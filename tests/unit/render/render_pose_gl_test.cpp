// The renderer draws moving bodies at their drawn poses, off-screen: a fast box stepped at
// 50 Hz and drawn after every 1/60 s frame moves across the picture in even steps, and a camera
// riding it keeps it still in its view. Needs a GL context, as render_gl_test does, and fails
// with the reason when none can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_target.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "unit/render/offscreen_gl.h"

namespace qs {
namespace {

constexpr int kW = 160, kH = 120;
constexpr float kSpeed = 30.0f;  // m/s along +X: half a metre a frame, 0.6 m a step
constexpr float kViewHalfHeight = 5.0f;
constexpr float kPixelsPerMetre = kH / (2.0f * kViewHalfHeight);

std::shared_ptr<Material> Flat(const Vec4& c) {
  auto m = std::make_shared<Material>("flat", c);
  m->unlit = true;
  return m;
}

// Mean column of the pixels that are mostly red (or green), or -1 when there are none.
float MeanColumn(const Image& img, bool red) {
  double sum = 0;
  int n = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Vec4 c = img.At(x, y);
      const bool hit = red ? c.x > 0.5f && c.y < 0.3f : c.y > 0.5f && c.x < 0.3f;
      if (hit) sum += x, ++n;
    }
  return n ? float(sum / n) : -1.0f;
}

class RenderPoseTest : public test::OffscreenGlTest<kW, kH> {
 protected:
  void SetUp() override {
    MakeTarget();
    if (HasFatalFailure()) return;
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
  }
  void TearDown() override {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
  }

  static Camera* TopCamera(Scene& s, Transform* parent, const Vec3& local) {
    SceneObject* o = s.CreateObject("top camera", parent);
    o->transform().setLocalPositionAndRotation(local, QuatFromEuler(90, 0, 0));
    auto* c = o->AddComponent<Camera>();
    c->orthographic = true;
    c->orthographicSize = kViewHalfHeight;
    c->clearFlags = ClearFlags::SolidColor;
    c->backgroundColor = {0, 0, 0, 1};
    return c;
  }

  // Frames of 1/60 s, each drawn after its steps; the mean column of red and of green.
  void Run(int frames, std::vector<float>& red, std::vector<float>& green) {
    for (int i = 0; i < frames; ++i) {
      FrameLoop::Tick(1.0 / 60);
      renderer_->Render(*SceneManager::active(), target_.get());
      const Image img = target_->Read();
      red.push_back(MeanColumn(img, true));
      green.push_back(MeanColumn(img, false));
    }
  }
};

TEST_F(RenderPoseTest, AFastBodyMovesEvenlyAndARidingCameraKeepsItStill) {
  Camera* riding = nullptr;
  SceneManager::Register("pose-gl", [&](Scene& s) {
    s.system<PhysicsWorld>().setGravity(Vec3(0.0f));
    s.system<RenderWorld>().settings.shadows = false;
    SceneObject* body = s.CreateObject("body");
    body->transform().setPosition({-4.0f, 0.0f, 0.0f});
    body->AddComponent<BoxCollider>(Vec3(1.0f));
    body->AddComponent<RigidBody>(100.0f)->setVelocity({kSpeed, 0, 0});
    body->AddComponent<MeshRenderer>(meshes::Box(Vec3(1.0f)), Flat({0.9f, 0.1f, 0.1f, 1}));
    SceneObject* mark = s.CreateObject("mark");
    mark->transform().setPosition({8.0f, 0.0f, 3.0f});
    mark->AddComponent<MeshRenderer>(meshes::Box(Vec3(1.0f)), Flat({0.1f, 0.9f, 0.1f, 1}));
    TopCamera(s, nullptr, {0, 20, 0});
    riding = TopCamera(s, &body->transform(), {0, 20, 0});
    riding->depth = 1;
    riding->setEnabled(false);
  });
  SceneManager::LoadSceneNow("pose-gl");
  std::vector<float> red, green;
  Run(14, red, green);
  // From the third frame the history holds a step; the box then crosses the still view half a
  // metre a frame. Drawn at the real pose it would stand still or jump 0.6 m instead.
  const float perFrame = kSpeed / 60.0f * kPixelsPerMetre;
  for (size_t i = 3; i < red.size(); ++i) {
    ASSERT_GE(red[i], 0.0f) << "frame " << i;
    EXPECT_NEAR(red[i] - red[i - 1], perFrame, 1.0f) << "frame " << i;
  }

  riding->setEnabled(true);
  red.clear();
  green.clear();
  Run(8, red, green);
  for (size_t i = 0; i < red.size(); ++i) {
    EXPECT_NEAR(red[i], kW / 2.0f - 0.5f, 1.0f) << "frame " << i << ": the box stays centred";
    if (i > 0 && green[i] >= 0 && green[i - 1] >= 0) {
      EXPECT_NEAR(green[i - 1] - green[i], perFrame, 1.0f) << "frame " << i;
    }
  }
}

}  // namespace
}  // namespace qs
