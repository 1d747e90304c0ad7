#pragma once
// The live particles of an effect, kept as parallel arrays.
//
// What every frame updates (age, placement, colour, scale) and what drawing
// reads sits in arrays of its own, so the frame's pass streams through only
// those; what an emitter's particles share (eases, tint colours, gravity,
// switches) is worked out once per emitter as a kind; what only deaths,
// bounces and spawns need lies apart. Particles keep their creation order;
// the elements that follow a particle sit in one more array in the same
// order, so removing the dead compacts everything in one pass and a steady
// effect allocates nothing.

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "particles/bundle_data.h"
#include "particles/easing.h"
#include "particles/effect_element.h"
#include "particles/particle_frame.h"
#include "particles/particle_lanes.h"

namespace kestrova::player::particles {

// Where a shape puts a new particle, and which way it sets off.
struct ParticlePlacement {
  glm::vec2 position{0, 0};
  float rotation = 0;
  // (cos, sin) of rotation when the shape has worked them out already, so a
  // birth does not pay for them twice.
  glm::vec2 heading{0, 0};
  bool hasHeading = false;
};

// The start values of the live particles' alpha and scale curves.
struct ParticleCurves {
  std::span<const float> alphaStart, alphaChange;
  std::span<const float> scaleStartX, scaleStartY, scaleChangeX, scaleChangeY;
};

// What a renderer reads of the live particles, in list order; every span has
// size() entries.
struct ParticleView {
  std::span<const glm::vec2> position;
  std::span<const glm::vec2> scale;
  std::span<const float> rotation;
  std::span<const glm::vec4> color;
  std::span<const float> age;
  std::span<const ParticleFrameSource* const> frameSource;
  // 1 for the normal blend (blendMode 0), 0 for the alternative one.
  std::span<const float> blend;

  size_t size() const { return age.size(); }
  bool empty() const { return age.empty(); }
};

class ParticleList {
 public:
  static constexpr size_t kNone = std::numeric_limits<size_t>::max();

  ParticleList() = default;
  ParticleList(const ParticleList&) = delete;
  ParticleList& operator=(const ParticleList&) = delete;

  // A new particle of this emitter at the end of the list, placed by its
  // shape; its index, or kNone when the list already holds capacity particles.
  // Indices count from the oldest live particle and last until the next
  // RemoveDead.
  size_t Add(const BundleData::Emitter& emitter, const std::shared_ptr<const ParticleFrameSource>& frameSource,
             size_t capacity, const ParticlePlacement& placement);
  // Draws the start values of a particle just added; heading, when given, is
  // (cos, sin) of its rotation.
  void Init(size_t i, EffectContext& effect, const glm::vec2* heading = nullptr);
  // Advances one particle by dt; a dead particle is left alone.
  void Update(size_t i, float dt, EffectContext& effect);
  // Advances the particles [from, to) of one emitter's burst by dt, as
  // Update on each in turn would.
  void UpdateRange(size_t from, size_t to, float dt, EffectContext& effect);
  // Advances every particle by dt, in order.
  void UpdateAll(float dt, EffectContext& effect);
  // Drops the dead, keeping the order of the others.
  void RemoveDead();
  void Clear();
  // Grows the arrays up front so that a steady effect of this size never allocates.
  void Reserve(size_t particles);

  size_t size() const { return age_.size() - head_; }
  bool empty() const { return size() == 0; }
  ParticleView view() const;

  // One particle's state, by index.
  float& age(size_t i) { return age_[head_ + i]; }
  float age(size_t i) const { return age_[head_ + i]; }
  float& lifetime(size_t i) { return lifetime_[head_ + i]; }
  glm::vec2& position(size_t i) { return position_[head_ + i]; }
  glm::vec2 position(size_t i) const { return position_[head_ + i]; }
  glm::vec2& velocity(size_t i) { return velocity_[head_ + i]; }
  float& rotation(size_t i) { return rotation_[head_ + i]; }
  float rotation(size_t i) const { return rotation_[head_ + i]; }
  glm::vec4 color(size_t i) const { return color_[head_ + i]; }
  glm::vec2 scale(size_t i) const { return scale_[head_ + i]; }
  float rotationSpeed(size_t i) const { return rotationSpeed_[head_ + i]; }
  bool dead(size_t i) const { return dead_[head_ + i] != 0; }
  float BlendFactor(size_t i) const { return blend_[head_ + i]; }
  // The elements that follow particle i: children()[childBegin(i), +childCount(i)).
  uint32_t childBegin(size_t i) const { return cold_[head_ + i].childBegin; }
  uint32_t childCount(size_t i) const { return cold_[head_ + i].childCount; }

  std::vector<std::shared_ptr<EffectElement>>& children() { return children_; }

