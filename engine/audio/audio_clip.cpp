/*
 * Validates a clip's samples on construction and leaves its device buffer's lifetime to
 * AudioSystem.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace qs {

AudioClip::AudioClip(std::string name, int frequency, int channels, std::vector<float> samples)
    : name_(std::move(name)),
      frequency_(frequency),
      channels_(channels),
      data_(std::move(samples)) {
  // Channels are checked first, so the remainder never divides by zero.
  if (frequency_ <= 0 || (channels_ != 1 && channels_ != 2) || data_.size() % channels_ != 0) {
    Log::Error("audio clip '" + name_ + "': bad format; it plays as silence");
    // Nonzero frequency and channels keep the divisions in length() and samples() valid.
    frequency_ = std::max(frequency_, 1), channels_ = 1, data_.clear();
  }
}

AudioClip::~AudioClip() {
  AudioSystem::ReleaseClip(*this);
}

unsigned AudioClip::buffer() const {
  return AudioSystem::BufferOf(*this);
}

}  // namespace qs
