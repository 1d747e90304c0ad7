/*
 * Runs one particle effect from its first emitter to the destruction of its scene object, and
 * starts such effects from a loaded bundle by name. The constructor sets up the random source,
 * object and renderer, then spawns the top element; an element's Init calls back into Spawn, so a
 * whole tree starts within that one call. Each Update lets the elements add to the shared particle
 * list, steps the particles, and only then removes what has finished and draws. Scene calls check
 * first that the effect's object still exists, since the scene can lose it before the effect ends.
 */
#include "particles/particle_effect_system.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "particles/effect_sequence.h"
#include "particles/particle_frame.h"
#include "particles/shader_uniform_rendrer.h"
#include "platform/core/flush_denormals_scope.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"

namespace kestrova::player::particles {
namespace {

// Forwards to the process-wide generator, so effects without a source of their own all draw from
// one sequence, and their order of updates decides which numbers each gets.
class SharedRandom final : public ParticleRandom {
 public:
  float Range(float a, float b) override { return platform::Random::Range(a, b); }
  int Range(int lo, int hi) override { return platform::Random::Range(lo, hi); }
  platform::SeededRandom* seeded() override { return platform::Random::Seeded(); }
};

}  // namespace

std::unique_ptr<ParticleRandom> MakeSharedParticleRandom() { return std::make_unique<SharedRandom>(); }

ParticleEffectSystem::ParticleEffectSystem(int emitterId, std::shared_ptr<const BundleData> bundle,
                                           std::shared_ptr<const AtlasData> atlas, AtlasTexture texture,
                                           platform::SceneObject* parent, ParticleEffectOptions options)
    : bundle_(std::move(bundle)), atlas_(std::move(atlas)), texture_(std::move(texture)), options_(std::move(options)) {
  // The source must be in place before the Spawn at the end, because starting an animated emitter
  // already draws a number. A source passed in stays the caller's and has to outlive the effect.
  if (options_.random) {
    random_ = options_.random;
  } else {
    sharedRandom_ = MakeSharedParticleRandom();
    random_ = sharedRandom_.get();
  }

  // Made at the world origin and attached keeping that placement, so until the
  // owner places it the effect sits where it was made.
  platform::SceneObject* object = platform::SceneObject::Create("particles");
  if (parent) {
    object->SetLayer(parent->layer());
    object->SetParent(parent, /*keepWorld=*/true);
  }
  // The effects' maths put +y down (gravity along +y, floors below at y > 0);
  // the scene is y-up, so the effect's space is mirrored into its parent's.
  const glm::vec3 kept = object->localScale();
  object->SetLocalScale({kept.x, -kept.y, kept.z});
  effectObject_ = object;
  if (options_.makeRenderer) renderer_ = options_.makeRenderer(*object, texture_);

  BundleData::Spawn top;
  top.type = 0;
  top.id = emitterId;
  top.scale = 1;
  top.adoptRotation = false;
  // Goes through the same checks as nested spawns. A null result is ignored and leaves the element
  // list empty.
  Spawn(top);
}

// An effect dropped without Unload still takes its object out of the scene.
ParticleEffectSystem::~ParticleEffectSystem() {
  if (!unloaded_) Unload();
}

std::shared_ptr<EffectElement> ParticleEffectSystem::Spawn(const BundleData::Spawn& entry) {
  if (entry.type != 0 && entry.type != 1) return nullptr;
  // Elements start further elements while they start; a bundle whose spawns
  // name each other in a circle would never finish starting.
  if (spawnDepth_ >= options_.limits.maxSpawnDepth) {
    // The top element starts at depth 0, its children at 1. With a limit of 2, a grandchild, asked
    // for at depth 2, is refused while its ancestors still start.
    WarnOnce("depth", fmt::format("Particle effect stopped a chain of more than {} nested spawns "
                                  "(spawn {} {} names itself through its children)",
                                  options_.limits.maxSpawnDepth, entry.type == 0 ? "emitter" : "sequence",
                                  entry.id));
    return nullptr;
  }
  if (elements_.size() >= static_cast<size_t>(options_.limits.maxElements)) {
    WarnOnce("elements", fmt::format("Particle effect reached its limit of {} running emitters and sequences; "
                                     "further spawns are dropped",
                                     options_.limits.maxElements));
    return nullptr;
  }
  std::shared_ptr<EffectElement> e;
  if (entry.type == 1)
    e = SpawnSequence(entry.id);
  else
    e = SpawnEmitter(entry.id);
  if (!e) return nullptr;
  e->adoptRotation = entry.adoptRotation;
  // Keeps the element's own angle apart from its parent's. A child of angle 30 under an emitter at
  // 45 starts at 75, and later updates work out 30 plus the emitter's current angle, so turns
  // don't pile up.
  e->baseRotation = e->rotation;
  return e;
}

std::shared_ptr<const ParticleFrameSource> ParticleEffectSystem::MakeFrameSource(const BundleData::Settings& s) {
  const glm::vec2 pivot(s.componentParams.anchorX, s.componentParams.anchorY);
  if (s.componentType == 0) {
    if (const auto* frame = atlas_->FindFrame(s.componentID)) return std::make_shared<ParticleFrame>(*frame, pivot);
    return nullptr;
  }
  if (s.componentType == 1) {
    // The closing underscore keeps the id "fire" from also picking up frames of "fire2".
    auto frames = atlas_->FramesWithPrefix("mc_" + s.componentID + "_");
    if (frames.empty()) return nullptr;
    // Drawn once per emitter start, so all particles of that emitter play at the same speed. It
    // comes after the empty check, so a missing animation uses up no random number.
    const float speed = random_->Range(s.componentParams.animationSpeedMin, s.componentParams.animationSpeedMax);
    return std::make_shared<ParticleFrameAnimation>(frames, pivot, speed, s.componentParams.loop);
  }
  return nullptr;
}

std::shared_ptr<ParticleEmitter> ParticleEffectSystem::SpawnEmitter(int id) {
  const BundleData::Emitter* record = bundle_->FindEmitter(id);
  if (!record) return nullptr;
  // The emitter keeps a reference to the record, not a copy, so the bundle held by this effect
  // must live as long as its emitters.
  auto emitter = std::make_shared<ParticleEmitter>(*record, MakeFrameSource(record->particleSettings), context());
  ++spawnDepth_;
  emitter->Init(*this);
  --spawnDepth_;
  // Added after Init, so children stand before their parent in the list and update first; a
  // position the parent hands down takes effect in their next update.
  elements_.push_back(emitter);
  return emitter;
}

std::shared_ptr<EffectSequence> ParticleEffectSystem::SpawnSequence(int id) {
  const BundleData::Sequence* record = bundle_->FindSequence(id);
  if (!record) return nullptr;
  auto sequence = std::make_shared<EffectSequence>(*record);
  ++spawnDepth_;
  sequence->Init(*this);
  --spawnDepth_;
  elements_.push_back(sequence);
  return sequence;
}

void ParticleEffectSystem::Update(float dt) {
  if (!active || unloaded_) return;
  // Resting particles' speeds decay toward zero frame after frame; as
  // subnormals they would slow every later frame of a long-running effect.
  const platform::FlushDenormalsScope flush;
  // Goes by index and rereads the size, since a spawn may reallocate the vector and would break
  // iterators. Nothing is erased until the pass is over.
  for (size_t i = 0; i < elements_.size(); ++i) {
    // Hold it: a spawn during its update may grow the list.
    EffectElement& element = *elements_[i];
    element.Update(dt, particles_, *this);
  }
  // Elements spawned by particles here missed the pass above and get their first update next
  // frame.
  particles_.UpdateAll(dt, *this);
  // Drops only this list's share; a parent emitter that still holds the child keeps it alive.
  elements_.erase(std::remove_if(elements_.begin(), elements_.end(), [](const auto& e) { return e->done; }),
                  elements_.end());
  particles_.RemoveDead();
  if (renderer_ && effectObject_.alive()) renderer_->UpdateParticles(particles_.view());
}

void ParticleEffectSystem::ApplyPosition() {
  // Sends all three coordinates, so the first setter also replaces the placement kept at creation:
  // SetX(5) alone moves the object to (5, 0, 0) in its parent.
  if (auto* object = effectObject_.get()) object->SetLocalPosition(localPosition_);
}

void ParticleEffectSystem::SetX(float x) {
  localPosition_.x = x;
  ApplyPosition();
}

void ParticleEffectSystem::SetY(float y) {
  localPosition_.y = y;
  ApplyPosition();
}

void ParticleEffectSystem::SetDepth(float z) {
  localPosition_.z = z;
  ApplyPosition();
}

void ParticleEffectSystem::SetScale(float s) {
  if (auto* object = effectObject_.get()) object->SetLocalScale(glm::vec3(s, -s, 1));  // mirrored: y-down inside
}

void ParticleEffectSystem::SetRotation(float radians) {
  // The scene takes degrees: 1.5708 becomes about 90.
  if (auto* object = effectObject_.get()) object->SetLocalAngle(radians * 180.0f / 3.1415927f);
}

void ParticleEffectSystem::SetName(const std::string& name) {
  if (auto* object = effectObject_.get()) object->name = name;
}

void ParticleEffectSystem::ApplyColor(const glm::vec4& color, float saturation) {
  if (renderer_ && effectObject_.alive()) renderer_->ApplyColor(color, saturation);
}

void ParticleEffectSystem::Unload() {
  // The renderer may be a component of the object, so it is unloaded before the object goes, and
  // its pointer is cleared.
  if (renderer_ && effectObject_.alive()) renderer_->Unload();
  renderer_ = nullptr;
  if (auto* object = effectObject_.get()) object->Destroy();
  unloaded_ = true;
}

void ParticleEffectSystem::WarnOnce(std::string_view key, std::string_view text) {
  for (const auto& seen : warned_)
    if (seen == key) return;
  // Stores a copy, because callers may pass a key formatted on the spot that is gone after the
  // call.
  warned_.emplace_back(key);
  platform::Log::Warning(text);
}

ParticleBundle::ParticleBundle(std::shared_ptr<const BundleData> bundle, std::shared_ptr<const AtlasData> atlas,
                               AtlasTexture texture)
    : bundle_(std::move(bundle)), atlas_(std::move(atlas)), texture_(std::move(texture)) {
  options.makeRenderer = ShaderUniformRendrer::AddTo;
}

std::unique_ptr<ParticleEffectSystem> ParticleBundle::Spawn(std::string_view name,
                                                            platform::SceneObject* parent) const {
  if (!bundle_ || !atlas_) return nullptr;
  const BundleData::Emitter* top = bundle_->FindEmitterByName(name);
  if (!top) return nullptr;
  // The effect gets its own copy of the options; later changes reach only effects spawned
  // afterwards.
  return std::make_unique<ParticleEffectSystem>(top->id, bundle_, atlas_, texture_, parent, options);
}

void ParticleBundle::Unload() { texture_.reset(); }

}  // namespace kestrova::player::particles
