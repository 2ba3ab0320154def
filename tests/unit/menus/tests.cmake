quayside_test(menu_tests unit/menus/menu_screens_test.cpp)
