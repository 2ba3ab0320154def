/*
 * Builds shader programs and keeps the GL copies of meshes and textures in step with their CPU
 * data. BindMesh and TextureId work lazily: both compare the version kept beside the GL names with
 * the object's own and upload only when they differ, so a draw can call them freely. Those names
 * live in the object's gpu member, which the release functions clear when reached through the
 * static hooks. The GL calls need a current context.
 */
#include "engine/render/gl_resources.h"

#include "engine/render/gl.h"

#include <cstddef>

namespace qs {

const char* ShaderPreamble() {
#ifdef __EMSCRIPTEN__
  // GLES fragment shaders have no default precision for float or sampler2DShadow, so both are
  // stated here.
  return "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
#else
  return "#version 330 core\n";
#endif
}

namespace {

GLuint Compile(GLenum kind, const char* src, std::string* error) {
  GLuint s = glCreateShader(kind);
  // GL joins the two strings in order, which puts the version line first, where GLSL requires it.
  const char* parts[2] = {ShaderPreamble(), src};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Deleting name 0 is a no-op in GL. Clearing g also resets its version, so stale names cannot be
// reused.
void ReleaseMesh(Mesh::Gpu& g) {
  glDeleteVertexArrays(1, &g.vao);
  glDeleteBuffers(1, &g.vbo);
  glDeleteBuffers(1, &g.ibo);
  g = {};
}

void ReleaseTexture(Texture::Gpu& g) {
  glDeleteTextures(1, &g.id);
  g = {};
}

}  // namespace

ShaderProgram::~ShaderProgram() {
  if (id_) glDeleteProgram(id_);
}

bool ShaderProgram::Build(const char* name, const char* vertex, const char* fragment,
                          std::string* error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) {
    *error = std::string(name) + ": " + *error;
    return false;
  }
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    *error = std::string(name) + ": " + *error;
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // The program still holds both shaders, so this only marks them; GL frees them once the program
  // is deleted.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    *error = std::string(name) + ": link: " + log;
    glDeleteProgram(id_);
    id_ = 0;
    return false;
  }
  return true;
}

void ShaderProgram::Use() const {
  glUseProgram(id_);
}

// A name the program lacks gives -1, which is cached like any other location; glUniform calls
// ignore -1.
int ShaderProgram::Uniform(const char* name) {
  for (auto& [n, loc] : uniforms_)
    if (n == name) return loc;
  const int loc = glGetUniformLocation(id_, name);
  uniforms_.emplace_back(name, loc);
  return loc;
}

void BindMesh(const Mesh& m) {
  Mesh::Gpu& g = m.gpu;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  glBindVertexArray(g.vao);
  // The vertex array remembers its attribute layout and index buffer, so binding it is enough for
  // an unchanged mesh. A mesh that was never touched has version 0 and is uploaded on every call.
  if (g.version == m.version() && g.version != 0) return;
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(Vertex)), m.vertices.data(),
               GL_STATIC_DRAW);
  // The index buffer binding is stored in the vertex array, so this must come after
  // glBindVertexArray.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint32_t)),
               m.indices.data(), GL_STATIC_DRAW);
  const auto stride = GLsizei(sizeof(Vertex));
  glEnableVertexAttribArray(kAttrPosition);
  glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(kAttrNormal);
  glVertexAttribPointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(kAttrUv);
  glVertexAttribPointer(kAttrUv, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(kAttrColor);
  // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(kAttrColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, color)));
  // A divisor of 1 advances the model columns once per instance. Only the layout flags are set
  // here; a draw needs buffer pointers for locations 4 to 7 as well.
  for (uint32_t i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(kAttrModel + i);
    glVertexAttribDivisor(kAttrModel + i, 1);
  }
  g.version = m.version() ? m.version() : 1;
}

// An upload leaves the texture bound to the active unit, but the early return binds nothing, so
// callers must bind the returned name themselves.
uint32_t TextureId(const Texture& t) {
  Texture::Gpu& g = t.gpu;
  if (g.id && g.version == t.version()) return g.id;
  if (!g.id) glGenTextures(1, &g.id);
  glBindTexture(GL_TEXTURE_2D, g.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               t.pixels().data());
  const GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.mipmaps ? GL_LINEAR : GL_NEAREST);
  if (t.mipmaps) {
    glGenerateMipmap(GL_TEXTURE_2D);
    // Blending two mip levels doubles the texture work of a software rasteriser for little gain.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  } else {
    // GL's default minifying filter expects mip levels; without this line a texture that has none
    // would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  }
  g.version = t.version();
  return g.id;
}

// With the hooks null, a mesh destroyed after the context has gone makes no GL calls.
void InstallGpuReleaseHooks(bool installed) {
  Mesh::releaseGpu = installed ? &ReleaseMesh : nullptr;
  Texture::releaseGpu = installed ? &ReleaseTexture : nullptr;
}

uint32_t MakeWhiteTexture() {
  const uint8_t white[4] = {255, 255, 255, 255};
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return id;
}

}  // namespace qs
