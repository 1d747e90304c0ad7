#pragma once
// Meshes: positions, uvs, colours and 16- or 32-bit indices, drawn as triangles
// or points. Data lives on the CPU until uploaded; dynamic meshes grow their
// device buffers only when they outgrow them.

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/gpu_resource.h"
#include "platform/core/result.h"

namespace platform {

enum class IndexFormat { UInt16, UInt32 };
enum class MeshTopology { Triangles, Points };

struct Bounds {
  glm::vec3 center{0.0f};
  glm::vec3 size{0.0f};
  glm::vec3 min() const { return center - size * 0.5f; }
  glm::vec3 max() const { return center + size * 0.5f; }
};

struct SubMesh {
  int indexStart = 0;
  int indexCount = 0;
  int baseVertex = 0;
  MeshTopology topology = MeshTopology::Triangles;
};

class Mesh {
 public:
  Mesh();
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  static std::shared_ptr<Mesh> Create() { return std::make_shared<Mesh>(); }

  std::vector<glm::vec3> vertices;
  std::vector<glm::vec2> uv;
  std::vector<Color> colors;  // empty = white

  IndexFormat indexFormat() const { return indexFormat_; }
  // 16-bit indices refuse more than 65536 vertices.
  Status SetIndexFormat(IndexFormat format);
  // Sets sub-mesh 0's indices; indices past the vertex count are refused unless `validate` is false.
  Status SetIndices(std::span<const uint32_t> indices, MeshTopology topology = MeshTopology::Triangles,
                    bool calculateBounds = true, bool validate = true);
  Status SetTriangles(std::span<const uint32_t> indices) { return SetIndices(indices); }
  const std::vector<uint32_t>& indices() const { return indices_; }
  // Sub-mesh 0's range, changed without touching the index data (partial batches).
  // The range is read at draw time: no upload follows.
  void SetSubMesh(const SubMesh& sub) { subMesh_ = sub; }
  const SubMesh& subMesh() const { return subMesh_; }

  const Bounds& bounds() const { return bounds_; }
  void SetBounds(const Bounds& b) { bounds_ = b; }
  void RecalculateBounds();

  // Keeps data on the device in growing buffers, updated in place.
  void MarkDynamic() { dynamic_ = true; }
  bool dynamic() const { return dynamic_; }
  // Marks the CPU data changed; the next draw uploads it.
  void MarkChanged() { ++version_; }
  // Uploads now when a device is current; can drop the CPU copy afterwards.
  void UploadMeshData(bool markNoLongerReadable);
  bool isReadable() const { return readable_; }
  void Clear();

  uint64_t version() const { return version_; }
  int vertexCount() const { return vertexCount_ >= 0 ? vertexCount_ : static_cast<int>(vertices.size()); }
  GpuSlot& gpu() const { return gpu_; }
  // Called by the device after upload.
  void DropCpuData();

 private:
  std::vector<uint32_t> indices_;
  IndexFormat indexFormat_ = IndexFormat::UInt16;
  SubMesh subMesh_;
  Bounds bounds_;
  bool dynamic_ = false;
  bool readable_ = true;
  bool dropAfterUpload_ = false;
  int vertexCount_ = -1;  // kept once the CPU copy is dropped
  uint64_t version_ = 1;
  mutable GpuSlot gpu_;
  friend class GlDevice;
};

}  // namespace platform
