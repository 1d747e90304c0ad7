/*
 * Works out which row indices the viewport can see from the content's offset, and keeps a pool of
 * cloned rows bound to just those. Rebuild and Refresh force every row in range to be bound again,
 * while scrolling, layout and the per-frame check go through FollowContent, which does nothing
 * unless the offset, viewport or row count changed. Both ways end in UpdateRows, the one place
 * that frees, reuses and creates rows. A row index of -1 marks a pooled row as free.
 */
#include "platform/ui/dynamic_scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/core/prefab.h"

namespace platform {

namespace {

// Walks the whole row tree, parents before children. The counter rises once per IItem found, so a
// row with two of them adds 2.
void BindItems(SceneObject* object, int index, DynamicScrollView& view, int& binds) {
  for (int i = 0; i < object->componentCount(); ++i) {
    if (auto* item = dynamic_cast<DynamicScrollView::IItem*>(object->component(i))) {
      item->UpdateItem(index, view);
      ++binds;
    }
  }
  for (int i = 0; i < object->childCount(); ++i) BindItems(object->child(i), index, view, binds);
}

}  // namespace

// The pooled rows are not copied, and the copy starts out stale, so it builds rows of its own at
// its first update.
DynamicScrollView::DynamicScrollView(const DynamicScrollView& other)
    : Behaviour(other),
      LayoutController(other),
      direction(other.direction),
      content(other.content),
      viewport(other.viewport),
      itemPrototype(other.itemPrototype),
      itemSize(other.itemSize),
      margin(other.margin),
      total_(other.total_) {}

void DynamicScrollView::RemapReferences(const RefRemap& remap) {
  remap.Remap(content);
  remap.Remap(viewport);
  remap.Remap(itemPrototype);
}

void DynamicScrollView::Awake() {
  if (SceneObject* t = itemPrototype.get(); t && t->activeSelf()) t->SetActive(false);
}

void DynamicScrollView::SetTotalItemCount(int count) {
  count = std::max(count, 0);
  if (count == total_) return;
  total_ = count;
  // Only marks the rows for an update; the content keeps its old size until Rebuild.
  stale_ = true;
}

UiRect* DynamicScrollView::View() const {
  if (UiRect* v = viewport.get()) return v;
  return sceneObject() ? sceneObject()->GetComponent<UiRect>() : nullptr;
}

float DynamicScrollView::GetContentPosition() const {
  UiRect* c = content.get();
  if (!c) return 0.0f;
  return direction == Direction::Vertical ? -c->anchoredPosition().y : c->anchoredPosition().x;
}

void DynamicScrollView::SetContentPosition(float position) {
  UiRect* c = content.get();
  if (!c) return;
  glm::vec2 p = c->anchoredPosition();
  if (direction == Direction::Vertical) p.y = -position;
  else p.x = position;
  c->SetAnchoredPosition(p);
}

float DynamicScrollView::GetContentSize() const {
  UiRect* c = content.get();
  if (!c) return 0.0f;
  return direction == Direction::Vertical ? c->rect().height : c->rect().width;
}

void DynamicScrollView::SetContentSize(float size) {
  if (UiRect* c = content.get()) c->SetSizeWithCurrentAnchors(direction == Direction::Vertical ? 1 : 0, size);
}

float DynamicScrollView::GetViewportSize() const {
  UiRect* v = View();
  if (!v) return 0.0f;
  return direction == Direction::Vertical ? v->rect().height : v->rect().width;
}

void DynamicScrollView::Rebuild() {
  if (itemSize > 0.0f) {
    SetContentSize(static_cast<float>(total_) * itemSize);
    // A shorter list must not stay scrolled past its new end.
    const float furthest = -std::max(0.0f, GetContentSize() - GetViewportSize());
    // The content is resized first because the limit is derived from its size. Ten rows of 50 in a
    // viewport of 200 give a limit of -300, so a list left at -400 moves back to -300. Content
    // that fits entirely has the limit 0.
    if (GetContentPosition() < furthest) SetContentPosition(furthest);
  }
  UpdateRows(true);
}

void DynamicScrollView::Refresh() { UpdateRows(true); }

void DynamicScrollView::ScrollTo(int index) {
  if (itemSize <= 0.0f) return;
  // The limit comes from the content's present size, so after a count change Rebuild has to run
  // first. With content 500 and viewport 200, row 8 at size 50 would start at 400 and is held at
  // 300.
  const float furthest = std::max(0.0f, GetContentSize() - GetViewportSize());
  const float at = std::clamp(static_cast<float>(std::max(index, 0)) * itemSize, 0.0f, furthest);
  SetContentPosition(-at);
  FollowContent();
}

void DynamicScrollView::LateUpdate() { FollowContent(); }

void DynamicScrollView::FollowContent() {
  // Rows that stay in range keep their binding here, so changed item data needs Refresh. A change
  // to margin alone is not noticed.
  if (stale_ || GetContentPosition() != lastPosition_ || GetViewportSize() != lastViewport_) UpdateRows(false);
}

SceneObject* DynamicScrollView::RowObject(int index) const {
  for (const Row& r : rows_) {
    if (r.index == index && r.object.alive()) return r.object.get();
  }
  return nullptr;
}

int DynamicScrollView::activeRowCount() const {
  int n = 0;
  for (const Row& r : rows_) n += r.object.alive() && r.object->activeSelf() ? 1 : 0;
  return n;
}

void DynamicScrollView::PlaceRow(SceneObject* object, int index) const {
  UiRect* r = RectOf(object);
  const float offset = static_cast<float>(index) * itemSize;
  glm::vec2 amin = r->anchorMin(), amax = r->anchorMax(), pivot = r->pivot();
  glm::vec2 pos = r->anchoredPosition(), size = r->sizeDelta();
  if (direction == Direction::Vertical) {
    // Anchoring and pivoting at the start edge makes the offset independent of the content's
    // length: row 3 at size 50 lies at y -150. The other axis keeps the prototype's layout.
    amin.y = amax.y = pivot.y = 1.0f;
    pos.y = -offset;
    size.y = itemSize;
  } else {
    amin.x = amax.x = pivot.x = 0.0f;
    pos.x = offset;
    size.x = itemSize;
  }
  if (amin != r->anchorMin() || amax != r->anchorMax()) r->SetAnchors(amin, amax);
  if (pivot != r->pivot()) r->SetPivot(pivot);
  if (size != r->sizeDelta()) r->SetSizeDelta(size);
  if (pos != r->anchoredPosition()) r->SetAnchoredPosition(pos);
}

void DynamicScrollView::Bind(Row& row, int index) {
  row.index = index;
  SceneObject* object = row.object.get();
  // The row is placed and switched on before its items are told, so UpdateItem sees it in its
  // final position.
  PlaceRow(object, index);
  if (!object->activeSelf()) object->SetActive(true);
  BindItems(object, index, *this, binds_);
}

void DynamicScrollView::UpdateRows(bool rebindAll) {
  // The flag and the last seen geometry are recorded before any UpdateItem call, so a count change
  // or scroll made inside one is picked up by the next FollowContent.
  stale_ = false;
  lastPosition_ = GetContentPosition();
  lastViewport_ = GetViewportSize();
  // Row objects destroyed from outside are dropped first, since the code below uses the remaining
  // ones without checking.
  std::erase_if(rows_, [](const Row& r) { return !r.object.alive(); });
  SceneObject* prototype = itemPrototype.get();
  if (prototype && prototype->activeSelf()) prototype->SetActive(false);
  UiRect* c = content.get();
  first_ = 0;
  // The empty range 0 to -1 frees every row below and skips the binding loop.
  last_ = -1;
  if (c && prototype && itemSize > 0.0f && total_ > 0) {
    const float scrolled = std::max(0.0f, -lastPosition_);
    // With size 50, offset 120, viewport 200 and margin 2, the first visible row is 2 and the end
    // is ceil(6.4) = 7, so rows 0 to 8 are kept if the list is that long.
    first_ = std::max(0, static_cast<int>(std::floor(scrolled / itemSize)) - margin);
    const int end = static_cast<int>(std::ceil((scrolled + std::max(lastViewport_, 0.0f)) / itemSize));
    last_ = std::min(total_ - 1, end - 1 + margin);
  }
  // Rows out of range are freed before any binding, so those leaving at one end can serve the ones
  // entering at the other.
  for (Row& r : rows_) {
    if (r.index < first_ || r.index > last_) r.index = -1;
  }
  for (int i = first_; i <= last_; ++i) {
    Row* row = nullptr;
    for (Row& r : rows_) {
      if (r.index == i) row = &r;
    }
    if (row) {
      if (rebindAll) Bind(*row, i);
      continue;
    }
    for (Row& r : rows_) {
      if (r.index == -1) {
        row = &r;
        break;
      }
    }
    if (!row) {
      rows_.push_back({Ref<SceneObject>(Instantiate(*prototype, c->sceneObject())), -1});
      ++created_;
      // The pointer is taken after the push, which may have moved the vector's elements.
      row = &rows_.back();
    }
    Bind(*row, i);
  }
  // Leftovers are hidden last, so a row reused in this pass is not switched off and on again.
  for (Row& r : rows_) {
    if (r.index == -1 && r.object->activeSelf()) r.object->SetActive(false);
  }
}

}  // namespace platform
