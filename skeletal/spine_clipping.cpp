/*
 * Cuts triangles to a clip polygon that is stored as a set of convex counter-clockwise parts.
 * Start builds those parts and Clip runs each triangle through each part, appending whatever
 * survives as new vertices with interpolated uvs. Clip reads the parts left by the latest Start
 * and does not test the active flag itself, so the caller brackets its draws with Start and End.
 * The scratch buffers are members, so one object cannot clip on two threads at once.
 */
#include "skeletal/spine_clipping.h"

#include <algorithm>
#include <cmath>

namespace kestrova::skeletal::spine {

namespace {

// Twice the signed area of o, a, b: positive when b lies left of the line from o to a, zero when
// the three are in line.
float Cross(glm::vec2 o, glm::vec2 a, glm::vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

float SignedArea(const std::vector<glm::vec2>& p) {
  float area = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) area += p[j].x * p[i].y - p[i].x * p[j].y;
  return area * 0.5f;
}

// Counter-clockwise and convex: every turn goes left (straight runs allowed).
bool Convex(const std::vector<glm::vec2>& p) {
  for (size_t i = 0; i < p.size(); ++i) {
    if (Cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) < 0) return false;
  }
  return true;
}

bool InTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

}  // namespace

void SkeletonClipping::Start(const float* polygon, int floats, int endSlot) {
  active_ = true;
  endSlot_ = endSlot;
  polygon_.clear();
  parts_.clear();
  partStart_.clear();
  for (int i = 0; i + 1 < floats; i += 2) polygon_.emplace_back(polygon[i], polygon[i + 1]);
  // With no part stored, the loop over parts in Clip has nothing to do and emits nothing, yet the
  // clip stays active.
  if (polygon_.size() < 3) return;
  // The convexity test, the ear test and ClipPolygon take the left of an edge as inside, so a
  // clockwise outline is turned round first.
  if (SignedArea(polygon_) < 0) std::reverse(polygon_.begin(), polygon_.end());
  if (Convex(polygon_)) {
    partStart_.push_back(0);
    parts_ = polygon_;
    return;
  }
  // Ear clipping: cut off a convex corner holding no other vertex, until a triangle is left.
  ring_.clear();
  for (uint32_t i = 0; i < polygon_.size(); ++i) ring_.push_back(i);
  size_t guard = 0;
  while (ring_.size() > 3 && guard < polygon_.size() * polygon_.size()) {
    ++guard;
    bool cut = false;
    for (size_t i = 0; i < ring_.size(); ++i) {
      const size_t prev = (i + ring_.size() - 1) % ring_.size(), next = (i + 1) % ring_.size();
      const glm::vec2 a = polygon_[ring_[prev]], b = polygon_[ring_[i]], c = polygon_[ring_[next]];
      if (Cross(a, b, c) <= 0) continue;
      bool ear = true;
      for (size_t k = 0; k < ring_.size() && ear; ++k) {
        if (k == prev || k == i || k == next) continue;
        const glm::vec2 p = polygon_[ring_[k]];
        // Vertices that share a position with a corner do not block the ear, so an outline that
        // touches itself at a point can still be cut.
        if (p != a && p != b && p != c && InTriangle(p, a, b, c)) ear = false;
      }
      if (!ear) continue;
      partStart_.push_back(static_cast<uint32_t>(parts_.size()));
      parts_.push_back(a);
      parts_.push_back(b);
      parts_.push_back(c);
      ring_.erase(ring_.begin() + static_cast<std::ptrdiff_t>(i));
      cut = true;
      break;
    }
    if (!cut) break;  // self-crossing outline: what is left is kept as it is
  }
  if (ring_.size() >= 3) {
    partStart_.push_back(static_cast<uint32_t>(parts_.size()));
    for (uint32_t i : ring_) parts_.push_back(polygon_[i]);
  }
}

void SkeletonClipping::End(int slot) {
  if (active_ && (slot < 0 || slot == endSlot_)) active_ = false;
}

void SkeletonClipping::ClipPolygon(size_t part, std::vector<glm::vec2>& in, std::vector<glm::vec2>& out) const {
  const size_t begin = partStart_[part];
  const size_t end = part + 1 < partStart_.size() ? partStart_[part + 1] : parts_.size();
  for (size_t e = begin; e < end && !in.empty(); ++e) {
    // The last edge of a part runs back to its own first vertex, not on into the next part.
    const glm::vec2 a = parts_[e], b = parts_[e + 1 < end ? e + 1 : begin];
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
      const glm::vec2 p = in[i], q = in[(i + 1) % in.size()];
      const float dp = Cross(a, b, p), dq = Cross(a, b, q);
      if (dp >= 0) out.push_back(p);
      // The signed distances give the crossing: dp = 3 and dq = -1 put it 3/4 of the way from p to
      // q.
      if ((dp >= 0) != (dq >= 0)) out.push_back(p + (q - p) * (dp / (dp - dq)));
    }
    // After the swap the result is in `in`, which is why Clip goes on reading scratchA_.
    in.swap(out);
  }
}

void SkeletonClipping::Clip(const glm::vec2* positions, const glm::vec2* uvs, const uint32_t* indices,
                            uint32_t indexCount, std::vector<glm::vec2>& outPositions, std::vector<glm::vec2>& outUvs,
                            std::vector<uint32_t>& outIndices) {
  const auto first = static_cast<uint32_t>(outPositions.size());
  for (uint32_t t = 0; t + 2 < indexCount; t += 3) {
    const glm::vec2 p0 = positions[indices[t]], p1 = positions[indices[t + 1]], p2 = positions[indices[t + 2]];
    const glm::vec2 u0 = uvs[indices[t]], u1 = uvs[indices[t + 1]], u2 = uvs[indices[t + 2]];
    const float area = Cross(p0, p1, p2);
    // The weights below divide by the area, so flat triangles and those with non-finite corners
    // are dropped here.
    if (area == 0 || !std::isfinite(area)) continue;
    for (size_t part = 0; part < partStart_.size(); ++part) {
      scratchA_.clear();
      // Clipping keeps the left of each edge: feed the triangle counter-clockwise, keep its winding in the output.
      if (area > 0) {
        scratchA_.insert(scratchA_.end(), {p0, p1, p2});
      } else {
        scratchA_.insert(scratchA_.end(), {p0, p2, p1});
      }
      ClipPolygon(part, scratchA_, scratchB_);
      if (scratchA_.size() < 3) continue;
      const auto base = static_cast<uint32_t>(outPositions.size());
      for (const glm::vec2 p : scratchA_) {
        // Uvs follow by the point's barycentric weights in the original triangle.
        const float w1 = Cross(p0, p, p2) / area, w2 = Cross(p0, p1, p) / area;
        const float w0 = 1 - w1 - w2;
        outPositions.push_back(p);
        outUvs.push_back(u0 * w0 + u1 * w1 + u2 * w2);
      }
      const auto n = static_cast<uint32_t>(scratchA_.size());
      // The cut piece is convex, so a fan from its first vertex covers it: four vertices give
      // 0,1,2 and 0,2,3.
      for (uint32_t k = 1; k + 1 < n; ++k) {
        if (area > 0) {
          outIndices.insert(outIndices.end(), {base - first, base - first + k, base - first + k + 1});
        } else {
          outIndices.insert(outIndices.end(), {base - first, base - first + k + 1, base - first + k});
        }
      }
    }
  }
}

}  // namespace kestrova::skeletal::spine
