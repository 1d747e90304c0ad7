/*
 * Climbs from an object through its parents and narrows one world-space box by each enabled clip
 * that has a rect.
 */
#include "platform/ui/rect_clip.h"

#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/ui/ui_rect.h"

namespace platform {

std::optional<ClipArea> RectClip::AreaFor(const SceneObject* object) {
  std::optional<ClipArea> area;
  for (const SceneObject* o = object; o; o = o->parent()) {
    RectClip* clip = o->GetComponent<RectClip>();
    UiRect* rect = o->GetComponent<UiRect>();
    if (!clip || !rect || !clip->isActiveAndEnabled()) continue;
    glm::vec3 corners[4];
    rect->GetWorldCorners(corners);
    ClipArea a{glm::vec2(corners[0]), glm::vec2(corners[0])};
    for (const glm::vec3& c : corners) {
      a.min = glm::min(a.min, glm::vec2(c));
      a.max = glm::max(a.max, glm::vec2(c));
    }
    if (area) {
      // Clips that don't overlap leave min above max: 0..10 with 20..30 gives 20..10, and Contains
      // is then false everywhere.
      a.min = glm::max(a.min, area->min);
      a.max = glm::min(a.max, area->max);
    }
    area = a;
  }
  return area;
}

}  // namespace platform
