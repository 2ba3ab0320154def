# The top-down map of assets/yard.json (make screenshots draws it).
add_executable(yard_map yard_map.cpp)
target_link_libraries(yard_map PRIVATE quayside_game)
