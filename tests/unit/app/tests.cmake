quayside_test(app_tests unit/app/cli_parse_test.cpp)
