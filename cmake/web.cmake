# The browser build (emcmake). The libraries come from the web toolchain's sysroot
# (scripts/web-toolchain); header-only libraries are taken from the host's Debian packages
# through a folder of links, since the host's /usr/include as a whole must not leak in.
if(NOT QUAYSIDE_WEB_SYSROOT)
  set(QUAYSIDE_WEB_SYSROOT "$ENV{QUAYSIDE_WEB_SYSROOT}")
endif()
if(NOT QUAYSIDE_WEB_SYSROOT OR NOT EXISTS "${QUAYSIDE_WEB_SYSROOT}/lib/libSDL2.a")
  message(FATAL_ERROR "browser build: no web sysroot; run scripts/web-toolchain and pass -DQUAYSIDE_WEB_SYSROOT=...")
endif()

set(_hdr "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${_hdr}")
foreach(d glm nlohmann CLI stb)
  if(NOT EXISTS "${_hdr}/${d}")
    file(CREATE_LINK "/usr/include/${d}" "${_hdr}/${d}" SYMBOLIC)
  endif()
endforeach()

function(_qs_header_lib name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_hdr}")
endfunction()
_qs_header_lib(glm::glm)
_qs_header_lib(nlohmann_json::nlohmann_json)
_qs_header_lib(CLI11::CLI11)

function(_qs_static_lib name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(l ${ARGN})
    list(APPEND libs "${QUAYSIDE_WEB_SYSROOT}/lib/lib${l}.a")
  endforeach()
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${QUAYSIDE_WEB_SYSROOT}/include;${QUAYSIDE_WEB_SYSROOT}/include/SDL2;${QUAYSIDE_WEB_SYSROOT}/include/bullet;${QUAYSIDE_WEB_SYSROOT}/include/freetype2;${QUAYSIDE_WEB_SYSROOT}/include/harfbuzz"
    INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()
_qs_static_lib(PkgConfig::SODIUM sodium)
_qs_static_lib(PkgConfig::SDL2 SDL2)
_qs_static_lib(PkgConfig::BT BulletDynamics BulletCollision LinearMath)
_qs_static_lib(PkgConfig::FREETYPE freetype)
_qs_static_lib(PkgConfig::HARFBUZZ harfbuzz freetype)
# Debian compiles stb into libstb.so for the desktop; the browser build compiles the parts we
# use from the same headers.
file(WRITE "${CMAKE_BINARY_DIR}/stb_web.c"
  "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb/stb_image_write.h>\n"
  "#define STB_IMAGE_IMPLEMENTATION\n#include <stb/stb_image.h>\n")
add_library(stb STATIC "${CMAKE_BINARY_DIR}/stb_web.c")
target_include_directories(stb SYSTEM PUBLIC "${_hdr}")

# The toolchain's own OpenAL, on Web Audio.
add_library(PkgConfig::OPENAL INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::OPENAL PROPERTIES INTERFACE_LINK_OPTIONS "-lopenal")
# WebGL2 is the GLES 3.0 of the browser; the GL headers come with the toolchain.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::EPOXY PROPERTIES INTERFACE_LINK_OPTIONS "-sMAX_WEBGL_VERSION=2;-sMIN_WEBGL_VERSION=2")

# The command line and the tests catch exceptions; emscripten ignores them unless asked.
add_compile_options(-fexceptions)
add_link_options(
  -fexceptions
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${QUAYSIDE_WEB_SYSROOT}/share/sdl2-emscripten-funcs.json"
  -sALLOW_MEMORY_GROWTH=1
  -sTOTAL_STACK=1048576)

# GoogleTest from Debian's source copy, built for wasm with the rest.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
