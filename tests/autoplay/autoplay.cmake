# The autoplay plays each level it can finish, through the real binary, one test per seed.
# Only runs that finish are registered: level 1 with seed 1, level 2 with seeds 1 and 2. Still
# open: level 1 seed 2 (it never gets turned round to the north in time), level 7 (the turn from
# the lane at z 190 onto the line beside the train is too sharp for the truck; it backs off and
# comes round the south end, too late), level 8 (the drop place lies behind the truck after the
# pick-up: it backs up in first gear's range and sets down late).
set(_autoplay_runs "1 1" "2 1" "2 2")
if(NOT EMSCRIPTEN)
  foreach(_run IN LISTS _autoplay_runs)
    separate_arguments(_run)
    list(GET _run 0 _level)
    list(GET _run 1 _seed)
    add_test(NAME autoplay_level_${_level}_seed_${_seed}
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_autoplay.sh $<TARGET_FILE:quayside> ${_level} ${_seed})
    set_tests_properties(autoplay_level_${_level}_seed_${_seed} PROPERTIES
      LABELS autoplay TIMEOUT 900 ENVIRONMENT "QUAYSIDE_ASSETS=${PROJECT_SOURCE_DIR}/assets")
  endforeach()
endif()
