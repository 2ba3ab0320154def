// The ears of the scene: sounds are heard from the position and facing of the one active
// listener, the most recently enabled of those that are active and enabled. With none, the
// world origin facing +Z hears them.
#pragma once

#include "engine/core/component.h"

namespace qs {

class AudioListener : public ComponentT<AudioListener> {
 public:
  AudioListener() = default;
  AudioListener(const AudioListener& o) : ComponentT(o) {}
  ~AudioListener() override;

  static AudioListener* current();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace qs
