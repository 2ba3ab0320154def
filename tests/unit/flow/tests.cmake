quayside_test(flow_tests unit/flow/init_prefs_test.cpp)
quayside_test(level_flow_tests unit/flow/level_flow_test.cpp)
quayside_test(stored_values_tests unit/flow/stored_values_test.cpp)
