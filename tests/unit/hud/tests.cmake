quayside_test(hud_tests unit/hud/level_panels_test.cpp)
quayside_test(hud_indicator_tests unit/hud/hud_indicators_test.cpp)
