quayside_test(uni_input_tests unit/input_game/uni_input_test.cpp)
