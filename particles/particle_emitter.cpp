#include "particles/particle_emitter.h"

#include <fmt/format.h>

namespace kestrova::player::particles {

ParticleEmitter::ParticleEmitter(const BundleData::Emitter& s, std::shared_ptr<const ParticleFrameSource> source,
                                 EffectContext& effect)
    : settings(s), shape_(MakeEmitterShape(s.core)), frameSource_(std::move(source)) {
  rotation = s.rotation;
  if (!shape_ && frameSource_)
    effect.WarnOnce(fmt::format("shape:{}", s.id),
                    fmt::format("Particle emitter {} has no spawn shape (core.type \"{}\"); it creates no particles",
                                s.id, s.core.type));
}

void ParticleEmitter::Init(EffectContext& effect) {
  for (const auto& entry : settings.childs) {
    auto e = effect.Spawn(entry);
    if (!e) continue;
    e->position = position;
    if (entry.adoptRotation) e->rotation += rotation;
    children.push_back(std::move(e));
  }
}

void ParticleEmitter::Update(float dt, ParticleList& particles, EffectContext& effect) {
  elapsed += dt;
  if (!settings.infinite) {
    if (settings.duration < 0.001f && !done) Emit(0, particles, effect);
    if (elapsed > settings.duration) {
      done = true;
      return;
    }
  }
  rotation += dt * 60 * settings.autoRotation;

  // Catches up every burst that fell due, oldest first; a gap of zero or less
  // would never catch up, so one update takes at most a bounded number.
  const int limit = effect.limits().maxBurstsPerUpdate;
  int bursts = 0;
  while (elapsed > nextSpawnTime) {
    if (bursts == limit) {
      effect.WarnOnce("bursts", fmt::format("Particle emitter {} has more than {} bursts due in one update; "
                                            "the rest wait for the next update",
                                            settings.id, limit));
      break;
    }
    Emit(elapsed - nextSpawnTime, particles, effect);
    nextSpawnTime += effect.random().Range(settings.spawnFrequencyMin, settings.spawnFrequencyMax);
    ++bursts;
  }

  for (const auto& child : children) {
    child->position = position;
    if (child->adoptRotation) child->rotation = child->baseRotation + rotation;
  }
}

void ParticleEmitter::Emit(float lateness, ParticleList& particles, EffectContext& effect) {
  if (!frameSource_ || !shape_) return;
  const int n = effect.random().Range(settings.spawnCountMin, settings.spawnCountMax);
  shape_->Prepare(n);
  const auto capacity = static_cast<size_t>(effect.limits().maxLiveParticles);
  // Particles that spawn nothing draw no random numbers while they update, so
  // the burst's first step can run over all of them at once, after their
  // births; the others take it one by one, in the order of their spawns.
  const BundleData::Settings& s = settings.particleSettings;
  const bool together = !s.useSpawns && !s.useChilds;
  const size_t first = particles.size();
  for (int i = 0; i < n; ++i) {
    // Checked before placing: a refused particle draws no random numbers.
    if (particles.size() >= capacity) {
      effect.WarnOnce("particles", fmt::format("Particle effect reached its limit of {} live particles; "
                                               "further particles are not created",
                                               capacity));
      break;
    }
    const ParticlePlacement placement = shape_->PlaceParticle(*this, effect.random());
    const size_t at = particles.Add(settings, frameSource_, capacity, placement);
    particles.Init(at, effect, placement.hasHeading ? &placement.heading : nullptr);
    if (!together) particles.Update(at, lateness, effect);
  }
  if (together) particles.UpdateRange(first, particles.size(), lateness, effect);
}

}  // namespace kestrova::player::particles
