add_library(quayside_ui_test_support STATIC unit/ui/recording_overlay.cpp)
target_link_libraries(quayside_ui_test_support PUBLIC quayside_engine stb)
target_include_directories(quayside_ui_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/unit/ui)

quayside_test(ui_tests
  unit/ui/ui_layout_test.cpp
  unit/ui/ui_routing_test.cpp
  unit/ui/ui_text_test.cpp
  unit/ui/ui_draw_test.cpp
  unit/ui/glyph_atlas_test.cpp
)
target_link_libraries(ui_tests PRIVATE quayside_ui_test_support)

# Developer tool: CPU renders of a sample screen in every language (see the file's note).
add_executable(ui_preview unit/ui/ui_preview.cpp)
target_link_libraries(ui_preview PRIVATE quayside_app quayside_ui_test_support)
