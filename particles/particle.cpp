#include "particles/particle.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "particles/fast_trig.h"
#include "platform/core/random.h"

namespace kestrova::player::particles {
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
// Rates in the bundle are per frame of 1/60 s.
constexpr float kFrameSeconds = 0.0166666f;

// An eased value that stays finite when its phase has no length: a phase of
// zero (or undefined) duration is over at once and gives its end value.
inline float Ease(EaseFunction f, float t, float b, float c, float d) {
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

glm::vec4 TintColor(uint32_t rgb) {
  return glm::vec4(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                   static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                   static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f);
}

EaseFunction ParseOr(const std::string& name, const char* fallback) {
  return Easing::Parse(name.empty() ? std::string_view(fallback) : std::string_view(name));
}

}  // namespace

size_t ParticleList::Add(const BundleData::Emitter& emitter,
                         const std::shared_ptr<const ParticleFrameSource>& frameSource, size_t capacity,
                         const ParticlePlacement& placement) {
  if (size() >= capacity) return kNone;
  if (head_ > 0 && !updating_ && age_.size() == age_.capacity()) {
    // Reuse the room the dropped oldest left instead of growing.
    EachArray([this](auto& v) {
      std::move(v.begin() + static_cast<std::ptrdiff_t>(head_), v.end(), v.begin());
      v.resize(v.size() - head_);
    });
    firstDeath_ -= std::min(firstDeath_, head_);
    lastDeath_ -= std::min(lastDeath_, head_);
    head_ = 0;
  }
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
  source_.push_back(frameSource.get());
  blend_.push_back(emitter.particleSettings.blendMode == 0 ? 1.0f : 0.0f);
  Cold cold;
  cold.childBegin = static_cast<uint32_t>(children_.size());
  cold_.push_back(cold);
  return size() - 1;
}

uint32_t ParticleList::FindKind(const BundleData::Emitter& emitter,
                                const std::shared_ptr<const ParticleFrameSource>& source) {
  auto same = [&](const Kind& k) { return k.emitter == &emitter && k.frameSource == source; };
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
  k.quads = !k.align && !(k.useMotion && !k.useGravity) && !k.halfway && !k.useChilds &&
            (!k.useTint || linear(k.tintEase)) && (!k.useAlpha || linear(k.alphaEase)) &&
            (!k.useScale || (linear(k.scaleXEase) && (k.uniformScale || linear(k.scaleYEase))));
  k.fadeInSine = k.fadeInEase == &Easing::EaseInSine;
  k.scaleInSine = k.scaleInEase == &Easing::EaseInSine;
  k.quietBounce = !(s.useSpawns && !s.spawn.onBounce.empty()) && !s.stopOnBounce;
  kind.hot = k;
  return lastKind_ = id;
}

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

void ParticleList::Init(size_t i, EffectContext& effect) {
  const size_t at = head_ + i;
  ParticleRandom& random = effect.random();
  if (platform::SeededRandom* seeded = random.seeded()) {
    SeededDraw draw{*seeded};
    InitWith(at, draw);
  } else {
    InitWith(at, random);
  }
  const BundleData::Settings& s = kinds_[kind_[at]].emitter->particleSettings;

  if (s.useSpawns) {
    SpawnEvent(at, effect, s.spawn.onStart);
    cold_[at].halfwayPending = !s.spawn.onHalfway.empty();
  }

  if (s.useChilds) {
    const auto begin = static_cast<uint32_t>(children_.size());
    for (const auto& entry : s.childs)
      if (auto e = SpawnAt(at, effect, entry)) children_.push_back(std::move(e));
    cold_[at].childBegin = begin;
    cold_[at].childCount = static_cast<uint32_t>(children_.size()) - begin;
    if (cold_[at].childCount > 0) ++withChildren_;
  }
}

template <class Draw>
void ParticleList::InitWith(size_t at, Draw& random) {
  const BundleData::Settings& s = kinds_[kind_[at]].emitter->particleSettings;
  const bool useGravity = kinds_[kind_[at]].hot.useGravity;

  const float lifetime = random.Range(s.durationMin, s.durationMax);
  lifetime_[at] = lifetime;
  startPosition_[at] = position_[at];

  if (useGravity) {
    cold_[at].bounceFactor = random.Range(s.bounceFacMin, s.bounceFacMax);
    cold_[at].frictionFactor = 1 - random.Range(s.frictionMin, s.frictionMax);
    if (s.useMotion) {
      const float speed = random.Range(s.moveSpeedMin, s.moveSpeedMax);
      velocity_[at] = glm::vec2(std::cos(rotation_[at]), std::sin(rotation_[at])) * speed;
    }
  } else if (s.useMotion) {
    const float distance = random.Range(s.distanceMin, s.distanceMax) * 0.8f;
    velocity_[at] = glm::vec2(std::cos(rotation_[at]), std::sin(rotation_[at])) * distance * 0.8f;
  }

  color_[at] = s.useTint ? kinds_[kind_[at]].hot.tintStart : glm::vec4(1, 1, 1, 1);

  if (s.useAlpha) {
    const float start = random.Range(s.alphaStartMin, s.alphaStartMax);
    alphaStart_[at] = start;
    alphaChange_[at] = random.Range(s.alphaEndMin, s.alphaEndMax) - start;
  }

  if (s.useRotation) {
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
    scale_[at] = s.scaleIn ? glm::vec2(0, 0) : start;
  } else {
    scale_[at] = glm::vec2(1, 1);
  }
}

void ParticleList::Update(size_t i, float dt, EffectContext& effect) {
  UpdateRun(head_ + i, head_ + i + 1, dt, effect);
}

void ParticleList::UpdateAll(float dt, EffectContext& effect) {
  updating_ = true;
  if (kinds_.size() - freeKinds_.size() == 1) {
    // One emitter's particles only: one run, without looking at each kind.
    if (head_ < age_.size()) UpdateRun(head_, age_.size(), dt, effect);
    updating_ = false;
    return;
  }
  for (size_t i = head_; i < age_.size();) {
    const uint32_t kind = kind_[i];
    size_t end = i + 1;
    while (end < age_.size() && kind_[end] == kind) ++end;
    UpdateRun(i, end, dt, effect);
    i = end;
  }
  updating_ = false;
}

void ParticleList::UpdateRun(size_t from, size_t to, float dt, EffectContext& effect) {
  // A copy: the stores of the pass cannot make the compiler read it again.
  const KindConstants k = kinds_[kind_[from]].hot;
  const size_t done = k.quads ? UpdateQuads(from, to, dt, k, effect) : from;
  UpdateEach(done, to, dt, k, effect);
}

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
    if (age > life) [[unlikely]] {
      Die(i, effect);
      refresh();
      continue;
    }

