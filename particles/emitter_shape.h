#pragma once
// Where a new particle starts and which way it sets off: a box, a circle (disc
// or sector) or a ring (rim or arc), all turned with the emitter.

#include <memory>
#include <string_view>

#include "particles/bundle_data.h"
#include "particles/effect_element.h"
#include "particles/particle.h"
#include "particles/particle_random.h"

namespace kestrova::player::particles {

class EmitterShape {
 public:
  explicit EmitterShape(const BundleData::Params& settings) : settings(settings) {}
  virtual ~EmitterShape() = default;
  // Once per burst, with the number of particles about to be placed.
  virtual void Prepare(int count) { (void)count; }
  // Where the next particle starts and which way it sets off, from the emitter's placement.
  virtual ParticlePlacement PlaceParticle(const EffectElement& emitter, ParticleRandom& random) = 0;

  const BundleData::Params& settings;
};

class BoxEmitterShape final : public EmitterShape {
 public:
  using EmitterShape::EmitterShape;
  ParticlePlacement PlaceParticle(const EffectElement& emitter, ParticleRandom& random) override;
};

class CircleEmitterShape final : public EmitterShape {
 public:
  using EmitterShape::EmitterShape;
  ParticlePlacement PlaceParticle(const EffectElement& emitter, ParticleRandom& random) override;
};

class RingEmitterShape final : public EmitterShape {
 public:
  using EmitterShape::EmitterShape;
  void Prepare(int count) override;
  ParticlePlacement PlaceParticle(const EffectElement& emitter, ParticleRandom& random) override;

  float nextAngle = 0;
  float angleStep = 0;
};

// The shape that core.type names ("box", "circle", "ring", exact), or nullptr.
std::unique_ptr<EmitterShape> MakeEmitterShape(const BundleData::Core& core);

}  // namespace kestrova::player::particles
