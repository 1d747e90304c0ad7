#pragma once
// Draws a sprite at its object, tinted by a per-renderer colour. Sprites that
// follow each other in draw order with the same material state and texture
// are drawn as one batch.

#include "platform/core/color.h"
#include "platform/gfx/renderer.h"
#include "platform/gfx/sprite.h"

namespace platform {

class SpriteRenderer : public Renderer {
 public:
  std::shared_ptr<Sprite> sprite;
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;

  Bounds worldBounds() const override;
  std::shared_ptr<Material> defaultMaterial() const override;

  // World-space corners (bottom-left, bottom-right, top-left, top-right).
  void WorldCorners(glm::vec3 out[4]) const;
  void WorldCorners(const glm::mat4& localToWorld, glm::vec3 out[4]) const;
};

}  // namespace platform
