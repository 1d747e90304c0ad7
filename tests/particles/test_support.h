#pragma once
// Shared helpers of the particle tests: a scripted random source and an effect
// context that records spawns without a scene.

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "particles/effect_element.h"
#include "particles/particle_random.h"

namespace kestrova::player::particles::testing {

// Range(a, b) = a + u (b - a) with u taken from the script in turn (the last
// value repeats; 0.5 when empty); Range(lo, hi) picks lo + floor(u (hi - lo)),
// hi excluded.
class TestRandom final : public ParticleRandom {
 public:
  explicit TestRandom(std::vector<float> units = {}) : units_(std::move(units)) {}
  float Range(float a, float b) override {
    ++floatDraws;
    return a + Next() * (b - a);
  }
  int Range(int lo, int hi) override {
    ++intDraws;
    if (hi <= lo) return lo;
    const int span = hi - lo;
    const int k = static_cast<int>(std::floor(Next() * static_cast<float>(span)));
    return lo + std::min(k, span - 1);
  }
  int floatDraws = 0;
  int intDraws = 0;

 private:
  float Next() {
    if (units_.empty()) return 0.5f;
    const float u = units_[std::min(next_, units_.size() - 1)];
    ++next_;
    return u;
  }
  std::vector<float> units_;
  size_t next_ = 0;
};

// Spawn answers through onSpawn (none by default) and records every entry.
class FakeEffect final : public EffectContext {
 public:
  std::shared_ptr<EffectElement> Spawn(const BundleData::Spawn& entry) override {
    spawned.push_back(entry);
    return onSpawn ? onSpawn(entry) : nullptr;
  }
  ParticleRandom& random() override { return rng; }
  const ParticleLimits& limits() const override { return limitsValue; }
  void WarnOnce(std::string_view key, std::string_view text) override {
    warnings.push_back(std::string(key) + ": " + std::string(text));
  }

  TestRandom rng;
  ParticleLimits limitsValue;
  std::function<std::shared_ptr<EffectElement>(const BundleData::Spawn&)> onSpawn;
  std::vector<BundleData::Spawn> spawned;
  std::vector<std::string> warnings;
};

// An element that only counts its updates.
class CountingElement final : public EffectElement {
 public:
  void Init(EffectContext&) override {}
  void Update(float, ParticleList&, EffectContext&) override { ++updates; }
  int updates = 0;
};

}  // namespace kestrova::player::particles::testing
