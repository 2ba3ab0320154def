# Developer tool, not a benchmark: pictures of the menu scene's screens in several languages and
# screen sizes (see the file's note).
add_executable(menu_preview menu_preview.cpp)
target_link_libraries(menu_preview PRIVATE quayside_bench_support quayside_game)
