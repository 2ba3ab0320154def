/*
 * Checks the synthesised standard clips by their samples alone, with nothing played. Every clip is
 * tested for format, length and peak, the loops for a smooth joint, and three clips for how their
 * loudness runs over time. StandardClips hands out one shared set, so the tests read the same
 * data.
 */
#include "engine/audio/clip_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"

namespace qs {
namespace {

// Covers from up to but not including to, which must be the larger since their difference divides
// the sum.
double Rms(const std::vector<float>& x, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
  return std::sqrt(sum / double(to - from));
}

float LargestStep(const std::vector<float>& x) {
  float m = 0;
  for (size_t i = 1; i < x.size(); ++i) m = std::max(m, std::fabs(x[i] - x[i - 1]));
  return m;
}

TEST(ClipSynth, EveryClipIsUsableSound) {
  const GameClips& c = StandardClips();
  struct Case {
    AudioClipRef clip;
    float minSeconds, maxSeconds;
  };
  const Case cases[] = {{c.engineLoop, 0.5f, 2},
                        {c.engineStart, 0.8f, 3},
                        {c.bell, 0.5f, 3},
                        {c.reverseBeeper, 0.5f, 2},
                        {c.uiClick, 0.01f, 0.1f}};
  for (const Case& k : cases) {
    ASSERT_TRUE(k.clip);
    SCOPED_TRACE(k.clip->name());
    EXPECT_EQ(k.clip->channels(), 1);
    EXPECT_EQ(k.clip->frequency(), AudioSystem::kMixRate);
    EXPECT_GE(k.clip->length(), k.minSeconds);
    EXPECT_LE(k.clip->length(), k.maxSeconds);
    // The peak must stay within full scale, yet be loud enough to hear.
    float peak = 0;
    for (float v : k.clip->data()) {
      ASSERT_TRUE(std::isfinite(v));
      peak = std::max(peak, std::fabs(v));
    }
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.3f);
  }
  EXPECT_EQ(&StandardClips(), &c);
  // This synthesises the loop afresh and compares every sample, so any unseeded randomness would
  // fail.
  EXPECT_EQ(SynthEngineLoop()->data(), c.engineLoop->data()) << "the same in every run";
}

TEST(ClipSynth, LoopsJoinWithoutAClick) {
  for (const AudioClipRef& clip : {StandardClips().engineLoop, StandardClips().reverseBeeper}) {
    SCOPED_TRACE(clip->name());
    const auto& x = clip->data();
    // When a loop repeats, the last sample is followed by the first; a jump there is heard as a
    // click.
    const float wrap = std::fabs(x.front() - x.back());
    EXPECT_LE(wrap, LargestStep(x));
    // Sharper: the joint looks like the steps around it, not like the worst one.
    const float nearby =
        std::max(std::fabs(x[1] - x[0]), std::fabs(x[x.size() - 1] - x[x.size() - 2]));
    EXPECT_LE(wrap, 3 * nearby + 1e-3f);
  }
}

TEST(ClipSynth, EnvelopesHaveTheirShape) {
  // The clips are mono at the mix rate, so r samples are one second and r / 5 is 0.2 s.
  const size_t r = AudioSystem::kMixRate;
  const auto& bell = StandardClips().bell->data();
  EXPECT_LT(Rms(bell, bell.size() - r / 5, bell.size()), 0.05 * Rms(bell, 0, r / 5))
      << "the bell dies away";
  const auto& beep = StandardClips().reverseBeeper->data();
  EXPECT_GT(Rms(beep, 0, beep.size() / 2), 0.3);
  // Exactly zero: the second half holds true silence, not a faint tail.
  EXPECT_EQ(Rms(beep, beep.size() / 2, beep.size()), 0.0) << "beep, then pause";
  const auto& idle = StandardClips().engineLoop->data();
  EXPECT_GT(Rms(idle, 0, r / 4), 0.1);
  EXPECT_NEAR(Rms(idle, 0, idle.size() / 2) / Rms(idle, idle.size() / 2, idle.size()), 1.0, 0.2)
      << "an idle is steady";
}

}  // namespace
}  // namespace qs
