// Measurements of a stereo loopback mix, for tests that check what a player would hear.
#pragma once

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"

namespace qs::test {

inline AudioClipRef Sine(double hz, double seconds, float amplitude = 0.5f) {
  std::vector<float> s(size_t(seconds * AudioSystem::kMixRate));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] =
        amplitude * float(std::sin(2 * std::numbers::pi * hz * double(i) / AudioSystem::kMixRate));
  return std::make_shared<const AudioClip>("sine", AudioSystem::kMixRate, 1, std::move(s));
}

// channel: 0 left, 1 right, -1 both.
inline double Rms(const std::vector<float>& mix, int channel = -1) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = 0; i < mix.size(); ++i) {
    if (channel >= 0 && int(i % 2) != channel) continue;
    sum += double(mix[i]) * mix[i];
    ++n;
  }
  return n ? std::sqrt(sum / double(n)) : 0.0;
}

// Dominant frequency of the left channel from its rising zero crossings.
inline double Frequency(const std::vector<float>& mix) {
  int first = -1, last = -1, crossings = 0;
  for (size_t i = 2; i < mix.size(); i += 2)
    if (mix[i - 2] < 0 && mix[i] >= 0) {
      if (first < 0) first = int(i / 2);
      last = int(i / 2);
      ++crossings;
    }
  if (crossings < 2) return 0;
  return double(crossings - 1) * AudioSystem::kMixRate / double(last - first);
}

}  // namespace qs::test
