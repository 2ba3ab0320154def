// The frame loop: one order, written down here and tested.
//
//  1. Modules poll platform events (input); Start for every component not yet started.
//  2. Fixed steps: frame time accumulates; while a 0.02 s step is due (at most 8 per frame):
//     systems' BeforeFixedUpdate (push moved transforms), FixedUpdate of every active
//     component, systems' Step (simulate, pull bodies back, dispatch trigger events).
//  3. Update, then LateUpdate, of every active component in execution order.
//  4. Timed calls that are due (scaled time), then deletion of what was destroyed.
//  5. Modules render and present; modules' end of frame (the preferences store flushes).
//  Then, between frames, a requested scene load replaces the scene.
//
// The time left in the accumulator after the steps, as a share of a step, is the interpolation
// alpha: a renderer draws each moving body that far between its last two physics poses, so
// 50 steps a second look smooth at any frame rate (see engine/render/pose_interpolation.h).
//
// Frame time is the real duration times the time scale, capped at 1/3 s. Time scale 0 stops the
// fixed steps; 0.0001 makes them practically stop. When 8 steps did not use up the accumulated
// time, the rest is dropped rather than carried, so a slow frame cannot snowball into the next.
#pragma once

#include <vector>

namespace qs {

class Scene;

// A process-wide engine service that takes part in every frame (input, renderer, store).
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void OnBeginFrame() {}
  virtual void OnRender(Scene& /*scene*/) {}
  virtual void OnEndFrame() {}
  virtual void OnShutdown() {}
};

class FrameLoop {
 public:
  static void AddModule(EngineModule* m);
  static void RemoveModule(EngineModule* m);
  // Runs one frame whose real duration was realSeconds.
  static void Tick(double realSeconds);
  // Ends the current scene and tells every module that the process is ending.
  static void Shutdown();
  static double accumulator();
  // The accumulator after this frame's steps as a share of one step, in [0, 1].
  static float interpolationAlpha();
  static int fixedStepsLastFrame();
  static void ResetForTests();
};

}  // namespace qs
