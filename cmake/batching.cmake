# Clean-build speed for the checking builds (sanitizers, browser), which are built from scratch on
# every CI run and rarely rebuilt by hand. The optimised desktop build keeps one object per source:
# it is the one developers rebuild incrementally, and its compile database is what the static
# checks read, so each source there still has to stand on its own includes.
#
# QUAYSIDE_UNITY compiles the engine's sources in batches (one translation unit per batch), so the
# shared headers are parsed once per batch instead of once per file. File-local helpers then share
# a translation unit with their batch mates: keep their names distinct within the engine, or mark
# a source that cannot be batched with SKIP_UNITY_BUILD_INCLUSION. The game and the tests, where
# file-local helpers of the same name are common and many hands add files, are not batched: they
# take the precompiled headers below instead.
#
# QUAYSIDE_PCH precompiles the third-party, standard and engine-core headers that most of the
# game's sources include. QUAYSIDE_TEST_PCH, on in every build, does the same for the tests with
# GoogleTest on top: built once, reused by every test binary. The static checks do not read the
# tests, so the optimised build can take it too.
option(QUAYSIDE_UNITY "Compile the engine's sources in batches (faster clean builds)" OFF)
option(QUAYSIDE_PCH "Precompile the headers most of the game's sources include" OFF)
option(QUAYSIDE_TEST_PCH "Precompile the headers every test includes" ON)
set(QUAYSIDE_UNITY_BATCH 16 CACHE STRING "Sources per batch of QUAYSIDE_UNITY")

set(QUAYSIDE_PCH_HEADERS
  <algorithm> <array> <cmath> <cstdint> <functional> <map> <memory> <optional> <string>
  <string_view> <vector>
  <glm/glm.hpp> <glm/gtc/quaternion.hpp> <glm/gtc/matrix_transform.hpp>
  "\"engine/core/math.h\"" "\"engine/core/log.h\"" "\"engine/core/component.h\""
  "\"engine/core/scene_object.h\"" "\"engine/core/scene.h\"")
set(QUAYSIDE_TEST_PCH_HEADERS ${QUAYSIDE_PCH_HEADERS} <gtest/gtest.h>)

# Batches the target's sources when QUAYSIDE_UNITY is on.
function(quayside_unity target)
  if(QUAYSIDE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${QUAYSIDE_UNITY_BATCH})
  endif()
endfunction()

# Gives the target the shared precompiled header when QUAYSIDE_PCH is on.
function(quayside_pch target)
  if(QUAYSIDE_PCH)
    target_precompile_headers(${target} PRIVATE ${QUAYSIDE_PCH_HEADERS})
  endif()
endfunction()
