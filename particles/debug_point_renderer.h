#pragma once
// A renderer that shows each live particle as one point in its colour at its
// position, ignoring size, rotation and frame; it needs no texture. Nothing in
// the effect system picks it: an effect gets it through its options.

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

class DebugPointRenderer final : public platform::Behaviour, public ParticleRenderer {
 public:
  // Adds the renderer to the effect's object and initialises it; the texture is not used.
  static ParticleRenderer* AddTo(platform::SceneObject& object, const std::shared_ptr<platform::Texture2D>& texture);

  // Once: the mesh renderer (left disabled), its untextured material, the empty mesh.
  void Init();

  void UpdateParticles(const ParticleView& particles) override;
  void SetActive(bool active) override;
  // Points keep their own colours: nothing happens.
  void ApplyColor(const glm::vec4& color, float saturation) override;
  void Unload() override;

  size_t capacity() const { return indices.size(); }

  // Its vertices and colours are the per-slot arrays, one per slot.
  std::shared_ptr<platform::Mesh> mesh;
  platform::MeshRenderer* meshRenderer = nullptr;
  std::vector<uint32_t> indices;  // entry i holds i
};

}  // namespace kestrova::player::particles
