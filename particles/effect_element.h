#pragma once
// Effect elements (emitters and sequences) and what they, and particles, reach
// of the effect that runs them: its spawn callback, its random source, its
// limits and its once-per-effect warnings.

#include <memory>
#include <string_view>

#include <glm/vec2.hpp>

#include "particles/bundle_data.h"
#include "particles/particle_random.h"

namespace kestrova::player::particles {

class EffectElement;
class ParticleList;

// Bounds that keep a bad bundle from running away; a bundle that reaches one
// gets a bounded effect and one log line.
struct ParticleLimits {
  int maxLiveParticles = 16384;   // per effect
  int maxElements = 1024;         // running emitters and sequences per effect
  int maxSpawnDepth = 16;         // elements started while starting an element
  int maxBurstsPerUpdate = 256;   // per emitter and update; the rest wait
};

class EffectContext {
 public:
  virtual ~EffectContext() = default;
  // Starts and registers the emitter (type 0) or sequence (type 1) the entry
  // names; nullptr when it names nothing or a limit stops it.
  virtual std::shared_ptr<EffectElement> Spawn(const BundleData::Spawn& entry) = 0;
  virtual ParticleRandom& random() = 0;
  virtual const ParticleLimits& limits() const = 0;
  // Logs text as a warning the first time this key is raised in the effect.
  virtual void WarnOnce(std::string_view key, std::string_view text) = 0;
};

class EffectElement {
 public:
  virtual ~EffectElement() = default;
  // Once, right after construction and before the element is registered.
  virtual void Init(EffectContext& effect) = 0;
  // One frame; may append particles and start elements.
  virtual void Update(float dt, ParticleList& particles, EffectContext& effect) = 0;

  glm::vec2 position{0, 0};
  float rotation = 0;      // radians
  float baseRotation = 0;  // own rotation kept at spawn; parents add theirs to it
  bool done = false;       // removed at the end of the effect update
  bool adoptRotation = false;
};

}  // namespace kestrova::player::particles
