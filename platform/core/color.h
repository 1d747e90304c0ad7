#pragma once
// Colours are four unclamped floats; drawing clamps, so alpha above 1 draws opaque.

#include <cstdint>

namespace platform {

struct Color {
  float r = 0, g = 0, b = 0, a = 0;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }

  friend constexpr bool operator==(const Color&, const Color&) = default;
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

// One 8-bit-per-channel pixel, as read back from a target or stored in RGBA32 data.
struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  friend constexpr bool operator==(const Color32&, const Color32&) = default;
};

}  // namespace platform
