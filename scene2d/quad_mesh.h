#pragma once
// QuadMesh: a flat rectangle of four vertices and two triangles with a pivot
// (a fraction of the size: (0, 0) bottom left, (1, 1) top right) and a
// texture rectangle. Vertex order: bottom left, bottom right, top left, top right.

#include <cstdint>
#include <memory>

#include <glm/vec2.hpp>

#include "platform/gfx/mesh.h"

namespace kestrova::player {

class QuadMesh {
 public:
  static constexpr uint32_t kIndices[6] = {0, 2, 1, 2, 3, 1};

  static std::shared_ptr<platform::Mesh> Create(float width, float height);
  static std::shared_ptr<platform::Mesh> Create(float width, float height, glm::vec2 pivot);
  static std::shared_ptr<platform::Mesh> Create(float width, float height, glm::vec2 pivot, glm::vec2 uvMin,
                                                glm::vec2 uvMax);
  // The same layout with the corners given directly.
  static std::shared_ptr<platform::Mesh> FromCorners(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin = {0, 0},
                                                     glm::vec2 uvMax = {1, 1});
};

}  // namespace kestrova::player
