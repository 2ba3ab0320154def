/*
 * Keeps enabled listeners in enabling order, so disabling the newest hands hearing back to the one
 * before.
 */
#include "engine/audio/audio_listener.h"

#include <algorithm>
#include <vector>

namespace qs {
namespace {
std::vector<AudioListener*>& Enabled() {
  static std::vector<AudioListener*> v;
  return v;
}
void Remove(AudioListener* l) {
  std::erase(Enabled(), l);
}
}  // namespace

AudioListener::~AudioListener() {
  Remove(this);
}

AudioListener* AudioListener::current() {
  return Enabled().empty() ? nullptr : Enabled().back();
}

void AudioListener::OnEnable() {
  // Removing first avoids duplicates and moves a re-enabled listener to the end.
  Remove(this);
  Enabled().push_back(this);
}

void AudioListener::OnDisable() {
  Remove(this);
}

}  // namespace qs
