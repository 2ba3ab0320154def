// The one place that includes GL. Desktop: GL 3.3 core through libepoxy; browser: WebGL2 as
// GLES 3.0. Code above this line uses only what both have.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
