add_executable(physics_bench physics_bench.cpp)
target_link_libraries(physics_bench PRIVATE quayside_engine)
# Its own main: a full run times 1,000 steps a figure, a quick one two.
set_target_properties(physics_bench PROPERTIES QUAYSIDE_BENCH_QUICK_ARGS "--steps;2")
