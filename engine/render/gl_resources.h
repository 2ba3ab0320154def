// GL objects of the renderer: shader programs built from sources that compile both as desktop
// GL 3.3 core and as GLES 3.0 (the version line is prepended here), and the GPU copies of
// meshes and textures. Only calls of the GLES 3.0 subset are used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace qs {

class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;
  // Compiles and links; false with the compiler's log in error.
  bool Build(const char* name, const char* vertex, const char* fragment, std::string* error);
  void Use() const;
  // Location of a uniform, looked up once per program.
  int Uniform(const char* name);
  uint32_t id() const { return id_; }

 private:
  uint32_t id_ = 0;
  std::vector<std::pair<std::string, int>> uniforms_;
};

// Vertex attribute locations shared by every mesh program.
enum VertexAttribute : uint32_t {
  kAttrPosition = 0,
  kAttrNormal = 1,
  kAttrUv = 2,
  kAttrColor = 3,
  kAttrModel = 4,  // four columns: 4 to 7, one per instance
};

// Makes or refreshes the GPU copy of a mesh; binds its vertex array.
void BindMesh(const Mesh& m);
// Makes or refreshes the GPU copy of a texture; returns its GL name.
uint32_t TextureId(const Texture& t);
// A 1 x 1 opaque white texture: what an untextured draw samples.
uint32_t MakeWhiteTexture();
// Installs the release hooks of meshes and textures while a context exists.
void InstallGpuReleaseHooks(bool installed);

// The version line and precision statements of this platform's shading language.
const char* ShaderPreamble();

}  // namespace qs
