/*
 * Carries an effect's particles from birth to removal over parallel arrays. Add appends a particle
 * with neutral values, Init then draws its start values, the update methods advance it, and
 * RemoveDead takes its slot away. The pass works from a copy of the constants that FindKind has
 * prepared, using the lanes where the kind allows it and one particle at a time otherwise. A death
 * only sets a flag and widens a range, so indices hold for the whole pass. Public methods count
 * from the oldest live particle and the inner ones from the start of the arrays, the difference
 * being head_. A spawn may move the arrays, so pointers and references into them must be taken
 * again afterwards.
 */
#include "particles/particle.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "platform/core/random.h"

namespace kestrova::player::particles {
namespace {

constexpr float kPi = 3.1415927f;
// Reads the colour as 0xRRGGBB with alpha fixed at 1, so 0xFF8000 gives about (1, 0.502, 0, 1). As
// both ends of a tint have alpha 1, the tint's change in alpha is 0.
glm::vec4 TintColor(uint32_t rgb) {
  return glm::vec4(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                   static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                   static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f);
}

// The fallback serves only an empty name; any other name goes to Parse as it is.
EaseFunction ParseOr(const std::string& name, const char* fallback) {
  return Easing::Parse(name.empty() ? std::string_view(fallback) : std::string_view(name));
}

}  // namespace

size_t ParticleList::Add(const BundleData::Emitter& emitter,
                         const std::shared_ptr<const ParticleFrameSource>& frameSource, size_t capacity,
                         const ParticlePlacement& placement) {
  // Dead particles not yet removed still count towards capacity.
  if (size() >= capacity) return kNone;
  // Shifting the arrays changes absolute indices, which UpdateRun and UpdateEach hold during a
  // pass, so it is held back while updating_ is set. The arrays then simply grow.
  if (head_ > 0 && !updating_ && age_.size() == age_.capacity()) {
    // Reuse the room the dropped oldest left instead of growing.
    EachArray([this](auto& v) {
      std::move(v.begin() + static_cast<std::ptrdiff_t>(head_), v.end(), v.begin());
      v.resize(v.size() - head_);
    });
    // The range of deaths is kept in absolute indices and has to shift with the arrays. The min
    // stops an index left over from an earlier frame, possibly below head_, from wrapping round.
    firstDeath_ -= std::min(firstDeath_, head_);
    lastDeath_ -= std::min(lastDeath_, head_);
    head_ = 0;
    // Room for at least as many births as there are live particles: a
    // long-running effect then moves its arrays about once per lifetime of
    // its particles, not every few frames (or every birth, when only a few
    // had died). Half as much again, so a live count that wavers a little
    // does not grow the arrays at every move.
    if (age_.capacity() < 2 * age_.size()) Reserve(age_.size() * 5 / 2);
  }
  // FindKind returns a new kind with no users, so the count is raised here, once per particle, and
  // Release lowers it once per removal.
  const uint32_t kind = FindKind(emitter, frameSource);
  ++kinds_[kind].users;
  age_.push_back(0);
  lifetime_.push_back(0);
  position_.push_back(placement.position);
  velocity_.push_back(glm::vec2(0, 0));
  rotation_.push_back(placement.rotation);
  color_.push_back(glm::vec4(0, 0, 0, 0));
  scale_.push_back(glm::vec2(0, 0));
  alphaStart_.push_back(0);
  alphaChange_.push_back(0);
  scaleStartX_.push_back(0);
  scaleStartY_.push_back(0);
  scaleChangeX_.push_back(0);
  scaleChangeY_.push_back(0);
  startPosition_.push_back(glm::vec2(0, 0));
  rotationSpeed_.push_back(0);
  dead_.push_back(0);
  kind_.push_back(kind);
  // A bare pointer is enough because the kind shares ownership of the frame source until its last
  // particle is released.
  source_.push_back(frameSource.get());
  blend_.push_back(emitter.particleSettings.blendMode == 0 ? 1.0f : 0.0f);
  bounce_.push_back(glm::vec2(0, 0));
  Cold cold;
  // Even a particle without followers starts at the end of children_, which keeps the ranges
  // rising in particle order.
  cold.childBegin = static_cast<uint32_t>(children_.size());
  cold_.push_back(cold);
  return size() - 1;
}

// A kind is identified by the address of the emitter and by its frame source, so the emitter must
// stay in place while its particles live. Settings are read once, when the kind is made; later
// changes to the emitter's eases or tints do not reach a kind in use.
uint32_t ParticleList::FindKind(const BundleData::Emitter& emitter,
                                const std::shared_ptr<const ParticleFrameSource>& source) {
  auto same = [&](const Kind& k) { return k.emitter == &emitter && k.frameSource == source; };
  // Births tend to come from the same emitter in a row, so the last answer is tried first. The
  // bounds check covers the time after Clear, when lastKind_ is 0 and kinds_ is empty. Freed
  // entries cannot match, as their emitter is null.
  if (lastKind_ < kinds_.size() && same(kinds_[lastKind_])) return lastKind_;
  for (uint32_t i = 0; i < kinds_.size(); ++i)
    if (same(kinds_[i])) return lastKind_ = i;

  uint32_t id;
  if (!freeKinds_.empty()) {
    id = freeKinds_.back();
    freeKinds_.pop_back();
  } else {
    id = static_cast<uint32_t>(kinds_.size());
    kinds_.emplace_back();
  }
  Kind& kind = kinds_[id];
  kind.emitter = &emitter;
  kind.frameSource = source;
  kind.users = 0;

  const BundleData::Settings& s = emitter.particleSettings;
  KindConstants k;
  k.useGravity = emitter.useGravity;
  k.gravity = emitter.gravity;
  // UpdateEach looks for a floor only when floorY is above 0, so -1 stands for no floor.
  k.floorY = emitter.useFloor ? emitter.floorY : -1.0f;
  k.align = s.align;
  k.useMotion = s.useMotion;
  if (!k.useGravity && s.useMotion) k.distanceEase = Easing::Parse(s.distanceEase);
  k.useTint = s.useTint;
  if (s.useTint) {
    k.tintStart = TintColor(s.tintStart);
    k.tintChange = TintColor(s.tintEnd) - k.tintStart;
    k.tintEase = Easing::Parse(s.tintEase);
  }
  k.useAlpha = s.useAlpha;
  if (s.useAlpha) {
    k.alphaEase = s.alphaEase.empty() ? &Easing::Linear : Easing::Parse(s.alphaEase);
    k.fadeIn = s.fadeIn;
    if (s.fadeIn) {
      k.fadeInFac = s.fadeInDurationFac;
      // The rest of the life after the fade in: with a factor of 0.25, the main alpha curve gets
      // 0.75 of the lifetime.
      k.alphaMainFac = 1 - s.fadeInDurationFac;
      k.fadeInEase = ParseOr(s.fadeInEase, "easeInSine");
    }
  }
  k.useRotation = s.useRotation;
  k.useScale = s.useScale;
  if (s.useScale) {
    k.uniformScale = s.uniformScale;
    if (s.uniformScale) {
      k.scaleXEase = k.scaleYEase = Easing::Parse(s.scaleEase);
    } else {
      k.scaleXEase = Easing::Parse(s.scaleXEase);
      k.scaleYEase = Easing::Parse(s.scaleYEase);
    }
    k.scaleIn = s.scaleIn;
    if (s.scaleIn) {
      k.scaleInFac = s.scaleInDurationFac;
      k.scaleMainFac = 1 - s.scaleInDurationFac;
      k.scaleInEase = ParseOr(s.scaleInEase, "easeInSine");
    }
  }
  k.halfway = s.useSpawns && !s.spawn.onHalfway.empty();
  k.useChilds = s.useChilds;
  auto linear = [](EaseFunction e) { return e == &Easing::Linear; };
  // The lanes take only kinds whose main curves are linear and which have no alignment, eased
  // motion, halfway spawn or followers. A new feature that the lanes do not handle has to be
  // excluded here, or its particles will skip it.
  k.lanes = !k.align && !(k.useMotion && !k.useGravity) && !k.halfway && !k.useChilds &&
            (!k.useTint || linear(k.tintEase)) && (!k.useAlpha || linear(k.alphaEase)) &&
            (!k.useScale || (linear(k.scaleXEase) && (k.uniformScale || linear(k.scaleYEase))));
  k.fadeInSine = k.fadeInEase == &Easing::EaseInSine;
  k.scaleInSine = k.scaleInEase == &Easing::EaseInSine;
  // Quiet means that the event starts no spawn and ends no life, so it needs nothing beyond the
  // particle's own arrays.
  k.quietBounce = !(s.useSpawns && !s.spawn.onBounce.empty()) && !s.stopOnBounce;
  k.quietDeath = !(s.useSpawns && !s.spawn.onComplete.empty()) && !s.useChilds;
  // Replaces the constants as a whole, so a reused slot keeps nothing from the emitter that had it
  // before.
  kind.hot = k;
  return lastKind_ = id;
}

// Frees the slot with its last particle. The entry stays in kinds_, because erasing it would shift
// the ids stored in kind_.
void ParticleList::Release(uint32_t id) {
  Kind& kind = kinds_[id];
  if (--kind.users > 0) return;
  kind.emitter = nullptr;
  kind.frameSource.reset();
  freeKinds_.push_back(id);
}

namespace {

// Draws straight from the shared seeded generator: the same values as its
// ParticleRandom, inlined.
struct SeededDraw {
  platform::SeededRandom& source;
  float Range(float a, float b) { return platform::Random::RangeOf(source.NextUnit(), a, b); }
};

}  // namespace

// Must follow Add, whose position and rotation it reads. The draws come first, so whatever spawns
// at the start sees the finished position and rotation.
void ParticleList::Init(size_t i, EffectContext& effect, const glm::vec2* heading) {
  const size_t at = head_ + i;
  ParticleRandom& random = effect.random();
  if (platform::SeededRandom* seeded = random.seeded()) {
    SeededDraw draw{*seeded};
    InitWith(at, draw, heading);
  } else {
    InitWith(at, random, heading);
  }
  // Refers to the emitter's own data and not to the kind entry, so it stays valid when a spawn
  // makes kinds_ grow.
  const BundleData::Settings& s = kinds_[kind_[at]].emitter->particleSettings;

  if (s.useSpawns) {
    SpawnEvent(at, effect, s.spawn.onStart);
    cold_[at].halfwayPending = !s.spawn.onHalfway.empty();
  }

  if (s.useChilds) {
    // Taken after the start spawns, just before the followers are appended. CompactWithChildren
    // relies on ranges that rise with particle order, so particles with followers must be
    // initialised in the order they were added.
    const auto begin = static_cast<uint32_t>(children_.size());
    for (const auto& entry : s.childs)
      if (auto e = SpawnAt(at, effect, entry)) children_.push_back(std::move(e));
    cold_[at].childBegin = begin;
    // Counts what was really appended, since an entry that spawned nothing is skipped.
    cold_[at].childCount = static_cast<uint32_t>(children_.size()) - begin;
    if (cold_[at].childCount > 0) ++withChildren_;
  }
}

// The order of the draws is part of the result: adding, removing or swapping one changes every
// later value of a seeded effect. Switched off features draw nothing.
template <class Draw>
void ParticleList::InitWith(size_t at, Draw& random, const glm::vec2* heading) {
  const BundleData::Settings& s = kinds_[kind_[at]].emitter->particleSettings;
  const bool useGravity = kinds_[kind_[at]].hot.useGravity;

  const float lifetime = random.Range(s.durationMin, s.durationMax);
  lifetime_[at] = lifetime;
  startPosition_[at] = position_[at];

  if (useGravity) {
    const float bounce = random.Range(s.bounceFacMin, s.bounceFacMax);
    // Stores the share of sideways speed that is kept, so a drawn friction of 0.2 becomes 0.8.
    bounce_[at] = glm::vec2(1 - random.Range(s.frictionMin, s.frictionMax), bounce);
    if (s.useMotion) {
      const float speed = random.Range(s.moveSpeedMin, s.moveSpeedMax);
      velocity_[at] = (heading ? *heading : glm::vec2(std::cos(rotation_[at]), std::sin(rotation_[at]))) * speed;
    }
  } else if (s.useMotion) {
    const float distance = random.Range(s.distanceMin, s.distanceMax) * 0.8f;
    // Without gravity this is the whole path of the particle's life and not a speed. Both factors
    // apply, so a drawn distance of 100 gives a path of 64.
    velocity_[at] = (heading ? *heading : glm::vec2(std::cos(rotation_[at]), std::sin(rotation_[at]))) * distance * 0.8f;
  }

  color_[at] = s.useTint ? kinds_[kind_[at]].hot.tintStart : glm::vec4(1, 1, 1, 1);

  if (s.useAlpha) {
    const float start = random.Range(s.alphaStartMin, s.alphaStartMax);
    alphaStart_[at] = start;
    alphaChange_[at] = random.Range(s.alphaEndMin, s.alphaEndMax) - start;
  }

  if (s.useRotation) {
    // Comes after the velocity, which still needs the direction the shape left in rotation_.
    // Aligned particles keep that direction.
    if (s.randomStartRotation && !s.align) rotation_[at] = random.Range(-kPi, kPi);
    float speed = random.Range(s.rotationSpeedMin, s.rotationSpeedMax);
    if (s.randomRotationDirection && random.Range(-1.0f, 1.0f) > 0) speed = -speed;
    rotationSpeed_[at] = speed;
  }

  if (s.useScale) {
    glm::vec2 start, change;
    if (s.uniformScale) {
      const float from = random.Range(s.scaleStartMin, s.scaleStartMax);
      start = glm::vec2(from, from);
      const float to = random.Range(s.scaleEndMin, s.scaleEndMax);
      // The curves take a start and a change, not an end: from 0.5 to 2 is stored as 0.5 and 1.5.
      change = glm::vec2(to - from, to - from);
    } else {
      start.x = random.Range(s.scaleXStartMin, s.scaleXStartMax);
      start.y = random.Range(s.scaleYStartMin, s.scaleYStartMax);
      change.x = random.Range(s.scaleXEndMin, s.scaleXEndMax) - start.x;
      change.y = random.Range(s.scaleYEndMin, s.scaleYEndMax) - start.y;
    }
    scaleStartX_[at] = start.x;
    scaleStartY_[at] = start.y;
    scaleChangeX_[at] = change.x;
    scaleChangeY_[at] = change.y;
    // A particle that scales in begins at size 0, matching the start of its scale in curve, so it
    // does not flash at full size before its first update.
    scale_[at] = s.scaleIn ? glm::vec2(0, 0) : start;
  } else {
    scale_[at] = glm::vec2(1, 1);
  }
}

void ParticleList::Update(size_t i, float dt, EffectContext& effect) {
  UpdateRun(head_ + i, head_ + i + 1, dt, effect);
}

void ParticleList::UpdateRange(size_t from, size_t to, float dt, EffectContext& effect) {
  // UpdateRun reads the kind of the first particle, so an empty range must not reach it.
  if (from < to) UpdateRun(head_ + from, head_ + to, dt, effect);
}

void ParticleList::UpdateAll(float dt, EffectContext& effect) {
  updating_ = true;
  if (kinds_.size() - freeKinds_.size() == 1) {
    // One emitter's particles only: one run, without looking at each kind.
    if (head_ < age_.size()) UpdateRun(head_, age_.size(), dt, effect);
    updating_ = false;
    return;
  }
  // Splits the list into runs of neighbours of one kind, keeping the order: kinds 0 0 1 1 0 make
  // three runs.
  for (size_t i = head_; i < age_.size();) {
    const uint32_t kind = kind_[i];
    size_t end = i + 1;
    while (end < age_.size() && kind_[end] == kind) ++end;
    UpdateRun(i, end, dt, effect);
    i = end;
  }
  updating_ = false;
}

// The kind of the first particle is applied to the whole range, so callers must pass particles of
// one kind only. The copy also outlives a spawn that adds a kind and moves kinds_.
void ParticleList::UpdateRun(size_t from, size_t to, float dt, EffectContext& effect) {
  // A copy: the stores of the pass cannot make the compiler read it again.
  const KindConstants k = kinds_[kind_[from]].hot;
  size_t i = from;
  if (k.lanes) {
    // In chunks: the lanes' pass first, then one at a time those it left,
    // in order. Only the latter die, spawn or bounce with events, and a
    // spawn may move the arrays, so each chunk takes their addresses anew.
    uint32_t slow[kParticleLaneChunk];
    while (i < to) {
      const size_t end = std::min(to, i + kParticleLaneChunk);
      size_t count = 0;
      const size_t reached = AdvanceParticleLanes(LaneArrays(), i, end, dt, k, slow, count);
      // The entries of slow are offsets from i. With 3, 4, 5 and 9, the calls cover i + 3 up to i
      // + 6, then i + 9 alone.
      for (size_t s = 0; s < count;) {
        // Neighbours together: the oldest usually die side by side.
        size_t last = s;
        while (last + 1 < count && slow[last + 1] == slow[last] + 1) ++last;
        UpdateEach(i + slow[s], i + slow[last] + 1, dt, k, effect);
        s = last + 1;
      }
      // The lanes may stop before the end of the chunk; everything from there on goes through
      // UpdateEach below.
      if (reached != end) {
        i = reached;
        break;
      }
      i = end;
    }
  }
  // Takes the whole run when the kind has no lanes, and nothing when the lanes reached the end, as
  // i then equals to.
  UpdateEach(i, to, dt, k, effect);
}

ParticleLaneArrays ParticleList::LaneArrays() {
  return {age_.data(),          lifetime_.data(),     position_.data(),     velocity_.data(),
          rotation_.data(),     color_.data(),        scale_.data(),        alphaStart_.data(),
          alphaChange_.data(),  scaleStartX_.data(),  scaleStartY_.data(),  scaleChangeX_.data(),
          scaleChangeY_.data(), rotationSpeed_.data(), bounce_.data(),      dead_.data()};
}

// Takes each particle through age, movement, colour, rotation, scale, halfway spawn and followers,
// in that order. Followers come last so that they get this frame's position and rotation.
void ParticleList::UpdateEach(size_t from, size_t to, float dt, const KindConstants& k, EffectContext& effect) {
  // Local array pointers, so that stores do not make the compiler read them
  // again for every particle. The rare steps may spawn, so the pointers are
  // taken again after them.
  const float f = dt / kFrameSeconds;
  float* ages;
  const float* lifetimes;
  glm::vec2* positions;
  glm::vec2* velocities;
  float* rotations;
  glm::vec4* colors;
  glm::vec2* scales;
  const float *alphaStart, *alphaChange, *scaleStartX, *scaleStartY, *scaleChangeX, *scaleChangeY;
  const uint8_t* dead;
  auto refresh = [&] {
    ages = age_.data();
    lifetimes = lifetime_.data();
    positions = position_.data();
    velocities = velocity_.data();
    rotations = rotation_.data();
    colors = color_.data();
    scales = scale_.data();
    alphaStart = alphaStart_.data();
    alphaChange = alphaChange_.data();
    scaleStartX = scaleStartX_.data();
    scaleStartY = scaleStartY_.data();
    scaleChangeX = scaleChangeX_.data();
    scaleChangeY = scaleChangeY_.data();
    dead = dead_.data();
  };
  refresh();

  for (size_t i = from; i < to; ++i) {
    // Dying in the birth update must not run the death steps a second time.
    if (dead[i]) continue;
    const float age = ages[i] + dt;
    ages[i] = age;
    const float life = lifetimes[i];
    // A particle whose age equals its lifetime still gets this update and so reaches the end of
    // its curves; it dies on the next one with a positive dt.
    if (age > life) [[unlikely]] {
      if (k.quietDeath) {
        // Changes no array's size, so the local pointers stay good without a refresh.
        MarkDead(i);
        continue;
      }
      Die(i, effect);
      refresh();
      continue;
    }

    if (k.useGravity) {
      glm::vec2 velocity = velocities[i];
      // Moves with the velocity from before this step's gravity. From rest, with gravity 0.5 and f
      // 1, the first step moves 0 and the second 0.5.
      const glm::vec2 position = positions[i] + velocity * f;
      velocity.y += k.gravity * f;
      // Stored before the floor test because Bounce works on the arrays and not on these locals.
      positions[i] = position;
      velocities[i] = velocity;
      if (k.align) rotations[i] = std::atan2(velocity.y, velocity.x);
      if (k.floorY > 0 && position.y > k.floorY) [[unlikely]] {
        const bool died = Bounce(i, effect);
        refresh();
        if (died) continue;
      }
    } else if (k.useMotion) {
      // Placed afresh from the start position each time, so rounding does not build up: a path of
      // 64 at ease 0.5 is 32 from the start.
      positions[i] = startPosition_[i] + velocities[i] * ParticleEase(k.distanceEase, age, 0, 1, life);
    }

    if (k.useTint || k.useAlpha) {
      glm::vec4 color = colors[i];
      if (k.useTint) {
        // Eases may overshoot 0 to 1; the clamp keeps the colour between the two tints.
        const float t = std::clamp(ParticleEase(k.tintEase, age, 0, 1, life), 0.0f, 1.0f);
        color = k.tintStart + k.tintChange * t;
      }
      if (k.useAlpha) {
        if (k.fadeIn) {
          // With a life of 2 and a factor of 0.25, alpha rises from 0 to its start value over 0.5,
          // then runs its main curve over the other 1.5.
          const float fadeInDuration = life * k.fadeInFac;
          if (age < fadeInDuration)
            color.a = ParticleEase(k.fadeInEase, age, 0, alphaStart[i], fadeInDuration);
          else
            color.a = ParticleEase(k.alphaEase, age - fadeInDuration, alphaStart[i], alphaChange[i],
                                   life * k.alphaMainFac);
        } else {
          color.a = ParticleEase(k.alphaEase, age, alphaStart[i], alphaChange[i], life);
        }
      }
      colors[i] = color;
    }

    if (k.useRotation) rotations[i] += f * rotationSpeed_[i];

    if (k.useScale) {
      glm::vec2 scale;
      // The scale splits its life as the alpha does; without a scale in, the first part is 0 long
      // and the main curve has it all.
      const float scaleInDuration = k.scaleIn ? life * k.scaleInFac : 0.0f;
      if (k.scaleIn && age < scaleInDuration) {
        scale.x = ParticleEase(k.scaleInEase, age, 0, scaleStartX[i], scaleInDuration);
        scale.y = k.uniformScale ? scale.x : ParticleEase(k.scaleInEase, age, 0, scaleStartY[i], scaleInDuration);
      } else {
        const float t = age - scaleInDuration;
        const float d = k.scaleIn ? life * k.scaleMainFac : life;
        scale.x = ParticleEase(k.scaleXEase, t, scaleStartX[i], scaleChangeX[i], d);
        scale.y = k.uniformScale ? scale.x : ParticleEase(k.scaleYEase, t, scaleStartY[i], scaleChangeY[i], d);
      }
      scales[i] = scale;
    }

    if (k.halfway && cold_[i].halfwayPending && age > 0.5f) {
      Halfway(i, effect);
      refresh();
    }

    if (k.useChilds && cold_[i].childCount > 0) MoveChildren(i);
  }
}

// The first death since the last removal resets the range, so old bounds need no clearing. Must
// run once per particle, or deaths_ counts it twice.
void ParticleList::MarkDead(size_t at) {
  dead_[at] = 1;
  firstDeath_ = deaths_ == 0 ? at : std::min(firstDeath_, at);
  lastDeath_ = deaths_ == 0 ? at : std::max(lastDeath_, at);
  ++deaths_;
}

// Spawns while the particle's final position and rotation are still in place, then marks it and
// tells its followers they are done.
void ParticleList::Die(size_t at, EffectContext& effect) {
  SpawnEvent(at, effect, kinds_[kind_[at]].emitter->particleSettings.spawn.onComplete);
  MarkDead(at);
  // Taken only after the spawn, which may have moved cold_.
  const Cold& c = cold_[at];
  if (c.childCount > 0) --withChildren_;
  for (uint32_t i = c.childBegin; i < c.childBegin + c.childCount; ++i) children_[i]->done = true;
}

// Puts the particle on the floor first, so whatever spawns starts there. A velocity of (4, 10)
// with factors (0.8, 0.5) becomes (3.2, -5). Returns true when the bounce ended the particle, and
// the caller must then skip its remaining steps.
bool ParticleList::Bounce(size_t at, EffectContext& effect) {
  const Kind& kind = kinds_[kind_[at]];
  position_[at].y = kind.hot.floorY;
  velocity_[at].x *= bounce_[at].x;
  velocity_[at].y = -(velocity_[at].y * bounce_[at].y);
  // Bound to the emitter's data, so it can still be read after the spawn, when kind may no longer
  // be valid.
  const BundleData::Settings& s = kind.emitter->particleSettings;
  SpawnEvent(at, effect, s.spawn.onBounce);
  if (s.stopOnBounce) {
    Die(at, effect);
    return true;
  }
  return false;
}

void ParticleList::Halfway(size_t at, EffectContext& effect) {
  // Cleared first, so the event happens once per particle.
  cold_[at].halfwayPending = false;
  SpawnEvent(at, effect, kinds_[kind_[at]].emitter->particleSettings.spawn.onHalfway);
}

void ParticleList::MoveChildren(size_t at) {
  const Cold& c = cold_[at];
  for (uint32_t i = c.childBegin; i < c.childBegin + c.childCount; ++i) {
    EffectElement& child = *children_[i];
    child.position = position_[at];
    if (child.adoptRotation) child.rotation = rotation_[at];
  }
}

std::shared_ptr<EffectElement> ParticleList::SpawnAt(size_t at, EffectContext& effect,
                                                     const BundleData::Spawn& entry) {
  auto e = effect.Spawn(entry);
  if (e) {
    e->position = position_[at];
    // Adds to the rotation the element came with, whereas MoveChildren replaces it.
    if (entry.adoptRotation) e->rotation += rotation_[at];
  }
  return e;
}

void ParticleList::SpawnEvent(size_t at, EffectContext& effect, const std::vector<BundleData::Spawn>& entries) {
  // The useSpawns switch overrules the lists, so callers may pass one without checking it.
  if (!kinds_[kind_[at]].emitter->particleSettings.useSpawns) return;
  for (const auto& entry : entries) SpawnAt(at, effect, entry);
}

// Copies every array's entry, follower range included, but leaves children_ alone. The old slot
// stays filled, so the caller has to drop or overwrite it.
void ParticleList::MoveParticle(size_t from, size_t to) {
  EachArray([from, to](auto& v) { v[to] = v[from]; });
}

// The spans point into the arrays, so they last only until particles are added or removed.
// Particles that died since the last RemoveDead are still in them.
ParticleView ParticleList::view() const {
  ParticleView v;
  v.position = positions();
  v.scale = scales();
  v.rotation = Live(rotation_);
  v.color = colors();
  v.age = ages();
  v.frameSource = Live(source_);
  v.blend = Live(blend_);
  return v;
}

// Drops dead particles at the front by moving head_, then closes the remaining gaps from whichever
// side has less to move. Each dead particle's kind is released exactly once along the way.
void ParticleList::RemoveDead() {
  if (deaths_ == 0) return;
  deaths_ = 0;
  if (withChildren_ > 0) {
    CompactWithChildren();
    return;
  }
  children_.clear();  // no live particle holds any

  const size_t end = age_.size();
  while (head_ < end && dead_[head_]) Release(kind_[head_++]);
  if (head_ == end) {
    Clear();
    return;
  }
  // Only the range the deaths were in needs looking at.
  if (head_ > lastDeath_) return;
  // An old firstDeath_ may lie among those just dropped, hence the max. The search for the next
  // dead one needs no bounds check, since lastDeath_ is dead and not below head_.
  size_t first = std::max(head_, firstDeath_);
  while (!dead_[first]) ++first;
  const size_t last = lastDeath_;

  // With 100 particles and deaths at 10 and 20, 21 is less than 90, so the 19 older survivors move
  // up and head_ becomes 2. With deaths at 80 and 90, the newer side moves down and the size
  // becomes 98.
  if (last + 1 - head_ < end - first) {
    // Fewer survivors before the last death than after the first: move the
    // older ones up towards the newer ones.
    size_t out = last + 1;
    for (size_t i = last + 1; i-- > head_;) {
      if (dead_[i]) {
        Release(kind_[i]);
        continue;
      }
      // Going from the back, out never falls below i, so no survivor is overwritten before it has
      // been moved.
      if (--out != i) MoveParticle(i, out);
    }
    head_ = out;
  } else {
    size_t out = first;
    for (size_t i = first; i < end; ++i) {
      if (dead_[i]) {
        Release(kind_[i]);
        continue;
      }
      MoveParticle(i, out);
      ++out;
    }
    EachArray([out](auto& v) { v.resize(out); });
  }
}

// Used while a live particle has followers. If a dead particle held entries 0 and 1 and the next
// one holds 2 to 4, those move to 0 to 2 and children_ shrinks to 3.
void ParticleList::CompactWithChildren() {
  // Children ranges rise with the particle order, so both arrays compact
  // forward together.
  size_t out = head_;
  uint32_t childOut = 0;
  const size_t end = age_.size();
  for (size_t i = head_; i < end; ++i) {
    if (dead_[i]) {
      Release(kind_[i]);
      continue;
    }
    Cold& c = cold_[i];
    if (c.childCount > 0 && c.childBegin != childOut)
      for (uint32_t k = 0; k < c.childCount; ++k) children_[childOut + k] = std::move(children_[c.childBegin + k]);
    // Set before MoveParticle, which copies the range along with the rest. Survivors without
    // followers get a new start too, so no outdated one remains.
    c.childBegin = childOut;
    childOut += c.childCount;
    if (out != i) MoveParticle(i, out);
    ++out;
  }
  EachArray([out](auto& v) { v.resize(out); });
  children_.resize(childOut);
  if (head_ == out) Clear();
}

// The arrays keep their memory for the next births. Clearing kinds_ lets go of the frame sources
// and makes earlier kind ids meaningless. Followers are released without being marked done.
void ParticleList::Clear() {
  EachArray([](auto& v) { v.clear(); });
  children_.clear();
  kinds_.clear();
  freeKinds_.clear();
  lastKind_ = 0;
  head_ = 0;
  deaths_ = 0;
  withChildren_ = 0;
}

// Counts slots from the start of the arrays, so those before head_ use up part of the room.
void ParticleList::Reserve(size_t particles) {
  EachArray([particles](auto& v) { v.reserve(particles); });
}

}  // namespace kestrova::player::particles
