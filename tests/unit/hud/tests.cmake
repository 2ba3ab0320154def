quayside_test(hud_tests unit/hud/level_panels_test.cpp)
