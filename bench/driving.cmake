add_executable(driving_bench driving_bench.cpp)
target_link_libraries(driving_bench PRIVATE quayside_bench_support quayside_game)
# Its own main: a full run times 200 steps of each kind, a quick one 20.
set_target_properties(driving_bench PROPERTIES QUAYSIDE_BENCH_QUICK_ARGS "--rounds;2")
