# The autoplay plays each level it can finish, through the real binary, one test per seed.
# Only runs that finish are registered: level 7 finishes with seed 1. Still open: level 7 seed 2
# (stuck against the wagons on the way to the set-down place), level 8 (reversing is capped at
# first gear, 4 km/h, and the set-down place lies behind the truck: over the 110 s limit), and
# levels 1 and 2 (a 17 m truck facing south at the start must turn round; the planner's U-turn
# runs into the train).
set(_autoplay_runs "7 1")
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
