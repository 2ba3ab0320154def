// A sound as PCM samples, shared by the sources that play it. The samples stay in memory as
// floats (synthesis and tests read them); the output device gets its own copy when a source
// first plays the clip.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace qs {

class AudioClip {
 public:
  // samples: interleaved, channels 1 (mono, can be placed in the world) or 2; values -1..1.
  AudioClip(std::string name, int frequency, int channels, std::vector<float> samples);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  // Sample frames (one value per channel each).
  int samples() const { return int(data_.size()) / channels_; }
  float length() const { return float(samples()) / float(frequency_); }
  const std::vector<float>& data() const { return data_; }

  // The device's buffer of this clip, made on first use; 0 when no output is open.
  unsigned buffer() const;

 private:
  friend class AudioSystem;
  std::string name_;
  int frequency_;
  int channels_;
  std::vector<float> data_;
  mutable unsigned buffer_ = 0;
  mutable unsigned long long generation_ = 0;  // output the buffer belongs to
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace qs
