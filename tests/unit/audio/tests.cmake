# The tests listen through OpenAL Soft's loopback device, which the browser's OpenAL lacks.
if(NOT EMSCRIPTEN)
  quayside_test(audio_tests
    unit/audio/audio_source_test.cpp
    unit/audio/clip_synth_test.cpp
  )
endif()
