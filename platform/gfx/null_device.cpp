/*
 * Turns each device call into a record or a counter. The render target and view-projection persist
 * between calls and are copied into later records, so they must be set before the draw they are
 * meant for.
 */
#include "platform/gfx/null_device.h"

#include <fmt/format.h>

#include "platform/core/log.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/render_texture.h"
#include "platform/gfx/texture.h"

namespace platform {

Status NullDevice::UploadTexture(Texture2D& texture) {
  // A side equal to the maximum passes. A refused texture is not counted and its slot stays as it
  // was.
  if (texture.width() > caps_.maxTextureSize || texture.height() > caps_.maxTextureSize) {
    return Status::Fail(fmt::format("Texture {} is {}x{}, above the device's maximum size {}", texture.name,
                                    texture.width(), texture.height(), caps_.maxTextureSize));
  }
  ++uploads;
  // Serial and version together mark which device holds which state of the texture.
  texture.gpu().device = serial();
  texture.gpu().version = texture.version();
  texture.MarkUploaded(false);
  return Status::Ok();
}

void NullDevice::ReleaseSlot(GpuSlot&) { ++releases; }

void NullDevice::SetRenderTarget(RenderTexture* target) {
  target_ = target;
  targets.push_back(target);
  ++stats_.setTargets;
}

void NullDevice::Clear(bool color, bool depth, const Color& value) {
  clears.push_back({target_, color, depth, value});
  ++stats_.clears;
}

void NullDevice::Draw(const DrawRequest& request) {
  RecordedDraw d;
  const Material& m = *request.material;
  d.shader = m.shader() ? m.shader()->name() : "";
  d.materialName = m.name;
  d.keywords = m.keywords();
  d.material = request.material;
  d.mesh = request.mesh;
  d.mainTexture = m.mainTexture().get();
  if (request.block) {
    if (const MaterialValue* v = request.block->Find(Material::MainTexId())) {
      // A block's texture wins even when null; a value of another type leaves the material's
      // texture in the record.
      if (auto* t = std::get_if<std::shared_ptr<Texture>>(v)) d.mainTexture = t->get();
    }
    // A copy, so refilling the block later does not change this record.
    d.block = request.block->values();
  }
  d.target = target_;
  d.blend = m.blend();
  d.renderQueue = m.renderQueue();
  d.indexCount = request.mesh->subMesh().indexCount;
  d.vertexCount = request.mesh->vertexCount();
  d.model = request.model;
  d.viewProjection = viewProjection_;
  d.scissor = request.scissor;
  draws.push_back(std::move(d));
  ++stats_.drawCalls;
  stats_.vertices += request.mesh->vertexCount();
  request.mesh->gpu().device = serial();
  request.mesh->gpu().version = request.mesh->version();
  // The request's mesh is const, yet a CPU copy marked for dropping goes here, as after a real
  // upload.
  const_cast<Mesh*>(request.mesh)->DropCpuData();
}

// The position is ignored; only the size shapes the image.
Image NullDevice::ReadPixels(int, int, int width, int height) { return Image(width, height); }

}  // namespace platform
