/*
 * Computes eased values and maps stored names to the functions that compute them. The curves keep
 * no state and share one signature, so a caller can parse a name once and keep the pointer. Common
 * reductions of time are u = t / d, from 0 to 1, w = t / d - 1, from -1 to 0, and v = 2t / d, from
 * 0 to 2, where the formula switches at v = 1. Sines and cosines go through FastTrig, powers of
 * two and roots through the standard library.
 */
#include "particles/easing.h"

#include <cmath>

#include "particles/fast_trig.h"

namespace kestrova::player::particles {
namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

}  // namespace

float Easing::Linear(float t, float b, float c, float d) { return c * t / d + b; }

float Easing::EaseInQuad(float t, float b, float c, float d) {
  const float u = t / d;
  return c * u * u + b;
}

// Rises as u * (2 - u), so half the time covers 0.75 of the change: -0.5 * (0.5 - 2) = 0.75.
float Easing::EaseOutQuad(float t, float b, float c, float d) {
  const float u = t / d;
  return -c * u * (u - 2) + b;
}

float Easing::EaseInOutQuad(float t, float b, float c, float d) {
  const float v = t / (d * 0.5f);
  if (v < 1) return c / 2 * v * v + b;
  // Joins the first half at v = 1, where it gives -c / 2 * (0 - 1) = c / 2, and ends at v = 2 with
  // -c / 2 * (-1 - 1) = c.
  return -c / 2 * ((v - 1) * (v - 3) - 1) + b;
}

float Easing::EaseInCubic(float t, float b, float c, float d) {
  const float u = t / d;
  return c * u * u * u + b;
}

float Easing::EaseOutCubic(float t, float b, float c, float d) {
  const float w = t / d - 1;
  return c * (w * w * w + 1) + b;
}

float Easing::EaseInOutCubic(float t, float b, float c, float d) {
  float v = t / (d * 0.5f);
  if (v < 1) return c / 2 * v * v * v + b;
  // Moves v from [1, 2] to [-1, 0], so the cube rises from -1 to 0 and the result from c / 2 to c,
  // before b is added.
  v -= 2;
  return c / 2 * (v * v * v + 2) + b;
}

float Easing::EaseInQuart(float t, float b, float c, float d) {
  const float u = t / d;
  return c * u * u * u * u + b;
}

float Easing::EaseOutQuart(float t, float b, float c, float d) {
  const float w = t / d - 1;
  // An even power loses the sign of w, hence the negated form where the cubic adds 1. At half time
  // w = -0.5, giving -c * (0.0625 - 1) = 0.9375c.
  return -c * (w * w * w * w - 1) + b;
}

float Easing::EaseInOutQuart(float t, float b, float c, float d) {
  float v = t / (d * 0.5f);
  if (v < 1) return c / 2 * v * v * v * v + b;
  v -= 2;
  return -c / 2 * (v * v * v * v - 2) + b;
}

float Easing::EaseInQuint(float t, float b, float c, float d) {
  const float u = t / d;
  return c * u * u * u * u * u + b;
}

float Easing::EaseOutQuint(float t, float b, float c, float d) {
  const float w = t / d - 1;
  return c * (w * w * w * w * w + 1) + b;
}

float Easing::EaseInOutQuint(float t, float b, float c, float d) {
  float v = t / (d * 0.5f);
  if (v < 1) return c / 2 * v * v * v * v * v + b;
  v -= 2;
  return c / 2 * (v * v * v * v * v + 2) + b;
}

float Easing::EaseInSine(float t, float b, float c, float d) {
  return c - c * FastTrig::Cos(t / d * kHalfPi) + b;
}

float Easing::EaseOutSine(float t, float b, float c, float d) {
  return c * FastTrig::Sin(t / d * kHalfPi) + b;
}

float Easing::EaseInOutSine(float t, float b, float c, float d) {
  // The cosine runs from 1 to -1, so the bracket runs from 0 to -2 and -c / 2 scales that to the
  // range 0 to c.
  return -c / 2 * (FastTrig::Cos(kPi * t / d) - 1) + b;
}

