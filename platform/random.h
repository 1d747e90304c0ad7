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

// xoshiro128** seeded through splitmix64.
class SeededRandom : public RandomSource {
 public:
  explicit SeededRandom(uint64_t seed);
  double NextUnit() override;
  uint32_t NextU32();

 private:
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
};

}  // namespace platform
