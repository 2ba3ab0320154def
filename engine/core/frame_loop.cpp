/*
 * Runs one frame per Tick. After the begin-frame hooks it advances the clocks, which the scene's
 * steps, updates and timers then share, and takes whole fixed steps out of an accumulator that
 * lives across frames. Without an active scene the clocks and the other hooks still run, but
 * OnRender does not and no step time builds up.
 */
#include "engine/core/frame_loop.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"

namespace qs {
namespace {

std::vector<EngineModule*> gModules;
double gAccumulator = 0.0;
int gStepsLast = 0;

}  // namespace

void FrameLoop::AddModule(EngineModule* m) {
  if (std::find(gModules.begin(), gModules.end(), m) == gModules.end()) gModules.push_back(m);
}

// A module removed from inside a hook may still be called later in that pass, so it must stay
// alive until the pass ends.
void FrameLoop::RemoveModule(EngineModule* m) {
  gModules.erase(std::remove(gModules.begin(), gModules.end(), m), gModules.end());
}

void FrameLoop::Tick(double realSeconds) {
  if (realSeconds < 0) realSeconds = 0;
  // Each pass walks a copy: a module may add or remove modules from inside its hook.
  for (EngineModule* m : std::vector<EngineModule*>(gModules)) m->OnBeginFrame();

  // A 1 s hitch at scale 1 gives 1/3 s of scaled time, while the unscaled clock takes the whole
  // second.
  const double frame = std::min(realSeconds * double(Time::sScale), double(Time::kMaxFrameTime));
  Time::sUnscaledDelta = float(realSeconds);
  Time::sDelta = float(frame);
  Time::sTime += frame;
  Time::sUnscaledTime += realSeconds;

  Scene* scene = SceneManager::active();
  gStepsLast = 0;
  if (scene) {
    scene->StartPending();
    gAccumulator += frame;
    // The tolerance absorbs rounding of sums like 6 x (1/60) against 5 x 0.02.
    constexpr double kStep = Time::kFixedStep;
    constexpr double kTolerance = 1e-9;
    // From an empty accumulator, a 0.05 s frame runs two steps and leaves 0.01, an alpha of 0.5.
    while (gAccumulator + kTolerance >= kStep && gStepsLast < Time::kMaxFixedStepsPerFrame) {
      gAccumulator -= kStep;
      ++gStepsLast;
      Time::sInFixed = true;
      scene->FixedStep(Time::kFixedStep);
      Time::sInFixed = false;
    }
    if (gAccumulator + kTolerance >= kStep) gAccumulator = 0.0;
    // A step let through by the tolerance can leave a tiny negative remainder.
    if (gAccumulator < 0) gAccumulator = 0.0;
    scene->RunUpdate();
    scene->RunLateUpdate();
    scene->RunTimers(Time::sTime);
    scene->FlushDestroyed();
    for (EngineModule* m : std::vector<EngineModule*>(gModules)) m->OnRender(*scene);
  }
  for (EngineModule* m : std::vector<EngineModule*>(gModules)) m->OnEndFrame();
  ++Time::sFrames;
  // Comes last because the scene pointer is used until here; a new scene starts without leftover
  // step time.
  if (SceneManager::ApplyPendingLoad()) gAccumulator = 0.0;
}

void FrameLoop::Shutdown() {
  SceneManager::Unload();
  for (EngineModule* m : std::vector<EngineModule*>(gModules)) m->OnShutdown();
}

double FrameLoop::accumulator() {
  return gAccumulator;
}

float FrameLoop::interpolationAlpha() {
  return float(std::clamp(gAccumulator / double(Time::kFixedStep), 0.0, 1.0));
}
int FrameLoop::fixedStepsLastFrame() {
  return gStepsLast;
}

void FrameLoop::ResetForTests() {
  gAccumulator = 0.0;
  gStepsLast = 0;
  Time::sDelta = Time::sUnscaledDelta = 0.0f;
  Time::sScale = 1.0f;
  Time::sTime = Time::sUnscaledTime = 0.0;
  Time::sFrames = 0;
  Time::sInFixed = false;
}

}  // namespace qs
