/*
 * Asks the active layout elements on the object for their min or preferred size and resizes the
 * object's rect to the largest answer, finishing the width before it asks for heights.
 */
#include "platform/ui/content_size_fitter.h"

#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/ui/ui_rect.h"

namespace platform {

void ContentSizeFitter::SetLayout() {
  SceneObject* object = sceneObject();
  UiRect* rect = object ? object->GetComponent<UiRect>() : nullptr;
  if (!rect) return;
  for (int axis = 0; axis < 2; ++axis) {
    const FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained) continue;
    // Starting from 0 means a fitted axis collapses to 0 when no active element answers, and
    // negative answers count as 0.
    float want = 0.0f;
    for (int i = 0; i < object->componentCount(); ++i) {
      Behaviour* b = object->component(i);
      auto* e = dynamic_cast<LayoutElement*>(b);
      if (!e || !b->isActiveAndEnabled()) continue;
      const float v = mode == FitMode::MinSize ? (axis == 0 ? e->minWidth() : e->minHeight())
                                               : (axis == 0 ? e->preferredWidth() : e->preferredHeight());
      want = std::max(want, v);
    }
    const glm::vec2 size = rect->size();
    if ((axis == 0 ? size.x : size.y) != want) rect->SetSizeWithCurrentAnchors(axis, want);
  }
}

}  // namespace platform