float Easing::EaseInExpo(float t, float b, float c, float d) {
  // Without this the curve would start c / 1024 away from b, since 2^-10 is not zero. It also
  // returns before the division when t and d are both zero.
  if (t == 0) return b;
  return c * std::exp2(10 * (t / d - 1)) + b;
}

float Easing::EaseOutExpo(float t, float b, float c, float d) {
  // The formula alone would stop at 1023/1024 of the change.
  if (t == d) return b + c;
  return c * (1 - std::exp2(-10 * (t / d))) + b;
}

float Easing::EaseInOutExpo(float t, float b, float c, float d) {
  // The start is tested first, so t = d = 0 gives b here, while EaseOutExpo gives b + c.
  if (t == 0) return b;
  if (t == d) return b + c;
  const float v = t / (d * 0.5f);
  if (v < 1) return c / 2 * std::exp2(10 * (v - 1)) + b;
  return c / 2 * (2 - std::exp2(-10 * (v - 1))) + b;
}

float Easing::EaseInCirc(float t, float b, float c, float d) {
  const float u = t / d;
  // The root needs u within [-1, 1]; a t beyond d makes the result NaN. At u = 0.6 the root is 0.8
  // and the curve has covered 0.2 of c.
  return -c * (std::sqrt(1 - u * u) - 1) + b;
}

float Easing::EaseOutCirc(float t, float b, float c, float d) {
  const float w = t / d - 1;
  return c * std::sqrt(1 - w * w) + b;
}

float Easing::EaseInOutCirc(float t, float b, float c, float d) {
  float v = t / (d * 0.5f);
  if (v < 1) return -c / 2 * (std::sqrt(1 - v * v) - 1) + b;
  v -= 2;
  return c / 2 * (std::sqrt(1 - v * v) + 1) + b;
}

float Easing::EaseInElastic(float t, float b, float c, float d) {
  if (t == 0) return b;
  const float u = t / d;
  if (u == 1) return b + c;
  const float p = d * 0.3f;
  // A quarter period of shift makes the sine -1 at w = 0, so the curve arrives at b + c. The
  // factor 2^(10w) makes the swings grow towards the end.
  const float s = p / 4;
  const float w = u - 1;
  return -c * std::exp2(10 * w) * FastTrig::Sin((w * d - s) * kTwoPi / p) + b;
}

float Easing::EaseOutElastic(float t, float b, float c, float d) {
  if (t == 0) return b;
  const float u = t / d;
  if (u == 1) return b + c;
  const float p = d * 0.3f;
  const float s = p / 4;
  // Here the swings decay. Near u = 0 the sine is about -1 and cancels the added c, so the curve
  // leaves from b.
  return c * std::exp2(-10 * u) * FastTrig::Sin((u * d - s) * kTwoPi / p) + c + b;
}

float Easing::EaseInOutElastic(float t, float b, float c, float d) {
  if (t == 0) return b;
  const float v = t / (d * 0.5f);
  if (v == 2) return b + c;
  // w * d runs from -d to d while t runs from 0 to d, so one swing takes 0.225d of t. At w = 0
  // both branches give c / 2.
  const float p = d * 0.45000002f;
  const float s = p / 4;
  const float w = v - 1;
  if (v < 1) return -c / 2 * std::exp2(10 * w) * FastTrig::Sin((w * d - s) * kTwoPi / p) + b;
  return c / 2 * std::exp2(-10 * w) * FastTrig::Sin((w * d - s) * kTwoPi / p) + c + b;
}

float Easing::EaseInBack(float t, float b, float c, float d) {
  const float u = t / d;
  // The coefficients differ by 1, so u = 1 gives c. The bracket is negative below u of about 0.63,
  // which takes the curve behind its start: u = 0.5 gives 0.25 * -0.35079, about -0.088 of c.
  return c * u * u * (2.70158f * u - 1.70158f) + b;
}

float Easing::EaseOutBack(float t, float b, float c, float d) {
  const float w = t / d - 1;
  return c * (w * w * (2.70158f * w + 1.70158f) + 1) + b;
}

float Easing::EaseInOutBack(float t, float b, float c, float d) {
  float v = t / (d * 0.5f);
  if (v < 1) return c / 2 * v * v * (3.5949094f * v - 2.5949094f) + b;
  v -= 2;
  return c / 2 * (v * v * (3.5949094f * v + 2.5949094f) + 2) + b;
}

