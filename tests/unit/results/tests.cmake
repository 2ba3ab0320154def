quayside_test(results_tests unit/results/results_test.cpp)
