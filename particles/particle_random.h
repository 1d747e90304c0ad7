#pragma once
// The random numbers an effect draws: emitter gaps and counts, particle start
// values, shape placement, animation speeds, sequence rotations.

#include "platform/core/random.h"

namespace kestrova::player::particles {

class ParticleRandom {
 public:
  virtual ~ParticleRandom() = default;
  // Uniform between a and b, both ends included.
  virtual float Range(float a, float b) = 0;
  // Whole number from lo (included) to hi (excluded); lo when the two are equal.
  virtual int Range(int lo, int hi) = 0;
  // The generator Range draws from, when it is the shared seeded one and
  // Range(a, b) is platform::Random::RangeOf of its next unit value; a
  // particle's birth then draws its values without a virtual call each.
  virtual platform::SeededRandom* seeded() { return nullptr; }
};

// Range(a, b) of a ParticleRandom, inlined when it is the shared seeded one.
class ParticleDraw {
 public:
  explicit ParticleDraw(ParticleRandom& random) : random_(random), seeded_(random.seeded()) {}
  float Range(float a, float b) {
    return seeded_ ? platform::Random::RangeOf(seeded_->NextUnit(), a, b) : random_.Range(a, b);
  }

 private:
  ParticleRandom& random_;
  platform::SeededRandom* seeded_;
};

}  // namespace kestrova::player::particles
