#include "engine/audio/clip_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/audio/audio_system.h"

namespace qs {
namespace {

constexpr int kRate = AudioSystem::kMixRate;
constexpr double kTau = 2.0 * std::numbers::pi;

// Diesel idle: a firing pulse train (six cylinders at idle) as a sum of harmonics whose
// strength falls with order, a half-rate wobble from uneven cylinders, and a breath of
// combustion noise shaped by each firing.
struct EngineLoopTuning {
  double seconds = 1.0;  // loop length; every frequency below is a whole number of Hz
  int firingHz = 42;     // firing rate at pitch 1 (about 840 rpm for six cylinders)
  int harmonics = 30;
  double harmonicFalloff = 0.9;  // amplitude of harmonic k is 1 / k^falloff ...
  double clatterHz = 520;        // ... raised around the block's resonance, the diesel knock
  double clatterWidthHz = 220;
  double clatterGain = 2.5;
  int wobbleHz = 7;  // one cylinder a little stronger than the others
  double wobbleDepth = 0.18;
  double noiseLevel = 0.22;
  double noiseLowpassHz = 900;
  double peak = 0.8;
} constexpr kEngineLoop;

// Starter motor whine pulsing with compression strokes, then the engine catching and settling
// at idle.
struct EngineStartTuning {
  double seconds = 1.6;
  double crankSeconds = 0.7;
  double starterHz = 190;
  double crankPulseHz = 9;
  double catchFromHz = 18, catchToHz = 42;  // firing rate while it comes up to idle
  double catchRiseSeconds = 0.35;
  double fadeSeconds = 0.3;
  double peak = 0.8;
} constexpr kEngineStart;

// A struck bar bell: inharmonic partials, the high ones dying first.
struct BellTuning {
  double seconds = 1.6;
  double baseHz = 880;
  double ratios[4] = {1.0, 2.756, 5.404, 8.933};
  double levels[4] = {1.0, 0.55, 0.3, 0.15};
  double decaySeconds[4] = {0.4, 0.25, 0.14, 0.08};
  double attackSeconds = 0.003;
  double peak = 0.8;
} constexpr kBell;

// Reversing alarm: a beep and an equal pause; both halves hold whole cycles.
struct BeeperTuning {
  double seconds = 1.0;
  double onSeconds = 0.5;
  int toneHz = 1000;
  double thirdHarmonic = 0.25;  // a harder, more penetrating tone
  double edgeSeconds = 0.005;   // soft edges so the beep does not click
  double peak = 0.7;
} constexpr kBeeper;

struct ClickTuning {
  double seconds = 0.03;
  double toneHz = 2200;
  double toneDecaySeconds = 0.004;
  double noiseLevel = 0.35;
  double noiseDecaySeconds = 0.002;
  double peak = 0.6;
} constexpr kClick;

// A small deterministic generator so the clips are the same in every run and on every platform.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed) {}
  double next() {
    state_ ^= state_ << 13, state_ ^= state_ >> 17, state_ ^= state_ << 5;
    return double(state_) / 2147483648.0 - 1.0;
  }

 private:
  uint32_t state_;
};

std::vector<double> Samples(double seconds) {
  return std::vector<double>(size_t(seconds * kRate));
}

// One-pole low-pass run around the loop twice, so its state at the start is its state at the end.
void CircularLowpass(std::vector<double>& x, double cutoffHz) {
  const double a = 1.0 - std::exp(-kTau * cutoffHz / kRate);
  double y = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (double& v : x) {
      y += a * (v - y);
      if (pass == 1) v = y;
    }
}

AudioClipRef Finish(const char* name, const std::vector<double>& x, double peak) {
  double m = 0;
  for (double v : x) m = std::max(m, std::fabs(v));
  std::vector<float> out(x.size());
  for (size_t i = 0; i < x.size(); ++i) out[i] = float(m > 0 ? x[i] * peak / m : 0.0);
  return std::make_shared<const AudioClip>(name, kRate, 1, std::move(out));
}

// Harmonic stack of a firing pulse train at the given phase (cycles). Harmonic k has the sine
// and cosine weights sinLevels[k-1] and cosLevels[k-1]; sin(kx) and cos(kx) come from the
// Chebyshev recurrence, so one sine and one cosine per sample suffice.
struct Harmonics {
  std::vector<double> sinLevels, cosLevels;
};

double Firing(double phase, const Harmonics& h) {
  const double x = kTau * phase;
  const double twoCos = 2.0 * std::cos(x);
  double sPrev = 0.0, s = std::sin(x), cPrev = 1.0, c = std::cos(x), v = 0.0;
  for (size_t k = 0; k < h.sinLevels.size(); ++k) {
    v += h.sinLevels[k] * s + h.cosLevels[k] * c;
    const double sNext = twoCos * s - sPrev, cNext = twoCos * c - cPrev;
    sPrev = s, s = sNext, cPrev = c, c = cNext;
  }
  return v;
}

// Levels falling with order, with an optional resonance, at phases drawn from a fixed seed so
// the pulse is lumpy like combustion rather than a clean sawtooth.
Harmonics MakeHarmonics(int count, double falloff, double fundamentalHz, double resonanceHz,
                        double resonanceWidthHz, double resonanceGain, uint32_t seed) {
  Harmonics h;
  Noise rng(seed);
  for (int k = 1; k <= count; ++k) {
    const double off = (k * fundamentalHz - resonanceHz) / resonanceWidthHz;
    const double level =
        (1.0 + resonanceGain * std::exp(-off * off)) / std::pow(double(k), falloff);
    const double phase = std::numbers::pi * rng.next();
    h.sinLevels.push_back(level * std::cos(phase));
    h.cosLevels.push_back(level * std::sin(phase));
  }
  return h;
}

}  // namespace

