#pragma once
// Region: one picture of a text atlas, as region and mesh attachments draw it.

#include "skeletal/skeleton_pose.h"

namespace kestrova::skeletal::spine {

enum class BlendMode { Normal, Additive, Multiply, Screen };
constexpr int kBlendModes = 4;

// An atlas region as the packer stored it.
struct Region : AtlasRegion {
  int degrees = 0;  // counter-clockwise turn of the picture in the page: 0, 90, 180 or 270
  float offsetX = 0, offsetY = 0;  // blank pixels stripped left of and below the kept ones
  float keptWidth = 0, keptHeight = 0;  // kept pixels, picture upright
  bool premultiplied = false;  // its page's colours carry their alpha
  int page = 0;  // index of its page in the atlas

  // Page uv of a point of the original picture given as fractions (0..1, y down), stripped
  // edges included: meshes and quads map their uvs through the kept pixels' place.
  glm::vec2 PictureUv(glm::vec2 f) const;
};

}  // namespace kestrova::skeletal::spine
