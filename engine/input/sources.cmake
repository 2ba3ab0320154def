target_sources(quayside_engine PRIVATE
  input/sdl_events.cpp
)
