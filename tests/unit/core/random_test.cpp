/*
 * Checks the bounds of the integer and real forms of Random::Range and that a seed fixes the
 * sequence. The generator is shared static state, so each test seeds it first, which also makes a
 * failure repeatable.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/random.h"

namespace qs {
namespace {

TEST(Random, IntegerRangeExcludesTheUpperEnd) {
  Random::Seed(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = Random::Range(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 7);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
  // An empty range returns its bound, although the upper end is otherwise excluded.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(0, 1), 0);
  for (int i = 0; i < 200; ++i) {
    // The first argument stays the included end when the bounds are swapped, so 5 can come up and
    // 2 cannot.
    const int v = Random::Range(5, 2);  // reversed: from (2, 5]
    ASSERT_GT(v, 2);
    ASSERT_LE(v, 5);
  }
}

TEST(Random, RealRangeIncludesBothEnds) {
  Random::Seed(1);
  // Both start well inside the range, so only real draws can bring them near the ends.
  float lo = 1, hi = 0;
  for (int i = 0; i < 20000; ++i) {
    const float v = Random::Range(-2.0f, 2.0f);
    ASSERT_GE(v, -2.0f);
    ASSERT_LE(v, 2.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // The outer 0.01 is 1/400 of the range, so about 50 of the 20000 draws should land there.
  EXPECT_LT(lo, -1.99f);
  EXPECT_GT(hi, 1.99f);
  EXPECT_EQ(Random::Range(4.0f, 4.0f), 4.0f);
}

TEST(Random, SameSeedSameSequence) {
  auto draw = [](uint64_t seed) {
    // Seeds on every call, so each sequence depends on its seed alone and not on earlier draws.
    Random::Seed(seed);
    std::vector<int> v;
    for (int i = 0; i < 50; ++i) v.push_back(Random::Range(0, 1000));
    return v;
  };
  EXPECT_EQ(draw(42), draw(42));
  EXPECT_NE(draw(42), draw(43));
}

}  // namespace
}  // namespace qs
