#pragma once
// The colour of a particle packed into one float for the shader-uniform
// renderer: r + 256 g + 65536 b, each channel clamped to 0..1, scaled by 255
// and rounded half to even. Alpha travels apart, unclamped.

#include <algorithm>
#include <cmath>

#include <glm/vec4.hpp>

namespace kestrova::player::particles {

inline float PackColor(const glm::vec4& color) {
  auto channel = [](float v) {
    // nearbyint rounds half to even under the default rounding mode; NaN is 0.
    const float clamped = std::clamp(v, 0.0f, 1.0f);
    return clamped == clamped ? static_cast<int>(std::nearbyint(clamped * 255.0f)) : 0;
  };
  return static_cast<float>(channel(color.r) + 256 * channel(color.g) + 65536 * channel(color.b));
}

}  // namespace kestrova::player::particles
