quayside_test(scenes_tests unit/scenes/sandbox_test.cpp)
