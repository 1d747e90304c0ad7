/*
 * Draws particles as textured quads in one dynamic mesh whose vertices are computed on the CPU.
 * Init sets up the material, mesh and disabled renderer; UpdateParticles grows the arrays when
 * needed, writes four vertices per particle and draws only the slots in use. The slot layout set
 * by Grow, four vertices and six indices each, is what the update loop and the submesh size rely
 * on.
 */
#include "particles/mesh_update_renderer.h"

#include <cmath>

#include "particles/particle_shaders.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/shader.h"
#include "platform/gfx/texture.h"

namespace kestrova::player::particles {

ParticleRenderer* MeshUpdateRenderer::AddTo(platform::SceneObject& object,
                                            const std::shared_ptr<platform::Texture2D>& texture) {
  auto* renderer = object.AddComponent<MeshUpdateRenderer>();
  renderer->Init(texture);
  return renderer;
}

void MeshUpdateRenderer::Init(const std::shared_ptr<platform::Texture2D>& texture) {
  platform::SceneObject& object = *sceneObject();
  meshRenderer = object.AddComponent<platform::MeshRenderer>();
  // The shader is looked up by name on the next line, after registration.
  RegisterParticleShaders();
  auto material = platform::Material::Create(platform::Shader::Find("Player/Particles MeshUpdate"));
  material->SetMainTexture(texture);
  meshRenderer->SetSharedMaterials({material});
  mesh = platform::Mesh::Create();
  // Rewritten every frame: the device updates its buffers in place.
  mesh->MarkDynamic();
  object.AddComponent<platform::MeshFilter>()->mesh = mesh;
  meshRenderer->SetEnabled(false);
}

// Clears the vertex arrays as well as enlarging them, which is harmless only because
// UpdateParticles rewrites the n slots it draws straight afterwards.
void MeshUpdateRenderer::Grow(size_t slots) {
  mesh->vertices.assign(slots * 4, glm::vec3(0.0f));
  mesh->uv.assign(slots * 4, glm::vec2(0.0f));
  mesh->colors.assign(slots * 4, platform::Color());
  indices.resize(slots * 6);
  for (size_t i = 0; i < slots; ++i) {
    const uint32_t v = static_cast<uint32_t>(i * 4);
    // Two triangles share the diagonal from corner 0 to corner 2; slot 1 gets 4, 5, 6, 6, 7, 4.
    // Corners from the frame source must therefore go round the quad in order.
    const uint32_t quad[6] = {v, v + 1, v + 2, v + 2, v + 3, v};
    std::copy(quad, quad + 6, indices.begin() + static_cast<std::ptrdiff_t>(i * 6));
  }
  // 16-bit indices reach vertex 65535; past that the quads would wrap onto the first ones.
  (void)mesh->SetIndexFormat(slots > kMaxQuads16 ? platform::IndexFormat::UInt32 : platform::IndexFormat::UInt16);
  // The indices only change here, so they are handed over only when the arrays grow.
  (void)mesh->SetIndices(indices, platform::MeshTopology::Triangles, /*calculateBounds=*/false, /*validate=*/false);
}

void MeshUpdateRenderer::UpdateParticles(const ParticleView& particles) {
  if (!meshRenderer) return;
  const size_t n = particles.size();
  if (n < 1) {
    meshRenderer->SetEnabled(false);
    return;
  }
  if (capacity() < n) Grow(n);

  // Taken after Grow, which may reallocate the arrays and leave earlier pointers dangling.
  glm::vec3* vertices = mesh->vertices.data();
  glm::vec2* uvs = mesh->uv.data();
  platform::Color* colors = mesh->colors.data();
  for (size_t i = 0; i < n; ++i) {
    const ParticleFrameSource* source = particles.frameSource[i];
    const glm::vec4 color = particles.color[i];
    const platform::Color tint(color.r, color.g, color.b, color.a);
    const float blend = particles.blend[i];
    if (!source) {
      // With no frame source, all four corners collapse onto one point, so the quad has no area.
      // Skipping the slot instead would draw whatever particle used it before.
      for (size_t j = 0; j < 4; ++j) {
        vertices[i * 4 + j] = glm::vec3(particles.position[i], blend);
        uvs[i * 4 + j] = glm::vec2(0.0f);
        colors[i * 4 + j] = tint;
      }
      continue;
    }
    const auto& corners = source->GetPositions();
    const auto& uvCorners = source->GetUVs(particles.age[i]);
    const float c = std::cos(particles.rotation[i]), s = std::sin(particles.rotation[i]);
    const glm::vec2 scale = particles.scale[i];
    const glm::vec2 p = particles.position[i];
    for (size_t j = 0; j < 4; ++j) {
      // Scale comes before rotation, so it acts along the quad's own axes. A corner at (0.5, 0)
      // with scale 2 and a quarter turn, for a particle at (3, 4), ends up at (3, 5). The z
      // component carries the blend value, not a depth.
      const float x = corners[j].x * scale.x, y = corners[j].y * scale.y;
      vertices[i * 4 + j] = glm::vec3(p.x + c * x - s * y, p.y + s * x + c * y, blend);
      uvs[i * 4 + j] = uvCorners[j];
      colors[i * 4 + j] = tint;
    }
  }
  mesh->UploadMeshData(/*markNoLongerReadable=*/false);
  // Slots past n keep last frame's values and are not drawn.
  platform::SubMesh sub;
  sub.indexCount = static_cast<int>(6 * n);
  mesh->SetSubMesh(sub);
  // A fixed large box replaces bounds computed from the vertices, so no pass over them is needed
  // each frame.
  mesh->SetBounds({glm::vec3(0.0f), glm::vec3(10000.0f)});
  meshRenderer->SetEnabled(true);
}

void MeshUpdateRenderer::SetActive(bool active) {
  if (platform::SceneObject* object = sceneObject()) object->SetActive(active);
}

void MeshUpdateRenderer::ApplyColor(const glm::vec4& color, float saturation) {
  if (!meshRenderer) return;
  for (const auto& material : meshRenderer->sharedMaterials()) {
    if (!material) continue;
    material->SetColor(platform::Color(color.r, color.g, color.b, color.a));
    material->SetFloat("_Saturation", saturation);
    // The keyword goes on at the first saturation more than 0.001 away from 1 and is not switched
    // off here afterwards; a later return to 1 acts through the _Saturation value alone.
    if (std::fabs(saturation - 1.0f) > 0.001f && !saturationEnabled) {
      material->EnableKeyword("SATURATION");
      saturationEnabled = true;
    }
  }
}

void MeshUpdateRenderer::Unload() {
  // Destroys the whole scene object given to AddTo, which also carries the mesh renderer and mesh
  // filter, not just this component.
  if (platform::SceneObject* object = sceneObject()) object->Destroy();
}

}  // namespace kestrova::player::particles
