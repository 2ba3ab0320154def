set(_input_tests unit/input/key_map_test.cpp unit/input/input_test.cpp)
# SDL's own event and window machinery needs a page; under node only the rest runs.
if(NOT EMSCRIPTEN)
  list(APPEND _input_tests unit/input/sdl_input_test.cpp unit/input/event_time_test.cpp)
endif()
quayside_test(input_tests ${_input_tests})
quayside_test(replay_hardening_tests unit/input/replay_hardening_test.cpp)
