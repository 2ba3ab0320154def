target_sources(quayside_engine PRIVATE
  input/input.cpp
  input/input_event.cpp
  input/key_codes.cpp
  input/scripted_input.cpp
  input/sdl_events.cpp
  input/sdl_input.cpp
  input/sdl_key_map.cpp
)
target_link_libraries(quayside_engine PUBLIC PkgConfig::SDL2)
