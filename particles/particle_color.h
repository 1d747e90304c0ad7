#pragma once
// The colour of a particle packed into one float for the shader-uniform
// renderer: r + 256 g + 65536 b, each channel clamped to 0..1, scaled by 255
// and rounded half to even. Alpha travels apart, unclamped.

#include <algorithm>
#include <cmath>

#include <glm/vec4.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrova::player::particles {

inline float PackColor(const glm::vec4& color) {
  auto channel = [](float v) {
    // Rounded in the current rounding mode, half to even by default, as
    // nearbyint does; the SSE conversion does it inline, where nearbyint is a
    // call a renderer would make three times a particle. NaN is 0.
    const float clamped = std::clamp(v, 0.0f, 1.0f);
    if (!(clamped == clamped)) return 0;
#if defined(__SSE2__)
    return _mm_cvtss_si32(_mm_set_ss(clamped * 255.0f));
#else
    return static_cast<int>(std::nearbyint(clamped * 255.0f));
#endif
  };
  return static_cast<float>(channel(color.r) + 256 * channel(color.g) + 65536 * channel(color.b));
}

}  // namespace kestrova::player::particles
