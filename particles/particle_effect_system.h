#pragma once
// ParticleBundle: a loaded bundle file, atlas file and atlas texture, which
// starts running effects by emitter name. ParticleEffectSystem: one running
// effect, with its object "particles" under a parent transform, its renderer,
// its running elements and its live particles.
//
// Each Update advances every element (those started during the pass too),
// then every particle, drops finished elements and dead particles keeping the
// order of the rest, and hands the particles to the renderer.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "particles/bundle_data.h"
#include "particles/effect_element.h"
#include "particles/particle.h"
#include "particles/particle_emitter.h"
#include "particles/particle_random.h"
#include "particles/particle_renderer.h"
#include "platform/core/ref.h"

namespace platform {
class SceneObject;
class Texture2D;
}  // namespace platform

namespace kestrova::player::particles {

class EffectSequence;

using AtlasTexture = std::shared_ptr<platform::Texture2D>;

// Makes the renderer on the effect's object (usually as a component of it) and
// initialises it with the atlas texture.
using ParticleRendererFactory =
    std::function<ParticleRenderer*(platform::SceneObject& effectObject, const AtlasTexture& texture)>;

struct ParticleEffectOptions {
  ParticleRandom* random = nullptr;  // null: the shared platform generator
  ParticleLimits limits;
  ParticleRendererFactory makeRenderer;  // null: the effect draws nothing
};

class ParticleEffectSystem final : private EffectContext {
 public:
  // Builds the effect under parent and starts the emitter with this id; an id
  // that names no emitter gives an effect without elements.
  ParticleEffectSystem(int emitterId, std::shared_ptr<const BundleData> bundle,
                       std::shared_ptr<const AtlasData> atlas, AtlasTexture texture, platform::SceneObject* parent,
                       ParticleEffectOptions options = {});
  ~ParticleEffectSystem() override;
  ParticleEffectSystem(const ParticleEffectSystem&) = delete;
  ParticleEffectSystem& operator=(const ParticleEffectSystem&) = delete;

  // One frame of the effect; nothing happens while active is false or after Unload.
  void Update(float dt);

  void SetX(float x);
  void SetY(float y);
  void SetDepth(float z);
  void SetScale(float s);
  void SetRotation(float radians);
  void SetName(const std::string& name);
  void ApplyColor(const glm::vec4& color, float saturation);
  // Unloads the renderer and destroys the effect's object (the destructor
  // does it too when the owner did not).
  void Unload();

  // The spawn callback of every element and particle of this effect.
  std::shared_ptr<EffectElement> Spawn(const BundleData::Spawn& entry) override;

  bool active = true;

  const glm::vec3& localPosition() const { return localPosition_; }
  platform::SceneObject* effectObject() const { return effectObject_.get(); }
  ParticleRenderer* renderer() const { return renderer_; }
  const std::vector<std::shared_ptr<EffectElement>>& elements() const { return elements_; }
  const ParticleList& particles() const { return particles_; }
  const BundleData& bundle() const { return *bundle_; }
  const AtlasData& atlas() const { return *atlas_; }

 private:
  std::shared_ptr<ParticleEmitter> SpawnEmitter(int id);
  std::shared_ptr<EffectSequence> SpawnSequence(int id);
  std::shared_ptr<const ParticleFrameSource> MakeFrameSource(const BundleData::Settings& s);
  void ApplyPosition();
  EffectContext& context() { return *this; }

  // EffectContext
  ParticleRandom& random() override { return *random_; }
  const ParticleLimits& limits() const override { return options_.limits; }
  void WarnOnce(std::string_view key, std::string_view text) override;

  std::shared_ptr<const BundleData> bundle_;
  std::shared_ptr<const AtlasData> atlas_;
  AtlasTexture texture_;
  ParticleEffectOptions options_;
  std::unique_ptr<ParticleRandom> sharedRandom_;
  ParticleRandom* random_ = nullptr;
  platform::Ref<platform::SceneObject> effectObject_;
  ParticleRenderer* renderer_ = nullptr;
  glm::vec3 localPosition_{0, 0, 0};
  std::vector<std::shared_ptr<EffectElement>> elements_;
  ParticleList particles_;
  std::vector<std::string> warned_;
  int spawnDepth_ = 0;
  bool unloaded_ = false;
};

class ParticleBundle {
 public:
  ParticleBundle(std::shared_ptr<const BundleData> bundle, std::shared_ptr<const AtlasData> atlas,
                 AtlasTexture texture);

  // The effect whose top emitter has this name (first match, exact), or null.
  std::unique_ptr<ParticleEffectSystem> Spawn(std::string_view name, platform::SceneObject* parent) const;
  // Releases the texture; effects already spawned keep what they hold.
  void Unload();

  const std::shared_ptr<const BundleData>& bundle() const { return bundle_; }
  const std::shared_ptr<const AtlasData>& atlas() const { return atlas_; }
  const AtlasTexture& texture() const { return texture_; }

  // Given to every effect this bundle spawns; effects draw with the
  // shader-uniform renderer unless makeRenderer is changed.
  ParticleEffectOptions options;

 private:
  std::shared_ptr<const BundleData> bundle_;
  std::shared_ptr<const AtlasData> atlas_;
  AtlasTexture texture_;
};

// The shared platform generator as a particle random source.
std::unique_ptr<ParticleRandom> MakeSharedParticleRandom();

}  // namespace kestrova::player::particles
