#pragma once
// The easing curves a timeline lerp can apply to its progress. The numbers are
// story data (the `easing` fields of transition and move commands), so their
// order is fixed. Everything is single precision.

#include <cstdint>

namespace kestrova::player {

enum class Ease : int32_t {
  Linear = 0,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InExpo, OutExpo, InOutExpo,
  InBack, OutBack, InOutBack,
  InSine, OutSine, InOutSine,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
  Spring,
};

// The curve of `ease` at progress x; any number outside 1..22 is linear.
float EvaluateEase(int32_t ease, float x);
inline float EvaluateEase(Ease ease, float x) { return EvaluateEase(static_cast<int32_t>(ease), x); }

// The bounce shared by the three bounce curves.
float EaseOutBounce(float t);

// True for the numbers that name a curve other than Linear.
inline bool IsEasedCurve(int32_t ease) { return ease >= 1 && ease <= 22; }

}  // namespace kestrova::player
