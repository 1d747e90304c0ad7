#include "particles/fast_trig.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace kestrova::player::particles {
namespace {

std::vector<float> Sweep() {
  std::vector<float> xs;
  // The eases' own range densely, then every quadrant out to where reduction stops.
  for (int i = 0; i <= 100000; ++i) xs.push_back(1.5707964f * static_cast<float>(i) / 100000);
  for (int i = -200000; i <= 200000; ++i) xs.push_back(FastTrig::kReduceLimit * static_cast<float>(i) / 200000);
  for (int k = -40; k <= 40; ++k)  // quadrant edges and just either side
    for (float x : {k * 0.7853982f, std::nextafter(k * 1.5707964f, -1e9f), std::nextafter(k * 1.5707964f, 1e9f)})
      xs.push_back(x);
  return xs;
}

TEST(FastTrig, StaysWithin2e7OfTheTrueValue) {
  double worstCos = 0, worstSin = 0;
  for (float x : Sweep()) {
    worstCos = std::max(worstCos, std::fabs(FastTrig::Cos(x) - std::cos(static_cast<double>(x))));
    worstSin = std::max(worstSin, std::fabs(FastTrig::Sin(x) - std::sin(static_cast<double>(x))));
  }
  EXPECT_LE(worstCos, 2e-7);
  EXPECT_LE(worstSin, 2e-7);
  EXPECT_EQ(FastTrig::Cos(0), 1.0f);
  EXPECT_EQ(FastTrig::Sin(0), 0.0f);
}

TEST(FastTrig, BeyondTheReductionGivesLibmAndNaNForTheUndefined) {
  const float inf = std::numeric_limits<float>::infinity();
  for (float x : {1e6f, -3e4f, 8192.5f, 1e30f}) {
    EXPECT_EQ(FastTrig::Cos(x), std::cos(x)) << x;
    EXPECT_EQ(FastTrig::Sin(x), std::sin(x)) << x;
  }
  for (float x : {inf, -inf, std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_TRUE(std::isnan(FastTrig::Cos(x))) << x;
    EXPECT_TRUE(std::isnan(FastTrig::Sin(x))) << x;
  }
}

#if defined(__SSE2__)
// The particle pass takes four lanes where the eases take one: the same bits,
// also with a lane beyond the reduction among the others.
TEST(FastTrig, FourLanesGiveTheScalarBits) {
  const std::vector<float> xs = Sweep();
  for (size_t i = 0; i + 4 <= xs.size(); i += 997) {
    const float in[4] = {xs[i], xs[i + 1], i % 2 ? 5e4f : xs[i + 2], xs[i + 3]};
    alignas(16) float c[4], s[4];
    _mm_store_ps(c, FastTrig::Cos4(_mm_loadu_ps(in)));
    _mm_store_ps(s, FastTrig::Sin4(_mm_loadu_ps(in)));
    for (int p = 0; p < 4; ++p) {
      const float cs = FastTrig::Cos(in[p]), ss = FastTrig::Sin(in[p]);
      EXPECT_EQ(std::memcmp(&c[p], &cs, 4), 0) << in[p];
      EXPECT_EQ(std::memcmp(&s[p], &ss, 4), 0) << in[p];
    }
  }
}
#endif

#if defined(KESTROVA_FAST_TRIG_AVX2)
__attribute__((target("avx2"))) void Cos8(const float* in, float* out) {
  _mm256_storeu_ps(out, FastTrig::Cos8(_mm256_loadu_ps(in)));
}

// The pass takes eight lanes where the processor has AVX2: the same bits as
// the scalar cos, in every quadrant and beside lanes beyond the reduction.
TEST(FastTrig, EightLanesGiveTheScalarBits) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "this processor has no AVX2";
  const std::vector<float> xs = Sweep();
  for (size_t i = 0; i + 8 <= xs.size(); i += 499) {
    float in[8];
    for (size_t p = 0; p < 8; ++p) in[p] = xs[i + p];
    if (i % 2) in[5] = -7e4f;
    if (i % 3 == 0) in[2] = std::numeric_limits<float>::quiet_NaN();
    float c[8];
    Cos8(in, c);
    for (int p = 0; p < 8; ++p) {
      const float cs = FastTrig::Cos(in[p]);
      EXPECT_EQ(std::memcmp(&c[p], &cs, 4), 0) << in[p];
    }
  }
}
#endif

}  // namespace
}  // namespace kestrova::player::particles
