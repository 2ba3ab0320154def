if(NOT TARGET PkgConfig::OPENAL)  # the browser build uses the toolchain's OpenAL
  pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
endif()
target_sources(quayside_engine PRIVATE
  audio/audio_clip.cpp
  audio/audio_listener.cpp
  audio/audio_source.cpp
  audio/audio_system.cpp
  audio/clip_synth.cpp
)
target_link_libraries(quayside_engine PUBLIC PkgConfig::OPENAL)
