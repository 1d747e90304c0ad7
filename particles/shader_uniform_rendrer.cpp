/*
 * Draws an effect's particles in batches of quads that the vertex shader places from three arrays
 * of per-slot data. Init creates the material, two identical meshes and the arrays, and has to
 * come before the first update. Each update fills the arrays for one batch, submits it and reuses
 * them for the next. Particle data stays in the effect's own space; the object's position, angle
 * and scale enter only through each draw's matrix.
 */
#include "particles/shader_uniform_rendrer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "particles/particle_color.h"
#include "particles/particle_shaders.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/shader.h"
#include "platform/gfx/texture.h"

namespace kestrova::player::particles {
namespace {

// Larger than any effect, so bounds never cull or need recomputing.
const platform::Bounds kFixedBounds{glm::vec3(0.0f), glm::vec3(10000.0f)};

// Quads are written in slot order, six indices each, so the first 6 * count indices draw exactly
// slots 0 to count - 1. UpdateParticles relies on this to cut a batch short.
std::shared_ptr<platform::Mesh> MakeBatchMesh(int quads) {
  auto mesh = platform::Mesh::Create();
  mesh->vertices.resize(static_cast<size_t>(quads) * 4);
  mesh->uv.resize(static_cast<size_t>(quads) * 4);
  std::vector<uint32_t> indices(static_cast<size_t>(quads) * 6);
  for (int q = 0; q < quads; ++q) {
    const float slot = static_cast<float>(q);
    const size_t v = static_cast<size_t>(q) * 4;
    mesh->vertices[v + 0] = {-1, 1, slot};
    mesh->vertices[v + 1] = {1, 1, slot};
    mesh->vertices[v + 2] = {1, -1, slot};
    mesh->vertices[v + 3] = {-1, -1, slot};
    mesh->uv[v + 0] = {0, 1};
    mesh->uv[v + 1] = {1, 1};
    mesh->uv[v + 2] = {1, 0};
    mesh->uv[v + 3] = {0, 0};
    const uint32_t b = static_cast<uint32_t>(v);
    const uint32_t quad[6] = {b, b + 1, b + 2, b + 2, b + 3, b};
    std::copy(quad, quad + 6, indices.begin() + static_cast<std::ptrdiff_t>(q) * 6);
  }
  (void)mesh->SetIndices(indices, platform::MeshTopology::Triangles, /*calculateBounds=*/false);
  mesh->UploadMeshData(/*markNoLongerReadable=*/true);
  mesh->SetBounds(kFixedBounds);
  return mesh;
}

}  // namespace

UniformBuffers::UniformBuffers(int slots)
    : bufferA(static_cast<size_t>(slots), glm::vec4(0.0f)),
      bufferB(static_cast<size_t>(slots), glm::vec4(0.0f)),
      bufferC(static_cast<size_t>(slots), glm::vec4(0.0f)) {}

void UniformBuffers::Apply() {
  static const int a = platform::Shader::PropertyId("_BufferA");
  static const int b = platform::Shader::PropertyId("_BufferB");
  static const int c = platform::Shader::PropertyId("_BufferC");
  properties.SetVectorArray(a, bufferA);
  properties.SetVectorArray(b, bufferB);
  properties.SetVectorArray(c, bufferC);
}

ParticleRenderer* ShaderUniformRendrer::AddTo(platform::SceneObject& object,
                                              const std::shared_ptr<platform::Texture2D>& texture) {
  auto* renderer = object.AddComponent<ShaderUniformRendrer>();
  renderer->Init(texture);
  return renderer;
}

void ShaderUniformRendrer::Init(const std::shared_ptr<platform::Texture2D>& texture) {
  RegisterParticleShaders();
  material = platform::Material::Create(platform::Shader::Find("Player/Particles ShaderUniform"));
  // Must not exceed 170, the length of the arrays in the shader's uniform block, since each vertex
  // indexes them by its slot.
  batchSize = kBatchSize;
  material->SetMainTexture(texture);
  mesh = MakeBatchMesh(batchSize);
  partialMesh = MakeBatchMesh(batchSize);
  buffers = UniformBuffers(batchSize);
  cosines_.assign(static_cast<size_t>(batchSize), 0.0f);
  sines_.assign(static_cast<size_t>(batchSize), 0.0f);
}

void ShaderUniformRendrer::UpdateParticles(const ParticleView& particles) {
  platform::SceneObject* object = sceneObject();
  // Until Init has run, batchSize is 0, a step with which the batch loop below would never
  // advance.
  if (!material || !object || batchSize <= 0) return;
  // A hidden object draws nothing, as renderers of hidden objects don't.
  if (!object->activeInHierarchy() || object->destroying()) return;

  glm::vec3 position = object->position();
  const float angle = object->angle();
  const glm::vec3 scale = object->lossyScale();
  const int layer = object->layer();

  const size_t n = particles.size();
  const size_t batch = static_cast<size_t>(batchSize);
  // 400 particles make draws of 170, 170 and 60; exactly 170 make one full draw, and zero
  // particles make none.
  for (size_t first = 0; first < n; first += batch) {
    const size_t count = std::min(batch, n - first);
    // The batch's cosines and sines first: the main loop then makes no call
    // that would make it spill what it holds.
    for (size_t k = 0; k < count; ++k) {
      const float rotation = particles.rotation[first + k];
      cosines_[k] = std::cos(rotation);
      sines_[k] = std::sin(rotation);
    }
    for (size_t k = 0; k < count; ++k) {
      const size_t i = first + k;
      const glm::vec2 s = particles.scale[i];
      const glm::vec2 p = particles.position[i];
      const float rotation = particles.rotation[i];
      const glm::vec4 color = particles.color[i];
      // A particle without a frame source still takes its slot, but with zero extents its quad
      // covers nothing.
      glm::vec4 quad(0.0f), rect(0.0f);
      bool rotated = false;
      if (const ParticleFrameSource* source = particles.frameSource[i]) {
        quad = source->QuadRect();
        rect = source->UVRect(particles.age[i], rotated);
      }
      const float c = cosines_[k], sn = sines_[k];
      // quad.zw offsets the quad from the particle's position, scaled first and then turned with
      // the particle: (10, 0) at scale 2 and a quarter turn moves the centre by (0, 20).
      const float cx = p.x + c * (quad.z * s.x) - sn * (quad.w * s.y);
      const float cy = p.y + sn * (quad.z * s.x) + c * (quad.w * s.y);
      // For a frame marked rotated, the half extents swap and the angle below gains a quarter
      // turn, so the quad covers the same area while its texels turn. The two must change
      // together; the centre uses the plain angle.
      buffers.bufferA[k] = rotated ? glm::vec4(quad.y * s.y, quad.x * s.x, cx, cy)
                                   : glm::vec4(quad.x * s.x, quad.y * s.y, cx, cy);
      buffers.bufferB[k] = rect;
      // The shader splits the packed colour back into channels; its largest value, 255 + 256 * 255
      // + 65536 * 255 = 16777215, is one a float holds exactly.
      buffers.bufferC[k] = glm::vec4(rotated ? rotation + 1.5707964f : rotation, particles.blend[i],
                                     PackColor(color), color.a);
    }
    if (count == batch) {
      Submit(mesh, position, angle, scale, layer);
      position.z -= kBatchDepthStep;
    } else {
      platform::SubMesh sub;
      sub.indexCount = static_cast<int>(6 * count);
      // Slots past count may still hold an earlier batch's values, and the shorter index count
      // keeps them from being drawn. Using a second mesh leaves the full one at 170 quads.
      partialMesh->SetSubMesh(sub);
      Submit(partialMesh, position, angle, scale, layer);
    }
  }
}

void ShaderUniformRendrer::Submit(const std::shared_ptr<platform::Mesh>& drawn, const glm::vec3& position,
                                  float angleDegrees, const glm::vec3& scale, int layer) {
  buffers.Apply();
  glm::mat4 matrix = glm::translate(glm::mat4(1.0f), position);
  // Each glm call multiplies on the right, so a vertex is scaled first, then turned about z, then
  // moved. The object's angle is in degrees, the particles' rotations in radians.
  matrix = glm::rotate(matrix, glm::radians(angleDegrees), glm::vec3(0, 0, 1));
  matrix = glm::scale(matrix, scale);
  platform::Graphics::DrawMesh(drawn, matrix, material, layer, 0, &buffers.properties);
}

void ShaderUniformRendrer::SetActive(bool active) {
  if (platform::SceneObject* object = sceneObject()) object->SetActive(active);
}

void ShaderUniformRendrer::ApplyColor(const glm::vec4& color, float saturation) {
  if (!material || material->destroyed()) return;
  material->SetColor(platform::Color(color.r, color.g, color.b, color.a));
  material->SetFloat("_Saturation", saturation);
  // Once enabled, the keyword stays on: a later saturation of 1 mixes in no grey, so colours come
  // out unchanged.
  if (std::fabs(saturation - 1.0f) > 0.001f && !saturationEnabled) {
    material->EnableKeyword("SATURATION");
    saturationEnabled = true;
  }
}

void ShaderUniformRendrer::Unload() {
  if (platform::SceneObject* object = sceneObject()) object->Destroy();
}

// After the frame's drawing, which may still use the material.
void ShaderUniformRendrer::OnDestroy() {
  if (material) material->Destroy();
}

}  // namespace kestrova::player::particles
