// What sound costs a frame: mixing one 1/60 s frame through the loopback output with a level's
// worth of sources (five engine loops placed around the listener, the beeper and the bell)
// against an empty mix, and synthesising the game's clips at start-up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/clip_synth.h"
#include "engine/core/frame_loop.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace {

using namespace qs;

// The division is in whole numbers, so a mix rate that is not a multiple of 60 gives a block
// slightly shorter than 1/60 s.
constexpr int kFrameSamples = AudioSystem::kMixRate / 60;

// Builds the scene both measurements mix: nothing at all, or seven sources. The engine loops stand
// in a row 15 ahead on z, and i = 0 to 4 puts them at x = -40, -20, 0, 20 and 40 with pitches 0.8,
// 0.9, 1.0, 1.1 and 1.2.
void BuildLevelSounds(Scene& s, bool withSources) {
  if (!withSources) return;
  const GameClips& clips = StandardClips();
  for (int i = 0; i < 5; ++i) {
    auto* src = s.CreateObject("machine")->AddComponent<AudioSource>();
    src->transform().setPosition({float(i) * 20.0f - 40.0f, 0, 15.0f});
    src->clip = clips.engineLoop;
    // Looping keeps the load constant: 2000 frames are about 33 s of sound, and a clip that ran
    // out would make the later mixes cheaper.
    src->loop = true;
    src->pitch = 0.8f + 0.1f * float(i);
    src->spatialBlend = 1;
    src->playOnAwake = true;
  }
  // These two keep the default position, pitch and spatial blend, unlike the engines above.
  for (const AudioClipRef& clip : {clips.reverseBeeper, clips.bell}) {
    auto* src = s.CreateObject("signal")->AddComponent<AudioSource>();
    src->clip = clip;
    src->loop = true;
    src->playOnAwake = true;
  }
}

void Load(bool withSources) {
  SceneManager::Register("bench", [withSources](Scene& s) { BuildLevelSounds(s, withSources); });
  SceneManager::LoadSceneNow("bench");
  FrameLoop::Tick(0.0);  // enables the sources
}

// Mean time of one mix, in microseconds. Loading and unloading the scene stay outside the clock,
// and dividing by the frame count means a single delayed mix does shift the result.
double MixMicros(bool withSources, int frames) {
  Load(withSources);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) benchmark::DoNotOptimize(AudioSystem::Render(kFrameSamples));
  const auto t1 = std::chrono::steady_clock::now();
  SceneManager::Unload();
  return std::chrono::duration<double, std::micro>(t1 - t0).count() / frames;
}

void BM_MixFrame(benchmark::State& state) {
  Load(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(AudioSystem::Render(kFrameSamples));
  SceneManager::Unload();
}
// Arg 0 is the empty scene, Arg 1 the one with sources.
BENCHMARK(BM_MixFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SynthesiseClips(benchmark::State& state) {
  for (auto _ : state) {
    // DoNotOptimize keeps the compiler from dropping clips that nothing reads.
    benchmark::DoNotOptimize(SynthEngineLoop());
    benchmark::DoNotOptimize(SynthEngineStart());
    benchmark::DoNotOptimize(SynthBell());
    benchmark::DoNotOptimize(SynthReverseBeeper());
    benchmark::DoNotOptimize(SynthUiClick());
  }
}
BENCHMARK(BM_SynthesiseClips)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Timed before anything else in the program asks for the clips, since BuildLevelSounds() calls
  // StandardClips() too.
  const auto t0 = std::chrono::steady_clock::now();
  StandardClips();
  const double synthMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  AudioSystem::Open(AudioBackend::Loopback);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Measured apart from the registered benchmarks, so the figure lines do not depend on which of
  // those the command line selects.
  const double empty = MixMicros(false, 2000);
  const double full = MixMicros(true, 2000);
  std::printf("figure audio_mix_frame_empty %.2f us\n", empty);
  std::printf("figure audio_mix_frame_7_sources %.2f us\n", full);
  std::printf("figure audio_mix_frame_ratio %.2f x\n", full / empty);
  std::printf("figure audio_synth_clips %.2f ms\n", synthMs);
  AudioSystem::Close();
  return 0;
}
