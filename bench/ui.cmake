add_executable(ui_bench ui_bench.cpp)
target_link_libraries(ui_bench PRIVATE quayside_engine benchmark::benchmark)
