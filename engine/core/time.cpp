/*
 * The getters return stored statics, so values hold still until the frame loop writes them; only
 * the time scale has a public setter.
 */
#include "engine/core/time.h"

namespace qs {

float Time::sDelta = 0.0f;
float Time::sUnscaledDelta = 0.0f;
float Time::sScale = 1.0f;
double Time::sTime = 0.0;
double Time::sUnscaledTime = 0.0;
int64_t Time::sFrames = 0;
bool Time::sInFixed = false;

// The fixed step is not multiplied by the scale: it is 0.02 at scale 0.5 too.
float Time::deltaTime() { return sInFixed ? kFixedStep : sDelta; }
float Time::unscaledDeltaTime() { return sUnscaledDelta; }
float Time::timeScale() { return sScale; }
// A scale of -1 is stored as 0.
void Time::setTimeScale(float scale) { sScale = scale < 0 ? 0 : scale; }
double Time::time() { return sTime; }
double Time::unscaledTime() { return sUnscaledTime; }
int64_t Time::frameCount() { return sFrames; }
bool Time::inFixedStep() { return sInFixed; }

}  // namespace qs
