target_sources(quayside_engine PRIVATE
  render/camera.cpp
  render/gl_overlay.cpp
  render/gl_resources.cpp
  render/image.cpp
  render/material.cpp
  render/mesh.cpp
  render/mesh_renderer.cpp
  render/overlay.cpp
  render/pose_interpolation.cpp
  render/quality.cpp
  render/render_target.cpp
  render/render_world.cpp
  render/renderer.cpp
  render/renderer_quality.cpp
  render/scene_buffer.cpp
  render/shaders.cpp
  render/texture.cpp
  render/window.cpp
)
if(EMSCRIPTEN)
  target_link_libraries(quayside_engine PUBLIC PkgConfig::SDL2 PkgConfig::EPOXY stb)
else()
  pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
  target_link_libraries(quayside_engine PUBLIC PkgConfig::SDL2 PkgConfig::EPOXY PkgConfig::STB)
endif()
