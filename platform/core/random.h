#pragma once
// The shared seedable random generator.
//
//   Random::InitState(seed)      reseed the shared generator
//   Random::value()              float in [0, 1], both ends reachable
//   Random::Range(float a, b)    float in [a, b], both ends reachable
//   Random::Range(int lo, hi)    int in [lo, hi): hi excluded, lo when lo == hi
//   Random::SetSource(source)    replace the generator (tests script sequences)
//   ScriptedRandom               a source that replays given unit values

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Produces unit values in [0, 1], both ends included.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual double NextUnit() = 0;
};

// xoshiro128** seeded through splitmix64. Defined here so that callers
// drawing many values can inline it.
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(uint64_t seed);
  // Dividing by 2^32 - 1 makes both 0 and 1 reachable.
  double NextUnit() override { return NextU32() / 4294967295.0; }
  uint32_t NextU32() {
    const uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
  }

 private:
  static uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
  uint32_t s_[4];
};

// Replays its values in order, then starts again from the first (0 when empty).
class ScriptedRandom : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<double> units) : units_(std::move(units)) {}
  double NextUnit() override;
  size_t drawn() const { return drawn_; }

 private:
  std::vector<double> units_;
  size_t drawn_ = 0;
};

class Random {
 public:
  static void InitState(uint64_t seed);
  static void SetSource(std::unique_ptr<RandomSource> source);  // null = seeded from the time
  static float value();
  static float Range(float a, float b);
  static int Range(int lo, int hi);
  // The shared generator when it is the seeded one, else null: for callers
  // that draw many values in a row and want them without virtual calls.
  static SeededRandom* Seeded();
  // Range(a, b) for the unit value u: what Range does with the value it draws.
  static float RangeOf(double u, float a, float b) {
    if (u >= 1.0) return b;  // exact end, whatever the rounding of a + (b - a)
    return static_cast<float>(a + (static_cast<double>(b) - a) * u);
  }
};

}  // namespace platform
