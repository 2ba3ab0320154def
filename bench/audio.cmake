add_executable(audio_bench ${CMAKE_CURRENT_SOURCE_DIR}/audio_bench.cpp)
target_link_libraries(audio_bench PRIVATE quayside_game benchmark::benchmark)
