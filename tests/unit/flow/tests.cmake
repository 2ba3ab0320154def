quayside_test(flow_tests unit/flow/init_prefs_test.cpp)
