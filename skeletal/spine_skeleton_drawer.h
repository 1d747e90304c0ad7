#pragma once
// SkeletonDrawer: turns a posed skeleton's region and mesh attachments into DrawBuffers,
// in draw order, cut by clipping attachments, with each slot's blend mode, tint and dark
// colour. Its buffers are kept, so a warm drawer allocates nothing per frame.

#include <vector>

#include "skeletal/skeleton_pose.h"
#include "skeletal/spine_clipping.h"

namespace kestrova::skeletal::spine {

class Skeleton;

class SkeletonDrawer {
 public:
  // Appends the skeleton's drawn slots to `out`, in skeleton space (y up).
  void Draw(const Skeleton& skeleton, DrawBuffers& out);

 private:
  SkeletonClipping clipping_;
  std::vector<float> world_;
  std::vector<glm::vec2> positions_;  // of a clipped slot, before its cut
  std::vector<char> pageDrawn_;  // per atlas page: its texture is there to draw with
};

}  // namespace kestrova::skeletal::spine