    if (k.useGravity) {
      glm::vec2 velocity = velocities[i];
      const glm::vec2 position = positions[i] + velocity * f;
      velocity.y += k.gravity * f;
      positions[i] = position;
      velocities[i] = velocity;
      if (k.align) rotations[i] = std::atan2(velocity.y, velocity.x);
      if (k.floorY > 0 && position.y > k.floorY) [[unlikely]] {
        const bool died = Bounce(i, effect);
        refresh();
        if (died) continue;
      }
    } else if (k.useMotion) {
      positions[i] = startPosition_[i] + velocities[i] * Ease(k.distanceEase, age, 0, 1, life);
    }

    if (k.useTint || k.useAlpha) {
      glm::vec4 color = colors[i];
      if (k.useTint) {
        const float t = std::clamp(Ease(k.tintEase, age, 0, 1, life), 0.0f, 1.0f);
        color = k.tintStart + k.tintChange * t;
      }
      if (k.useAlpha) {
        if (k.fadeIn) {
          const float fadeInDuration = life * k.fadeInFac;
          if (age < fadeInDuration)
            color.a = Ease(k.fadeInEase, age, 0, alphaStart[i], fadeInDuration);
          else
            color.a = Ease(k.alphaEase, age - fadeInDuration, alphaStart[i], alphaChange[i], life * k.alphaMainFac);
        } else {
          color.a = Ease(k.alphaEase, age, alphaStart[i], alphaChange[i], life);
        }
      }
      colors[i] = color;
    }

