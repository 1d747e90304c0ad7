#pragma once
// One live particle and the contiguous list an effect keeps them in.
//
// Particles sit by value in one array, in creation order; the elements that
// follow a particle sit in a second array, in the same order, so removing the
// dead compacts both in one pass and a steady effect allocates nothing.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "particles/bundle_data.h"
#include "particles/easing.h"
#include "particles/effect_element.h"
#include "particles/particle_frame.h"

namespace kestrova::player::particles {

class ParticleList;

struct Particle {
  // What renderers read.
  glm::vec2 position{0, 0};
  glm::vec2 scale{0, 0};
  float rotation = 0;  // before Init: the direction the shape chose
  glm::vec4 color{0, 0, 0, 0};
  float age = 0;
  bool dead = false;  // set by the particle's own death, which tells its list
  const ParticleFrameSource* frameSource = nullptr;

  // 1 for the normal blend (blendMode 0), 0 for the alternative one.
  float BlendFactor() const { return settings->blendMode == 0 ? 1.0f : 0.0f; }

  // Draws the start values; the shape has set position and rotation.
  void Init(EffectContext& effect, ParticleList& list);
  // Advances by dt; a dead particle is left alone.
  void Update(float dt, EffectContext& effect, ParticleList& list);

  const BundleData::Settings* settings = nullptr;
  float lifetime = 0;
  glm::vec2 velocity{0, 0};
  glm::vec2 startPosition{0, 0};
  EaseFunction distanceEase = nullptr;
  glm::vec4 tintStartColor{0, 0, 0, 0};
  glm::vec4 tintEndColor{0, 0, 0, 0};
  EaseFunction tintEase = nullptr;
  float alphaStart = 0;
  float alphaChange = 0;
  EaseFunction alphaEase = nullptr;
  float alphaMainDuration = 0;
  float fadeInDuration = 0;
  EaseFunction fadeInEase = nullptr;
  float rotationSpeed = 0;
  glm::vec2 scaleStart{0, 0};
  glm::vec2 scaleChange{0, 0};
  EaseFunction scaleXEase = nullptr;
  EaseFunction scaleYEase = nullptr;
  float scaleMainDuration = 0;
  float scaleInDuration = 0;
  EaseFunction scaleInEase = nullptr;
  float gravity = 0;
  bool useGravity = false;
  float floorY = -1;
  float bounceFactor = 0;
  float frictionFactor = 0;
  bool halfwayPending = false;
  // The elements that follow this particle: children()[childBegin, +childCount).
  uint32_t childBegin = 0;
  uint32_t childCount = 0;

 private:
  std::shared_ptr<EffectElement> SpawnAt(EffectContext& effect, const BundleData::Spawn& entry);
  void SpawnEvent(EffectContext& effect, const std::vector<BundleData::Spawn>& entries);
  void Die(EffectContext& effect, ParticleList& list);
};

class ParticleList {
 public:
  ParticleList() = default;
  ParticleList(const ParticleList&) = delete;
  ParticleList& operator=(const ParticleList&) = delete;

  // A new particle of this emitter at the end of the list, or nullptr when the
  // list already holds capacity particles. The pointer lasts until the next Add.
  Particle* Add(const BundleData::Emitter& emitter,
                const std::shared_ptr<const ParticleFrameSource>& frameSource, size_t capacity);
  // Drops the dead, keeping the order of the others.
  void RemoveDead();
  void Clear();
  // Advances every particle by dt, in order; particles born during the pass
  // are advanced too. Kept beside Particle::Update so the per-particle step
  // is inlined into the loop.
  void UpdateAll(float dt, EffectContext& effect);

  size_t size() const { return items_.size() - head_; }
  bool empty() const { return size() == 0; }
  Particle& operator[](size_t i) { return items_[head_ + i]; }
  const Particle& operator[](size_t i) const { return items_[head_ + i]; }
  std::span<const Particle> view() const { return {items_.data() + head_, size()}; }
  std::span<Particle> view() { return {items_.data() + head_, size()}; }

  std::vector<std::shared_ptr<EffectElement>>& children() { return children_; }
  // Told by each particle as it takes children and as it dies, so that
  // frames without deaths, and lists without children, skip work.
  void NoteChildren() { ++withChildren_; }
  void NoteDeath(bool hadChildren) {
    ++deaths_;
    if (hadChildren) --withChildren_;
  }

  // Grows the arrays up front so that a steady effect of this size never allocates.
  void Reserve(size_t particles);

 private:
  void CompactWithChildren();

  // The live range is items_[head_, end): the oldest particles usually die
  // first, and dropping them only moves head_.
  std::vector<Particle> items_;
  // Keeps each particle's frame source alive; same index as items_.
  std::vector<std::shared_ptr<const ParticleFrameSource>> sources_;
  std::vector<std::shared_ptr<EffectElement>> children_;
  size_t head_ = 0;
  size_t deaths_ = 0;
  size_t withChildren_ = 0;
};

}  // namespace kestrova::player::particles
