#pragma once
// JackpotParticles: one of the jackpot's particle effects (the coins and the
// stars of a win): an emitter of a particle bundle run by the particle
// runtime with its default renderer, under this component's object and on its
// layer, which the machine's own camera draws over the machine's canvas.
//
// Like an engine particle system it plays when its object is shown and is
// gone when hidden; Play starts the emitter afresh and Stop ends the effect.

#include <memory>
#include <string>

#include "particles/particle_effect_system.h"
#include "platform/core/behaviour.h"

namespace kestrova::player::lisquet {

class JackpotParticles : public platform::Behaviour {
 public:
  std::shared_ptr<particles::ParticleBundle> bundle;
  std::string emitter;
  float scale = 1.0f;  // particle units to canvas units

  void Play();
  void Stop();
  bool playing() const { return effect_ != nullptr; }
  particles::ParticleEffectSystem* effect() const { return effect_.get(); }

 protected:
  void OnEnable() override { Play(); }
  void OnDisable() override { Stop(); }
  void OnDestroy() override { Stop(); }
  void Update() override;

 private:
  std::unique_ptr<particles::ParticleEffectSystem> effect_;
};

}  // namespace kestrova::player::lisquet
