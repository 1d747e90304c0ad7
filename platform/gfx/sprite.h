#pragma once
// A sprite: a rectangle of a texture with a pivot, sized in world units by
// pixels per unit. Shared by the renderers that show it.

#include <array>
#include <glm/vec2.hpp>
#include <memory>

#include "platform/gfx/mesh.h"
#include "platform/gfx/texture.h"

namespace platform {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class SpriteMeshType { FullRect, Tight };

class Sprite {
 public:
  // rect in texture pixels (rows bottom first); pivot as a fraction of the rect.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, glm::vec2 pivot,
                                        float pixelsPerUnit = 100.0f, uint32_t extrude = 0,
                                        SpriteMeshType meshType = SpriteMeshType::FullRect);

  std::string name;
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  const Rect& rect() const { return rect_; }
  // Pivot in pixels from the rect's bottom-left corner.
  glm::vec2 pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // In the object's frame: the pivot is the origin.
  const Bounds& bounds() const { return bounds_; }
  // Corners bottom-left, bottom-right, top-left, top-right, and their uvs.
  const std::array<glm::vec2, 4>& corners() const { return corners_; }
  const std::array<glm::vec2, 4>& uvs() const { return uvs_; }

 private:
  std::shared_ptr<Texture> texture_;
  Rect rect_;
  glm::vec2 pivot_{0.0f};
  float pixelsPerUnit_ = 100.0f;
  Bounds bounds_;
  std::array<glm::vec2, 4> corners_{};
  std::array<glm::vec2, 4> uvs_{};
};

}  // namespace platform
