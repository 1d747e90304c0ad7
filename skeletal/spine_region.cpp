#include "skeletal/spine_region.h"

namespace kestrova::skeletal::spine {

glm::vec2 Region::PictureUv(glm::vec2 f) const {
  // Into the kept pixels (s right, t up), then through the turn the page stores them with.
  const float s = keptWidth > 0 ? (f.x * width - offsetX) / keptWidth : 0.0f;
  const float t = keptHeight > 0 ? ((1.0f - f.y) * height - offsetY) / keptHeight : 0.0f;
  glm::vec2 page{s, t};
  if (degrees == 90) page = {1 - t, s};
  else if (degrees == 180) page = {1 - s, 1 - t};
  else if (degrees == 270) page = {t, 1 - s};
  return uvMin + (uvMax - uvMin) * page;
}

}  // namespace kestrova::skeletal::spine
