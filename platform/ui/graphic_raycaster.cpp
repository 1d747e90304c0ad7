/*
 * Walks one canvas's graphics and reports those that accept the pointer, leaving out hits that
 * fall outside a clip area.
 */
#include "platform/ui/graphic_raycaster.h"

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_clip.h"
#include "platform/core/scene_object.h"

namespace platform {

Canvas* GraphicRaycaster::canvas() const { return sceneObject() ? sceneObject()->GetComponent<Canvas>() : nullptr; }

void GraphicRaycaster::Raycast(PointerEvent& e, std::vector<RaycastHit>& out) {
  Canvas* c = canvas();
  if (!c || !c->isActiveAndEnabled()) return;
  // Canvas world space is screen pixels.
  const auto& graphics = c->graphics();
  // Later graphics draw on top, so walking backwards yields the topmost hit first; the index
  // itself becomes the hit's depth.
  for (int i = static_cast<int>(graphics.size()) - 1; i >= 0; --i) {
    Graphic* g = graphics[static_cast<size_t>(i)];
    if (!g->raycastTarget || !g->isActiveAndEnabled()) continue;
    if (!g->Raycast(e.position)) continue;
    if (auto clip = RectClip::AreaFor(g->sceneObject()); clip && !clip->Contains(e.position)) continue;
    out.push_back({g, g->sceneObject(), c->sortingOrder, i});
  }
}

}  // namespace platform
