# The autoplay plays each level it can finish, through the real binary, one test per seed, on a
# fresh save and with no advert loaded (so the time limit is the level's own, without the 120 s a
# loaded advert adds). Only runs that finish inside the limit are registered (game seconds):
#   1: seed 1, 170 s of 300. 2: seeds 1, 2, 132 and 143 s of 300.
#   3 (sideloader onto the port trailer, truck on to the portal crane): seeds 2, 3, 208 and 236 s
#     of 300. 4 (truck loaded at the portal crane, sideloader takes the box): seeds 1, 3, 167 and
#     178 s of 300. 5 (straddle carrier onto the trailer): seeds 1, 3, 252 and 219 s of 300.
#   7 (loose box onto the train): seeds 1, 3, 122 and 123 s of 126. 10 (truck to the sideloader,
#     box onto the train): seeds 1, 4, 124 and 120 s of 184.
#   11, 12 (the port truck in the RTG crane's truck lane): 11 with seeds 1, 3 at 175 and 184 s of
#     200; 12 with seeds 1, 2 at 167-172 s of 175.
#   21, 22 (portal crane and the automatic truck), 23, 24 (ship-to-shore crane): seeds 1 and 2
#     (23: 2 and 3), with time to spare. 25, 26 (reachstacker): seeds 1, 2, 25 in 82-84 s of 98, 26
#     in 104-107 s of 122.
# Still open (game seconds against the limit):
#   1 seed 2 (never turned round to the north in time); 3 seeds 1, 4 (315-395 s: backing out of
#   the lane and the full-lock loop round the line's end are driven at walking pace); 6 (197-212 s
#   of 195: the truck must stop within boarding reach beside the carrier, which then loops round
#   onto the trailer, 46 s, and drives on over the tractor); 7 seeds 2, 4 (a wagon reached off its
#   line, a loose box run into); 8 (the portal crane's area stands between the train and the drop
#   place: the drivable way round is 450-590 m, seed 1 sets down at 200 s of 110); 9 (the
#   sideloader runs into something on its way to the wagon); 10 seeds 2, 3, 5; 11 seeds 2, 4, 5
#   (the truck comes round the block's south end into the lane and runs into its corner); 12
#   seeds 4, 5 (202-204 s); 13 to 18 (the port truck's stop under the ship-to-shore crane is not
#   driven yet; the crane's trailer steps are played in its unit tests); 19, 20 (the RTG crane and
#   the automatic truck: all five boxes delivered, 19 at 424 s of 370, 20 at 342 s of 320; a truck
#   lap takes 72 s, 85 s laden on 19, where the rig slides wide out of the south quarter turns);
#   27 to 32.
# The test drives ("<machine> <seed>"): the reachstacker's takes a marked box off an outer reach
# line and sets it down in the lane, in 25-38 s with seeds 1 to 6; the suite takes seeds 4 and 5
# (30 and 25 s), inside the 35 s a test drive lasts when no interstitial has loaded. The RTG,
# portal and ship-to-shore cranes have no test drive in the autoplay yet (their drivers set a box
# down only on a destination or a trailer).
set(_autoplay_runs "1 1" "2 1" "2 2" "3 2" "3 3" "4 1" "4 3" "5 1" "5 3" "7 1" "7 3" "10 1" "10 4" "11 1" "11 3" "12 1" "12 2" "21 1" "21 2" "22 1" "22 2" "23 2" "23 3" "24 1" "24 2" "25 1" "25 2" "26 1" "26 2")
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
set(_test_drive_runs "reachstacker 4" "reachstacker 5")
if(NOT EMSCRIPTEN)
  foreach(_run IN LISTS _test_drive_runs)
    separate_arguments(_run)
    list(GET _run 0 _machine)
    list(GET _run 1 _seed)
    add_test(NAME autoplay_test_drive_${_machine}_seed_${_seed}
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_test_drive.sh $<TARGET_FILE:quayside> ${_machine} ${_seed})
    set_tests_properties(autoplay_test_drive_${_machine}_seed_${_seed} PROPERTIES
      LABELS autoplay TIMEOUT 900 ENVIRONMENT "QUAYSIDE_ASSETS=${PROJECT_SOURCE_DIR}/assets")
  endforeach()
endif()
