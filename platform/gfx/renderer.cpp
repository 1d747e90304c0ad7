/*
 * Gives renderers their registration with the pipeline, their material slots and their world
 * bounds. Enabling registers a renderer, and disabling or destroying it takes it out again, so the
 * pipeline is not left with a pointer to a dead one. Sprites get their bounds from four
 * transformed corners, meshes from the transformed box of the mesh they draw.
 */
#include "platform/gfx/renderer.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/gfx/camera.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/render_pipeline.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/sprite_renderer.h"

namespace platform {

namespace {
uint64_t nextOrder = 1;
}

Renderer::Renderer() : order_(nextOrder++) {}
// The copy shares the materials but owns none, so its first material() call clones and leaves the
// source's instance alone. It also takes a new order number, which keeps the tie-break between the
// two definite.
Renderer::Renderer(const Renderer& other)
    : Behaviour(other),
      materials_(other.materials_),
      block_(other.block_),
      ownsMaterial_(false),
      order_(nextOrder++) {}
Renderer::~Renderer() { RenderPipeline::Unregister(this); }

void Renderer::OnEnable() { RenderPipeline::Register(this); }
void Renderer::OnDisable() { RenderPipeline::Unregister(this); }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (materials_.empty()) materials_.push_back(std::move(material));
  else materials_[0] = std::move(material);
  ownsMaterial_ = false;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  ownsMaterial_ = false;
}

Material* Renderer::material() {
  if (!ownsMaterial_) {
    std::shared_ptr<Material> base = sharedMaterial() ? sharedMaterial() : defaultMaterial();
    auto copy = base ? base->Clone() : Material::Create("Sprites/Default");
    copy->name += " (Instance)";
    SetSharedMaterial(std::move(copy));
    // Set after SetSharedMaterial, which resets the flag; the other way round, every call would
    // clone again.
    ownsMaterial_ = true;
  }
  return materials_[0].get();
}

std::shared_ptr<Material> Renderer::defaultMaterial() const { return nullptr; }

// All eight corners are transformed because a rotation can make any of them the outermost. The
// bits of i pick the sides: i = 5 takes hi.x, lo.y, hi.z. A square from -1 to 1 turned by 45
// degrees about z comes out about 2.83 wide.
Bounds TransformBounds(const Bounds& local, const glm::mat4& m) {
  const glm::vec3 lo = local.min(), hi = local.max();
  glm::vec3 a(m * glm::vec4(lo, 1.0f)), b = a;
  for (int i = 1; i < 8; ++i) {
    glm::vec3 p((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    glm::vec3 w(m * glm::vec4(p, 1.0f));
    a = glm::min(a, w);
    b = glm::max(b, w);
  }
  return Bounds{(a + b) * 0.5f, b - a};
}

// --- SpriteRenderer

std::shared_ptr<Material> SpriteRenderer::defaultMaterial() const {
  // One material for all sprites without their own, made on first use, so that they have equal
  // material state and can batch.
  static const std::shared_ptr<Material> shared = [] {
    auto m = Material::Create("Sprites/Default");
    m->name = "Sprites-Default";
    return m;
  }();
  return shared;
}

void SpriteRenderer::WorldCorners(const glm::mat4& m, glm::vec3 out[4]) const {
  if (!sprite) {
    // With no sprite, all corners fall on the object's position, the matrix's translation column.
    for (int i = 0; i < 4; ++i) out[i] = glm::vec3(m[3]);
    return;
  }
  const auto& c = sprite->corners();
  for (int i = 0; i < 4; ++i) {
    glm::vec2 p = c[static_cast<size_t>(i)];
    // Mirrors about the object's origin, before the matrix: x from -1 to 3 becomes -3 to 1. The
    // corners keep their indices, so a single flip reverses the winding.
    if (flipX) p.x = -p.x;
    if (flipY) p.y = -p.y;
    out[i] = glm::vec3(m * glm::vec4(p, 0.0f, 1.0f));
  }
}

void SpriteRenderer::WorldCorners(glm::vec3 out[4]) const { WorldCorners(sceneObject()->localToWorld(), out); }

Bounds SpriteRenderer::worldBounds() const {
  if (!sprite) return Bounds{sceneObject()->position(), glm::vec3(0.0f)};
  glm::vec3 c[4];
  WorldCorners(c);
  glm::vec3 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
  glm::vec3 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
  return Bounds{(lo + hi) * 0.5f, hi - lo};
}

// --- MeshRenderer

const Mesh* MeshRenderer::drawnMesh() const {
  // The renderer's own mesh wins over the one in a MeshFilter on the same object.
  if (mesh) return mesh.get();
  if (auto* filter = sceneObject() ? sceneObject()->GetComponent<MeshFilter>() : nullptr) return filter->mesh.get();
  return nullptr;
}

Bounds MeshRenderer::worldBounds() const {
  const Mesh* m = drawnMesh();
  // Without a mesh the bounds are a point at the object's position.
  if (!m) return Bounds{sceneObject()->position(), glm::vec3(0.0f)};
  return TransformBounds(m->bounds(), sceneObject()->localToWorld());
}

}  // namespace platform
