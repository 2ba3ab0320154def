quayside_test(placement_tests unit/placement/placement_test.cpp)
