# The autoplay plays each level it can finish, through the real binary, one test per seed, on a
# fresh save and with no advert loaded (so the time limit is the level's own, without the 120 s a
# loaded advert adds). Only runs that finish inside the limit are registered (game seconds):
#   1: seed 1, 162 s of 300. 2: seeds 1, 2, 121 and 133 s of 300.
#   3 (sideloader onto the port trailer, truck on to the portal crane): seeds 1, 2, 3, 226, 196
#     and 222 s of 300. 4 (truck loaded at the portal crane, sideloader takes the box): seeds 1,
#     3, 161 and 170 s of 300. 5 (straddle carrier onto the trailer): seeds 1, 3, 223 and 210 s
#     of 300 (2, 4, 5, 6 finish too, at 257, 199, 274 and 248 s).
#   6 (the truck loaded at the portal crane stops in line ahead of the straddle carrier, facing
#     it; the carrier drives on over the tractor, takes the box, leaves off the trailer's tail and
#     turns round beyond it): seeds 3, 4, 189 and 181 s of 195.
#   7 (loose box onto the train): seeds 1, 3, 113 and 112 s of 126. 9 (the marked box off the
#     train onto the port trailer, truck on to the portal crane): seeds 1, 4, 175 and 174 s of
#     185. 10 (truck to the sideloader, box onto the train): seeds 1, 4, 119 and 116 s of 184.
#   11, 12 (the port truck in the RTG crane's truck lane, coming down it from its north end where
#     the way round the block's south end would be a hairpin): 11 with seeds 1, 3 at 152 and 162
#     s of 200; 12 with seeds 1, 2 at 136 and 138 s of 175.
#   15, 16 (the port truck under the ship-to-shore crane on the quay lane, level with the crane's
#     job, and in the RTG crane's lane): 15 with seeds 1, 2 at 152 and 141 s of 169; 16 with seeds
#     1, 2 at 192 and 193 s of 195 (the crane's trolley, 1.5 m/s, takes 56 s of its 75 s cycle).
#   21, 22 (portal crane and the automatic truck): seeds 1, 2, 206-207 s of 275 and 164 s of 230.
#     23, 24 (ship-to-shore crane): 23 with seeds 2, 3 at 359 and 367 s of 495, 24 with seeds 1, 2
#     at 341 and 359 s of 474.
#   25, 26 (reachstacker): seeds 1, 2, 25 in 82-84 s of 98, 26 in 104-107 s of 122. 27 (the
#     reachstacker sets the outer reach line's box on the port trailer, the truck takes it on to
#     the portal crane): seeds 1, 2, 137 and 122 s of 208. 29 (the same box onto the trailer, the
#     truck to the RTG crane's lane, the crane into its block): seeds 1, 2, 144 and 132 s of 171.
#     30 (the RTG crane onto the trailer, the truck round to the reachstacker at the reach lane's
#     mouth, which turns round to it and takes the box to its line): seeds 1, 3, 226 and 229 s of
#     231, the truck's drive from the RTG crane taking 81 s.
# Still open (game seconds against the limit):
#   1 seed 2 (never turns round to the north in time); 3 seed 4 (334 s of 300); 6 seeds 1, 2, 5,
#   6 (192-207 s of 195: the truck's leg round the portal crane to the carrier takes 51 s, the
#   loaded carrier's loop beyond the trailer's tail 25-35 s); 7 seeds 2, 4 (a wagon reached off
#   its line, a loose box run into); 8 (the portal crane's area stands between the train and the
#   drop place: the drivable way round is 450-590 m, seed 1 sets down at 194 s of 110); 9 seeds 2,
#   3 (188-197 s of 185); 10 seeds 2, 3, 5; 11 seeds 4, 5; 12 seeds 4, 5; 13 (the sideloader has
#   the train's box on the trailer at 122 and 142 s of 173 with seeds 1, 2; the truck and the RTG
#   crane then run over); 14 (the truck runs into the RTG lane's south corner, and the
#   sideloader's step at the train does not finish); 15 seeds 3, 4 (181 and 229 s: a far row for
#   the ship crane, the RTG crane taking 95 s on 4); 16 seeds 3, 4 (195.5 and 204 s); 17 (the
#   sideloader has the train's box on the trailer at 122-158 s; truck and ship crane then take 91
#   s more: 214-244 s of 181); 18 (the sideloader gives up setting the box down on the wagon);
#   19, 20 (the RTG crane and the automatic truck: all five boxes delivered, 19 at 400-454 s of
#   370, 20 at 341 s of 320; a lap of the automatic truck takes 72 s, 80-86 s laden); 28 (the
#   truck needs 160 s from the portal crane round to the reachstacker, running into the crane's
#   corner on its loop north: 272-280 s of 174); 29 seeds 4, 6 (on 4 the RTG crane's spreader
#   comes down past the box on the trailer without a grip; 6 at 180 s of 171); 30 seeds 2, 4, 5
#   (the truck's drive to the reachstacker, 81-96 s, and on 4 the RTG crane going on between
#   planning and lowering); 31, 32 (no steps yet).
# The test drives ("<machine> <seed>"): the reachstacker's takes a marked box off an outer reach
# line and sets it down in the lane, in 25-38 s with seeds 1 to 6; the suite takes seeds 4 and 5
# (30 and 25 s), inside the 35 s a test drive lasts when no interstitial has loaded. The RTG,
# portal and ship-to-shore cranes have no test drive in the autoplay yet (their drivers set a box
# down only on a destination or a trailer).
set(_autoplay_runs "1 1" "2 1" "2 2" "3 1" "3 2" "3 3" "4 1" "4 3" "5 1" "5 3" "6 3" "6 4" "7 1" "7 3" "9 1" "9 4" "10 1" "10 4" "11 1" "11 3" "12 1" "12 2" "15 1" "15 2" "16 1" "16 2" "21 1" "21 2" "22 1" "22 2" "23 2" "23 3" "24 1" "24 2" "25 1" "25 2" "26 1" "26 2" "27 1" "27 2" "29 1" "29 2" "30 1" "30 3")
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
