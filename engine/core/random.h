// The one random source of the process. Seedable (--seed) so that tests and replays repeat; our
// own generator and distributions so that desktop and browser builds draw the same numbers.
#pragma once

#include <cstdint>

namespace qs {

class Random {
 public:
  static void Seed(uint64_t seed);
  // Integer from [a, b); a when b equals a; from (b, a] when b is below a.
  static int Range(int a, int b);
  // Real from [a, b], both ends included.
  static float Range(float a, float b);
  // Real from [0, 1], both ends included.
  static float value();
  static uint64_t NextBits();
};

}  // namespace qs
