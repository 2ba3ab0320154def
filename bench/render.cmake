add_executable(render_bench render_bench.cpp)
target_link_libraries(render_bench PRIVATE quayside_game)
# Its own main: a full run times 30 frames a case, a quick one two.
set_target_properties(render_bench PROPERTIES QUAYSIDE_BENCH_QUICK_ARGS "--frames;2")
