// Frame services: frame time, time scale, the fixed step. Written only by the frame loop.
#pragma once

#include <cstdint>

namespace qs {

class Time {
 public:
  static constexpr float kFixedStep = 0.02f;
  static constexpr int kMaxFixedStepsPerFrame = 8;
  static constexpr float kMaxFrameTime = 1.0f / 3.0f;

  // Scaled time of this frame; inside FixedUpdate, the fixed step.
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime() { return kFixedStep; }
  static float timeScale();
  static void setTimeScale(float scale);
  // Scaled time since the process started.
  static double time();
  static double unscaledTime();
  static int64_t frameCount();
  static bool inFixedStep();

 private:
  friend class FrameLoop;
  friend class TimeTestAccess;
  static float sDelta, sUnscaledDelta, sScale;
  static double sTime, sUnscaledTime;
  static int64_t sFrames;
  static bool sInFixed;
};

}  // namespace qs