    if (k.useRotation) rotations[i] += f * rotationSpeed_[i];

    if (k.useScale) {
      glm::vec2 scale;
      const float scaleInDuration = k.scaleIn ? life * k.scaleInFac : 0.0f;
      if (k.scaleIn && age < scaleInDuration) {
        scale.x = Ease(k.scaleInEase, age, 0, scaleStartX[i], scaleInDuration);
        scale.y = k.uniformScale ? scale.x : Ease(k.scaleInEase, age, 0, scaleStartY[i], scaleInDuration);
      } else {
        const float t = age - scaleInDuration;
        const float d = k.scaleIn ? life * k.scaleMainFac : life;
        scale.x = Ease(k.scaleXEase, t, scaleStartX[i], scaleChangeX[i], d);
        scale.y = k.uniformScale ? scale.x : Ease(k.scaleYEase, t, scaleStartY[i], scaleChangeY[i], d);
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

#if defined(__SSE2__)
namespace {

inline __m128 Select(__m128 mask, __m128 yes, __m128 no) {
  return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}

// EaseLinear on four lanes: q = c * t / d worked out by the caller.
inline __m128 EaseLinear4(__m128 q, __m128 b, __m128 c, __m128 d) {
  const __m128 v = _mm_add_ps(q, b);
  const __m128 magnitude = _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
  const __m128 ok = _mm_and_ps(_mm_cmpgt_ps(d, _mm_setzero_ps()), _mm_cmple_ps(magnitude, _mm_set1_ps(FLT_MAX)));
  return Select(ok, v, _mm_add_ps(b, c));
}

// Ease(EaseInSine, t, 0, c, d) on four lanes, from cos(t / d * kHalfPi).
inline __m128 EaseInSineFromCos4(__m128 cosine, __m128 c, __m128 d) {
  const __m128 v = _mm_add_ps(_mm_sub_ps(c, _mm_mul_ps(c, cosine)), _mm_setzero_ps());
  const __m128 magnitude = _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
  const __m128 ok = _mm_and_ps(_mm_cmpgt_ps(d, _mm_setzero_ps()), _mm_cmple_ps(magnitude, _mm_set1_ps(FLT_MAX)));
  return Select(ok, v, _mm_add_ps(_mm_setzero_ps(), c));
}

// Lane p of v in all four lanes.
template <int p>
inline __m128 Broadcast(__m128 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(p, p, p, p));
}

}  // namespace

size_t ParticleList::UpdateQuads(size_t from, size_t to, float dt, const KindConstants& k, EffectContext& effect) {
  // Compiled apart for each mix of the three curve groups, so each keeps only its own steps.
  const int mix = (k.useTint ? 4 : 0) | (k.useAlpha ? 2 : 0) | (k.useScale ? 1 : 0);
  switch (mix) {
    case 0: return UpdateQuadsOf<false, false, false>(from, to, dt, k, effect);
    case 1: return UpdateQuadsOf<false, false, true>(from, to, dt, k, effect);
    case 2: return UpdateQuadsOf<false, true, false>(from, to, dt, k, effect);
    case 3: return UpdateQuadsOf<false, true, true>(from, to, dt, k, effect);
    case 4: return UpdateQuadsOf<true, false, false>(from, to, dt, k, effect);
    case 5: return UpdateQuadsOf<true, false, true>(from, to, dt, k, effect);
    case 6: return UpdateQuadsOf<true, true, false>(from, to, dt, k, effect);
    default: return UpdateQuadsOf<true, true, true>(from, to, dt, k, effect);
  }
}

template <bool kTint, bool kAlpha, bool kScale>
size_t ParticleList::UpdateQuadsOf(size_t from, size_t to, float dt, const KindConstants& k, EffectContext& effect) {
  // Each lane does the scalar step's operations in the same order, so the
  // results are the same to the bit; lanes that die, bounce or are dead
  // already are left untouched here and done by UpdateEach afterwards.
  const float f = dt / kFrameSeconds;
  const __m128 zero = _mm_setzero_ps();
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 dt4 = _mm_set1_ps(dt);
  const __m128 f4 = _mm_set1_ps(f);
  const float gf = k.gravity * f;
  const __m128 gravityY = _mm_set_ps(gf, 0, gf, 0);
  const __m128 yLanes = _mm_castsi128_ps(_mm_set_epi32(-1, 0, -1, 0));
  const __m128 floorY = _mm_set1_ps(k.floorY);
  const bool floor = k.useGravity && k.floorY > 0;
  const __m128 alphaLane = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
  const __m128 fadeInFac = _mm_set1_ps(k.fadeInFac), alphaMainFac = _mm_set1_ps(k.alphaMainFac);
  const __m128 scaleInFac = _mm_set1_ps(k.scaleInFac), scaleMainFac = _mm_set1_ps(k.scaleMainFac);
  const __m128i zeroi = _mm_setzero_si128();

  size_t i = from;
  for (; i + 4 <= to; i += 4) {
    const __m128 age0 = _mm_loadu_ps(&age_[i]);
    const __m128 age = _mm_add_ps(age0, dt4);
    const __m128 life = _mm_loadu_ps(&lifetime_[i]);
    uint32_t deadBytes;
    std::memcpy(&deadBytes, &dead_[i], sizeof deadBytes);
    __m128i deadLanes = _mm_cvtsi32_si128(static_cast<int>(deadBytes));
    deadLanes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(deadLanes, zeroi), zeroi);
    __m128 slow = _mm_or_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(deadLanes, zeroi)), _mm_cmpgt_ps(age, life));

