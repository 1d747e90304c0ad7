#pragma once
// Renderer: the base of components that draw their object (sprites, meshes).
// An enabled renderer on an object active in the hierarchy is drawn by every
// camera whose culling mask holds the object's layer.

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/gfx/material.h"
#include "platform/gfx/material_property_block.h"
#include "platform/gfx/mesh.h"

namespace platform {

class Renderer : public Behaviour {
 public:
  Renderer();
  Renderer(const Renderer& other);
  ~Renderer() override;

  // The first shared material; setting it replaces the first slot.
  std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
  void SetSharedMaterial(std::shared_ptr<Material> material);
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  // This renderer's own copy of the first material, made on first use and never shared.
  Material* material();
  void SetMaterial(std::shared_ptr<Material> material) { SetSharedMaterial(std::move(material)); ownsMaterial_ = true; }

  void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
  void ClearPropertyBlock() { block_.reset(); }
  const MaterialPropertyBlock* propertyBlock() const { return block_ ? &*block_ : nullptr; }

  // Axis-aligned bounds in world space.
  virtual Bounds worldBounds() const = 0;
  // The material drawn when none is set.
  virtual std::shared_ptr<Material> defaultMaterial() const;

  // Creation order, the tie-break between draws at one depth.
  uint64_t order() const { return order_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<std::shared_ptr<Material>> materials_;
  std::optional<MaterialPropertyBlock> block_;
  bool ownsMaterial_ = false;
  uint64_t order_;
};

// The world-space bounds of a local box under a matrix.
Bounds TransformBounds(const Bounds& local, const glm::mat4& matrix);

}  // namespace platform
