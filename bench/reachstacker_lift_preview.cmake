# A picture of the reachstacker lifting a box off the third tier of an outer reach line, over
# the row beside it (not a benchmark): reachstacker_lift_preview --png DIR
add_executable(reachstacker_lift_preview reachstacker_lift_preview.cpp)
target_link_libraries(reachstacker_lift_preview PRIVATE quayside_bench_support quayside_game)
