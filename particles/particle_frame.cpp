/*
 * Works out the quad and atlas rectangles of still and animated particle pictures ahead of time,
 * and fills the table that the inline readers use in place of virtual calls. Times whose frame
 * number falls outside the fast integer range end in the slow lookup here.
 */
#include "particles/particle_frame.h"

#include <cassert>
#include <cmath>

namespace kestrova::player::particles {

ParticleFrame::ParticleFrame(const AtlasData::Frame& f, glm::vec2 pivot) {
  const float w = f.spriteSourceSize.w;
  const float h = f.spriteSourceSize.h;
  // Anchor plus the frame pivot's offset from the middle. With width 40, anchor 0.5 and frame
  // pivot 0.75, ox is 30: the quad spans -30 to 10 and its centre is -10.
  const float ox = w * (pivot.x + (f.pivot.x - 0.5f));
  const float oy = h * (pivot.y + (f.pivot.y - 0.5f));
  positions_ = {glm::vec2(-ox, h - oy), glm::vec2(w - ox, h - oy), glm::vec2(w - ox, -oy),
                glm::vec2(-ox, -oy)};

  const float x = f.frame.x, y = f.frame.y, fw = f.frame.w, fh = f.frame.h;
  const std::array<glm::vec2, 4> plain = {glm::vec2(x, y + fh), glm::vec2(x + fw, y + fh),
                                          glm::vec2(x + fw, y), glm::vec2(x, y)};
  // A frame stored turned by a quarter turn takes the next corner's coordinate.
  for (int i = 0; i < 4; ++i) uvs_[i] = f.rotated ? plain[(i + 1) % 4] : plain[i];

  quadRect_ = glm::vec4(0.5f * w, 0.5f * h, 0.5f * w - ox, 0.5f * h - oy);
  uvRect_ = glm::vec4(fw, fh, x, y);
  rotated_ = f.rotated;
  table_.count = 1;
  table_.quad = quadRect_;
  table_.single = uvRect_;
  table_.singleRotated = rotated_;
}

ParticleFrameAnimation::ParticleFrameAnimation(const std::vector<const AtlasData::Frame*>& atlasFrames,
                                               glm::vec2 pivot, float speed, bool loop)
    : frameRate_(speed > 0 ? 1 / speed : 0), loop_(loop) {
  assert(!atlasFrames.empty());
  frames_.reserve(atlasFrames.size());
  for (const auto* f : atlasFrames) frames_.emplace_back(*f, pivot);
  for (const ParticleFrame& frame : frames_) {
    bool rotated = false;
    uvRects_.push_back(frame.GetUVRect(0, rotated));
    rotatedFlags_.push_back(rotated ? 1 : 0);
  }
  // Taken after the last push_back, as growing the vectors would leave these pointers dangling.
  table_.uv = uvRects_.data();
  table_.rotated = rotatedFlags_.data();
  table_.count = uvRects_.size();
  assert(table_.count <= UINT32_MAX);
  // For one frame the sum wraps to 0, and Wrap then correctly gives 0.
  table_.wrapMagic = UINT64_MAX / table_.count + 1;
  table_.frameRate = frameRate_;
  table_.loop = loop_;
  table_.quad = frames_.front().GetQuadRect();
  bool rotated = false;
  table_.single = frames_.front().GetUVRect(0, rotated);
  table_.singleRotated = rotated;
}

size_t ParticleFrameSource::FrameAtFar(float x) const {
  // Checked before any conversion: a negative, huge or undefined product
  // (a tiny speed gives an infinite rate) must still pick a real frame.
  const size_t n = table_.count;
  if (!(x >= 0)) return 0;  // negative time or not a number
  if (!table_.loop) return n - 1;
  // fmod of infinity is not a number, which must not be converted to an index.
  if (std::isinf(x)) return 0;
  return static_cast<size_t>(std::fmod(static_cast<double>(x), static_cast<double>(n)));
}

}  // namespace kestrova::player::particles
