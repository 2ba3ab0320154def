# The command line is the desktop's; the browser page has none.
if(NOT EMSCRIPTEN)
  quayside_test(app_tests unit/app/cli_parse_test.cpp)
endif()