    __m128 position01 = zero, position23 = zero, velocity01 = zero, velocity23 = zero, bounced = zero;
    if (k.useGravity) {
      const __m128 p01 = _mm_loadu_ps(&position_[i].x), p23 = _mm_loadu_ps(&position_[i + 2].x);
      const __m128 v01 = _mm_loadu_ps(&velocity_[i].x), v23 = _mm_loadu_ps(&velocity_[i + 2].x);
      position01 = _mm_add_ps(p01, _mm_mul_ps(v01, f4));
      position23 = _mm_add_ps(p23, _mm_mul_ps(v23, f4));
      velocity01 = Select(yLanes, _mm_add_ps(v01, gravityY), v01);
      velocity23 = Select(yLanes, _mm_add_ps(v23, gravityY), v23);
      if (floor) {
        const __m128 below01 = _mm_cmpgt_ps(position01, floorY), below23 = _mm_cmpgt_ps(position23, floorY);
        const __m128 below = _mm_shuffle_ps(below01, below23, _MM_SHUFFLE(3, 1, 3, 1));
        if (k.quietBounce)
          bounced = below;
        else
          slow = _mm_or_ps(slow, below);
      }
    }

    const int slowBits = _mm_movemask_ps(slow);
    if (slowBits == 0xF) {
      UpdateEach(i, i + 4, dt, k, effect);
      continue;
    }
    // Per particle, widened to the two lanes of a vec2.
    const __m128 keep01 = _mm_unpacklo_ps(slow, slow), keep23 = _mm_unpackhi_ps(slow, slow);
    // Stores v, keeping the old values of the lanes in keep; most quads have none.
    auto put = [slowBits](float* to, __m128 keep, __m128 v) {
      if (slowBits == 0)
        _mm_storeu_ps(to, v);
      else
        _mm_storeu_ps(to, Select(keep, _mm_loadu_ps(to), v));
    };

