# Developer tool, not a benchmark: pictures of the level scene's panels and HUD in several
# languages and screen sizes (see the file's note).
add_executable(panels_preview panels_preview.cpp)
target_link_libraries(panels_preview PRIVATE quayside_bench_support quayside_game)
