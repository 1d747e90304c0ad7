#pragma once
// Immediate drawing on the current device: blits and one-off mesh draws.

#include <glm/vec2.hpp>
#include <memory>

#include "platform/gfx/graphics_device.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/render_texture.h"

namespace platform {

class Graphics {
 public:
  // Draws a full-target quad into dst (nullptr = screen) sampling src at uv * scale + offset.
  static void Blit(const std::shared_ptr<Texture>& src, RenderTexture* dst, glm::vec2 scale = {1, 1},
                   glm::vec2 offset = {0, 0});
  // Same quad, drawn with a material whose "_MainTex" becomes src.
  static void Blit(const std::shared_ptr<Texture>& src, RenderTexture* dst, Material& material);
  // Draws now into the current target with the given view-projection.
  static void DrawMeshNow(const Mesh& mesh, const glm::mat4& model, const Material& material,
                          const MaterialPropertyBlock* block = nullptr);
  // Queues a mesh for every camera rendering this frame (see RenderPipeline::DrawMesh).
  static void DrawMesh(std::shared_ptr<Mesh> mesh, const glm::mat4& matrix, std::shared_ptr<Material> material,
                       int layer, int submesh = 0, const MaterialPropertyBlock* block = nullptr);
  // A quad from (-1,-1) to (1,1) with uvs 0..1, shared.
  static const Mesh& FullScreenQuad();
};

}  // namespace platform
