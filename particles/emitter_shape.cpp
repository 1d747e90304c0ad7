/*
 * Works out a new particle's start position, rotation and optional heading from the emitter's
 * placement and the shape settings. Box and circle placements stand alone, while a uniform ring
 * steps through angles that Prepare resets, so Prepare must run before each burst.
 */
#include "particles/emitter_shape.h"

#include <cmath>
#include <cstdint>

namespace kestrova::player::particles {
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

}  // namespace

ParticlePlacement BoxEmitterShape::PlaceParticle(const EffectElement& emitter, ParticleRandom& from) {
  ParticleDraw random(from);
  ParticlePlacement p;
  const float u = random.Range(-settings.width, settings.width);
  const float v = random.Range(-settings.height, settings.height);
  // u spans twice the box, so half of it stays inside: a width of 4 gives dx from -2 to 2.
  const float dx = 0.5f * u;
  const float dy = 0.5f * v;
  const float c = std::cos(emitter.rotation);
  const float s = std::sin(emitter.rotation);
  p.position = emitter.position + glm::vec2(dx * c - dy * s, dx * s + dy * c);
  if (settings.radial) {
    // Faces away from the box centre; unlike the other branch, this one sets no heading.
    p.rotation = emitter.rotation + std::atan2(dy, dx);
  } else {
    p.rotation = emitter.rotation;
    p.heading = glm::vec2(c, s);
    p.hasHeading = true;
  }
  return p;
}

ParticlePlacement CircleEmitterShape::PlaceParticle(const EffectElement& emitter, ParticleRandom& from) {
  ParticleDraw random(from);
  ParticlePlacement p;
  // An angle near zero means the full circle, not an empty sector. Other angles are split evenly
  // about the emitter's rotation.
  const float spread = std::fabs(settings.angle) < 0.001f ? random.Range(-kPi, kPi)
                                                          : 0.5f * random.Range(-settings.angle, settings.angle);
  const float a = emitter.rotation + spread;
  p.position = emitter.position;
  p.rotation = settings.radial ? a : emitter.rotation;
  if (settings.radius > 0.001f) {
    // The radius is drawn directly, not by area, so an even draw packs particles closer near the
    // centre.
    const float r = random.Range(0.0f, settings.radius);
    const glm::vec2 direction(std::cos(a), std::sin(a));
    p.position = emitter.position + r * direction;
    if (settings.radial) {
      p.heading = direction;
      p.hasHeading = true;
    }
  }
  return p;
}

void RingEmitterShape::Prepare(int count) {
  // Arcs within 0.1 radians of a full turn count as closed.
  const bool closed = !(kTwoPi - settings.angle >= 0.1f);
  nextAngle = closed ? settings.angle : -0.5f * settings.angle;
  // A closed ring divides by count so that the last particle does not land on the first. An open
  // arc fills both ends: an angle of pi with 3 particles gives -pi/2, 0 and pi/2. With one
  // particle the open step is not finite, but that particle is placed before the step is added.
  angleStep = settings.angle / static_cast<float>(closed ? int64_t{count} : int64_t{count} - 1);
}

ParticlePlacement RingEmitterShape::PlaceParticle(const EffectElement& emitter, ParticleRandom& random) {
  ParticlePlacement p;
  float spread;
  if (settings.uniform) {
    spread = nextAngle;
    nextAngle += angleStep;
  } else {
    spread = 0.5f * random.Range(-settings.angle, settings.angle);
  }
  const float a = emitter.rotation + spread;
  const glm::vec2 direction(std::cos(a), std::sin(a));
  p.position = emitter.position + settings.radius * direction;
  p.rotation = settings.radial ? a : emitter.rotation;
  if (settings.radial) {
    p.heading = direction;
    p.hasHeading = true;
  }
  return p;
}

// The shape keeps a reference to core.params, which must therefore outlive it.
std::unique_ptr<EmitterShape> MakeEmitterShape(const BundleData::Core& core) {
  if (core.type == "box") return std::make_unique<BoxEmitterShape>(core.params);
  if (core.type == "circle") return std::make_unique<CircleEmitterShape>(core.params);
  if (core.type == "ring") return std::make_unique<RingEmitterShape>(core.params);
  return nullptr;
}

}  // namespace kestrova::player::particles
