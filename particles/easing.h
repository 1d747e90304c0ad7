#pragma once
// Easing curves f(t, b, c, d) in single precision, and the parser of the ease
// names that particle bundles store. t is not clamped: values outside [0, d]
// extrapolate the formula, and d = 0 gives the division's float result.

#include <string_view>

namespace kestrova::player::particles {

// t elapsed time, b value at t = 0, c change (end minus b), d duration.
using EaseFunction = float (*)(float t, float b, float c, float d);

struct Easing {
  static float Linear(float t, float b, float c, float d);
  static float EaseInQuad(float t, float b, float c, float d);
  static float EaseOutQuad(float t, float b, float c, float d);
  static float EaseInOutQuad(float t, float b, float c, float d);
  static float EaseInCubic(float t, float b, float c, float d);
  static float EaseOutCubic(float t, float b, float c, float d);
  static float EaseInOutCubic(float t, float b, float c, float d);
  static float EaseInQuart(float t, float b, float c, float d);
  static float EaseOutQuart(float t, float b, float c, float d);
  static float EaseInOutQuart(float t, float b, float c, float d);
  static float EaseInQuint(float t, float b, float c, float d);
  static float EaseOutQuint(float t, float b, float c, float d);
  static float EaseInOutQuint(float t, float b, float c, float d);
  static float EaseInSine(float t, float b, float c, float d);
  static float EaseOutSine(float t, float b, float c, float d);
  static float EaseInOutSine(float t, float b, float c, float d);
  static float EaseInExpo(float t, float b, float c, float d);
  static float EaseOutExpo(float t, float b, float c, float d);
  static float EaseInOutExpo(float t, float b, float c, float d);
  static float EaseInCirc(float t, float b, float c, float d);
  static float EaseOutCirc(float t, float b, float c, float d);
  static float EaseInOutCirc(float t, float b, float c, float d);
  static float EaseInElastic(float t, float b, float c, float d);
  static float EaseOutElastic(float t, float b, float c, float d);
  static float EaseInOutElastic(float t, float b, float c, float d);
  static float EaseInBack(float t, float b, float c, float d);
  static float EaseOutBack(float t, float b, float c, float d);
  static float EaseInOutBack(float t, float b, float c, float d);
  static float EaseInBounce(float t, float b, float c, float d);
  static float EaseOutBounce(float t, float b, float c, float d);
  static float EaseInOutBounce(float t, float b, float c, float d);

  // Exact, case-sensitive match of one of the 31 names ("linear",
  // "easeInQuad", ...); anything else, the empty name included, is Linear.
  static EaseFunction Parse(std::string_view name);

  struct Named {
    std::string_view name;
    EaseFunction function;
  };
  // The 31 names in table order, for tools and tests.
  static const Named* Table(int* count);
};

}  // namespace kestrova::player::particles
