/*
 * Draws particles as a dynamic point mesh. Init builds the mesh, its material and a disabled mesh
 * renderer on the scene object; an update then rewrites the mesh from the particle view and
 * switches the renderer on, or off when there is nothing to show. The index list doubles as the
 * record of capacity, so it must grow together with the vertex and colour arrays.
 */
#include "particles/debug_point_renderer.h"

#include <numeric>

#include "particles/particle_shaders.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/shader.h"

namespace kestrova::player::particles {

ParticleRenderer* DebugPointRenderer::AddTo(platform::SceneObject& object,
                                            const std::shared_ptr<platform::Texture2D>&) {
  auto* renderer = object.AddComponent<DebugPointRenderer>();
  renderer->Init();
  return renderer;
}

void DebugPointRenderer::Init() {
  platform::SceneObject& object = *sceneObject();
  meshRenderer = object.AddComponent<platform::MeshRenderer>();
  // Registration comes before the lookup by name on the next line.
  RegisterParticleShaders();
  meshRenderer->SetSharedMaterials({platform::Material::Create(platform::Shader::Find("Player/Particles Debug"))});
  mesh = platform::Mesh::Create();
  mesh->MarkDynamic();
  object.AddComponent<platform::MeshFilter>()->mesh = mesh;
  meshRenderer->SetEnabled(false);
}

void DebugPointRenderer::UpdateParticles(const ParticleView& particles) {
  if (!meshRenderer) return;
  const size_t n = particles.size();
  if (n < 1) {
    meshRenderer->SetEnabled(false);
    return;
  }
  // Slots grow to the largest count seen and do not shrink. The indices depend only on the slot
  // count, so other frames leave them alone: after 100 particles, a frame of 40 reuses the first
  // 40 slots.
  if (capacity() < n) {
    mesh->vertices.assign(n, glm::vec3(0.0f));
    mesh->colors.assign(n, platform::Color());
    indices.resize(n);
    std::iota(indices.begin(), indices.end(), 0u);
    // 16-bit indices address 65536 points.
    (void)mesh->SetIndexFormat(n > 65536 ? platform::IndexFormat::UInt32 : platform::IndexFormat::UInt16);
    (void)mesh->SetIndices(indices, platform::MeshTopology::Points, /*calculateBounds=*/false, /*validate=*/false);
  }
  for (size_t i = 0; i < n; ++i) {
    mesh->vertices[i] = glm::vec3(particles.position[i], 0.0f);
    const glm::vec4 c = particles.color[i];
    mesh->colors[i] = platform::Color(c.r, c.g, c.b, c.a);
  }
  platform::SubMesh sub;
  // Slots from n up still hold earlier points; a submesh of n indices leaves them undrawn.
  sub.indexCount = static_cast<int>(n);
  sub.topology = platform::MeshTopology::Points;
  mesh->SetSubMesh(sub);
  mesh->RecalculateBounds();
  mesh->UploadMeshData(/*markNoLongerReadable=*/false);
  meshRenderer->SetEnabled(true);
}

void DebugPointRenderer::SetActive(bool active) {
  if (platform::SceneObject* object = sceneObject()) object->SetActive(active);
}

void DebugPointRenderer::ApplyColor(const glm::vec4&, float) {}

void DebugPointRenderer::Unload() {
  if (platform::SceneObject* object = sceneObject()) object->Destroy();
}

}  // namespace kestrova::player::particles
