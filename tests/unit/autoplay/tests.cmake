quayside_test(autoplay_unit_tests unit/autoplay/autoplay_result_test.cpp
              unit/autoplay/key_writer_test.cpp unit/autoplay/side_approach_test.cpp
              unit/autoplay/truck_driver_test.cpp
              unit/autoplay/sideloader_trailer_test.cpp)
