/*
 * Drives one OpenAL source per component, created at the first Play that finds a clip and an open
 * output. Play runs Prepare to attach the clip's buffer, then Push to copy the public fields to
 * OpenAL; AudioSystem repeats Push at frame end and calls Release when the output closes. While
 * source_ is 0, state() reports AL_INITIAL and a requested time waits in pendingTime_.
 */
#include "engine/audio/audio_source.h"

#include <AL/al.h>

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace qs {
namespace {
// OpenAL Soft resamples up to this ratio; beyond it a pitch would be silently clamped anyway.
constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 10.0f;
}  // namespace

AudioSource::AudioSource() {
  AudioSystem::Register(this);
}

// The OpenAL source and pending time are not copied, so two components never own the same source_.
AudioSource::AudioSource(const AudioSource& o)
    : ComponentT(o),
      clip(o.clip),
      loop(o.loop),
      playOnAwake(o.playOnAwake),
      mute(o.mute),
      volume(o.volume),
      pitch(o.pitch),
      spatialBlend(o.spatialBlend),
      minDistance(o.minDistance),
      maxDistance(o.maxDistance) {
  AudioSystem::Register(this);
}

AudioSource::~AudioSource() {
  Release();
  AudioSystem::Unregister(this);
}

bool AudioSource::Prepare() {
  AudioSystem::EnsureOpen();
  if (!clip) {
    if (!warnedNoClip_) Log::Warning("audio: '" + gameObject().name + "' has no clip to play");
    warnedNoClip_ = true;
    return false;
  }
  const unsigned buffer = clip->buffer();
  if (!buffer) return false;
  if (!source_) {
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) return source_ = 0, false;
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
  }
  // OpenAL refuses a buffer change on a playing or paused source, hence the stop first.
  if (attached_ != clip.get()) {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, ALint(buffer));
    attached_ = clip.get();
  }
  return true;
}

void AudioSource::Push() {
  if (!source_) return;
  alSourcef(source_, AL_GAIN, mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f));
  alSourcef(source_, AL_PITCH, std::clamp(pitch, kMinPitch, kMaxPitch));
  alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
  Vec3 p{0, 0, 0};
  // Scaling the offset keeps its direction: 10 units to the right at blend 0.5 becomes 5. At blend
  // 0 the sound sits on the listener, with roll-off disabled below.
  if (blend > 0.0f) p = AudioSystem::ListenerSpace(transform().position()) * blend;
  alSource3f(source_, AL_POSITION, p.x, p.y, p.z);
  alSourcef(source_, AL_ROLLOFF_FACTOR, blend > 0.0f ? 1.0f : 0.0f);
  alSourcef(source_, AL_REFERENCE_DISTANCE, std::max(minDistance, 0.001f));
  alSourcef(source_, AL_MAX_DISTANCE, std::max(maxDistance, minDistance));
}

void AudioSource::Release() {
  // Once the output is closed the OpenAL name is gone, so only the fields are reset.
  if (source_ && AudioSystem::isOpen()) {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
  }
  source_ = 0;
  attached_ = nullptr;
}

int AudioSource::state() const {
  if (!source_) return AL_INITIAL;
  ALint s = AL_INITIAL;
  alGetSourcei(source_, AL_SOURCE_STATE, &s);
  return s;
}

void AudioSource::Play() {
  if (!Prepare()) return;
  Push();
  alSourceStop(source_);
  alSourcef(source_, AL_SEC_OFFSET, 0.0f);
  alSourcePlay(source_);
  // pendingTime_ is used once; a later Play without setTime starts from zero.
  if (pendingTime_ > 0.0f) alSourcef(source_, AL_SEC_OFFSET, pendingTime_);
  pendingTime_ = 0.0f;
}

void AudioSource::Stop() {
  pendingTime_ = 0.0f;
  if (source_) alSourceStop(source_);
}

void AudioSource::Pause() {
  if (isPlaying()) alSourcePause(source_);
}

void AudioSource::UnPause() {
  // The paused check matters because alSourcePlay would start a stopped source from its beginning.
  if (isPaused()) alSourcePlay(source_);
}

bool AudioSource::isPlaying() const {
  return state() == AL_PLAYING;
}
bool AudioSource::isPaused() const {
  return state() == AL_PAUSED;
}

float AudioSource::time() const {
  const int s = state();
  if (s != AL_PLAYING && s != AL_PAUSED) return pendingTime_;
  ALfloat t = 0;
  alGetSourcef(source_, AL_SEC_OFFSET, &t);
  return t;
}

void AudioSource::setTime(float seconds) {
  const float length = clip ? clip->length() : 0.0f;
  // The limit stays one mix frame short of the end, about 0.99998 for a one-second clip; without a
  // clip it is 0.
  seconds = std::clamp(seconds, 0.0f, std::max(0.0f, length - 1.0f / float(AudioSystem::kMixRate)));
  const int s = state();
  if (s == AL_PLAYING || s == AL_PAUSED)
    alSourcef(source_, AL_SEC_OFFSET, seconds);
  else
    pendingTime_ = seconds;
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::OnDestroy() {
  Release();
}

}  // namespace qs
