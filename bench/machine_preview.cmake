# Pictures of the machine models and the yard's scenery, for looking at (not a benchmark):
# machine_preview --png DIR
add_executable(machine_preview machine_preview.cpp)
target_link_libraries(machine_preview PRIVATE quayside_game)
