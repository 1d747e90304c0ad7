#pragma once
// The frame's pass over particles of one kind, many side by side: eight lanes
// where the processor has AVX2 (chosen when the program runs), four with SSE2.
// Each lane does the one-at-a-time step's operations in the same order, with
// no fused multiply-add, so every width gives the same bits.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "particles/easing.h"
#include "particles/fast_trig.h"

namespace kestrova::player::particles {

// Rates in the bundle are per frame of 1/60 s.
inline constexpr float kFrameSeconds = 0.0166666f;
inline constexpr float kHalfPi = 1.5707964f;

// An eased value that stays finite when its phase has no length: a phase of
// zero (or undefined) duration is over at once and gives its end value.
inline float ParticleEase(EaseFunction f, float t, float b, float c, float d) {
  if (!(d > 0)) return b + c;
  // The common curves without the call: the same arithmetic as Easing::Linear
  // and Easing::EaseInSine (the fade-in and scale-in default).
  float v;
  if (f == &Easing::Linear)
    v = c * t / d + b;
  else if (f == &Easing::EaseInSine)
    v = c - c * FastTrig::Cos(t / d * kHalfPi) + b;
  else
    v = f(t, b, c, d);
  return std::isfinite(v) ? v : b + c;
}

// The widest pass in use: 8 (AVX2), 4 (SSE2) or 1 (one at a time).
int ParticleLanes();
// Holds the pass to at most this many lanes (1, 4 or 8), so the widths can be
// compared on one machine; 0 gives the widest the processor runs.
void LimitParticleLanes(int lanes);

// What every particle of one emitter shares, worked out once per emitter.
struct ParticleKindConstants {
  EaseFunction distanceEase = nullptr;
  EaseFunction tintEase = nullptr;
  EaseFunction alphaEase = nullptr;  // the main phase; Linear when the bundle names none
  EaseFunction fadeInEase = nullptr;
  EaseFunction scaleXEase = nullptr;
  EaseFunction scaleYEase = nullptr;
  EaseFunction scaleInEase = nullptr;
  glm::vec4 tintStart{0, 0, 0, 0};
  glm::vec4 tintChange{0, 0, 0, 0};  // end minus start
  float gravity = 0;
  float floorY = -1;
  float fadeInFac = 0;
  float alphaMainFac = 0;  // 1 - fadeInFac
  float scaleInFac = 0;
  float scaleMainFac = 0;  // 1 - scaleInFac
  bool useGravity = false;
  bool align = false;
  bool useMotion = false;
  bool useTint = false;
  bool useAlpha = false;
  bool fadeIn = false;
  bool useRotation = false;
  bool useScale = false;
  bool scaleIn = false;
  bool uniformScale = false;
  bool halfway = false;
  bool useChilds = false;
  // Every step is plain arithmetic or a per-particle ease call, so particles
  // can take it side by side.
  bool lanes = false;
  // The fade-in and scale-in eases are EaseInSine (their default).
  bool fadeInSine = false;
  bool scaleInSine = false;
  // A bounce only turns the particle: no spawns, no death.
  bool quietBounce = false;
  // A death only marks the particle: no spawns, no children to end.
  bool quietDeath = false;
};

// The particle arrays the pass reads and writes, indexed alike.
struct ParticleLaneArrays {
  float* age;
  const float* lifetime;
  glm::vec2* position;
  glm::vec2* velocity;
  float* rotation;
  glm::vec4* color;
  glm::vec2* scale;
  const float* alphaStart;
  const float* alphaChange;
  const float* scaleStartX;
  const float* scaleStartY;
  const float* scaleChangeX;
  const float* scaleChangeY;
  const float* rotationSpeed;
  const glm::vec2* bounce;  // (friction factor, bounce factor)
  const uint8_t* dead;
};

// The most particles one call of AdvanceParticleLanes takes.
inline constexpr size_t kParticleLaneChunk = 256;

// Advances the particles [from, to) of one kind (k.lanes set) a full set of
// lanes at a time while one is left, and returns the index reached; at most
// kParticleLaneChunk of them. The dead,
// the dying and those whose bounce spawns or kills are left untouched for the
// one-at-a-time step; their offsets from `from` are written to slow, in
// order (room for to - from), and counted in slowCount.
size_t AdvanceParticleLanes(const ParticleLaneArrays& a, size_t from, size_t to, float dt,
                            const ParticleKindConstants& k, uint32_t* slow, size_t& slowCount);

}  // namespace kestrova::player::particles