AudioClipRef SynthEngineLoop() {
  const EngineLoopTuning& t = kEngineLoop;
  std::vector<double> noise = Samples(t.seconds);
  Noise rng(0x51de5e1u);
  for (double& v : noise) v = rng.next();
  CircularLowpass(noise, t.noiseLowpassHz);
  const Harmonics levels = MakeHarmonics(t.harmonics, t.harmonicFalloff, t.firingHz, t.clatterHz,
                                         t.clatterWidthHz, t.clatterGain, 0xd1e5e1u);
  std::vector<double> x(noise.size());
  for (size_t i = 0; i < x.size(); ++i) {
    const double time = double(i) / kRate;
    // The phase wraps each cycle so the recurrence starts from an accurate angle.
    const double firing = Firing(std::fmod(t.firingHz * time, 1.0), levels);
    const double wobble = 1.0 + t.wobbleDepth * std::sin(kTau * t.wobbleHz * time);
    // Combustion noise swells at each firing.
    const double envelope = 0.5 + 0.5 * std::cos(kTau * t.firingHz * time);
    x[i] = wobble * firing + t.noiseLevel * 4.0 * envelope * noise[i];
  }
  return Finish("engine_loop", x, t.peak);
}

AudioClipRef SynthEngineStart() {
  const EngineStartTuning& t = kEngineStart;
  std::vector<double> x = Samples(t.seconds);
  const Harmonics levels = MakeHarmonics(16, 0.9, t.catchToHz, 0, 1, 0, 0x5ea7u);
  double phase = 0;  // firing phase in cycles, integrated as the rate climbs
  for (size_t i = 0; i < x.size(); ++i) {
    const double time = double(i) / kRate;
    double v = 0;
    if (time < t.crankSeconds) {
      const double pulse = 0.55 + 0.45 * std::sin(kTau * t.crankPulseHz * time);
      v += pulse *
           (std::sin(kTau * t.starterHz * time) + 0.4 * std::sin(kTau * 2 * t.starterHz * time));
    } else {
      const double since = time - t.crankSeconds;
      const double rise = std::min(1.0, since / t.catchRiseSeconds);
      const double hz = t.catchFromHz + (t.catchToHz - t.catchFromHz) * rise;
      phase = std::fmod(phase + hz / kRate, 1.0);
      v += (0.4 + 0.6 * rise) * Firing(phase, levels) * 0.5;
    }
    const double toEnd = t.seconds - time;
    if (toEnd < t.fadeSeconds) v *= toEnd / t.fadeSeconds;
    x[i] = v;
  }
  return Finish("engine_start", x, t.peak);
}

AudioClipRef SynthBell() {
  const BellTuning& t = kBell;
  std::vector<double> x = Samples(t.seconds);
  for (size_t i = 0; i < x.size(); ++i) {
    const double time = double(i) / kRate;
    double v = 0;
    for (int p = 0; p < 4; ++p)
      v += t.levels[p] * std::exp(-time / t.decaySeconds[p]) *
           std::sin(kTau * t.baseHz * t.ratios[p] * time);
    x[i] = v * std::min(1.0, time / t.attackSeconds);
  }
  return Finish("bell", x, t.peak);
}

AudioClipRef SynthReverseBeeper() {
  const BeeperTuning& t = kBeeper;
  std::vector<double> x = Samples(t.seconds);
  for (size_t i = 0; i < x.size(); ++i) {
    const double time = double(i) / kRate;
    if (time >= t.onSeconds) continue;
    const double edge = std::min({1.0, time / t.edgeSeconds, (t.onSeconds - time) / t.edgeSeconds});
    x[i] = edge * (std::sin(kTau * t.toneHz * time) +
                   t.thirdHarmonic * std::sin(kTau * 3 * t.toneHz * time));
  }
  return Finish("reverse_beeper", x, t.peak);
}

AudioClipRef SynthUiClick() {
  const ClickTuning& t = kClick;
  std::vector<double> x = Samples(t.seconds);
  Noise rng(0xc11c4u);
  for (size_t i = 0; i < x.size(); ++i) {
    const double time = double(i) / kRate;
    x[i] = std::exp(-time / t.toneDecaySeconds) * std::sin(kTau * t.toneHz * time) +
           t.noiseLevel * std::exp(-time / t.noiseDecaySeconds) * rng.next();
  }
  return Finish("ui_click", x, t.peak);
}

const GameClips& StandardClips() {
  static const GameClips clips{SynthEngineLoop(), SynthEngineStart(), SynthBell(),
                               SynthReverseBeeper(), SynthUiClick()};
  return clips;
}

}  // namespace qs
