add_executable(level_bench level_bench.cpp)
target_link_libraries(level_bench PRIVATE quayside_game)
# Its own main: a full run repeats each timing 20 times, a quick one twice.
set_target_properties(level_bench PROPERTIES QUAYSIDE_BENCH_QUICK_ARGS "--rounds;2")
