quayside_test(render_data_tests
  unit/render/render_data_test.cpp
)
# Draws off-screen through SDL's offscreen driver with EGL and Mesa; fails when no GL context
# can be made rather than skipping.
quayside_test(render_gl_tests
  unit/render/render_gl_test.cpp
)
