add_executable(pose_interpolation_bench pose_interpolation_bench.cpp)
target_link_libraries(pose_interpolation_bench PRIVATE quayside_bench_support quayside_game)
# Its own main: a full run times 600 frames, a quick one 20.
set_target_properties(pose_interpolation_bench PROPERTIES QUAYSIDE_BENCH_QUICK_ARGS "--frames;20")
