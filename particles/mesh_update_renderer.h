#pragma once
// A renderer that builds on the processor, every frame, one mesh with a quad
// per particle (corners already turned and scaled, z = the blend factor, uvs
// in atlas pixels) drawn by a mesh renderer on its object in one draw. Its
// arrays grow to the largest count seen and never shrink, so a steady effect
// allocates nothing; indices are 16 bit up to 16,383 quads and 32 bit beyond.
// Nothing in the effect system picks it: an effect gets it through its options.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec4.hpp>

#include "particles/particle_renderer.h"
#include "platform/core/behaviour.h"

namespace platform {
class Mesh;
class MeshRenderer;
class SceneObject;
class Texture2D;
}  // namespace platform

namespace kestrova::player::particles {

class MeshUpdateRenderer final : public platform::Behaviour, public ParticleRenderer {
 public:
  // The most quads whose vertices 16-bit indices still address.
  static constexpr size_t kMaxQuads16 = 16383;

  // Adds the renderer to the effect's object and initialises it (a renderer factory).
  static ParticleRenderer* AddTo(platform::SceneObject& object, const std::shared_ptr<platform::Texture2D>& texture);

  // Once: the mesh renderer (left disabled), its material over the atlas texture, the empty mesh.
  void Init(const std::shared_ptr<platform::Texture2D>& texture);

  void UpdateParticles(const ParticleView& particles) override;
  void SetActive(bool active) override;
  void ApplyColor(const glm::vec4& color, float saturation) override;
  void Unload() override;

  // Particle slots the arrays hold: the largest count seen.
  size_t capacity() const { return indices.size() / 6; }

  // Its vertices, uvs and colours are the per-slot arrays, 4 per slot.
  std::shared_ptr<platform::Mesh> mesh;
  platform::MeshRenderer* meshRenderer = nullptr;
  std::vector<uint32_t> indices;  // 6 per slot
  bool saturationEnabled = false;

 private:
  void Grow(size_t slots);
};

}  // namespace kestrova::player::particles
