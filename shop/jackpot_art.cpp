/*
 * Paints the slot machine's pictures into textures at run time from plain geometry. A picture is a
 * list of layers, each a yes-or-no test on a point plus one colour; helpers such as Disc, Box and
 * Stroke supply the tests, and builders such as Cherry or OpenChest stack them. Draw turns such a
 * list into pixels. Symbols and Chest go through Draw, while Glow computes a smooth alpha for each
 * pixel itself. Only the list of icon names is kept between calls; textures are painted anew.
 */
#include "shop/jackpot_art.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/color.h"
#include "platform/ui/palette.h"

namespace kestrova::player::lisquet {

namespace {

using platform::Color;
using Shape = std::function<bool(float x, float y)>;  // x, y in [-1, 1], y up

// One flat-coloured piece of a picture. Position in the list is depth: a later layer covers an
// earlier one wherever both contain the point, so reordering a builder's list changes the picture.
struct Layer {
  Shape inside;
  Color colour;
};

bool Disc(float x, float y, float cx, float cy, float r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }
bool Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
  const float dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1.0f;
}
bool Box(float x, float y, float x0, float y0, float x1, float y1) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
// Within `half` of the segment from (ax, ay) to (bx, by).
bool Stroke(float x, float y, float ax, float ay, float bx, float by, float half) {
  const float vx = bx - ax, vy = by - ay;
  // The projection onto the segment, held to 0..1 so that points past an end measure their
  // distance to that end, which gives round caps. The division needs two distinct end points. For
  // (0, 0) to (1, 0), the point (1.5, 0) gives t = 1 and a distance of 0.5.
  const float t = std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
  const float dx = x - (ax + t * vx), dy = y - (ay + t * vy);
  return dx * dx + dy * dy <= half * half;
}
bool Star(float x, float y, float r, int points) {
  const float angle = std::atan2(y, x);
  const float radius = std::sqrt(x * x + y * y);
  // k is 1 towards each tip and 0 halfway between two; taking off a quarter turn points one tip
  // straight up. With r = 0.9 the edge runs from 0.9 at a tip to 0.9 × 0.55 = 0.495 in a notch.
  const float k = std::cos(static_cast<float>(points) * (angle - 1.5707964f)) * 0.5f + 0.5f;
  return radius <= r * (0.55f + 0.45f * k);
}

// Layers drawn in order, 3×3 samples a pixel so the edges are smooth.
std::shared_ptr<platform::Texture> Draw(const std::string& name, int size, const std::vector<Layer>& layers) {
  auto texture = platform::Texture2D::Create(size, size);
  texture->name = name;
  std::vector<platform::Color32> pixels(static_cast<size_t>(size * size));
  constexpr int kSamples = 3;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      Color sum(0, 0, 0, 0);
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Samples sit in the middle of the grid's cells, mapped to -1..1. For size 128 the first
          // sample of pixel 0 is at 0.5 / 3 / 128 × 2 - 1, about -0.997. As y points up, row 0 is
          // the bottom of the picture.
          const float x = ((static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) / size) * 2 - 1;
          const float y = ((static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) / size) * 2 - 1;
          Color c(0, 0, 0, 0);
          // Layers are not blended: the last one containing the sample gives its colour outright,
          // and a sample outside them all stays clear.
          for (const Layer& layer : layers)
            if (layer.inside(x, y)) c = layer.colour;
          // Premultiplied sums keep the edge colour true.
          sum.r += c.r * c.a;
          sum.g += c.g * c.a;
          sum.b += c.b * c.a;
          sum.a += c.a;
        }
      }
      constexpr float n = kSamples * kSamples;
      const float a = sum.a / n;
      // Divides the alpha back out, leaving straight colour. A pixel with three of nine samples in
      // opaque red has a = 1/3 and red 3 / (1/3 × 9) = 1, so it is stored as full red with alpha
      // 85. With no coverage the division would be by zero, so the channel is 0.
      const auto channel = [a](float premultiplied) {
        return static_cast<uint8_t>(std::lround(std::clamp(a > 0 ? premultiplied / (a * n) : 0.0f, 0.0f, 1.0f) * 255));
      };
      pixels[static_cast<size_t>(py * size + px)] = {channel(sum.r), channel(sum.g), channel(sum.b),
                                                     static_cast<uint8_t>(std::lround(a * 255))};
    }
  }
  (void)texture->SetPixels32(pixels);
  (void)texture->Apply(false, false);
  return texture;
}

