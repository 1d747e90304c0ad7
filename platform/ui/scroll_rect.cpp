/*
 * Scrolls a content rect by measuring it and the viewport in the viewport's local frame and
 * shifting the content's anchored position. Drags, setters and linked scrollbars work out where
 * the content's lower bounds should be, MoveContent applies the difference, and Changed then
 * updates the bars and fires the event if the position differs from the last one reported. The
 * position is measured from the rects each time, so LateUpdate picks up moves and resizes made
 * elsewhere. Baseline has to run before a move, or the first move would go unreported.
 */
#include "platform/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/prefab.h"
#include "platform/core/scene_object.h"
#include "platform/ui/scrollbar.h"

namespace platform {

// Drag state and listener ids keep their defaults; an id of 0 is what makes OnEnable link the
// copied bars to this object.
ScrollRect::ScrollRect(const ScrollRect& other)
    : Behaviour(other),
      IDragHandler(other),
      content(other.content),
      viewport(other.viewport),
      horizontal(other.horizontal),
      vertical(other.vertical),
      movementType(other.movementType),
      onValueChanged(other.onValueChanged),
      bars_{other.bars_[0], other.bars_[1]} {}

ScrollRect::~ScrollRect() {
  for (int axis = 0; axis < 2; ++axis) {
    // The listener captures this, so it must not outlive the scroll rect.
    if (Scrollbar* bar = bars_[axis].get()) bar->onValueChanged.RemoveListener(barListener_[axis]);
  }
}

void ScrollRect::RemapReferences(const RefRemap& remap) {
  remap.Remap(content);
  remap.Remap(viewport);
  for (Ref<Scrollbar>& bar : bars_) remap.Remap(bar);
}

void ScrollRect::OnEnable() {
  // Listeners are not copied with the component; link the (remapped) bars again.
  for (int axis = 0; axis < 2; ++axis) {
    if (barListener_[axis] == 0 && bars_[axis].alive()) Link(axis, bars_[axis].get());
  }
  known_ = false;  // enabling is not a change
  // With known_ cleared, Changed takes the current position as its baseline, so it updates the
  // bars without firing the event.
  Changed();
}

UiRect* ScrollRect::View() const {
  if (UiRect* v = viewport.get()) return v;
  return sceneObject() ? sceneObject()->GetComponent<UiRect>() : nullptr;
}

void ScrollRect::GetBounds(glm::vec2& contentMin, glm::vec2& contentMax, glm::vec2& viewMin,
                           glm::vec2& viewMax) const {
  // Without a viewport or content all bounds stay zero, which callers read as nothing hidden.
  contentMin = contentMax = viewMin = viewMax = glm::vec2(0.0f);
  UiRect* view = View();
  UiRect* c = content.get();
  if (!view || !c || !view->sceneObject()) return;
  const Rect vr = view->rect();
  viewMin = {vr.x, vr.y};
  viewMax = {vr.x + vr.width, vr.y + vr.height};
  glm::vec3 corners[4];
  c->GetWorldCorners(corners);
  contentMin = glm::vec2(INFINITY);
  contentMax = glm::vec2(-INFINITY);
  for (const glm::vec3& w : corners) {
    const glm::vec2 p(view->sceneObject()->WorldToLocal(w));
    contentMin = glm::min(contentMin, p);
    contentMax = glm::max(contentMax, p);
  }
}

glm::vec2 ScrollRect::normalizedPosition() const {
  glm::vec2 cmin, cmax, vmin, vmax;
  GetBounds(cmin, cmax, vmin, vmax);
  glm::vec2 out(0.0f);
  for (int a = 0; a < 2; ++a) {
    // The length that doesn't fit in the viewport. With a viewport of 0..100 and content at
    // -150..250, hidden is 300 and the position is 150 / 300 = 0.5.
    const float hidden = (cmax[a] - cmin[a]) - (vmax[a] - vmin[a]);
    // Content as long as the viewport would divide by almost zero, so the position snaps to one
    // end.
    if (std::fabs(hidden) < 1e-4f) out[a] = vmin[a] > cmin[a] ? 1.0f : 0.0f;
    else out[a] = (vmin[a] - cmin[a]) / hidden;
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 p) {
  SetAxis(0, p.x);
  SetAxis(1, p.y);
}

void ScrollRect::Baseline() {
  if (known_ || !content.alive()) return;
  known_ = true;
  lastPosition_ = normalizedPosition();
}

void ScrollRect::SetAxis(int axis, float value) {
  if (std::isnan(value) || !content.alive()) return;
  Baseline();
  if (movementType == MovementType::Clamped) value = std::clamp(value, 0.0f, 1.0f);
  glm::vec2 cmin, cmax, vmin, vmax;
  GetBounds(cmin, cmax, vmin, vmax);
  const float hidden = (cmax[axis] - cmin[axis]) - (vmax[axis] - vmin[axis]);
  if (movementType == MovementType::Clamped && hidden <= 0.0f) return;  // nothing to scroll
  // The inverse of normalizedPosition: value 0.25 with 300 hidden puts the content's lower edge 75
  // below the viewport's.
  const float wantMin = vmin[axis] - value * hidden;
  glm::vec2 delta(0.0f);
  delta[axis] = wantMin - cmin[axis];
  if (std::fabs(delta[axis]) > 1e-4f) MoveContent(delta);
  Changed();
}

void ScrollRect::MoveContent(glm::vec2 delta) {
  UiRect* c = content.get();
  UiRect* view = View();
  if (!c || !view) return;
  SceneObject* vo = view->sceneObject();
  SceneObject* parent = c->sceneObject()->parent();
  // Converting two points and subtracting them cancels the translation, so the vector keeps only
  // the rotation and scale between the two frames.
  glm::vec3 a = vo->LocalToWorld(glm::vec3(0.0f));
  glm::vec3 b = vo->LocalToWorld(glm::vec3(delta, 0.0f));
  if (parent) {
    a = parent->WorldToLocal(a);
    b = parent->WorldToLocal(b);
  }
  c->SetAnchoredPosition(c->anchoredPosition() + glm::vec2(b - a));
}

// The move that closes any gap between the content and the viewport's edges.
glm::vec2 ScrollRect::ClampOffset() const {
  glm::vec2 cmin, cmax, vmin, vmax;
  GetBounds(cmin, cmax, vmin, vmax);
  const glm::vec2 pivot = content.alive() ? content->pivot() : glm::vec2(0.5f);
  glm::vec2 offset(0.0f);
  for (int a = 0; a < 2; ++a) {
    const float excess = (vmax[a] - vmin[a]) - (cmax[a] - cmin[a]);
    // For a viewport of 0..100 and content at 0..40 with pivot 0.5, excess is 60 and the widened
    // bounds are -30..70. The offset of 30 then centres the content at 30..70.
    if (excess > 0.0f) {
      // A small content is treated as viewport-sized around its pivot.
      cmin[a] -= excess * pivot[a];
      cmax[a] += excess * (1.0f - pivot[a]);
    }
    // The bounds now span at least the viewport, so there can be a gap at one end but not at both.
    if (cmin[a] > vmin[a]) offset[a] = vmin[a] - cmin[a];
    else if (cmax[a] < vmax[a]) offset[a] = vmax[a] - cmax[a];
  }
  return offset;
}

glm::vec2 ScrollRect::PointerInView(glm::vec2 screen) const {
  UiRect* view = View();
  if (!view || !view->sceneObject()) return screen;
  return glm::vec2(view->sceneObject()->WorldToLocal(glm::vec3(screen, 0.0f)));
}

void ScrollRect::OnBeginDrag(PointerEvent& e) {
  if (!content.alive()) return;
  dragging_ = true;
  // From the press, so the content stays under the finger past the drag threshold.
  dragStart_ = PointerInView(e.pressPosition);
  glm::vec2 cmin, cmax, vmin, vmax;
  GetBounds(cmin, cmax, vmin, vmax);
  contentStart_ = cmin;
}

void ScrollRect::OnDrag(PointerEvent& e) {
  if (!dragging_ || !content.alive()) return;
  Baseline();
  glm::vec2 moved = PointerInView(e.position) - dragStart_;
  if (!horizontal) moved.x = 0.0f;
  if (!vertical) moved.y = 0.0f;
  glm::vec2 cmin, cmax, vmin, vmax;
  GetBounds(cmin, cmax, vmin, vmax);
  // Measured from the start of the drag, not from the last event, so overshoot is remembered. If
  // the finger goes 50 past a clamped edge and comes back 20, the content stays at the edge until
  // the other 30 are undone.
  glm::vec2 delta = contentStart_ + moved - cmin;
  // Cleared again because the content may have been moved on a disabled axis since the drag began,
  // and the difference would pull it back.
  if (!horizontal) delta.x = 0.0f;
  if (!vertical) delta.y = 0.0f;
  MoveContent(delta);
  if (movementType == MovementType::Clamped) {
    glm::vec2 fix = ClampOffset();
    if (!horizontal) fix.x = 0.0f;
    if (!vertical) fix.y = 0.0f;
    if (fix != glm::vec2(0.0f)) MoveContent(fix);
  }
  Changed();
}

void ScrollRect::OnEndDrag(PointerEvent& /*e*/) { dragging_ = false; }

void ScrollRect::LateUpdate() {
  Baseline();
  // The content may have been resized or moved by others since the last frame.
  if (movementType == MovementType::Clamped && !dragging_ && content.alive()) {
    glm::vec2 fix = ClampOffset();
    if (!horizontal) fix.x = 0.0f;
    if (!vertical) fix.y = 0.0f;
    if (fix != glm::vec2(0.0f)) MoveContent(fix);
  }
  Changed();
}

void ScrollRect::Link(int axis, Scrollbar* bar) {
  // The old listener has to go before its id and bar are overwritten, as nothing else remembers
  // them.
  if (Scrollbar* old = bars_[axis].get()) old->onValueChanged.RemoveListener(barListener_[axis]);
  barListener_[axis] = 0;
  bars_[axis] = Ref<Scrollbar>(bar);
  if (!bar) return;
  // Layout wiring: it survives the bar's RemoveAllListeners.
  barListener_[axis] = bar->onValueChanged.AddLayoutListener([this, axis](float v) {
    // The flag keeps bar updates made by Changed from scrolling the content in turn.
    if (!updatingBars_) SetAxis(axis, v);
  });
  Changed();
}

void ScrollRect::Changed() {
  Baseline();
  const glm::vec2 p = normalizedPosition();
  glm::vec2 cmin, cmax, vmin, vmax;
  GetBounds(cmin, cmax, vmin, vmax);
  updatingBars_ = true;
  for (int a = 0; a < 2; ++a) {
    Scrollbar* bar = bars_[a].get();
    if (!bar) continue;
    const float contentSize = cmax[a] - cmin[a];
    // A viewport of 100 over content of 400 gives a handle of 0.25; empty content gives a
    // full-length one.
    bar->SetSize(contentSize > 0.0f ? std::clamp((vmax[a] - vmin[a]) / contentSize, 0.0f, 1.0f) : 1.0f);
    // A bar with steps snaps the value it shows, while the content keeps its exact position
    // because no notification comes back.
    bar->SetValueWithoutNotify(p[a]);
  }
  updatingBars_ = false;
  if (p != lastPosition_) {
    // Stored before the call, so a listener that sets the position again is compared with this one
    // and doesn't repeat the same event.
    lastPosition_ = p;
    onValueChanged.Invoke(p);
  }
}

}  // namespace platform
