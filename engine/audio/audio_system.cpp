#include "engine/audio/audio_system.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>  // loopback; the browser's OpenAL has no extensions header
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace qs {
namespace {

struct State {
  AudioBackend backend = AudioBackend::None;
  bool everOpened = false;
  bool moduleAdded = false;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  // alcRenderSamplesSOFT; looked up at run time because not every OpenAL (the browser's) has it.
  // No calling-convention macro: the browser's headers lack it, and Linux needs none.
  void (*renderSamples)(ALCdevice*, ALCvoid*, ALCsizei) = nullptr;
  unsigned long long generation = 0;
  std::set<AudioSource*> sources;
  std::set<const AudioClip*> clips;  // clips holding a buffer of the open output
  std::vector<float> lastMix;
  double owedFrames = 0.0;  // fraction of a sample frame carried between frames
};

// Never destroyed: clips held in statics release their buffers at exit, after other statics.
State& S() {
  static State* s = new State;
  return *s;
}

AudioSystem& Module() {
  static AudioSystem m;
  return m;
}

bool MakeContext(ALCdevice* device, const ALCint* attrs) {
  State& s = S();
  s.context = alcCreateContext(device, attrs);
  if (!s.context || !alcMakeContextCurrent(s.context)) {
    if (s.context) alcDestroyContext(s.context);
    s.context = nullptr;
    return false;
  }
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alDopplerFactor(0.0f);
  return true;
}

bool OpenDevice() {
  State& s = S();
  s.device = alcOpenDevice(nullptr);
  if (!s.device) return false;
  if (!MakeContext(s.device, nullptr)) {
    alcCloseDevice(s.device);
    s.device = nullptr;
    return false;
  }
  return true;
}

#if defined(ALC_SOFT_loopback)
bool OpenLoopback() {
  State& s = S();
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  s.renderSamples = reinterpret_cast<decltype(s.renderSamples)>(
      alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !s.renderSamples) return false;
  s.device = open(nullptr);
  if (!s.device) return false;
  // Plain stereo panning, no head model and no limiter, so the mix is a linear function of
  // the sources and tests can reason about levels.
  std::vector<ALCint> attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,           ALC_FREQUENCY,   AudioSystem::kMixRate};
#if defined(ALC_HRTF_SOFT)
  attrs.insert(attrs.end(), {ALC_HRTF_SOFT, ALC_FALSE});
#endif
#if defined(ALC_OUTPUT_LIMITER_SOFT)
  attrs.insert(attrs.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
#endif
  attrs.push_back(0);
  if (!MakeContext(s.device, attrs.data())) {
    alcCloseDevice(s.device);
    s.device = nullptr;
    return false;
  }
  return true;
}
#else
bool OpenLoopback() {
  return false;
}
#endif

}  // namespace

AudioBackend AudioSystem::Open(AudioBackend wanted) {
  Close();
  State& s = S();
  // Whoever forgets to close, the output closes before OpenAL itself is torn down at exit.
  if (!s.everOpened) std::atexit([] { AudioSystem::Close(); });
  s.everOpened = true;
  bool ok = false;
  if (wanted == AudioBackend::Device) {
    ok = OpenDevice();
    if (ok) {
      s.backend = AudioBackend::Device;
    } else {
      Log::Warning("audio: no sound device; playing silently");
      wanted = AudioBackend::Loopback;
    }
  }
  if (wanted == AudioBackend::Loopback) {
    ok = OpenLoopback();
    if (ok)
      s.backend = AudioBackend::Loopback;
    else
      Log::Error("audio: OpenAL cannot mix without a device; sounds will not play");
  }
  if (ok) {
    ++s.generation;
    s.owedFrames = 0.0;
    if (!s.moduleAdded) FrameLoop::AddModule(&Module());
    s.moduleAdded = true;
  }
  return s.backend;
}

void AudioSystem::EnsureOpen() {
  if (!S().everOpened) Open(AudioBackend::Loopback);
}

void AudioSystem::Close() {
  State& s = S();
  if (s.backend == AudioBackend::None) return;
  for (AudioSource* src : s.sources) src->Release();
  for (const AudioClip* c : s.clips) {
    alDeleteBuffers(1, &c->buffer_);
    c->buffer_ = 0;
  }
  s.clips.clear();
  alcMakeContextCurrent(nullptr);
  if (s.context) alcDestroyContext(s.context);
  if (s.device) alcCloseDevice(s.device);
  s.context = nullptr;
  s.device = nullptr;
  s.renderSamples = nullptr;
  s.backend = AudioBackend::None;
  s.lastMix.clear();
  // The module stays registered (idle while closed): Close runs inside the frame loop's
  // shutdown pass, which must not have its module list changed under it.
}

AudioBackend AudioSystem::backend() {
  return S().backend;
}

unsigned AudioSystem::BufferOf(const AudioClip& clip) {
  State& s = S();
  if (s.backend == AudioBackend::None) return 0;
  if (clip.buffer_ && clip.generation_ == s.generation) return clip.buffer_;
  std::vector<int16_t> pcm(clip.data_.size());
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = int16_t(std::lround(std::clamp(clip.data_[i], -1.0f, 1.0f) * 32767.0f));
  ALuint b = 0;
  alGenBuffers(1, &b);
  alBufferData(b, clip.channels_ == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
               ALsizei(pcm.size() * sizeof(int16_t)), clip.frequency_);
  if (alGetError() != AL_NO_ERROR) {
    Log::Error("audio: cannot load clip '" + clip.name_ + "'");
    alDeleteBuffers(1, &b);
    return 0;
  }
  clip.buffer_ = b;
  clip.generation_ = s.generation;
  s.clips.insert(&clip);
  return b;
}

void AudioSystem::ReleaseClip(const AudioClip& clip) {
  State& s = S();
  if (!s.clips.erase(&clip)) return;
  // A source may still hold the buffer after its clip field moved on to another clip.
  for (AudioSource* src : s.sources)
    if (src->attached_ == &clip && src->source_) {
      alSourceStop(src->source_);
      alSourcei(src->source_, AL_BUFFER, 0);
      src->attached_ = nullptr;
    }
  alDeleteBuffers(1, &clip.buffer_);
  clip.buffer_ = 0;
}

void AudioSystem::Register(AudioSource* src) {
  S().sources.insert(src);
}
void AudioSystem::Unregister(AudioSource* src) {
  S().sources.erase(src);
}

Vec3 AudioSystem::ListenerSpace(const Vec3& world) {
  Vec3 local = world;
  if (const AudioListener* l = AudioListener::current())
    local = glm::inverse(l->transform().rotation()) * (world - l->transform().position());
  return {local.x, local.y, -local.z};
}

void AudioSystem::Sync() {
  for (AudioSource* src : S().sources) src->Push();
}

std::vector<float> AudioSystem::Render(int frames) {
  State& s = S();
  std::vector<float> out;
  if (s.backend != AudioBackend::Loopback || frames <= 0) return out;
  Sync();
  out.resize(size_t(frames) * kMixChannels);
  s.renderSamples(s.device, out.data(), frames);
  return out;
}

const std::vector<float>& AudioSystem::lastFrameMix() {
  return S().lastMix;
}

void AudioSystem::OnEndFrame() {
  State& s = S();
  if (s.backend == AudioBackend::Device) return Sync();
  if (s.backend != AudioBackend::Loopback) return;
  // Real time, not game time: a paused game still sounds (its menus click).
  s.owedFrames += double(Time::unscaledDeltaTime()) * kMixRate;
  const int frames = int(s.owedFrames);
  s.owedFrames -= frames;
  s.lastMix = Render(frames);
}

}  // namespace qs
