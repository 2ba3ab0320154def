// A sound played from a scene object. The fields are plain, as a scene builder or game code
// sets them, and reach the output at the end of the frame (and at Play); playback state and
// the play position are asked of the output when read.
//
// Play starts the clip from its beginning, or from the time set while it was stopped; Pause
// and UnPause keep the position; Stop rewinds. Disabling the component stops it; enabling it
// plays the clip when playOnAwake is set. spatialBlend 0 plays the clip as it is (2D), 1 places
// it at the object's position with distance attenuation (3D); values between pull the sound
// toward the listener along its direction, so it is nearer and louder. A clip set while
// another plays takes over at the next Play.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace qs {

class AudioSource : public ComponentT<AudioSource> {
 public:
  AudioClipRef clip;
  bool loop = false;
  bool playOnAwake = false;
  bool mute = false;
  float volume = 1.0f;         // 0..1
  float pitch = 1.0f;          // playback speed: 2 is an octave up and twice as fast
  float spatialBlend = 0.0f;   // 0 2D .. 1 3D
  float minDistance = 1.0f;    // 3D: full volume within this distance
  float maxDistance = 500.0f;  // 3D: no further fall-off beyond this distance

  AudioSource();
  AudioSource(const AudioSource& o);
  ~AudioSource() override;

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;
  bool isPaused() const;
  // Play position in seconds within the clip.
  float time() const;
  void setTime(float seconds);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  unsigned source_ = 0;
  const AudioClip* attached_ = nullptr;  // the clip whose buffer the output source holds
  float pendingTime_ = 0.0f;
  bool warnedNoClip_ = false;
  bool Prepare();
  void Push();
  void Release();
  int state() const;
};

}  // namespace qs
