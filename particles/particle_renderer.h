#pragma once
// The interface through which a running effect hands its live particles to
// drawing, once per frame after the dead are removed.

#include <glm/vec4.hpp>

#include "particles/particle.h"

namespace kestrova::player::particles {

class ParticleRenderer {
 public:
  virtual ~ParticleRenderer() = default;
  // This frame's drawing, from the particles in list order; only read, and
  // only until the effect's next update.
  virtual void UpdateParticles(const ParticleView& particles) = 0;
  // Makes the object that carries the renderer active or inactive.
  virtual void SetActive(bool active) = 0;
  // Tints the whole effect and sets its saturation.
  virtual void ApplyColor(const glm::vec4& color, float saturation) = 0;
  // Destroys the object that carries the renderer.
  virtual void Unload() = 0;
};

}  // namespace kestrova::player::particles
