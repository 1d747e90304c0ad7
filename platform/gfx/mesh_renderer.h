#pragma once
// A mesh holder and the renderer that draws its mesh with one material per sub-mesh.

#include "platform/gfx/renderer.h"

namespace platform {

class MeshFilter : public Behaviour {
 public:
  std::shared_ptr<Mesh> mesh;
};

class MeshRenderer : public Renderer {
 public:
  // Drawn mesh: this one when set, else the object's MeshFilter's.
  std::shared_ptr<Mesh> mesh;

  const Mesh* drawnMesh() const;
  Bounds worldBounds() const override;
};

}  // namespace platform
