quayside_test(input_tests
  unit/input/key_map_test.cpp
  unit/input/input_test.cpp
  unit/input/sdl_input_test.cpp
)
