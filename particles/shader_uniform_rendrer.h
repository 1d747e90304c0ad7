#pragma once
// The renderer every effect draws with: a static mesh of 170 quads whose
// vertices carry only a corner (±1, ±1) and their quad's slot (z); each live
// particle fills one slot of three uniform arrays, and every 170 particles
// make one draw. Later batches of a frame lie 0.001 lower in z each.
//
// Slot layout: "_BufferA" (half width, half height, centre x, centre y),
// "_BufferB" the atlas rectangle (width, height, x, y) in atlas pixels,
// "_BufferC" (angle, blend factor, packed rgb, alpha).

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec4.hpp>

#include "particles/particle_renderer.h"
#include "platform/core/behaviour.h"
#include "platform/gfx/material_property_block.h"

namespace platform {
class Material;
class Mesh;
class SceneObject;
class Texture2D;
}  // namespace platform

namespace kestrova::player::particles {

// The three per-slot arrays and the block that carries them to a draw.
struct UniformBuffers {
  UniformBuffers() = default;
  explicit UniformBuffers(int slots);

  std::vector<glm::vec4> bufferA;
  std::vector<glm::vec4> bufferB;
  std::vector<glm::vec4> bufferC;
  platform::MaterialPropertyBlock properties;

  // Stores the arrays in the block ("_BufferA", "_BufferB", "_BufferC").
  void Apply();
};

class ShaderUniformRendrer final : public platform::Behaviour, public ParticleRenderer {
 public:
  static constexpr int kBatchSize = 170;
  // Later batches of one frame lie this much lower in z each.
  static constexpr float kBatchDepthStep = 0.001f;

  // Adds the renderer to the effect's object and initialises it (the effect
  // system's renderer factory).
  static ParticleRenderer* AddTo(platform::SceneObject& object, const std::shared_ptr<platform::Texture2D>& texture);

  // Once, with the bundle's atlas texture (may be null: white quads).
  void Init(const std::shared_ptr<platform::Texture2D>& texture);

  void UpdateParticles(const ParticleView& particles) override;
  void SetActive(bool active) override;
  void ApplyColor(const glm::vec4& color, float saturation) override;
  void Unload() override;

  std::shared_ptr<platform::Mesh> mesh;         // 170 quads
  std::shared_ptr<platform::Mesh> partialMesh;  // the same, its index count cut to a frame's last batch
  std::shared_ptr<platform::Material> material;
  int32_t batchSize = 0;
  bool saturationEnabled = false;
  UniformBuffers buffers;

 protected:
  void OnDestroy() override;

 private:
  // A batch's cosines and sines of the particles' rotations.
  std::vector<float> cosines_, sines_;

  void Submit(const std::shared_ptr<platform::Mesh>& drawn, const glm::vec3& position, float angleDegrees,
              const glm::vec3& scale, int layer);
};

}  // namespace kestrova::player::particles
