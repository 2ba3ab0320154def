if(NOT EMSCRIPTEN)  # the browser build defines these from its sysroot
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
  pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
endif()
# The browser build has no fontconfig; it loads preloaded font files instead.
if(NOT EMSCRIPTEN)
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
  target_link_libraries(quayside_engine PUBLIC PkgConfig::FONTCONFIG)
endif()
target_sources(quayside_engine PRIVATE
  ui/text/font_source.cpp
  ui/text/glyph_atlas.cpp
  ui/text/text_engine.cpp
  ui/ui_canvas.cpp
  ui/ui_dropdown.cpp
  ui/ui_event_system.cpp
  ui/ui_graphic.cpp
  ui/ui_grid_layout.cpp
  ui/ui_image.cpp
  ui/ui_input_module.cpp
  ui/ui_rect.cpp
  ui/ui_scrollbar.cpp
  ui/ui_selectable.cpp
  ui/ui_shapes.cpp
  ui/ui_text.cpp
  ui/ui_toggle.cpp
)
target_link_libraries(quayside_engine PUBLIC PkgConfig::FREETYPE PkgConfig::HARFBUZZ)