  // The arrays the frame's pass reads and writes for the live particles, for
  // benchmarks that compare against a bare pass over the same data.
  std::span<const float> ages() const { return Live(age_); }
  std::span<const float> lifetimes() const { return Live(lifetime_); }
  std::span<const glm::vec2> positions() const { return Live(position_); }
  std::span<const glm::vec2> velocities() const { return Live(velocity_); }
  std::span<const glm::vec4> colors() const { return Live(color_); }
  std::span<const glm::vec2> scales() const { return Live(scale_); }
  ParticleCurves curves() const {
    return {Live(alphaStart_),  Live(alphaChange_),  Live(scaleStartX_),
            Live(scaleStartY_), Live(scaleChangeX_), Live(scaleChangeY_)};
  }
  std::span<const uint8_t> deadFlags() const { return Live(dead_); }
  std::span<const uint32_t> kinds() const { return Live(kind_); }
  // The gravity of particles of this kind (an entry of kinds()).
  float KindGravity(uint32_t kind) const { return kinds_[kind].hot.gravity; }

 private:
  // Copied into the frame's pass.
  using KindConstants = ParticleKindConstants;
  struct Kind {
    KindConstants hot;
    const BundleData::Emitter* emitter = nullptr;
    std::shared_ptr<const ParticleFrameSource> frameSource;  // kept alive for the particles
    uint32_t users = 0;                                      // live particles of this kind
  };
  // Read only by deaths, halfway spawns and followers.
  struct Cold {
    uint32_t childBegin = 0;
    uint32_t childCount = 0;
    bool halfwayPending = false;
  };

  template <class T>
  std::span<const T> Live(const std::vector<T>& v) const {
    return {v.data() + head_, v.size() - head_};
  }
  // Applies f to every per-particle array.
  template <class F>
  void EachArray(F&& f) {
    f(age_);
    f(lifetime_);
    f(position_);
    f(velocity_);
    f(rotation_);
    f(color_);
    f(scale_);
    f(alphaStart_);
    f(alphaChange_);
    f(scaleStartX_);
    f(scaleStartY_);
    f(scaleChangeX_);
    f(scaleChangeY_);
    f(startPosition_);
    f(rotationSpeed_);
    f(dead_);
    f(kind_);
    f(source_);
    f(blend_);
    f(bounce_);
    f(cold_);
  }
  template <class Draw>
  void InitWith(size_t at, Draw& random, const glm::vec2* heading);
  void MoveParticle(size_t from, size_t to);
  uint32_t FindKind(const BundleData::Emitter& emitter, const std::shared_ptr<const ParticleFrameSource>& source);
  void Release(uint32_t kind);

  // Advances the particles [from, to), all of one kind; absolute indices.
  void UpdateRun(size_t from, size_t to, float dt, EffectContext& effect);
  // One particle at a time, every step.
  void UpdateEach(size_t from, size_t to, float dt, const KindConstants& k, EffectContext& effect);
  ParticleLaneArrays LaneArrays();
  // The rare steps, kept out of the frame's pass.
  void Die(size_t at, EffectContext& effect);
  // Die's bookkeeping alone, for particles whose death starts nothing.
  void MarkDead(size_t at);
  bool Bounce(size_t at, EffectContext& effect);
  void Halfway(size_t at, EffectContext& effect);
  void MoveChildren(size_t at);
  std::shared_ptr<EffectElement> SpawnAt(size_t at, EffectContext& effect, const BundleData::Spawn& entry);
  void SpawnEvent(size_t at, EffectContext& effect, const std::vector<BundleData::Spawn>& entries);
  void CompactWithChildren();

  // The live range of every array is [head_, end): the oldest particles
  // usually die first, and dropping them only moves head_.
  std::vector<float> age_;
  std::vector<float> lifetime_;
  std::vector<glm::vec2> position_;
  std::vector<glm::vec2> velocity_;
  std::vector<float> rotation_;  // before Init: the direction the shape chose
  std::vector<glm::vec4> color_;
  std::vector<glm::vec2> scale_;
  std::vector<float> alphaStart_, alphaChange_;
  std::vector<float> scaleStartX_, scaleStartY_, scaleChangeX_, scaleChangeY_;
  std::vector<glm::vec2> startPosition_;
  std::vector<float> rotationSpeed_;
  std::vector<uint8_t> dead_;  // set by the particle's death
  std::vector<uint32_t> kind_;
  std::vector<const ParticleFrameSource*> source_;
  std::vector<float> blend_;
  std::vector<glm::vec2> bounce_;  // (friction factor, bounce factor), read by bounces
  std::vector<Cold> cold_;

  std::vector<Kind> kinds_;
  std::vector<uint32_t> freeKinds_;
  uint32_t lastKind_ = 0;
  std::vector<std::shared_ptr<EffectElement>> children_;
  size_t head_ = 0;
  size_t deaths_ = 0;
  // The first and last index of this frame's deaths.
  size_t firstDeath_ = 0, lastDeath_ = 0;
  size_t withChildren_ = 0;
  bool updating_ = false;
};

}  // namespace kestrova::player::particles
