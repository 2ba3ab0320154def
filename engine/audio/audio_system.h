// The audio output. One of three backends is open:
//  - Device: the platform's sound device, mixed by OpenAL Soft on its own (desktop, web).
//  - Loopback: OpenAL Soft's loopback device; the frame loop pulls the frame's worth of mix at
//    the end of every frame, so a run sounds the same with or without a device and tests can
//    read what would have been heard. Headless runs always use it.
//  - None: OpenAL itself is missing; sources stay silent and never play (logged once).
// Sources and listener are brought up to date at the end of every frame, after LateUpdate, so
// what is heard follows the transforms of the frame just run.
//
// OpenAL is right-handed; our world is left-handed with +Z forward. Every source is placed
// relative to the listener: its offset is turned into the listener's own axes (x right, y up,
// z forward) and z is negated, which is OpenAL's listener frame (-z ahead).
#pragma once

#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/core/math.h"

namespace qs {

class AudioClip;
class AudioSource;

enum class AudioBackend { None, Device, Loopback };

class AudioSystem : public EngineModule {
 public:
  static constexpr int kMixRate = 48000;
  static constexpr int kMixChannels = 2;  // loopback mix: interleaved stereo floats

  // Opens the output. Device falls back to Loopback when no device opens; Loopback falls back
  // to None only when OpenAL cannot loop back. An open output is closed first.
  static AudioBackend Open(AudioBackend wanted);
  // Opens Loopback unless something is already open (what sources do on first use).
  static void EnsureOpen();
  static void Close();
  static AudioBackend backend();
  static bool isOpen() { return backend() != AudioBackend::None; }

  // Loopback: brings sources up to date and mixes the next frames sample frames.
  static std::vector<float> Render(int frames);
  // Loopback: the mix pulled at the end of the last frame.
  static const std::vector<float>& lastFrameMix();

  // Where a world point sits in OpenAL's listener frame.
  static Vec3 ListenerSpace(const Vec3& world);

  void OnEndFrame() override;
  void OnShutdown() override { Close(); }

 private:
  friend class AudioClip;
  friend class AudioSource;
  static unsigned BufferOf(const AudioClip& clip);
  static void ReleaseClip(const AudioClip& clip);
  static void Register(AudioSource* s);
  static void Unregister(AudioSource* s);
  static void Sync();
};

}  // namespace qs
