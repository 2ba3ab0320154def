quayside_test(services_tests unit/services/secure_prefs_test.cpp)
