# Developer tool, not a benchmark: pictures of the on-screen controls over the level scene for
# each machine, at a landscape phone's pixel sizes (see the file's note).
add_executable(touch_preview touch_preview.cpp)
target_link_libraries(touch_preview PRIVATE quayside_bench_support quayside_game)
