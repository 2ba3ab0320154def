# The portal crane's automatic sequence in level 4, timed in game seconds, with pictures of it
# at three moments and of the crane from its outside and cab cameras:
# portal_sequence [--png DIR]
add_executable(portal_sequence portal_sequence.cpp)
target_link_libraries(portal_sequence PRIVATE quayside_bench_support quayside_game)
