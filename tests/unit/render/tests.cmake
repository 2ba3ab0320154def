quayside_test(render_data_tests
  unit/render/render_data_test.cpp
)
# Draws off-screen through SDL's offscreen driver with EGL and Mesa; fails when no GL context
# can be made rather than skipping. Under node there is no GL at all: the browser build's
# drawing is checked by the page test in headless Chromium instead.
if(NOT EMSCRIPTEN)
  quayside_test(render_gl_tests
    unit/render/render_gl_test.cpp
  )
endif()
quayside_test(render_yard_tests
  unit/render/render_yard_test.cpp
)
quayside_test(render_pose_tests
  unit/render/pose_interpolation_test.cpp
)
if(NOT EMSCRIPTEN)
  quayside_test(render_pose_gl_tests
    unit/render/render_pose_gl_test.cpp
  )
endif()
quayside_test(render_quality_tests
  unit/render/render_quality_test.cpp
)
if(NOT EMSCRIPTEN)
  quayside_test(render_quality_gl_tests
    unit/render/render_quality_gl_test.cpp
  )
endif()
