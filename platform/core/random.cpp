/*
 * Holds the process's one shared random source and draws all of Random's values from it. The
 * source starts out seeded from the clock, and InitState or SetSource replaces it. Beside the
 * owning pointer, Shared keeps a typed one that is set only while the source is a SeededRandom,
 * which Seeded hands out.
 */
#include "platform/core/random.h"

#include <chrono>
#include <cmath>

namespace platform {
namespace {

struct Shared {
  std::unique_ptr<RandomSource> source;
  SeededRandom* seeded = nullptr;  // source, when it is a SeededRandom

  void Set(std::unique_ptr<RandomSource> next) {
    source = std::move(next);
    seeded = dynamic_cast<SeededRandom*>(source.get());
  }
  void SetSeeded(std::unique_ptr<SeededRandom> next) {
    // Taken before the move, which leaves next null.
    seeded = next.get();
    source = std::move(next);
  }
};

std::unique_ptr<SeededRandom> FromTheTime() {
  return std::make_unique<SeededRandom>(
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

Shared& State() {
  static Shared state = [] {
    Shared s;
    s.SetSeeded(FromTheTime());
    return s;
  }();
  return state;
}

std::unique_ptr<RandomSource>& Source() { return State().source; }

}  // namespace

SeededRandom::SeededRandom(uint64_t seed) {
  // Each word takes the low half of one splitmix64 output, so even seed 0 avoids the all-zero
  // state, from which xoshiro yields only zeros.
  for (auto& word : s_) {
    seed += 0x9E3779B97F4A7C15ull;
    uint64_t z = seed;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    word = static_cast<uint32_t>(z ^ (z >> 31));
  }
}

double ScriptedRandom::NextUnit() {
  if (units_.empty()) return 0.0;
  // With three values, the fourth draw has index 3 % 3 = 0 and starts over.
  const double v = units_[drawn_ % units_.size()];
  ++drawn_;
  return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

void Random::InitState(uint64_t seed) { State().SetSeeded(std::make_unique<SeededRandom>(seed)); }

void Random::SetSource(std::unique_ptr<RandomSource> source) {
  if (source)
    State().Set(std::move(source));
  else
    State().SetSeeded(FromTheTime());
}

float Random::value() { return static_cast<float>(Source()->NextUnit()); }

float Random::Range(float a, float b) { return RangeOf(Source()->NextUnit(), a, b); }

// The pointer is good only until InitState or SetSource replaces the source.
SeededRandom* Random::Seeded() { return State().seeded; }

int Random::Range(int lo, int hi) {
  // Returns without drawing, so an empty range does not advance the sequence.
  if (lo == hi) return lo;
  const double u = Source()->NextUnit();
  // 64 bits, because hi - lo can overflow an int.
  const int64_t span = static_cast<int64_t>(hi) - lo;
  int64_t step = static_cast<int64_t>(std::floor(u * static_cast<double>(span < 0 ? -span : span)));
  const int64_t limit = (span < 0 ? -span : span) - 1;
  if (step > limit) step = limit;  // u == 1 would reach hi
  // A reversed range counts down from lo: Range(5, 2) at u = 0.5 has span -3 and step 1 and gives
  // 4; at u = 1 the step is cut from 3 to 2 and gives 3, so hi stays excluded.
  return static_cast<int>(span < 0 ? lo - step : lo + step);
}

}  // namespace platform
