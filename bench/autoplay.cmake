add_executable(autoplay_bench autoplay_bench.cpp)
target_link_libraries(autoplay_bench PRIVATE quayside_bench_support quayside_game)
# A full run plays the whole level; a quick one five seconds of it.
set_target_properties(autoplay_bench PROPERTIES QUAYSIDE_BENCH_QUICK_ARGS "--max-seconds;5")
