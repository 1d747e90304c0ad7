#pragma once
// The effect element that creates particles: timed bursts placed by its shape,
// a constant turn, and child elements that follow it.

#include <memory>
#include <vector>

#include "particles/bundle_data.h"
#include "particles/effect_element.h"
#include "particles/emitter_shape.h"
#include "particles/particle.h"
#include "particles/particle_frame.h"

namespace kestrova::player::particles {

class ParticleEmitter final : public EffectElement {
 public:
  // frameSource may be null: the emitter then keeps its clock and children but
  // creates no particles. An unknown core.type gives no shape and no particles.
  ParticleEmitter(const BundleData::Emitter& settings, std::shared_ptr<const ParticleFrameSource> frameSource,
                  EffectContext& effect);

  void Init(EffectContext& effect) override;
  void Update(float dt, ParticleList& particles, EffectContext& effect) override;

  const BundleData::Emitter& settings;
  const EmitterShape* shape() const { return shape_.get(); }
  const ParticleFrameSource* frameSource() const { return frameSource_.get(); }
  float elapsed = 0;
  float nextSpawnTime = 0;
  std::vector<std::shared_ptr<EffectElement>> children;

 private:
  // One burst; lateness is the time since it fell due.
  void Emit(float lateness, ParticleList& particles, EffectContext& effect);

  std::unique_ptr<EmitterShape> shape_;
  std::shared_ptr<const ParticleFrameSource> frameSource_;
};

}  // namespace kestrova::player::particles
