quayside_test(audio_tests
  unit/audio/audio_source_test.cpp
  unit/audio/clip_synth_test.cpp
)