Color Rgb(int r, int g, int b) { return Color(r / 255.0f, g / 255.0f, b / 255.0f, 1); }

std::vector<Layer> Cherry() {
  return {{[](float x, float y) { return Stroke(x, y, -0.35f, -0.15f, 0.15f, 0.75f, 0.06f); }, Rgb(70, 140, 50)},
          {[](float x, float y) { return Stroke(x, y, 0.4f, -0.25f, 0.15f, 0.75f, 0.06f); }, Rgb(70, 140, 50)},
          {[](float x, float y) { return Ellipse(x, y, 0.35f, 0.72f, 0.28f, 0.12f); }, Rgb(90, 170, 60)},
          {[](float x, float y) { return Disc(x, y, -0.38f, -0.38f, 0.38f); }, Rgb(210, 30, 50)},
          {[](float x, float y) { return Disc(x, y, 0.4f, -0.48f, 0.38f); }, Rgb(190, 20, 45)},
          {[](float x, float y) { return Disc(x, y, -0.5f, -0.25f, 0.09f); }, Rgb(255, 170, 180)}};
}

std::vector<Layer> Heart() {
  return {{[](float x, float y) {
             // The test below is the heart curve (u² + v² - 1)³ = u²v³, which reaches about 1.14
             // to each side; the factor 1.2 brings that to about 0.95 and keeps it within the
             // picture.
             const float u = x * 1.2f, v = (y + 0.1f) * 1.2f;
             const float a = u * u + v * v - 1;
             return a * a * a - u * u * v * v * v <= 0;
           },
           Rgb(235, 60, 120)},
          {[](float x, float y) { return Disc(x, y, -0.35f, 0.3f, 0.12f); }, Rgb(255, 190, 215)}};
}

std::vector<Layer> Lemon() {
  return {{[](float x, float y) { return Ellipse(x, y, 0, 0, 0.85f, 0.6f) || Ellipse(x, y, 0, 0, 0.95f, 0.2f); },
           Rgb(245, 215, 40)},
          {[](float x, float y) { return Ellipse(x, y, -0.25f, 0.25f, 0.25f, 0.1f); }, Rgb(255, 245, 170)}};
}

std::vector<Layer> Rabbit() {
  const Color fur = Rgb(245, 245, 250), inner = Rgb(250, 170, 190), eye = Rgb(40, 30, 50);
  // Ears before the head: they reach down to -0.03 while the head rises to 0.2, so the head hides
  // where they start.
  return {{[](float x, float y) { return Ellipse(x, y, -0.28f, 0.45f, 0.16f, 0.48f); }, fur},
          {[](float x, float y) { return Ellipse(x, y, 0.28f, 0.45f, 0.16f, 0.48f); }, fur},
          {[](float x, float y) { return Ellipse(x, y, -0.28f, 0.45f, 0.07f, 0.35f); }, inner},
          {[](float x, float y) { return Ellipse(x, y, 0.28f, 0.45f, 0.07f, 0.35f); }, inner},
          {[](float x, float y) { return Disc(x, y, 0, -0.35f, 0.55f); }, fur},
          {[](float x, float y) { return Disc(x, y, -0.2f, -0.25f, 0.07f) || Disc(x, y, 0.2f, -0.25f, 0.07f); }, eye},
          {[](float x, float y) { return Ellipse(x, y, 0, -0.45f, 0.08f, 0.06f); }, inner}};
}

std::vector<Layer> Tarvane() {  // a crown
  const Color gold = Rgb(250, 190, 40);
  return {{[](float x, float y) {
             if (!Box(x, y, -0.75f, -0.5f, 0.75f, 0.45f)) return false;
             // Three points over a band.
             const float t = std::fabs(std::fmod(x + 0.75f, 0.75f) - 0.375f) / 0.375f;
             return y <= -0.1f + 0.55f * (1 - t);
           },
           gold},
          {[](float x, float y) { return Box(x, y, -0.75f, -0.6f, 0.75f, -0.35f); }, Rgb(220, 150, 30)},
          {[](float x, float y) {
             return Disc(x, y, -0.75f, 0.5f, 0.11f) || Disc(x, y, 0, 0.5f, 0.11f) || Disc(x, y, 0.75f, 0.5f, 0.11f);
           },
           Rgb(230, 60, 80)}};
}

std::vector<Layer> Kun() {  // a blue star
  return {{[](float x, float y) { return Star(x, y, 0.9f, 5); }, Rgb(70, 130, 235)},
          {[](float x, float y) { return Star(x, y, 0.5f, 5); }, Rgb(150, 190, 255)}};
}

