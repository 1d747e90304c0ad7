/*
 * Holds the CPU side of a mesh and checks indices against the vertices and index format. Changes
 * raise a version number that a device can compare with the one in its slot. Vertices are public
 * and can change without a call here, so set them before the indices that refer to them.
 */
#include "platform/gfx/mesh.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/gfx/graphics_device.h"

namespace platform {

Mesh::Mesh() = default;
Mesh::~Mesh() { ReleaseGpuSlot(gpu_); }

Status Mesh::SetIndexFormat(IndexFormat format) {
  // The highest 16-bit index is 65535, so exactly 65536 vertices still fit; 65537 fail and leave
  // the old format.
  if (format == IndexFormat::UInt16 && vertices.size() > 65536) {
    return Status::Fail(fmt::format("16-bit indices cannot address {} vertices", vertices.size()));
  }
  indexFormat_ = format;
  ++version_;
  return Status::Ok();
}

Status Mesh::SetIndices(std::span<const uint32_t> indices, MeshTopology topology, bool calculateBounds,
                        bool validate) {
  // All indices are checked before any is stored, so a refused call keeps the previous indices,
  // range and bounds.
  if (validate) {
    const uint32_t limit = indexFormat_ == IndexFormat::UInt16 ? 65536u : 0xFFFFFFFFu;
    for (uint32_t i : indices) {
      if (i >= vertices.size() || i >= limit) {
        return Status::Fail(fmt::format("Mesh index {} is out of range for {} vertices{}", i, vertices.size(),
                                        indexFormat_ == IndexFormat::UInt16 ? " (16-bit indices)" : ""));
      }
    }
  }
  indices_.assign(indices.begin(), indices.end());
  subMesh_ = SubMesh{0, static_cast<int>(indices_.size()), 0, topology};
  if (calculateBounds) RecalculateBounds();
  ++version_;
  return Status::Ok();
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds_ = {};
    return;
  }
  // Starts from the first vertex, not zero, so a mesh far from the origin does not stretch to it.
  // Corners (0,0,0) and (2,4,0) give centre (1,2,0) and size (2,4,0).
  glm::vec3 lo = vertices[0], hi = vertices[0];
  for (const glm::vec3& v : vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds_.center = (lo + hi) * 0.5f;
  bounds_.size = hi - lo;
}

void Mesh::UploadMeshData(bool markNoLongerReadable) {
  dropAfterUpload_ = markNoLongerReadable;
  ++version_;
  // The device uploads on the next draw; a dropped copy waits until then.
}

void Mesh::DropCpuData() {
  if (!dropAfterUpload_) return;
  vertexCount_ = static_cast<int>(vertices.size());
  vertices.clear();
  // clear() alone keeps the capacity; this asks for the memory back. The indices stay.
  vertices.shrink_to_fit();
  uv.clear();
  uv.shrink_to_fit();
  colors.clear();
  colors.shrink_to_fit();
  readable_ = false;
}

void Mesh::Clear() {
  vertices.clear();
  uv.clear();
  colors.clear();
  indices_.clear();
  subMesh_ = {};
  // A negative count makes vertexCount() follow the vertices again.
  vertexCount_ = -1;
  readable_ = true;
  ++version_;
}

}  // namespace platform
