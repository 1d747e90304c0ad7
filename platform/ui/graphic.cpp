/*
 * Holds what graphics share: a colour, a dirty flag, and lookups of the rect and canvas they
 * belong to. A change raises the flag; BuildMesh lowers it and lets the subclass fill the quads.
 */
#include "platform/ui/graphic.h"

#include "platform/ui/canvas.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_rect.h"

namespace platform {

void UiMeshData::AddQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, Color color) {
  vertices.push_back({{min.x, min.y, 0}, {uvMin.x, uvMin.y}, color});
  vertices.push_back({{min.x, max.y, 0}, {uvMin.x, uvMax.y}, color});
  vertices.push_back({{max.x, max.y, 0}, {uvMax.x, uvMax.y}, color});
  vertices.push_back({{max.x, min.y, 0}, {uvMax.x, uvMin.y}, color});
}

// The copy's dirty_ starts as true, so its mesh gets built even when the source was already drawn.
Graphic::Graphic(const Graphic& other)
    : Behaviour(other), material(other.material), raycastTarget(other.raycastTarget), color_(other.color_) {}

void Graphic::SetColor(Color c) {
  if (c.r == color_.r && c.g == color_.g && c.b == color_.b && c.a == color_.a) return;
  color_ = c;
  SetVerticesDirty();
}

std::shared_ptr<Texture> Graphic::mainTexture() const { return Texture::White(); }

UiRect* Graphic::rectTransform() const { return sceneObject() ? sceneObject()->GetComponent<UiRect>() : nullptr; }

Canvas* Graphic::canvas() const {
  for (SceneObject* o = sceneObject(); o; o = o->parent()) {
    if (Canvas* c = o->GetComponent<Canvas>()) return c;
  }
  return nullptr;
}

void Graphic::SetVerticesDirty() { dirty_ = true; }

void Graphic::BuildMesh(UiMeshData& out) {
  // Cleared before the subclass runs, so a SetVerticesDirty made while the mesh is being filled
  // still counts for the next rebuild.
  dirty_ = false;
  OnPopulateMesh(out);
}

bool Graphic::Raycast(glm::vec2 worldPoint) const {
  UiRect* r = rectTransform();
  return r && r->ContainsWorldPoint(worldPoint);
}

}  // namespace platform
