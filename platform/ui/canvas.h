#pragma once
// Canvas: the root of a UI tree. Its rect covers the screen (or its target
// texture) divided by the scale factor; its graphics are batched into meshes
// in hierarchy order and drawn by the canvas's own camera after the scene
// cameras (higher sortingOrder on top). With a target texture the canvas
// draws into that texture instead of the screen. Graphics under rects turned
// about x or y are batched as their perspective view from in front of the
// canvas centre.
//
// Once per frame, in the World's layout phase, every canvas applies its
// scaler, runs the layout components, places its rects and rebuilds its
// meshes. UpdateCanvasesNow() does the same at once.

#include <memory>
#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "platform/core/behaviour.h"
#include "platform/ui/graphic.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/material_property_block.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/render_texture.h"

namespace platform {

class Camera;
class UiRect;

class Canvas : public Behaviour {
 public:
  Canvas();
  Canvas(const Canvas& other);
  ~Canvas() override;

  int sortingOrder = 0;
  // Draw into this texture instead of the screen.
  std::shared_ptr<RenderTexture> targetTexture;

  float scaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float f);
  // The pixel size the canvas covers: its target texture, else the screen.
  glm::ivec2 pixelSize() const;

  UiRect* rect() const;
  Camera* camera() const;

  // Scaler, layout, placement and meshes now.
  void Rebuild();
  static void UpdateCanvasesNow();
  // Enabled canvases of the current World, lowest sortingOrder first.
  static std::vector<Canvas*> allCanvases();

  // Batches built by the last rebuild (tests, statistics).
  int batchCount() const { return usedBatches_; }
  int vertexCount() const;
  const Mesh* batchMesh(int index) const {
    return index >= 0 && index < usedBatches_ ? batches_[static_cast<size_t>(index)].mesh.get() : nullptr;
  }
  // The graphics in drawing order, as of the last rebuild.
  const std::vector<Graphic*>& graphics() const { return graphics_; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Batch {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    MaterialPropertyBlock block;
    std::shared_ptr<Texture> texture;
  };
  void Collect(SceneObject* object);
  void BuildMeshes();
  bool DropCovered(int batch, size_t vertex);
  void CutHidden(const glm::mat4& viewProjection);
  void FindOpaquePixels(const glm::mat4& viewProjection);
  bool ProjectTurned(Graphic& g);
  void Draw();
  void EnsureCamera();

  // Scratch of CutHidden, kept so a rebuild allocates nothing once warm.
  struct Hole {
    int batch;
    size_t quad;
    glm::vec2 lo, hi;
  };
  // An upright rectangle of the canvas's world space and its texture
  // coordinates, corners bottom-left and top-right.
  struct Piece {
    glm::vec2 lo, hi, uvLo, uvHi;
    float z = 0;
  };
  std::vector<Piece> pieces_, nextPieces_;
  std::vector<Hole> holes_;
  // The screen's pixels the last rebuild's quads replace whatever lies under
  // them: what the scene's cameras need not fill there.
  std::vector<PixelRect> opaquePixels_;
  std::vector<glm::vec3> cutVertices_;
  std::vector<glm::vec2> cutUv_;
  std::vector<Color> cutColours_;

  std::vector<Graphic*> graphics_;
  std::vector<Batch> batches_;
  int usedBatches_ = 0;
  UiMeshData scratch_;
  std::vector<uint32_t> indices_;
  std::shared_ptr<Material> defaultMaterial_;
  // A plain opaque plate over the whole view, first in the drawing order: a clear instead.
  std::optional<Color> clearColor_;
  SceneObject* cameraObject_ = nullptr;
  float scaleFactor_ = 1.0f;
};

}  // namespace platform
