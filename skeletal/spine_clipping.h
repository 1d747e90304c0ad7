#pragma once
// SkeletonClipping: cuts the triangles of the slots a clipping attachment covers to its
// polygon. A convex polygon clips as it is; a concave one is first cut into triangles by
// ear clipping, and each triangle clips on its own. Buffers are kept between frames.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace kestrova::skeletal::spine {

class SkeletonClipping {
 public:
  // Starts clipping to the polygon (x, y pairs in skeleton space) until the slot `endSlot`
  // has drawn (-1: to the end of the draw order). Fewer than three vertices clip everything away.
  void Start(const float* polygon, int floats, int endSlot);
  // Ends the clip after `slot` when it is the end slot; always when slot is -1.
  void End(int slot);
  bool active() const { return active_; }

  // Triangles (`indices` into `positions`/`uvs`) cut to the polygon, appended as new vertices
  // and indices counted from the first appended vertex.
  void Clip(const glm::vec2* positions, const glm::vec2* uvs, const uint32_t* indices, uint32_t indexCount,
            std::vector<glm::vec2>& outPositions, std::vector<glm::vec2>& outUvs, std::vector<uint32_t>& outIndices);

 private:
  // Cuts `in` (a polygon) by every edge of convex part `part`, into `out`.
  void ClipPolygon(size_t part, std::vector<glm::vec2>& in, std::vector<glm::vec2>& out) const;

  bool active_ = false;
  int endSlot_ = -1;
  std::vector<glm::vec2> polygon_;
  // Convex parts, counter-clockwise: ranges into parts_.
  std::vector<glm::vec2> parts_;
  std::vector<uint32_t> partStart_;
  std::vector<glm::vec2> scratchA_, scratchB_;
  std::vector<uint32_t> ring_;
};

}  // namespace kestrova::skeletal::spine
