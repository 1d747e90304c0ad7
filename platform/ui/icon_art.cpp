/*
 * Describes each icon as a brightness over a square from -1 to 1 and samples that into a texture.
 * Draw visits every pixel, calls Shade at 16 points inside it and wraps the result in a sprite.
 * Shade picks the icon's case and answers from simple hit tests on polygons, thick lines, circles
 * and rounded boxes. No state is kept between calls, so Shade can be asked about any point in any
 * order.
 */
#include "platform/ui/icon_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/gfx/texture.h"

namespace platform {

namespace {

constexpr float kPi = 3.14159265f;

struct P {
  float x, y;
};

template <size_t N>
bool Inside(const std::array<P, N>& polygon, float x, float y) {
  // Counts the edges crossed by a ray going right from the point; an odd count means inside. An
  // edge takes part only when its ends lie on different sides of y, which also skips level edges
  // before they could divide by zero.
  bool inside = false;
  for (size_t i = 0, j = N - 1; i < N; j = i++) {
    const P a = polygon[i], b = polygon[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// Distance from (x, y) to the segment a-b.
float Segment(float x, float y, P a, P b) {
  const float vx = b.x - a.x, vy = b.y - a.y;
  // The position of the nearest point along the segment, clamped so that beyond an end the
  // distance is measured to that end. The points a and b must differ, or this divides by zero.
  const float t = std::clamp(((x - a.x) * vx + (y - a.y) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
  const float dx = x - (a.x + t * vx), dy = y - (a.y + t * vy);
  return std::sqrt(dx * dx + dy * dy);
}

bool Capsule(float x, float y, P a, P b, float radius) { return Segment(x, y, a, b) <= radius; }

// A rectangle of half sizes (hx, hy) centred at the origin with corners of radius r.
bool RoundedBox(float x, float y, float hx, float hy, float r) {
  // With hx 0.9 and r 0.12, qx stays 0 up to |x| = 0.78. Where both parts are above 0 the test
  // becomes a circle round the corner's centre. The radius must not exceed either half size.
  const float qx = std::max(std::abs(x) - (hx - r), 0.0f), qy = std::max(std::abs(y) - (hy - r), 0.0f);
  return qx * qx + qy * qy <= r * r;
}

std::array<P, 10> Star(float outer, float cx, float cy) {
  // The ratio, about 0.382, puts the inner corners where the lines of a five-pointed star cross,
  // so its edges run straight. An outer radius of 0.56 gives an inner one of about 0.214.
  const float inner = outer * std::sin(kPi / 10) / std::sin(3 * kPi / 10);
  std::array<P, 10> corners{};
  for (size_t i = 0; i < corners.size(); ++i) {
    const float angle = kPi / 2 + static_cast<float>(i) * kPi / 5;
    const float r = i % 2 == 0 ? outer : inner;
    corners[i] = {cx + r * std::cos(angle), cy + r * std::sin(angle)};
  }
  return corners;
}

float SpeakerBody(float x, float y) {
  static const std::array<P, 6> body{{{-0.78f, -0.26f}, {-0.42f, -0.26f}, {0.02f, -0.66f},
                                      {0.02f, 0.66f}, {-0.42f, 0.26f}, {-0.78f, 0.26f}}};
  return Inside(body, x, y) ? 1.0f : 0.0f;
}

}  // namespace

float IconArt::Shade(Icon icon, float x, float y) {
  switch (icon) {
    case Icon::Continue: {
      static const std::array<P, 3> down{{{-0.72f, 0.42f}, {0.72f, 0.42f}, {0.0f, -0.62f}}};
      return Inside(down, x, y) ? 1.0f : 0.0f;
    }
    case Icon::Gem: {
      // Crown above the girdle, pavilion below; the light falls from the left.
      static const std::array<P, 5> outline{{{-0.5f, 0.62f}, {0.5f, 0.62f}, {0.9f, 0.2f}, {0.0f, -0.86f}, {-0.9f, 0.2f}}};
      if (!Inside(outline, x, y)) return 0.0f;
      if (y > 0.2f) {
        static const std::array<P, 4> table{{{-0.3f, 0.62f}, {0.3f, 0.62f}, {0.42f, 0.2f}, {-0.42f, 0.2f}}};
        if (Inside(table, x, y)) return 1.0f;
        return x < 0 ? 0.9f : 0.72f;
      }
      static const std::array<P, 3> middle{{{-0.42f, 0.2f}, {0.42f, 0.2f}, {0.0f, -0.86f}}};
      if (Inside(middle, x, y)) return 0.84f;
      return x < 0 ? 0.95f : 0.62f;
    }
    case Icon::Ticket: {
      if (!RoundedBox(x, y, 0.9f, 0.56f, 0.12f)) return 0.0f;
      // Half-round notches at both ends, a dashed tear line near the right.
      for (float cx : {-0.9f, 0.9f})
        if ((x - cx) * (x - cx) + y * y < 0.2f * 0.2f) return 0.0f;
      // The dash pattern repeats every 0.22 in y: 0.12 drawn, then a gap of 0.10. Adding 1 keeps
      // the argument of fmod positive, since y is at least -0.56 here.
      if (std::abs(x - 0.38f) < 0.045f && std::fmod(y + 1.0f, 0.22f) < 0.12f) return 0.62f;
      // The larger box minus the smaller one leaves a printed frame 0.08 wide, centred at x =
      // -0.22.
      if (RoundedBox(x + 0.22f, y, 0.42f, 0.3f, 0.08f) && !RoundedBox(x + 0.22f, y, 0.34f, 0.22f, 0.05f)) return 0.8f;
      return 1.0f;
    }
    case Icon::Coin: {
      const float r2 = x * x + y * y;
      if (r2 > 0.9f * 0.9f) return 0.0f;
      if (Inside(Star(0.56f, 0.0f, -0.03f), x, y)) return 1.0f;
      return r2 > 0.72f * 0.72f ? 0.7f : 0.86f;
    }
    case Icon::Speaker:
    case Icon::SpeakerOff: {
      if (SpeakerBody(x, y) > 0) return 1.0f;
      if (icon == Icon::SpeakerOff) {
        const bool cross = Capsule(x, y, {0.3f, -0.28f}, {0.82f, 0.28f}, 0.09f) ||
                           Capsule(x, y, {0.3f, 0.28f}, {0.82f, -0.28f}, 0.09f);
        return cross ? 1.0f : 0.0f;
      }
      // Two sound waves: arcs round the cone's mouth within 45 degrees of the axis.
      const float dx = x + 0.02f, r = std::sqrt(dx * dx + y * y);
      if (dx <= 0 || std::abs(std::atan2(y, dx)) > kPi / 4) return 0.0f;
      return std::abs(r - 0.38f) < 0.08f || std::abs(r - 0.72f) < 0.08f ? 1.0f : 0.0f;
    }
    case Icon::Close:
      return Capsule(x, y, {-0.52f, -0.52f}, {0.52f, 0.52f}, 0.12f) ||
                     Capsule(x, y, {-0.52f, 0.52f}, {0.52f, -0.52f}, 0.12f)
                 ? 1.0f
                 : 0.0f;
    case Icon::Back:
      return Capsule(x, y, {-0.56f, 0.0f}, {0.6f, 0.0f}, 0.11f) ||
                     Capsule(x, y, {-0.56f, 0.0f}, {-0.12f, 0.46f}, 0.11f) ||
                     Capsule(x, y, {-0.56f, 0.0f}, {-0.12f, -0.46f}, 0.11f)
                 ? 1.0f
                 : 0.0f;
    case Icon::Menu:
      for (float row : {-0.44f, 0.0f, 0.44f})
        if (Capsule(x, y, {-0.58f, row}, {0.58f, row}, 0.1f)) return 1.0f;
      return 0.0f;
  }
  return 0.0f;
}

std::shared_ptr<Sprite> IconArt::Draw(Icon icon, int size, Color tint) {
  // At least one pixel, because the sample positions below are divided by the side.
  size = std::max(size, 1);
  auto texture = Texture2D::Create(size, size);
  texture->name = "Icon";
  std::vector<Color32> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
  constexpr int kSamples = 4;
  const auto side = static_cast<float>(size);
  auto channel = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      int covered = 0;
      float light = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Samples sit at the centres of a 4x4 grid in the pixel: for size 64 the first x is
          // 0.125 / 64 * 2 - 1, about -0.996. Row 0 is the bottom of the shape, as y grows with
          // py.
          const float x = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) / side * 2 - 1;
          const float y = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) / side * 2 - 1;
          const float shade = Shade(icon, x, y);
          if (shade > 0) {
            ++covered;
            light += shade;
          }
        }
      }
      // Brightness is averaged over the covered samples only, so an edge pixel keeps its full
      // colour and just its alpha falls: 8 of 16 covered with an opaque tint stores alpha 128. A
      // pixel with no cover keeps the tint's colour at alpha 0, so texture filtering does not
      // darken the outline.
      const float level = covered > 0 ? light / static_cast<float>(covered) : 1.0f;
      pixels[static_cast<size_t>(py * size + px)] = {
          channel(level * tint.r), channel(level * tint.g), channel(level * tint.b),
          channel(tint.a * static_cast<float>(covered) / (kSamples * kSamples))};
    }
  }
  (void)texture->SetPixels32(pixels);
  (void)texture->Apply(false, false);
  return Sprite::Create(texture, Rect{0, 0, side, side}, {0.5f, 0.5f}, 100.0f);
}

}  // namespace platform