float Easing::EaseInBounce(float t, float b, float c, float d) {
  // Plays EaseOutBounce backwards in time and value, with a base of 0 so that b is added once.
  return c - EaseOutBounce(d - t, 0, c, d) + b;
}

float Easing::EaseOutBounce(float t, float b, float c, float d) {
  float u = t / d;
  // The four parabolas meet at the full change. At u = 4/11 this one gives 7.5625 * 16/121 = 1,
  // and the next, centred on 6/11, gives 0.25 + 0.75 = 1. The later low points rise from 0.75 to
  // 0.9375 to 0.984375.
  if (u < 0.36363637f) return c * (7.5625f * u * u) + b;
  if (u < 0.72727275f) {
    u -= 0.54545456f;
    return c * (7.5625f * u * u + 0.75f) + b;
  }
  if (u < 0.90909094f) {
    u -= 0.8181818f;
    return c * (7.5625f * u * u + 0.9375f) + b;
  }
  u -= 0.95454544f;
  return c * (7.5625f * u * u + 0.984375f) + b;
}

float Easing::EaseInOutBounce(float t, float b, float c, float d) {
  // At t = d / 4 the inner call runs at half its duration and gives 0.765625c, so the result is
  // 0.1171875c above b.
  if (t < d / 2) return (c - EaseOutBounce(d - t * 2, 0, c, d)) * 0.5f + b;
  return EaseOutBounce(t * 2 - d, 0, c, d) * 0.5f + c * 0.5f + b;
}

namespace {

// A curve with no row here cannot be reached by name: Parse would return Linear for it without any
// sign.
const Easing::Named kTable[] = {
    {"linear", &Easing::Linear},
    {"easeInQuad", &Easing::EaseInQuad},
    {"easeOutQuad", &Easing::EaseOutQuad},
    {"easeInOutQuad", &Easing::EaseInOutQuad},
    {"easeInCubic", &Easing::EaseInCubic},
    {"easeOutCubic", &Easing::EaseOutCubic},
    {"easeInOutCubic", &Easing::EaseInOutCubic},
    {"easeInQuart", &Easing::EaseInQuart},
    {"easeOutQuart", &Easing::EaseOutQuart},
    {"easeInOutQuart", &Easing::EaseInOutQuart},
    {"easeInQuint", &Easing::EaseInQuint},
    {"easeOutQuint", &Easing::EaseOutQuint},
    {"easeInOutQuint", &Easing::EaseInOutQuint},
    {"easeInSine", &Easing::EaseInSine},
    {"easeOutSine", &Easing::EaseOutSine},
    {"easeInOutSine", &Easing::EaseInOutSine},
    {"easeInExpo", &Easing::EaseInExpo},
    {"easeOutExpo", &Easing::EaseOutExpo},
    {"easeInOutExpo", &Easing::EaseInOutExpo},
    {"easeInCirc", &Easing::EaseInCirc},
    {"easeOutCirc", &Easing::EaseOutCirc},
    {"easeInOutCirc", &Easing::EaseInOutCirc},
    {"easeInElastic", &Easing::EaseInElastic},
    {"easeOutElastic", &Easing::EaseOutElastic},
    {"easeInOutElastic", &Easing::EaseInOutElastic},
    {"easeInBack", &Easing::EaseInBack},
    {"easeOutBack", &Easing::EaseOutBack},
    {"easeInOutBack", &Easing::EaseInOutBack},
    {"easeInBounce", &Easing::EaseInBounce},
    {"easeOutBounce", &Easing::EaseOutBounce},
    {"easeInOutBounce", &Easing::EaseInOutBounce},
};

}  // namespace

EaseFunction Easing::Parse(std::string_view name) {
  for (const auto& entry : kTable)
    if (entry.name == name) return entry.function;
  return &Easing::Linear;
}

// The array has static storage, so the caller does not free it; count must not be null.
const Easing::Named* Easing::Table(int* count) {
  *count = static_cast<int>(sizeof(kTable) / sizeof(kTable[0]));
  return kTable;
}

}  // namespace kestrova::player::particles
