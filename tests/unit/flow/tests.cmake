quayside_test(flow_tests unit/flow/init_prefs_test.cpp)
quayside_test(level_flow_tests unit/flow/level_flow_test.cpp)
