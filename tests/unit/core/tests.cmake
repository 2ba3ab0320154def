quayside_test(core_tests
  unit/core/math_test.cpp
  unit/core/random_test.cpp
  unit/core/scene_test.cpp
  unit/core/frame_loop_test.cpp
)