    if (k.useGravity) {
      // Bounce's arithmetic on the particles that went below the floor.
      if (const __m128 turn = _mm_andnot_ps(slow, bounced); _mm_movemask_ps(turn) != 0) {
        const Cold* c = &cold_[i];
        const __m128 factors01 =
            _mm_set_ps(c[1].bounceFactor, c[1].frictionFactor, c[0].bounceFactor, c[0].frictionFactor);
        const __m128 factors23 =
            _mm_set_ps(c[3].bounceFactor, c[3].frictionFactor, c[2].bounceFactor, c[2].frictionFactor);
        const __m128 turn01 = _mm_unpacklo_ps(turn, turn), turn23 = _mm_unpackhi_ps(turn, turn);
        const __m128 flipY = _mm_and_ps(yLanes, _mm_set1_ps(-0.0f));
        velocity01 = Select(turn01, _mm_xor_ps(_mm_mul_ps(velocity01, factors01), flipY), velocity01);
        velocity23 = Select(turn23, _mm_xor_ps(_mm_mul_ps(velocity23, factors23), flipY), velocity23);
        position01 = Select(_mm_and_ps(turn01, yLanes), floorY, position01);
        position23 = Select(_mm_and_ps(turn23, yLanes), floorY, position23);
      }
    }

    put(&age_[i], slow, age);
    if (k.useGravity) {
      put(&position_[i].x, keep01, position01);
      put(&position_[i + 2].x, keep23, position23);
      put(&velocity_[i].x, keep01, velocity01);
      put(&velocity_[i + 2].x, keep23, velocity23);
    }

    if constexpr (kTint || kAlpha) {
      __m128 t = zero;
      if constexpr (kTint) {
        // Ease(Linear, age, 0, 1, life): 1 * age is age.
        t = EaseLinear4(_mm_div_ps(age, life), zero, one, life);
        t = Select(_mm_cmplt_ps(t, zero), zero, Select(_mm_cmplt_ps(one, t), one, t));
      }
      __m128 alpha = zero;
      if constexpr (kAlpha) {
        const __m128 start = _mm_loadu_ps(&alphaStart_[i]);
        const __m128 change = _mm_loadu_ps(&alphaChange_[i]);
        if (k.fadeIn) {
          const __m128 fadeIn = _mm_mul_ps(life, fadeInFac);
          const __m128 fading = _mm_cmplt_ps(age, fadeIn);
          const int fadingBits = _mm_movemask_ps(fading);
          // The main phase only when some lane that is stored has reached it.
          if ((fadingBits | slowBits) != 0xF) {
            const __m128 d = _mm_mul_ps(life, alphaMainFac);
            alpha = EaseLinear4(_mm_div_ps(_mm_mul_ps(change, _mm_sub_ps(age, fadeIn)), d), start, change, d);
          }
          if (const int bits = fadingBits & ~slowBits; bits != 0 && k.fadeInSine) {
            const __m128 x = _mm_mul_ps(_mm_div_ps(age, fadeIn), _mm_set1_ps(kHalfPi));
            alpha = Select(fading, EaseInSineFromCos4(FastTrig::Cos4(x), start, fadeIn), alpha);
          } else if (bits != 0) {
            alignas(16) float ages[4], durations[4];
            _mm_store_ps(ages, age);
            _mm_store_ps(durations, fadeIn);
            float a[4] = {0, 0, 0, 0};
            for (int p = 0; p < 4; ++p)
              if (bits & (1 << p)) a[p] = Ease(k.fadeInEase, ages[p], 0, alphaStart_[i + p], durations[p]);
            alpha = Select(fading, _mm_set_ps(a[3], a[2], a[1], a[0]), alpha);
          }
        } else {
          alpha = EaseLinear4(_mm_div_ps(_mm_mul_ps(change, age), life), start, change, life);
        }
      }
      if constexpr (kTint) {
        // A channel of four particles per vector, then turned into one particle per vector.
        __m128 r = _mm_add_ps(_mm_set1_ps(k.tintStart.r), _mm_mul_ps(_mm_set1_ps(k.tintChange.r), t));
        __m128 g = _mm_add_ps(_mm_set1_ps(k.tintStart.g), _mm_mul_ps(_mm_set1_ps(k.tintChange.g), t));
        __m128 b = _mm_add_ps(_mm_set1_ps(k.tintStart.b), _mm_mul_ps(_mm_set1_ps(k.tintChange.b), t));
        __m128 a = kAlpha ? alpha : _mm_add_ps(_mm_set1_ps(k.tintStart.a), _mm_mul_ps(_mm_set1_ps(k.tintChange.a), t));
        _MM_TRANSPOSE4_PS(r, g, b, a);
        put(&color_[i].x, Broadcast<0>(slow), r);
        put(&color_[i + 1].x, Broadcast<1>(slow), g);
        put(&color_[i + 2].x, Broadcast<2>(slow), b);
        put(&color_[i + 3].x, Broadcast<3>(slow), a);
      } else {
        auto color = [&](auto lane, size_t p) {
          float* to = &color_[i + p].x;
          put(to, lane(slow), Select(alphaLane, lane(alpha), _mm_loadu_ps(to)));
        };
        color([](__m128 v) { return Broadcast<0>(v); }, 0);
        color([](__m128 v) { return Broadcast<1>(v); }, 1);
        color([](__m128 v) { return Broadcast<2>(v); }, 2);
        color([](__m128 v) { return Broadcast<3>(v); }, 3);
      }
    }

