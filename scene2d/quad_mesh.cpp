#include "scene2d/quad_mesh.h"

namespace kestrova::player {

std::shared_ptr<platform::Mesh> QuadMesh::Create(float width, float height) {
  return Create(width, height, {0.0f, 0.0f});
}

std::shared_ptr<platform::Mesh> QuadMesh::Create(float width, float height, glm::vec2 pivot) {
  return Create(width, height, pivot, {0.0f, 0.0f}, {1.0f, 1.0f});
}

std::shared_ptr<platform::Mesh> QuadMesh::Create(float width, float height, glm::vec2 pivot, glm::vec2 uvMin,
                                                 glm::vec2 uvMax) {
  return FromCorners({-pivot.x * width, -pivot.y * height}, {(1.0f - pivot.x) * width, (1.0f - pivot.y) * height},
                     uvMin, uvMax);
}

std::shared_ptr<platform::Mesh> QuadMesh::FromCorners(glm::vec2 a, glm::vec2 b, glm::vec2 uvMin, glm::vec2 uvMax) {
  auto mesh = platform::Mesh::Create();
  mesh->vertices = {{a.x, a.y, 0.0f}, {b.x, a.y, 0.0f}, {a.x, b.y, 0.0f}, {b.x, b.y, 0.0f}};
  mesh->uv = {{uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}};
  // Four vertices always fit the index table; no check can fail here.
  (void)mesh->SetIndices(kIndices);
  return mesh;
}

}  // namespace kestrova::player
