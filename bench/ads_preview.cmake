# Developer tool, not a benchmark: pictures of the game's own ad cards and of the damage panel
# (see the file's note).
add_executable(ads_preview ads_preview.cpp)
target_link_libraries(ads_preview PRIVATE quayside_bench_support quayside_game)
