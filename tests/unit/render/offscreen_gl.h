// The off-screen GL context the picture tests draw with: one window and renderer per suite
// (making a context is the slow part), a fresh W x H target and scene per test, and the top-down
// camera most of them look through.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_target.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

namespace qs::test {

template <int W, int H>
class OffscreenGlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    window_ = new Window;
    if (!window_->Open("render test", W, H, &error_)) return;
    renderer_ = new GlRenderer(window_);
    if (!renderer_->Init(&error_)) {
      delete renderer_;
      renderer_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete renderer_;
    delete window_;
    renderer_ = nullptr;
    window_ = nullptr;
  }
  // A fatal failure (check HasFatalFailure) when there is no context or no complete target.
  void MakeTarget() {
    ASSERT_NE(renderer_, nullptr) << "no GL context for the renderer: " << error_;
    target_ = std::make_unique<RenderTarget>(W, H);
    std::string e;
    ASSERT_TRUE(target_->complete(&e)) << e;
  }

  RenderWorld& world() { return scene_->system<RenderWorld>(); }
  // Looks straight down from height over (x, z), orthographic, +Z up on the screen.
  Camera* AddTopCamera(float height, float size) {
    SceneObject* o = scene_->CreateObject("top camera");
    o->transform().setPositionAndRotation({0, height, 0}, QuatFromEuler(90, 0, 0));
    auto* c = o->AddComponent<Camera>();
    c->orthographic = true;
    c->orthographicSize = size;
    c->clearFlags = ClearFlags::SolidColor;
    c->backgroundColor = {0, 0, 0, 1};
    return c;
  }

  std::unique_ptr<Scene> scene_ = std::make_unique<Scene>("render test");
  std::unique_ptr<RenderTarget> target_;
  static inline Window* window_ = nullptr;
  static inline GlRenderer* renderer_ = nullptr;
  static inline std::string error_;
};

}  // namespace qs::test
