#pragma once
// SkeletonDrawer: turns a posed skeleton's region and mesh attachments into DrawBuffers,
// in draw order, cut by clipping attachments, with each slot's blend mode, tint and dark
// colour. Its buffers are kept, so a warm drawer allocates nothing per frame.

#include <array>
#include <memory>
#include <vector>

#include "skeletal/skeleton_pose.h"
#include "skeletal/spine_clipping.h"
#include "skeletal/spine_region.h"

namespace kestrova::skeletal::spine {

class Skeleton;

// One atlas page's materials, by slot blend mode.
using PageMaterials = std::array<std::shared_ptr<Material>, kBlendModes>;

class SkeletonDrawer {
 public:
  // Appends the skeleton's drawn slots to `out`, in skeleton space (y up).
  void Draw(const Skeleton& skeleton, DrawBuffers& out);
  // Draws with these, by atlas page, in place of the atlas's own materials (none: the atlas's).
  void SetMaterials(std::vector<PageMaterials> materials) { materials_ = std::move(materials); }
  const std::vector<PageMaterials>& materials() const { return materials_; }

 private:
  std::vector<PageMaterials> materials_;
  SkeletonClipping clipping_;
  std::vector<float> world_;
  std::vector<glm::vec2> positions_;  // of a clipped slot, before its cut
  std::vector<char> pageDrawn_;  // per atlas page: its texture is there to draw with
};

}  // namespace kestrova::skeletal::spine
