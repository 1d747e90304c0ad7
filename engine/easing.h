#pragma once
// The easing curves a timeline lerp can apply to its progress. The numbers are
// story data (the `easing` fields of transition and move commands), so their
// order is fixed. Everything is single precision.

#include <cstdint>
#include "records/record_type.h"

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

// Stored record table.
KESTROVA_ENUM(Ease, "Kestrova.Player.CommandTimeline+Ease",
              KESTROVA_ENUMERATOR(Linear), KESTROVA_ENUMERATOR(InQuad), KESTROVA_ENUMERATOR(OutQuad),
              KESTROVA_ENUMERATOR(InOutQuad), KESTROVA_ENUMERATOR(InCubic), KESTROVA_ENUMERATOR(OutCubic),
              KESTROVA_ENUMERATOR(InOutCubic), KESTROVA_ENUMERATOR(InExpo), KESTROVA_ENUMERATOR(OutExpo),
              KESTROVA_ENUMERATOR(InOutExpo), KESTROVA_ENUMERATOR(InBack), KESTROVA_ENUMERATOR(OutBack),
              KESTROVA_ENUMERATOR(InOutBack), KESTROVA_ENUMERATOR(InSine), KESTROVA_ENUMERATOR(OutSine),
              KESTROVA_ENUMERATOR(InOutSine), KESTROVA_ENUMERATOR(InElastic), KESTROVA_ENUMERATOR(OutElastic),
              KESTROVA_ENUMERATOR(InOutElastic), KESTROVA_ENUMERATOR(InBounce), KESTROVA_ENUMERATOR(OutBounce),
              KESTROVA_ENUMERATOR(InOutBounce), KESTROVA_ENUMERATOR(Spring))

}  // namespace kestrova::player