    if (k.useRotation) {
      const __m128 r = _mm_loadu_ps(&rotation_[i]);
      const __m128 turned = _mm_add_ps(r, _mm_mul_ps(f4, _mm_loadu_ps(&rotationSpeed_[i])));
      put(&rotation_[i], slow, turned);
    }

    if constexpr (kScale) {
      const __m128 startX = _mm_loadu_ps(&scaleStartX_[i]);
      const __m128 changeX = _mm_loadu_ps(&scaleChangeX_[i]);
      const __m128 scaleIn = k.scaleIn ? _mm_mul_ps(life, scaleInFac) : zero;
      const __m128 growing = _mm_cmplt_ps(age, scaleIn);
      const int growingBits = k.scaleIn ? _mm_movemask_ps(growing) : 0;
      __m128 x = zero, y = zero;
      // The main phase only when some lane that is stored has reached it.
      if ((growingBits | slowBits) != 0xF) {
        const __m128 t = _mm_sub_ps(age, scaleIn);
        const __m128 d = k.scaleIn ? _mm_mul_ps(life, scaleMainFac) : life;
        x = EaseLinear4(_mm_div_ps(_mm_mul_ps(changeX, t), d), startX, changeX, d);
        y = x;
        if (!k.uniformScale) {
          const __m128 startY = _mm_loadu_ps(&scaleStartY_[i]);
          const __m128 changeY = _mm_loadu_ps(&scaleChangeY_[i]);
          y = EaseLinear4(_mm_div_ps(_mm_mul_ps(changeY, t), d), startY, changeY, d);
        }
      }
      if (k.scaleIn) {
        if (const int bits = growingBits & ~slowBits; bits != 0 && k.scaleInSine) {
          const __m128 cosine = FastTrig::Cos4(_mm_mul_ps(_mm_div_ps(age, scaleIn), _mm_set1_ps(kHalfPi)));
          x = Select(growing, EaseInSineFromCos4(cosine, startX, scaleIn), x);
          if (k.uniformScale)
            y = x;
          else
            y = Select(growing, EaseInSineFromCos4(cosine, _mm_loadu_ps(&scaleStartY_[i]), scaleIn), y);
        } else if (bits != 0) {
          alignas(16) float ages[4], durations[4];
          _mm_store_ps(ages, age);
          _mm_store_ps(durations, scaleIn);
          float xs[4] = {0, 0, 0, 0}, ys[4] = {0, 0, 0, 0};
          for (int p = 0; p < 4; ++p) {
            if (!(bits & (1 << p))) continue;
            xs[p] = Ease(k.scaleInEase, ages[p], 0, scaleStartX_[i + p], durations[p]);
            ys[p] = k.uniformScale ? xs[p] : Ease(k.scaleInEase, ages[p], 0, scaleStartY_[i + p], durations[p]);
          }
          x = Select(growing, _mm_set_ps(xs[3], xs[2], xs[1], xs[0]), x);
          y = Select(growing, _mm_set_ps(ys[3], ys[2], ys[1], ys[0]), y);
        }
      }
      put(&scale_[i].x, keep01, _mm_unpacklo_ps(x, y));
      put(&scale_[i + 2].x, keep23, _mm_unpackhi_ps(x, y));
    }

