/*
 * One process-wide state feeds every draw through NextBits, so results depend on the seed and the
 * order of calls, and an extra draw shifts all later ones.
 */
#include "engine/core/random.h"

namespace qs {
namespace {

// xoshiro256** seeded through splitmix64.
uint64_t gState[4];
bool gSeeded = false;

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::Seed(uint64_t seed) {
  uint64_t x = seed;
  // Distinct x values give distinct words, so at most one of the four is zero; an all-zero state
  // would only ever yield zeros.
  for (auto& s : gState) s = SplitMix(x);
  gSeeded = true;
}

uint64_t Random::NextBits() {
  if (!gSeeded) Seed(0);
  const uint64_t result = Rotl(gState[1] * 5, 7) * 9;
  const uint64_t t = gState[1] << 17;
  gState[2] ^= gState[0];
  gState[3] ^= gState[1];
  gState[1] ^= gState[2];
  gState[0] ^= gState[3];
  gState[2] ^= t;
  gState[3] = Rotl(gState[3], 45);
  return result;
}

int Random::Range(int a, int b) {
  // Uses up no draw, and keeps span below from being 0 in the modulo.
  if (a == b) return a;
  const bool down = b < a;
  const uint64_t span = down ? uint64_t(int64_t(a) - b) : uint64_t(int64_t(b) - a);
  // Rejection keeps the draw uniform for spans that do not divide 2^64.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t r;
  do r = NextBits();
  while (r >= limit);
  // Range(5, 2) has span 3, so off is 0 to 2 and the result is 5, 4 or 3.
  const int64_t off = int64_t(r % span);
  return down ? int(int64_t(a) - off) : int(int64_t(a) + off);
}

float Random::value() {
  // 24 bits over 2^24 - 1 so that both 0 and 1 can come out.
  return float(NextBits() >> 40) / float((1u << 24) - 1);
}

float Random::Range(float a, float b) { return a + (b - a) * value(); }

}  // namespace qs
