quayside_test(hud_tests unit/hud/level_panels_test.cpp)
quayside_test(hud_indicator_tests unit/hud/hud_indicators_test.cpp)
quayside_test(touch_control_tests unit/hud/thumb_control_test.cpp unit/hud/touch_camera_test.cpp
              unit/hud/double_tap_test.cpp)
quayside_test(ad_cards_tests unit/hud/ad_cards_test.cpp)