std::vector<Layer> Chan() {  // a pink flower
  return {{[](float x, float y) {
             const float angle = std::atan2(y, x), radius = std::sqrt(x * x + y * y);
             // The absolute value turns the 2.5 waves of a full turn into five petals, one every
             // 72 degrees, and the edge meets itself where atan2 jumps from 180 to -180 degrees.
             // Petals reach 0.9, the gaps between them 0.55.
             return radius <= 0.55f + 0.35f * std::fabs(std::cos(2.5f * angle));
           },
           Rgb(240, 130, 200)},
          {[](float x, float y) { return Disc(x, y, 0, 0, 0.3f); }, Rgb(255, 220, 90)}};
}

std::vector<Layer> Seven() {
  const Color red = Rgb(225, 35, 45);
  // The same figure is drawn twice: this darker, fatter copy remains as a rim around the red one
  // painted over it.
  return {{[](float x, float y) {
             return Box(x, y, -0.6f, 0.55f, 0.6f, 0.85f) || Stroke(x, y, 0.45f, 0.65f, -0.2f, -0.85f, 0.16f);
           },
           Rgb(120, 10, 20)},
          {[](float x, float y) {
             return Box(x, y, -0.55f, 0.6f, 0.55f, 0.8f) || Stroke(x, y, 0.42f, 0.65f, -0.17f, -0.8f, 0.11f);
           },
           red}};
}

// Capped at 1 because the closed lid is lightened with k = 1.12, which could push a bright channel
// out of range.
Color Shade(Color c, float k) {
  return Color(std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f), c.a);
}

// Upper half of an ellipse standing on y = cy.
bool Dome(float x, float y, float cy, float rx, float ry) { return y >= cy && Ellipse(x, y, 0, cy, rx, ry); }
bool Bands(float x) { return std::fabs(x + 0.55f) < 0.07f || std::fabs(x - 0.55f) < 0.07f; }

// Both chests share the front: planks, the gold rim along its top, two bands and the lock.
void Front(std::vector<Layer>& layers, float bottom, float top, Color wood) {
  const Color dark = Shade(wood, 0.45f), gold = platform::palette::kGold, goldDeep = Rgb(214, 150, 40);
  // The tests capture by value because they are stored in the layers and run later in Draw, when
  // this function's variables are gone.
  layers.push_back({[=](float x, float y) { return Box(x, y, -0.9f, bottom, 0.9f, top); }, dark});
  layers.push_back({[=](float x, float y) { return Box(x, y, -0.84f, bottom + 0.06f, 0.84f, top - 0.06f); }, wood});
  // The plank seam runs through the middle of the front and the lock follows it. The closed chest
  // passes -0.8 and 0.18: the seam is at -0.31, the lock's centre at -0.29 and its plate from
  // -0.46 to -0.12.
  const float plank = (bottom + top) / 2;
  layers.push_back({[=](float x, float y) { return Box(x, y, -0.84f, plank - 0.025f, 0.84f, plank + 0.025f); }, dark});
  layers.push_back({[=](float x, float y) { return Box(x, y, -0.9f, top - 0.12f, 0.9f, top); }, gold});
  layers.push_back({[=](float x, float y) { return Bands(x) && Box(x, y, -0.9f, bottom, 0.9f, top); }, gold});
  const float lock = plank + 0.02f;
  layers.push_back({[=](float x, float y) { return Box(x, y, -0.14f, lock - 0.17f, 0.14f, lock + 0.17f); }, goldDeep});
  layers.push_back({[=](float x, float y) {
                      return Disc(x, y, 0, lock + 0.04f, 0.05f) || Box(x, y, -0.022f, lock - 0.09f, 0.022f, lock + 0.04f);
                    },
                    dark});
}

std::vector<Layer> ClosedChest(Color wood) {
  const Color dark = Shade(wood, 0.45f), light = Shade(wood, 1.12f), gold = platform::palette::kGold;
  std::vector<Layer> layers{
      {[](float x, float y) { return Dome(x, y, 0.1f, 0.9f, 0.7f); }, dark},
      {[](float x, float y) { return Dome(x, y, 0.1f, 0.84f, 0.64f); }, light},
      {[](float x, float y) { return Bands(x) && Dome(x, y, 0.1f, 0.9f, 0.7f); }, gold},
  };
  // Added after the lid, whose flat base is at 0.1; the front rises to 0.18, so the overlap leaves
  // no gap between them.
  Front(layers, -0.8f, 0.18f, wood);
  return layers;
}

