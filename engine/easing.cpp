/*
 * Computes easing curves: a number picks the curve and a progress value gives the eased progress.
 * The functions keep no state, so they can be called in any order. The three bounce cases mirror,
 * scale or pass through one shared function, and the other curves are closed formulas in single
 * precision. Results can leave 0..1 for the back, elastic and spring curves.
 */
#include "engine/easing.h"

#include <algorithm>
#include <cmath>

namespace kestrova::player {
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

float Pow2(float y) { return std::exp2(y); }

}  // namespace

float EaseOutBounce(float t) {
  if (t < 0.36363637f) return 7.5625f * t * t;
  if (t < 0.72727275f) {
    const float u = t - 0.54545456f;
    return 7.5625f * u * u + 0.75f;
  }
  if (t < 0.90909094f) {
    const float u = t - 0.8181818f;
    return 7.5625f * u * u + 0.9375f;
  }
  const float u = t - 0.95454544f;
  return 7.5625f * u * u + 0.984375f;
}

float EvaluateEase(int32_t ease, float x) {
  // Ease has a fixed underlying type, so casting an unknown number is well defined; it matches no
  // case and reaches the final return.
  switch (static_cast<Ease>(ease)) {
    case Ease::Linear:
      return x;
    case Ease::InQuad:
      return x * x;
    case Ease::OutQuad:
      return (2.0f - x) * x;
    case Ease::InOutQuad:
      return x < 0.5f ? (2.0f * x) * x : (4.0f - 2.0f * x) * x - 1.0f;
    case Ease::InCubic:
      return x * x * x;
    case Ease::OutCubic: {
      const float u = x - 1.0f;
      return u * u * u + 1.0f;
    }
    case Ease::InOutCubic: {
      if (x < 0.5f) return 4.0f * x * x * x;
      const float u = x - 1.0f;
      return 4.0f * u * u * u + 1.0f;
    }
    case Ease::InExpo:
      // Starts at 2^-10, about 0.00098, rather than exactly 0; OutExpo likewise ends at about
      // 0.99902.
      return Pow2(10.0f * (x - 1.0f));
    case Ease::OutExpo:
      return 1.0f - Pow2(-10.0f * x);
    case Ease::InOutExpo: {
      const float u = 2.0f * x - 1.0f;
      if (x < 0.5f) return 0.5f * Pow2(10.0f * u);
      return 0.5f * (2.0f - Pow2(-10.0f * u));
    }
    case Ease::InBack:
      // Dips below 0 before rising: x = 0.5 gives about -0.0877.
      return x * x * (2.70158f * x - 1.70158f);
    case Ease::OutBack: {
      const float u = x - 1.0f;
      return u * u * (2.70158f * u + 1.70158f) + 1.0f;
    }
    case Ease::InOutBack: {
      const float u = 2.0f * x;
      if (u > 1.0f) {
        const float v = u - 2.0f;
        return 0.5f * (v * v * (3.5949094f * v + 2.5949094f) + 2.0f);
      }
      return 0.5f * u * u * (3.5949094f * u - 2.5949094f);
    }
    case Ease::InSine:
      return 1.0f - std::cos(x * kPi * 0.5f);
    case Ease::OutSine:
      return std::sin(x * kPi * 0.5f);
    case Ease::InOutSine:
      return -0.5f * (std::cos(x * kPi) - 1.0f);
    case Ease::InElastic: {
      const float u = x - 1.0f;
      return Pow2(10.0f * u) * std::sin((u - 0.075f) * (-kTwoPi) / 0.3f);
    }
    case Ease::OutElastic:
      return Pow2(-10.0f * x) * std::sin((x - 0.075f) * kTwoPi / 0.3f) + 1.0f;
    case Ease::InOutElastic: {
      const float u = (x - 1.0f) + x;
      const float a = (u - 0.075f) * kTwoPi / 0.3f;
      if (u < 0.0f) return -0.5f * Pow2(10.0f * u) * std::sin(a);
      return 0.5f * Pow2(-10.0f * u) * std::sin(a) + 1.0f;
    }
    case Ease::InBounce:
      return 1.0f - EaseOutBounce(1.0f - x);
    case Ease::OutBounce:
      return EaseOutBounce(x);
    case Ease::InOutBounce:
      if (x < 0.5f) return 0.5f * (1.0f - EaseOutBounce(1.0f - 2.0f * x));
      return 0.5f * EaseOutBounce(2.0f * x - 1.0f) + 0.5f;
    case Ease::Spring: {
      // Without the clamp, x above 1 would make r negative, and pow of a negative base with
      // exponent 2.2 is NaN.
      const float c = std::clamp(x, 0.0f, 1.0f);
      const float r = 1.0f - c;
      return (1.0f + 1.2f * r) * (c + std::pow(r, 2.2f) * std::sin(c * kPi * (2.5f * c * c * c + 0.2f)));
    }
  }
  return x;
}

}  // namespace kestrova::player
