quayside_test(scenes_tests unit/scenes/sandbox_test.cpp unit/scenes/sandbox_view_test.cpp)
quayside_test(scenery_tests unit/scenes/scenery_test.cpp)
