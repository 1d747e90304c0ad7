#pragma once
// The random numbers an effect draws: emitter gaps and counts, particle start
// values, shape placement, animation speeds, sequence rotations.

namespace platform {
class SeededRandom;
}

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

}  // namespace kestrova::player::particles
