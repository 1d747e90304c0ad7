#pragma once
// The random numbers an effect draws: emitter gaps and counts, particle start
// values, shape placement, animation speeds, sequence rotations.

namespace kestrova::player::particles {

class ParticleRandom {
 public:
  virtual ~ParticleRandom() = default;
  // Uniform between a and b, both ends included.
  virtual float Range(float a, float b) = 0;
  // Whole number from lo (included) to hi (excluded); lo when the two are equal.
  virtual int Range(int lo, int hi) = 0;
};

}  // namespace kestrova::player::particles
