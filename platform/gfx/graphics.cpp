/*
 * Draws single meshes and full-target quads straight through the current device, and passes queued
 * draws on to the render pipeline. The immediate calls do nothing when no device exists.
 */
#include "platform/gfx/graphics.h"

#include "platform/gfx/render_pipeline.h"

namespace platform {

// Built on first use and kept for the rest of the program. Both triangles wind clockwise seen with
// y up: 0, 2, 1 runs bottom left, top left, bottom right.
const Mesh& Graphics::FullScreenQuad() {
  static const std::shared_ptr<Mesh> quad = [] {
    auto m = Mesh::Create();
    m->vertices = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    m->uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const uint32_t idx[] = {0, 2, 1, 2, 3, 1};
    (void)m->SetIndices(idx);
    return m;
  }();
  return *quad;
}

// Makes a temporary material for each call and hands over to the other overload; only the property
// id is cached.
void Graphics::Blit(const std::shared_ptr<Texture>& src, RenderTexture* dst, glm::vec2 scale, glm::vec2 offset) {
  static const int scaleOffset = Shader::PropertyId("_ScaleOffset");
  Material material(Shader::Find("Hidden/Blit"));
  material.SetVector(scaleOffset, glm::vec4(scale, offset));
  Blit(src, dst, material);
}

void Graphics::Blit(const std::shared_ptr<Texture>& src, RenderTexture* dst, Material& material) {
  GraphicsDevice* device = GraphicsDevice::Current();
  if (!device) return;
  RenderTexture* previous = device->renderTarget();
  device->SetRenderTarget(dst);
  // The caller's material keeps src as its main texture after the call.
  material.SetMainTexture(src);
  DrawRequest request;
  request.mesh = &FullScreenQuad();
  request.material = &material;
  device->Draw(request);
  RenderTexture::SetActive(dst);
  // Puts back the target that was bound before, so a blit in the middle of a pass does not
  // redirect the draws after it.
  if (previous != dst) device->SetRenderTarget(previous);
}

void Graphics::DrawMesh(std::shared_ptr<Mesh> mesh, const glm::mat4& matrix, std::shared_ptr<Material> material,
                        int layer, int submesh, const MaterialPropertyBlock* block) {
  RenderPipeline::DrawMesh(std::move(mesh), matrix, std::move(material), layer, submesh, block);
}

// Uses the target and view-projection already set on the device, so both must be in place first.
// It draws submesh 0 without a scissor.
void Graphics::DrawMeshNow(const Mesh& mesh, const glm::mat4& model, const Material& material,
                           const MaterialPropertyBlock* block) {
  GraphicsDevice* device = GraphicsDevice::Current();
  if (!device) return;
  DrawRequest request;
  request.mesh = &mesh;
  request.model = model;
  request.material = &material;
  request.block = block;
  device->Draw(request);
}

}  // namespace platform
