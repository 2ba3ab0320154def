# The autoplay plays each level it can finish, through the real binary, one test per seed.
# Only runs that finish are registered. Still open: level 1 seed 2 (it never gets turned round to
# the north in time), level 7 (the turn from the lane at z 190 onto the line beside the train is
# too sharp for the truck; it backs off and comes round the south end, too late), level 8 (the
# drop place lies behind the truck after the pick-up: it backs up in first gear's range and sets
# down late), levels 19 and 20 (the RTG crane's driver does not yet finish its five deliveries in
# time), levels 25 and 26 (the reachstacker's driver reaches its box too late: its turns into
# the 7.5 m lanes between the reach lines are slow at the machine's steering lock). Levels 21
# and 22: the portal crane worked by hand beside the automatic truck, three boxes each; levels 23
# and 24: the ship-to-shore crane, five boxes each.
set(_autoplay_runs "1 1" "2 1" "2 2" "21 1" "21 2" "22 1" "22 2" "23 1" "23 2" "24 1" "24 2")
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
