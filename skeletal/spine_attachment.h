#pragma once
// What a slot of a skeleton JSON file (format 4.0) can show:
//   Attachment             the base: its kind and name
//   RegionAttachment       a textured quad placed on the slot's bone
//   VertexAttachment       vertices on the slot's bone, or weighted over several bones
//   MeshAttachment         a textured triangle mesh; a linked mesh shares its parent's geometry
//   BoundingBoxAttachment  a polygon, kept as data
//   ClippingAttachment     a polygon that clips the slots up to its end slot
//   PathAttachment         a curve for path constraints, kept as data
//   PointAttachment        a point with a rotation, kept as data

#include <cstdint>
#include <string>
#include <vector>

#include "skeletal/spine_region.h"

namespace kestrova::skeletal::spine {

class Skeleton;

enum class AttachmentKind { Region, Mesh, BoundingBox, Clipping, Path, Point };

struct Attachment {
  virtual ~Attachment() = default;
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;

  const AttachmentKind kind;
  std::string name;

 protected:
  explicit Attachment(AttachmentKind k) : kind(k) {}
};

struct RegionAttachment : Attachment {
  RegionAttachment() : Attachment(AttachmentKind::Region) {}
  std::string path;  // region name in the atlas
  BoneLocal placement;  // relative to the slot's bone
  float width = 0, height = 0;
  Color color = Color::White();
  Region region;

  // The drawn corners (bottom left, bottom right, top left, top right) in the bone's space
  // and their page uvs: only the pixels the atlas kept, where they lay in the picture
  // before its blank edges were stripped. Set by UpdateRegion.
  glm::vec2 offsets[4] = {};
  glm::vec2 uvs[4] = {};

  // Places the corners and uvs for the current size, placement and region.
  void UpdateRegion();
  // The four corners placed on the bone's world matrix.
  void ComputeWorldVertices(const Affine2D& bone, glm::vec2 positions[4]) const;
};

struct VertexAttachment : Attachment {
  // Unweighted (`bones` empty): x, y per vertex in the slot's bone space. Weighted: per
  // vertex, a bone count n in `bones` followed by n bone indices, and x, y, weight per
  // bone entry in `vertices`.
  std::vector<int> bones;
  std::vector<float> vertices;
  int worldVerticesLength = 0;  // two floats per vertex
  // The attachment whose deform keys this one plays: itself, or a linked mesh's parent.
  const VertexAttachment* timelineAttachment = this;

  bool weighted() const { return !bones.empty(); }
  // Skeleton-space x, y of every vertex into `out` (worldVerticesLength floats), with the
  // slot's deform offsets added when it holds one per vertex value (or weight entry).
  void ComputeWorldVertices(const Skeleton& skeleton, int slot, float* out) const;
  void ComputeWorldVertices(const Skeleton& skeleton, int slot, glm::vec2* out) const;

 protected:
  using Attachment::Attachment;
};

struct MeshAttachment : VertexAttachment {
  MeshAttachment() : VertexAttachment(AttachmentKind::Mesh) {}
  std::string path;
  Color color = Color::White();
  Region region;
  std::vector<float> regionUVs;  // u, v per vertex over the original picture, y down
  std::vector<glm::vec2> uvs;    // page uvs, from regionUVs through the region
  std::vector<uint32_t> triangles;
  int hullLength = 0;  // floats of the outline's vertices, which come first
  std::vector<int> edges;
  float width = 0, height = 0;
  const MeshAttachment* parentMesh = nullptr;  // set for linked meshes

  // Page uvs for the current region.
  void UpdateUVs();
};

struct BoundingBoxAttachment : VertexAttachment {
  BoundingBoxAttachment() : VertexAttachment(AttachmentKind::BoundingBox) {}
  Color color = Color::White();
};

struct ClippingAttachment : VertexAttachment {
  ClippingAttachment() : VertexAttachment(AttachmentKind::Clipping) {}
  int endSlot = -1;  // the last slot it clips; -1 clips to the end of the draw order
  Color color = Color::White();
};

struct PathAttachment : VertexAttachment {
  PathAttachment() : VertexAttachment(AttachmentKind::Path) {}
  bool closed = false, constantSpeed = true;
  std::vector<float> lengths;  // length of each curve
  Color color = Color::White();
};

struct PointAttachment : Attachment {
  PointAttachment() : Attachment(AttachmentKind::Point) {}
  float x = 0, y = 0, rotation = 0;
  Color color = Color::White();
};

// The attachment as `T` when it is of that kind, else null.
template <class T>
const T* As(const Attachment* a);
template <>
inline const RegionAttachment* As(const Attachment* a) {
  return a && a->kind == AttachmentKind::Region ? static_cast<const RegionAttachment*>(a) : nullptr;
}
template <>
inline const MeshAttachment* As(const Attachment* a) {
  return a && a->kind == AttachmentKind::Mesh ? static_cast<const MeshAttachment*>(a) : nullptr;
}
template <>
inline const ClippingAttachment* As(const Attachment* a) {
  return a && a->kind == AttachmentKind::Clipping ? static_cast<const ClippingAttachment*>(a) : nullptr;
}
template <>
inline const BoundingBoxAttachment* As(const Attachment* a) {
  return a && a->kind == AttachmentKind::BoundingBox ? static_cast<const BoundingBoxAttachment*>(a) : nullptr;
}
template <>
inline const PathAttachment* As(const Attachment* a) {
  return a && a->kind == AttachmentKind::Path ? static_cast<const PathAttachment*>(a) : nullptr;
}
template <>
inline const PointAttachment* As(const Attachment* a) {
  return a && a->kind == AttachmentKind::Point ? static_cast<const PointAttachment*>(a) : nullptr;
}
// Vertex attachments: meshes, bounding boxes, clipping and paths.
template <>
inline const VertexAttachment* As(const Attachment* a) {
  return a && a->kind != AttachmentKind::Region && a->kind != AttachmentKind::Point
             ? static_cast<const VertexAttachment*>(a)
             : nullptr;
}

}  // namespace kestrova::skeletal::spine
