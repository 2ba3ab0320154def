quayside_test(levels_yard_tests unit/levels/yard_data_test.cpp)
quayside_test(levels_tests unit/levels/stack_builder_test.cpp unit/levels/level_setup_test.cpp)
