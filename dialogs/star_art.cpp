/*
 * Rasterises a five-pointed star into a white texture whose alpha carries the shape. Draw builds
 * the corner polygon once, tests sub-pixel samples against it with Inside and, for an outline,
 * DistanceToEdge, then wraps the texture in a sprite with a centred pivot.
 */
#include "dialogs/star_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/gfx/texture.h"

namespace kestrova::player::ui {

namespace {

struct Point {
  float x, y;
};

// Ten corners, outer and inner in turn, the first point straight up; x, y in
// [-1, 1], y up. The inner radius makes the classic straight-edged star.
std::array<Point, 10> StarCorners() {
  constexpr float kPi = 3.14159265f;
  constexpr float kOuter = 0.98f;
  // About 0.374, the radius at which the edges of neighbouring points lie on one straight line.
  const float inner = kOuter * std::sin(kPi / 10) / std::sin(3 * kPi / 10);
  std::array<Point, 10> corners{};
  for (int i = 0; i < 10; ++i) {
    const float angle = kPi / 2 + static_cast<float>(i) * kPi / 5;
    const float r = i % 2 == 0 ? kOuter : inner;
    corners[static_cast<size_t>(i)] = {r * std::cos(angle), r * std::sin(angle)};
  }
  return corners;
}

bool Inside(const std::array<Point, 10>& polygon, float x, float y) {
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point a = polygon[i], b = polygon[j];
    // Even-odd test with a ray towards +x. Comparing with > on both ends counts a corner at the
    // ray's height once and rejects horizontal edges, so b.y - a.y is never 0 in the division.
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

float DistanceToEdge(const std::array<Point, 10>& polygon, float x, float y) {
  float best = 1e9f;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point a = polygon[j], b = polygon[i];
    const float vx = b.x - a.x, vy = b.y - a.y;
    // Clamping keeps the nearest point on the edge itself, not on the line extended beyond its
    // corners.
    const float t = std::clamp(((x - a.x) * vx + (y - a.y) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    const float dx = x - (a.x + t * vx), dy = y - (a.y + t * vy);
    best = std::min(best, std::sqrt(dx * dx + dy * dy));
  }
  return best;
}

// White, the coverage of 3×3 samples a pixel as alpha so the edges are smooth;
// `stroke` 0 fills the star, else only a band that wide inside its edge shows.
std::shared_ptr<platform::Sprite> Draw(const char* name, int size, float stroke) {
  // Keeps the divisions by size valid and the pixel buffer non-empty for zero or negative sizes.
  size = std::max(size, 1);
  const auto corners = StarCorners();
  auto texture = platform::Texture2D::Create(size, size);
  texture->name = name;
  std::vector<platform::Color32> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
  constexpr int kSamples = 3;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const float x = ((static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) / size) * 2 - 1;
          const float y = ((static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) / size) * 2 - 1;
          if (Inside(corners, x, y) && (stroke <= 0 || DistanceToEdge(corners, x, y) <= stroke)) ++covered;
        }
      }
      // Integer division: 9 covered samples give 255, 4 give 113, none 0.
      const auto alpha = static_cast<uint8_t>(covered * 255 / (kSamples * kSamples));
      pixels[static_cast<size_t>(py * size + px)] = {255, 255, 255, alpha};
    }
  }
  (void)texture->SetPixels32(pixels);
  (void)texture->Apply(false, false);
  const auto side = static_cast<float>(size);
  return platform::Sprite::Create(texture, platform::Rect{0, 0, side, side}, {0.5f, 0.5f}, 100.0f);
}

}  // namespace

// The stroke is in the star's [-1, 1] units, so 0.12 at size 128 is about 7.7 pixels.
std::shared_ptr<platform::Sprite> StarArt::Outline(int size) { return Draw("StarOutline", size, 0.12f); }

std::shared_ptr<platform::Sprite> StarArt::Filled(int size) { return Draw("StarFilled", size, 0); }

}  // namespace kestrova::player::ui
