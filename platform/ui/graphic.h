#pragma once
// Graphic: a UI component that draws into its canvas's meshes and can be hit
// by the raycaster. Subclasses fill quads in the rect's local frame.

#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/behaviour.h"
#include "platform/core/color.h"
#include "platform/gfx/material.h"
#include "platform/gfx/texture.h"

namespace platform {

class Canvas;
class UiRect;

struct UiVertex {
  glm::vec3 position{0.0f};
  glm::vec2 uv{0.0f};
  Color color = Color::White();
};

// Vertices in the graphic's local frame, four per quad
// (bottom-left, top-left, top-right, bottom-right).
struct UiMeshData {
  std::vector<UiVertex> vertices;
  void Clear() { vertices.clear(); }
  void AddQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, Color color);
};

class Graphic : public Behaviour {
 public:
  Graphic() = default;
  Graphic(const Graphic& other);

  Color color() const { return color_; }
  void SetColor(Color c);
  // A custom material; null draws with the default UI material.
  std::shared_ptr<Material> material;
  bool raycastTarget = true;

  // The texture sampled; white when the graphic has none.
  virtual std::shared_ptr<Texture> mainTexture() const;

  UiRect* rectTransform() const;
  Canvas* canvas() const;

  // Redraws with the canvas's next rebuild.
  void SetVerticesDirty();
  bool verticesDirty() const { return dirty_; }

  // Fills `out` with this graphic's quads; called by the canvas.
  void BuildMesh(UiMeshData& out);

  // Raycast test in world coordinates; override for shaped hit areas.
  virtual bool Raycast(glm::vec2 worldPoint) const;

 protected:
  virtual void OnPopulateMesh(UiMeshData& out) = 0;
  void OnEnable() override { SetVerticesDirty(); }
  void OnDisable() override { SetVerticesDirty(); }

 private:
  Color color_ = Color::White();
  bool dirty_ = true;
};

}  // namespace platform