// The lid stands open behind a dark, deep inside where the prize shows, coins heaped at its foot.
std::vector<Layer> OpenChest(Color wood) {
  const Color dark = Shade(wood, 0.45f), shade = Shade(wood, 0.72f), gold = platform::palette::kGold;
  const Color pale = platform::palette::kGoldPale, inside = Rgb(46, 26, 30);
  // Painted from back to front. The coins are whole discs: the leftmost spans -0.37 to -0.11, and
  // the front, added last with its top at -0.26, covers the lower part so that they seem to lie
  // inside.
  std::vector<Layer> layers{
      {[](float x, float y) { return Dome(x, y, 0.3f, 0.9f, 0.64f); }, gold},
      {[](float x, float y) { return Dome(x, y, 0.3f, 0.84f, 0.58f); }, dark},
      {[](float x, float y) { return Dome(x, y, 0.3f, 0.78f, 0.52f); }, shade},
      {[](float x, float y) { return Box(x, y, -0.9f, -0.32f, 0.9f, 0.36f); }, dark},
      {[](float x, float y) { return Box(x, y, -0.84f, -0.32f, 0.84f, 0.32f); }, inside},
      {[](float x, float y) {
         return Disc(x, y, -0.62f, -0.24f, 0.13f) || Disc(x, y, -0.4f, -0.28f, 0.12f) ||
                Disc(x, y, 0.44f, -0.27f, 0.12f) || Disc(x, y, 0.64f, -0.22f, 0.13f);
       },
       gold},
      {[](float x, float y) { return Disc(x, y, -0.64f, -0.2f, 0.05f) || Disc(x, y, 0.62f, -0.18f, 0.05f); }, pale},
  };
  Front(layers, -0.88f, -0.26f, wood);
  return layers;
}

}  // namespace

const std::vector<std::string>& JackpotArt::IconNames() {
  // Paired by position with the list in Symbols: adding or moving an icon means changing both
  // alike. A shorter list here would be read past its end.
  static const std::vector<std::string> names = {"cherry", "heart", "lemon", "rabbit",
                                                 "tarvane", "kun", "chan", "seven"};
  return names;
}

std::vector<std::shared_ptr<platform::Texture>> JackpotArt::Symbols(int size) {
  const std::vector<std::vector<Layer>> art = {Cherry(), Heart(), Lemon(), Rabbit(), Tarvane(), Kun(), Chan(), Seven()};
  std::vector<std::shared_ptr<platform::Texture>> symbols;
  for (size_t i = 0; i < art.size(); ++i) symbols.push_back(Draw(IconNames()[i], size, art[i]));
  return symbols;
}

std::shared_ptr<platform::Texture2D> JackpotArt::Glow(int size) {
  auto texture = platform::Texture2D::Create(size, size);
  texture->name = "JackpotGlow";
  std::vector<platform::Color32> pixels(static_cast<size_t>(size * size));
  const float half = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f - half) / half, dy = (static_cast<float>(y) + 0.5f - half) / half;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float fall = std::clamp(1.0f - r, 0.0f, 1.0f);
      // The rays fade in away from the middle, which stays whole.
      const float ray = 0.75f + 0.25f * std::cos(12.0f * std::atan2(dy, dx));
      // At the centre the factor is 1 whatever the angle; from r = 0.5 outwards the rays have full
      // strength, swinging between 0.5 and 1 twelve times a turn.
      const float rays = 1.0f + (ray - 1.0f) * std::min(1.0f, r * 2.0f);
      // A smooth step on fall, flat at both ends so that neither centre nor rim shows an edge. At
      // r = 0.5 it gives 0.5, and with the rays an alpha from about 64 to 128.
      const float a = fall * fall * (3 - 2 * fall) * rays;
      pixels[static_cast<size_t>(y * size + x)] = {255, 255, 255, static_cast<uint8_t>(std::lround(a * 255))};
    }
  }
  (void)texture->SetPixels32(pixels);
  (void)texture->Apply(false, false);
  return texture;
}

std::shared_ptr<platform::Texture> JackpotArt::Chest(bool open, platform::Color wood, int size) {
  return Draw(open ? "ChestOpened" : "ChestClosed", size, open ? OpenChest(wood) : ClosedChest(wood));
}

}  // namespace kestrova::player::lisquet
