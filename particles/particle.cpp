#include "particles/particle.h"

#include <algorithm>
#include <cmath>

namespace kestrova::player::particles {
namespace {

constexpr float kPi = 3.1415927f;
// Rates in the bundle are per frame of 1/60 s.
constexpr float kFrameSeconds = 0.0166666f;

// An eased value that stays finite when its phase has no length: a phase of
// zero (or undefined) duration is over at once and gives its end value.
inline float Ease(EaseFunction f, float t, float b, float c, float d) {
  if (!(d > 0)) return b + c;
  // The common curve without the call; the same arithmetic as Easing::Linear.
  const float v = f == &Easing::Linear ? c * t / d + b : f(t, b, c, d);
  return std::isfinite(v) ? v : b + c;
}

glm::vec4 TintColor(uint32_t rgb) {
  return glm::vec4(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                   static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                   static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f);
}

EaseFunction ParseOr(const std::string& name, const char* fallback) {
  return Easing::Parse(name.empty() ? std::string_view(fallback) : std::string_view(name));
}

}  // namespace

void Particle::Init(EffectContext& effect, ParticleList& list) {
  const BundleData::Settings& s = *settings;
  ParticleRandom& random = effect.random();

  lifetime = random.Range(s.durationMin, s.durationMax);
  startPosition = position;

  if (useGravity) {
    bounceFactor = random.Range(s.bounceFacMin, s.bounceFacMax);
    frictionFactor = 1 - random.Range(s.frictionMin, s.frictionMax);
    if (s.useMotion) {
      const float speed = random.Range(s.moveSpeedMin, s.moveSpeedMax);
      velocity = glm::vec2(std::cos(rotation), std::sin(rotation)) * speed;
    }
  } else if (s.useMotion) {
    const float distance = random.Range(s.distanceMin, s.distanceMax) * 0.8f;
    velocity = glm::vec2(std::cos(rotation), std::sin(rotation)) * distance * 0.8f;
    distanceEase = Easing::Parse(s.distanceEase);
  }

  if (s.useTint) {
    tintStartColor = TintColor(s.tintStart);
    tintEndColor = TintColor(s.tintEnd);
    tintEase = Easing::Parse(s.tintEase);
    color = tintStartColor;
  } else {
    color = glm::vec4(1, 1, 1, 1);
  }

  if (s.useAlpha) {
    alphaStart = random.Range(s.alphaStartMin, s.alphaStartMax);
    alphaChange = random.Range(s.alphaEndMin, s.alphaEndMax) - alphaStart;
    if (!s.alphaEase.empty()) alphaEase = Easing::Parse(s.alphaEase);
    if (s.fadeIn) {
      alphaMainDuration = lifetime * (1 - s.fadeInDurationFac);
      fadeInDuration = lifetime * s.fadeInDurationFac;
      fadeInEase = ParseOr(s.fadeInEase, "easeInSine");
    }
  }

  if (s.useRotation) {
    if (s.randomStartRotation && !s.align) rotation = random.Range(-kPi, kPi);
    rotationSpeed = random.Range(s.rotationSpeedMin, s.rotationSpeedMax);
    if (s.randomRotationDirection && random.Range(-1.0f, 1.0f) > 0) rotationSpeed = -rotationSpeed;
  }

  if (s.useScale) {
    if (s.uniformScale) {
      scaleXEase = scaleYEase = Easing::Parse(s.scaleEase);
      const float from = random.Range(s.scaleStartMin, s.scaleStartMax);
      scaleStart = glm::vec2(from, from);
      const float to = random.Range(s.scaleEndMin, s.scaleEndMax);
      scaleChange = glm::vec2(to - from, to - from);
    } else {
      scaleXEase = Easing::Parse(s.scaleXEase);
      scaleYEase = Easing::Parse(s.scaleYEase);
      scaleStart.x = random.Range(s.scaleXStartMin, s.scaleXStartMax);
      scaleStart.y = random.Range(s.scaleYStartMin, s.scaleYStartMax);
      scaleChange.x = random.Range(s.scaleXEndMin, s.scaleXEndMax) - scaleStart.x;
      scaleChange.y = random.Range(s.scaleYEndMin, s.scaleYEndMax) - scaleStart.y;
    }
    if (s.scaleIn) {
      scaleMainDuration = lifetime * (1 - s.scaleInDurationFac);
      scaleInDuration = lifetime * s.scaleInDurationFac;
      scaleInEase = ParseOr(s.scaleInEase, "easeInSine");
      scale = glm::vec2(0, 0);
    } else {
      scale = scaleStart;
    }
  } else {
    scale = glm::vec2(1, 1);
  }

  if (s.useSpawns) {
    SpawnEvent(effect, s.spawn.onStart);
    halfwayPending = !s.spawn.onHalfway.empty();
  }

  if (s.useChilds) {
    auto& children = list.children();
    childBegin = static_cast<uint32_t>(children.size());
    for (const auto& entry : s.childs)
      if (auto e = SpawnAt(effect, entry)) children.push_back(std::move(e));
    childCount = static_cast<uint32_t>(children.size()) - childBegin;
    if (childCount > 0) list.NoteChildren();
  }
}

void Particle::Update(float dt, EffectContext& effect, ParticleList& list) {
  // Dying in the birth update must not run the death steps a second time.
  if (dead) return;
  const BundleData::Settings& s = *settings;

  age += dt;
  if (age > lifetime) [[unlikely]] {
    Die(effect, list);
    return;
  }

  const float f = dt / kFrameSeconds;
  if (useGravity) {
    position += velocity * f;
    velocity.y += gravity * f;
    if (s.align) rotation = std::atan2(velocity.y, velocity.x);
    if (floorY > 0 && position.y > floorY) {
      position.y = floorY;
      velocity.x *= frictionFactor;
      velocity.y = -(velocity.y * bounceFactor);
      SpawnEvent(effect, s.spawn.onBounce);
      if (s.stopOnBounce) {
        Die(effect, list);
        return;
      }
    }
  } else if (s.useMotion) {
    position = startPosition + velocity * Ease(distanceEase, age, 0, 1, lifetime);
  }

  if (s.useTint) {
    const float k = std::clamp(Ease(tintEase, age, 0, 1, lifetime), 0.0f, 1.0f);
    color = tintStartColor + (tintEndColor - tintStartColor) * k;
  }

  if (s.useAlpha) {
    const EaseFunction main = alphaEase ? alphaEase : &Easing::Linear;
    if (s.fadeIn && age < fadeInDuration)
      color.a = Ease(fadeInEase, age, 0, alphaStart, fadeInDuration);
    else if (s.fadeIn)
      color.a = Ease(main, age - fadeInDuration, alphaStart, alphaChange, alphaMainDuration);
    else
      color.a = Ease(main, age, alphaStart, alphaChange, lifetime);
  }

  if (s.useRotation) rotation += f * rotationSpeed;

  if (s.useScale) {
    if (s.scaleIn && age < scaleInDuration) {
      scale.x = Ease(scaleInEase, age, 0, scaleStart.x, scaleInDuration);
      scale.y = s.uniformScale ? scale.x : Ease(scaleInEase, age, 0, scaleStart.y, scaleInDuration);
    } else {
      const float t = age - scaleInDuration;
      const float d = s.scaleIn ? scaleMainDuration : lifetime;
      scale.x = Ease(scaleXEase, t, scaleStart.x, scaleChange.x, d);
      scale.y = s.uniformScale ? scale.x : Ease(scaleYEase, t, scaleStart.y, scaleChange.y, d);
    }
  }

  if (halfwayPending && age > 0.5f) {
    halfwayPending = false;
    SpawnEvent(effect, s.spawn.onHalfway);
  }

  if (childCount > 0) {
    auto& children = list.children();
    for (uint32_t i = childBegin; i < childBegin + childCount; ++i) {
      EffectElement& child = *children[i];
      child.position = position;
      if (child.adoptRotation) child.rotation = rotation;
    }
  }
}

std::shared_ptr<EffectElement> Particle::SpawnAt(EffectContext& effect, const BundleData::Spawn& entry) {
  auto e = effect.Spawn(entry);
  if (e) {
    e->position = position;
    if (entry.adoptRotation) e->rotation += rotation;
  }
  return e;
}

void Particle::SpawnEvent(EffectContext& effect, const std::vector<BundleData::Spawn>& entries) {
  if (!settings->useSpawns) return;
  for (const auto& entry : entries) SpawnAt(effect, entry);
}

void Particle::Die(EffectContext& effect, ParticleList& list) {
  SpawnEvent(effect, settings->spawn.onComplete);
  dead = true;
  list.NoteDeath(childCount > 0);
  auto& children = list.children();
  for (uint32_t i = childBegin; i < childBegin + childCount; ++i) children[i]->done = true;
}

Particle* ParticleList::Add(const BundleData::Emitter& emitter,
                            const std::shared_ptr<const ParticleFrameSource>& frameSource, size_t capacity) {
  if (size() >= capacity) return nullptr;
  if (head_ > 0 && items_.size() == items_.capacity()) {
    // Reuse the room the dropped oldest left instead of growing.
    std::move(items_.begin() + static_cast<std::ptrdiff_t>(head_), items_.end(), items_.begin());
    std::move(sources_.begin() + static_cast<std::ptrdiff_t>(head_), sources_.end(), sources_.begin());
    items_.resize(items_.size() - head_);
    sources_.resize(sources_.size() - head_);
    head_ = 0;
  }
  Particle& p = items_.emplace_back();
  sources_.push_back(frameSource);
  p.settings = &emitter.particleSettings;
  p.gravity = emitter.gravity;
  p.useGravity = emitter.useGravity;
  p.floorY = emitter.useFloor ? emitter.floorY : -1.0f;
  p.frameSource = frameSource.get();
  p.childBegin = static_cast<uint32_t>(children_.size());
  return &p;
}

void ParticleList::UpdateAll(float dt, EffectContext& effect) {
  for (size_t i = 0; i < size(); ++i) items_[head_ + i].Update(dt, effect, *this);
}

void ParticleList::RemoveDead() {
  if (deaths_ == 0) return;
  deaths_ = 0;
  if (withChildren_ > 0) {
    CompactWithChildren();
    return;
  }
  children_.clear();  // no live particle holds any

  while (head_ < items_.size() && items_[head_].dead) sources_[head_++].reset();
  const size_t end = items_.size();
  if (head_ == end) {
    Clear();
    return;
  }
  size_t first = head_;
  while (first < end && !items_[first].dead) ++first;
  if (first == end) return;
  size_t last = end - 1;
  while (!items_[last].dead) --last;

  if (last + 1 - head_ < end - first) {
    // Fewer survivors before the last death than after the first: move the
    // older ones up towards the newer ones.
    size_t out = last + 1;
    for (size_t i = last + 1; i-- > head_;) {
      if (items_[i].dead) {
        sources_[i].reset();
        continue;
      }
      if (--out != i) {
        items_[out] = items_[i];
        sources_[out] = std::move(sources_[i]);
      }
    }
    head_ = out;
  } else {
    size_t out = first;
    for (size_t i = first; i < end; ++i) {
      if (items_[i].dead) continue;
      items_[out] = items_[i];
      sources_[out] = std::move(sources_[i]);
      ++out;
    }
    items_.resize(out);
    sources_.resize(out);
  }
}

void ParticleList::CompactWithChildren() {
  // Children ranges rise with the particle order, so both arrays compact
  // forward together.
  size_t out = head_;
  uint32_t childOut = 0;
  for (size_t i = head_; i < items_.size(); ++i) {
    Particle& p = items_[i];
    if (p.dead) continue;
    if (p.childCount > 0 && p.childBegin != childOut)
      for (uint32_t k = 0; k < p.childCount; ++k) children_[childOut + k] = std::move(children_[p.childBegin + k]);
    p.childBegin = childOut;
    childOut += p.childCount;
    if (out != i) {
      items_[out] = p;
      sources_[out] = std::move(sources_[i]);
    }
    ++out;
  }
  items_.resize(out);
  sources_.resize(out);
  children_.resize(childOut);
}

void ParticleList::Clear() {
  items_.clear();
  sources_.clear();
  children_.clear();
  head_ = 0;
  deaths_ = 0;
  withChildren_ = 0;
}

void ParticleList::Reserve(size_t particles) {
  items_.reserve(particles);
  sources_.reserve(particles);
}

}  // namespace kestrova::player::particles