    if (slowBits != 0)
      for (size_t p = 0; p < 4; ++p)
        if (slowBits & (1 << p)) UpdateEach(i + p, i + p + 1, dt, k, effect);
  }
  return i;
}
#else
size_t ParticleList::UpdateQuads(size_t from, size_t, float, const KindConstants&, EffectContext&) { return from; }
#endif

void ParticleList::Die(size_t at, EffectContext& effect) {
  SpawnEvent(at, effect, kinds_[kind_[at]].emitter->particleSettings.spawn.onComplete);
  dead_[at] = 1;
  firstDeath_ = deaths_ == 0 ? at : std::min(firstDeath_, at);
  lastDeath_ = deaths_ == 0 ? at : std::max(lastDeath_, at);
  ++deaths_;
  const Cold& c = cold_[at];
  if (c.childCount > 0) --withChildren_;
  for (uint32_t i = c.childBegin; i < c.childBegin + c.childCount; ++i) children_[i]->done = true;
}

bool ParticleList::Bounce(size_t at, EffectContext& effect) {
  const Kind& kind = kinds_[kind_[at]];
  const Cold& c = cold_[at];
  position_[at].y = kind.hot.floorY;
  velocity_[at].x *= c.frictionFactor;
  velocity_[at].y = -(velocity_[at].y * c.bounceFactor);
  const BundleData::Settings& s = kind.emitter->particleSettings;
  SpawnEvent(at, effect, s.spawn.onBounce);
  if (s.stopOnBounce) {
    Die(at, effect);
    return true;
  }
  return false;
}

void ParticleList::Halfway(size_t at, EffectContext& effect) {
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
    if (entry.adoptRotation) e->rotation += rotation_[at];
  }
  return e;
}

void ParticleList::SpawnEvent(size_t at, EffectContext& effect, const std::vector<BundleData::Spawn>& entries) {
  if (!kinds_[kind_[at]].emitter->particleSettings.useSpawns) return;
  for (const auto& entry : entries) SpawnAt(at, effect, entry);
}

void ParticleList::MoveParticle(size_t from, size_t to) {
  EachArray([from, to](auto& v) { v[to] = v[from]; });
}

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
  size_t first = std::max(head_, firstDeath_);
  while (!dead_[first]) ++first;
  const size_t last = lastDeath_;

  if (last + 1 - head_ < end - first) {
    // Fewer survivors before the last death than after the first: move the
    // older ones up towards the newer ones.
    size_t out = last + 1;
    for (size_t i = last + 1; i-- > head_;) {
      if (dead_[i]) {
        Release(kind_[i]);
        continue;
      }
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
    c.childBegin = childOut;
    childOut += c.childCount;
    if (out != i) MoveParticle(i, out);
    ++out;
  }
  EachArray([out](auto& v) { v.resize(out); });
  children_.resize(childOut);
  if (head_ == out) Clear();
}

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

void ParticleList::Reserve(size_t particles) {
  EachArray([particles](auto& v) { v.reserve(particles); });
}

}  // namespace kestrova::player::particles
