/*
 * Collects coloured, textured quads in a CPU vertex list and draws them through GL in batches.
 * Init must succeed first, with a GL context current; a frame is then Begin, quads and clips, End.
 * A batch has one texture and one clip, so Flush draws what is queued before either changes, which
 * also keeps quads in the order they were submitted. Texture handles are keys into a map of GL
 * names that the overlay owns.
 */
#include "engine/render/gl_overlay.h"

#include "engine/render/gl_resources.h"

#include "engine/render/gl.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/render/shaders.h"

namespace qs {
namespace {
// Quads per draw call at most; indices are 16-bit so that the web build needs no extension.
constexpr size_t kMaxQuads = 16384;
}  // namespace

Vec2 NullOverlay::screenSize() const {
  return Vec2(float(Application::screenWidth()), float(Application::screenHeight()));
}

GlOverlay::GlOverlay() = default;

// Deletes GL names directly, so the context must still be current here.
GlOverlay::~GlOverlay() {
  for (auto& [h, id] : textures_) glDeleteTextures(1, &id);
  if (white_) glDeleteTextures(1, &white_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
}

bool GlOverlay::Init(std::string* error) {
  // Both programs share one fragment source; the define selects the variant that Flush uses when a
  // batch has no texture of its own.
  const std::string flat = std::string("#define QS_FLAT 1\n") + shaders::kOverlayFragment;
  if (!program_.Build("overlay", shaders::kOverlayVertex, shaders::kOverlayFragment, error) ||
      !flatProgram_.Build("overlay flat", shaders::kOverlayVertex, flat.c_str(), error))
    return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vert),
                        reinterpret_cast<void*>(offsetof(Vert, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vert),
                        reinterpret_cast<void*>(offsetof(Vert, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vert),
                        reinterpret_cast<void*>(offsetof(Vert, color)));
  std::vector<uint16_t> idx;
  idx.reserve(kMaxQuads * 6);
  // Quad 1 gets indices 4, 5, 6, 4, 6, 7. The last quad ends at 16383 * 4 + 3 = 65535, the largest
  // 16-bit value, so kMaxQuads cannot grow without wider indices.
  for (size_t q = 0; q < kMaxQuads; ++q)
    for (uint16_t k : {0, 1, 2, 0, 2, 3}) idx.push_back(uint16_t(q * 4 + k));
  // The vertex array records this binding, so it must be made while vao_ is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  white_ = MakeWhiteTexture();
  return true;
}

TextureHandle GlOverlay::CreateTexture(int width, int height, const uint8_t* rgba) {
  if (width <= 0 || height <= 0) {
    Log::Error("overlay texture of size " + std::to_string(width) + "x" + std::to_string(height) +
               " refused");
    // Flush takes handle 0 to mean no texture, so quads given this result still draw, with the
    // white texture.
    return 0;
  }
  uint32_t id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // Only level 0 is uploaded; GL's default minifying filter expects mipmaps and would leave the
  // texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  const TextureHandle h = nextHandle_++;
  textures_[h] = id;
  return h;
}

void GlOverlay::UpdateTexture(TextureHandle t, int x, int y, int width, int height,
                              const uint8_t* rgba) {
  auto it = textures_.find(t);
  if (it == textures_.end()) return;
  if (inFrame_ && t == batchTexture_) Flush();  // quads queued so far use the old pixels
  glBindTexture(GL_TEXTURE_2D, it->second);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void GlOverlay::DestroyTexture(TextureHandle t) {
  auto it = textures_.find(t);
  if (it == textures_.end()) return;
  // Queued quads need the texture, so they are drawn before it goes. Quads submitted later with
  // the dead handle fall back to white in Flush.
  if (inFrame_ && t == batchTexture_) Flush();
  glDeleteTextures(1, &it->second);
  textures_.erase(it);
}

void GlOverlay::DrawQuad(const OverlayQuad& q) {
  if (!inFrame_) return;
  // The list is full at 65536 vertices, the most the index buffer can address. Flush does nothing
  // on an empty list, so the first quad of a frame just sets the batch texture.
  if (q.texture != batchTexture_ || verts_.size() >= kMaxQuads * 4) {
    Flush();
    batchTexture_ = q.texture;
  }
  // Corners must run around the quad's edge, starting at uv0 with uv1 opposite, to match this
  // order and the two indexed triangles.
  const Vec2 uv[4] = {q.uv0, {q.uv1.x, q.uv0.y}, q.uv1, {q.uv0.x, q.uv1.y}};
  for (int i = 0; i < 4; ++i) verts_.push_back({q.corners[i], uv[i], q.color});
}

void GlOverlay::PushClip(const Vec2& min, const Vec2& max) {
  // Scissor state applies at draw time, so quads queued under the old clip must go out first.
  Flush();
  Clip c{min, max};
  if (!clips_.empty()) {
    // A nested clip can only shrink: 0..100 inside 50..200 becomes 50..100.
    c.min = glm::max(c.min, clips_.back().min);
    c.max = glm::min(c.max, clips_.back().max);
  }
  clips_.push_back(c);
  ApplyClip();
}

void GlOverlay::PopClip() {
  if (clips_.empty()) return;
  Flush();
  clips_.pop_back();
  ApplyClip();
}

void GlOverlay::ApplyClip() {
  if (clips_.empty()) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  const Clip& c = clips_.back();
  // Rounds outward so partly covered pixels stay: 10.2..20.1 becomes 10..21.
  const int x0 = int(std::floor(c.min.x)), y0 = int(std::floor(c.min.y));
  const int x1 = int(std::ceil(c.max.x)), y1 = int(std::ceil(c.max.y));
  glEnable(GL_SCISSOR_TEST);
  // Clips that do not overlap leave max below min; the clamp turns that into an empty scissor, as
  // GL rejects negative sizes.
  glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void GlOverlay::Begin(int width, int height) {
  size_ = Vec2(float(width), float(height));
  inFrame_ = true;
  drawCalls_ = 0;
  verts_.clear();
  clips_.clear();
  batchTexture_ = 0;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // Straight alpha for colour; the target's alpha accumulates coverage.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  flatProgram_.Use();
  glUniform2f(flatProgram_.Uniform("uScreen"), size_.x, size_.y);
  // program_ is bound last so that flatInUse_ = false is true of the GL state; Flush relies on
  // that flag to skip needless switches.
  program_.Use();
  glUniform2f(program_.Uniform("uScreen"), size_.x, size_.y);
  glUniform1i(program_.Uniform("uTexture"), 0);
  flatInUse_ = false;
  glBindVertexArray(vao_);
}

void GlOverlay::Flush() {
  if (verts_.empty()) return;
  uint32_t tex = white_;
  if (batchTexture_) {
    auto it = textures_.find(batchTexture_);
    tex = it == textures_.end() ? white_ : it->second;
  }
  const bool flat = tex == white_;
  if (flat != flatInUse_) {
    (flat ? flatProgram_ : program_).Use();
    flatInUse_ = flat;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts_.size() * sizeof(Vert)), verts_.data(),
               GL_STREAM_DRAW);
  // Four vertices make six indices, so 10 quads are 40 vertices and 60 indices. The null pointer
  // is an offset into the bound index buffer.
  glDrawElements(GL_TRIANGLES, GLsizei(verts_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
  ++drawCalls_;
  verts_.clear();
}

void GlOverlay::End() {
  // Must come before the scissor and blend are switched off, or the last batch would draw
  // unclipped and opaque.
  Flush();
  inFrame_ = false;
  clips_.clear();
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

}  // namespace qs
