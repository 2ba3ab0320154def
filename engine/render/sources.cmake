target_sources(quayside_engine PRIVATE
  render/overlay.cpp
  render/window.cpp
)
target_link_libraries(quayside_engine PUBLIC PkgConfig::SDL2 PkgConfig::EPOXY)
