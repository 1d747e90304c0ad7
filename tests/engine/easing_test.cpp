/*
 * Checks EvaluateEase by value: listed points, end points, overshoot, the symmetry between In and
 * Out curves, and numbers that name no curve. Exact results are compared in units in the last
 * place through NearUlps, and the others with an absolute tolerance. The curves that miss 0 or 1
 * at their ends are listed by value in one test and left out of the general end point test, so a
 * change to such a curve has to be made in both places.
 */
#include "engine/easing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrova::player {
namespace {

// Within `ulps` units in the last place (libm's sin/cos/exp2 may differ by one).
::testing::AssertionResult NearUlps(float actual, float expected, int ulps) {
  // The gap is the distance to the next float above the expected value. At a power of two such as
  // 0.5 the floats below lie twice as close, so one unit allows two steps downward.
  const float gap = std::max(std::fabs(std::nextafter(expected, std::numeric_limits<float>::infinity()) - expected),
                             std::numeric_limits<float>::denorm_min());
  // A NaN result makes this comparison false and therefore counts as a failure.
  if (std::fabs(actual - expected) <= gap * static_cast<float>(ulps)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not within " << ulps << " ulp of " << expected;
}

struct Point {
  Ease ease;
  float x;
  float expected;
  float tolerance;  // 0: within 1 ulp
};

TEST(Easing, ValuesAtTheListedPoints) {
  const Point points[] = {
      // Ends that are not exactly 0 or 1.
      {Ease::InExpo, 0.0f, 0.0009765625f, 0},
      {Ease::OutExpo, 1.0f, 0.9990234375f, 0},
      {Ease::InOutExpo, 0.0f, 0.00048828125f, 0},
      {Ease::InOutExpo, 1.0f, 0.99951171875f, 0},
      {Ease::InElastic, 0.0f, -0.00048828f, 1e-7f},
      {Ease::OutElastic, 1.0f, 1.00048828f, 1e-7f},
      {Ease::InOutElastic, 0.0f, -0.00024414f, 1e-7f},
      {Ease::InOutElastic, 1.0f, 1.00024414f, 1e-7f},
      // Midpoints.
      {Ease::InOutQuad, 0.5f, 0.5f, 0},
      {Ease::InOutCubic, 0.5f, 0.5f, 0},
      {Ease::InOutBack, 0.5f, 0.5f, 0},
      {Ease::InOutSine, 0.5f, 0.5f, 0},
      {Ease::InOutElastic, 0.5f, 0.5f, 1e-6f},
      {Ease::InOutBounce, 0.5f, 0.5f, 0},
      {Ease::InSine, 0.5f, 0.2928932f, 0},
      {Ease::InBounce, 0.5f, 0.234375f, 0},
      {Ease::OutBounce, 0.5f, 0.765625f, 0},
      {Ease::OutBack, 0.5f, 1.0876975f, 0},
      {Ease::Spring, 0.5f, 1.0510f, 5e-5f},
  };
  for (const auto& p : points) {
    const float value = EvaluateEase(p.ease, p.x);
    // Zero selects the comparison in units in the last place; it does not ask for an exact match.
    if (p.tolerance == 0) {
      EXPECT_TRUE(NearUlps(value, p.expected, 1)) << "ease " << static_cast<int>(p.ease) << " at " << p.x;
    } else {
      EXPECT_NEAR(value, p.expected, p.tolerance) << "ease " << static_cast<int>(p.ease) << " at " << p.x;
    }
  }
}

TEST(Easing, EveryOtherCurveRunsFromZeroToOne) {
  // The exponential curves stop 2^-10 or 2^-11 short of their ends: InExpo gives 0.0009765625 at
  // 0. That is far beyond the 1e-6 allowed below.
  const Ease special[] = {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo,
                          Ease::InElastic, Ease::OutElastic, Ease::InOutElastic};
  // The numbers 0 to 22 are the known curves; a new one needs this bound raised and the unknown
  // number 23 below changed.
  for (int e = 0; e <= 22; ++e) {
    if (std::find(std::begin(special), std::end(special), static_cast<Ease>(e)) != std::end(special)) continue;
    EXPECT_NEAR(EvaluateEase(e, 0.0f), 0.0f, 1e-6f) << "ease " << e;
    EXPECT_NEAR(EvaluateEase(e, 1.0f), 1.0f, 1e-6f) << "ease " << e;
  }
}

TEST(Easing, OvershootsReachTheCallbackUnclamped) {
  struct Extreme {
    Ease ease;
    float low, high;
  };
  const Extreme extremes[] = {
      {Ease::InBack, -0.100f, 1.0f},       {Ease::OutBack, 0.0f, 1.100f},
      {Ease::InOutBack, -0.100f, 1.100f},  {Ease::OutElastic, -0.0f, 1.373f},
      {Ease::InElastic, -0.373f, 1.0f},    {Ease::InOutElastic, -0.187f, 1.187f},
      {Ease::Spring, 0.0f, 1.084f},
  };
  for (const auto& x : extremes) {
    // Both start outside the range of the listed curves, so the first sample replaces them.
    float low = 10, high = -10;
    for (int i = 0; i <= 10000; ++i) {
      const float v = EvaluateEase(x.ease, static_cast<float>(i) / 10000.0f);
      low = std::min(low, v);
      high = std::max(high, v);
    }
    // The extremes are rounded to three decimals and found by sampling in steps of 0.0001, hence
    // the tolerance of 0.002.
    EXPECT_NEAR(low, std::min(x.low, 0.0f), 0.002f) << "ease " << static_cast<int>(x.ease);
    EXPECT_NEAR(high, std::max(x.high, 1.0f), 0.002f) << "ease " << static_cast<int>(x.ease);
  }
}

TEST(Easing, OutCurvesMirrorTheirInCurves) {
  const std::pair<Ease, Ease> pairs[] = {{Ease::InQuad, Ease::OutQuad},     {Ease::InCubic, Ease::OutCubic},
                                         {Ease::InExpo, Ease::OutExpo},     {Ease::InBack, Ease::OutBack},
                                         {Ease::InSine, Ease::OutSine},     {Ease::InElastic, Ease::OutElastic},
                                         {Ease::InBounce, Ease::OutBounce}};
  for (const auto& [in, out] : pairs) {
    for (int i = 0; i <= 20; ++i) {
      const float x = static_cast<float>(i) / 20.0f;
      // Out(x) must equal 1 - In(1 - x). For Bounce at 0.5 that is 1 - 0.234375 = 0.765625, the
      // two values listed above.
      EXPECT_NEAR(EvaluateEase(out, x), 1.0f - EvaluateEase(in, 1.0f - x), 2e-6f)
          << "ease " << static_cast<int>(out) << " at " << x;
    }
  }
}

TEST(Easing, UnknownNumbersAreLinear) {
  // 23 is the first number past the last curve. The input comes back unchanged, so exact equality
  // holds.
  for (int e : {23, -1, 1000}) {
    EXPECT_EQ(EvaluateEase(e, 0.3f), 0.3f);
    EXPECT_FALSE(IsEasedCurve(e));
  }
}

}  // namespace
}  // namespace kestrova::player
