// The parts of the renderer's frame that the quality tiers bring: the resolve pass that draws
// the scene buffer over the output, the frame cap, and the governor fed with each frame's time.
#include "engine/render/renderer.h"

#include <chrono>
#include <thread>

#include "engine/render/gl.h"

namespace qs {

namespace {
double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void GlRenderer::UseQualityGovernor(QualityChoice choice) {
  governor_.emplace(choice);
  lastFrameEndSec_ = -1;
  SetQuality(QualitySettingsFor(governor_->tier()));
}

void GlRenderer::WaitForFrameCap() {
  const double now = NowSeconds();
  if (governor_ && lastFrameEndSec_ >= 0 && governor_->AddFrame((now - lastFrameEndSec_) * 1e3)) {
    SetQuality(QualitySettingsFor(governor_->tier()));
    if (onQualityChange) onQualityChange(governor_->tier(), governor_->reason());
  }
  if (frameCap_ > 0 && lastPresentSec_ >= 0) {
    const double wait = lastPresentSec_ + 1.0 / frameCap_ - now;
    // A long wait means the clock jumped or the loop stalled: start over rather than sleep.
    if (wait > 0 && wait < 1.0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(wait));
      lastPresentSec_ += 1.0 / frameCap_;
      lastFrameEndSec_ = NowSeconds();
      return;
    }
  }
  lastPresentSec_ = now;
  lastFrameEndSec_ = now;
}

void GlRenderer::ResolveScene(uint32_t fbo, int width, int height, bool filter) {
  sceneBuffer_.ResolveSamples();
  // Meant for half scale, where each scene texel covers two by two output pixels exactly: the
  // nearest texel shows the scene as it was drawn, its edges harder than the blend of four
  // shows them, for about a third less of the pass on a software rasteriser.
  const bool nearest = quality_.nearestUpscale && !filter;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  ShaderProgram& p = filter ? resolveFilter_ : resolve_;
  p.Use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sceneBuffer_.texture());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
  glUniform1i(p.Uniform("uSource"), 0);
  glUniform2f(p.Uniform("uTexel"), 1.0f / float(sceneBuffer_.width()),
              1.0f / float(sceneBuffer_.height()));
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace qs
