/*
 * Lines up child rects in a row or a column and reports the sizes the whole group would like.
 * SetLayout gathers the active children with their wanted sizes, stops if nothing changed, and
 * otherwise lays out the width before the height. Both axes go through LayoutAxis, which shares
 * out space along the group's direction and fits each child separately across it. Nested
 * controllers on the children run afterwards, and the result is recorded for the next comparison.
 */
#include "platform/ui/layout_group.h"

#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/ui/ui_rect.h"

namespace platform {

namespace {

constexpr glm::vec2 kTopLeft{0.0f, 1.0f};

float At(glm::vec2 v, int axis) { return axis == 0 ? v.x : v.y; }

// Places a child whose anchors are at the parent's top-left corner: `pos` is
// the distance of its left (axis 0) or top (axis 1) edge from that corner.
void Place(UiRect& child, int axis, float pos, float size) {
  glm::vec2 delta = child.sizeDelta();
  glm::vec2 anchored = child.anchoredPosition();
  const glm::vec2 pivot = child.pivot();
  if (axis == 0) {
    delta.x = size;
    anchored.x = pos + pivot.x * size;
  } else {
    delta.y = size;
    anchored.y = -pos - (1.0f - pivot.y) * size;
  }
  if (delta != child.sizeDelta()) child.SetSizeDelta(delta);
  if (anchored != child.anchoredPosition()) child.SetAnchoredPosition(anchored);
}

}  // namespace

// Copies the settings but not the gathered child lists, which point at the rects of the original's
// children.
HorizontalOrVerticalLayoutGroup::HorizontalOrVerticalLayoutGroup(const HorizontalOrVerticalLayoutGroup& other)
    : Behaviour(other),
      LayoutController(other),
      LayoutElement(other),
      vertical_(other.vertical_),
      padding_(other.padding_),
      spacing_(other.spacing_),
      alignment_(other.alignment_),
      control_{other.control_[0], other.control_[1]},
      expand_{other.expand_[0], other.expand_[1]} {}

// SetLayout compares only the group's size and its children, so a changed setting has to raise
// dirty_ to be noticed.
void HorizontalOrVerticalLayoutGroup::SetPadding(const RectOffset& p) {
  if (p == padding_) return;
  padding_ = p;
  dirty_ = true;
}
void HorizontalOrVerticalLayoutGroup::SetSpacing(float s) {
  if (s == spacing_) return;
  spacing_ = s;
  dirty_ = true;
}
void HorizontalOrVerticalLayoutGroup::SetChildAlignment(TextAnchor a) {
  if (a == alignment_) return;
  alignment_ = a;
  dirty_ = true;
}
void HorizontalOrVerticalLayoutGroup::SetChildControlWidth(bool v) {
  // Or-ing keeps a change that is already pending when this call changes nothing.
  dirty_ = dirty_ || v != control_[0];
  control_[0] = v;
}
void HorizontalOrVerticalLayoutGroup::SetChildControlHeight(bool v) {
  dirty_ = dirty_ || v != control_[1];
  control_[1] = v;
}
void HorizontalOrVerticalLayoutGroup::SetChildForceExpandWidth(bool v) {
  dirty_ = dirty_ || v != expand_[0];
  expand_[0] = v;
}
void HorizontalOrVerticalLayoutGroup::SetChildForceExpandHeight(bool v) {
  dirty_ = dirty_ || v != expand_[1];
  expand_[1] = v;
}

HorizontalOrVerticalLayoutGroup::Sizes HorizontalOrVerticalLayoutGroup::ChildSizes(UiRect& child, int axis) const {
  Sizes s;
  // A controlled child is asked through its active layout elements, and the largest answer for
  // each value wins. An uncontrolled child counts with its present size as both minimum and
  // preferred.
  if (control_[axis]) {
    SceneObject* object = child.sceneObject();
    for (int i = 0; i < object->componentCount(); ++i) {
      Behaviour* b = object->component(i);
      auto* e = dynamic_cast<LayoutElement*>(b);
      if (!e || !b->isActiveAndEnabled()) continue;
      s.min = std::max(s.min, axis == 0 ? e->minWidth() : e->minHeight());
      s.preferred = std::max(s.preferred, axis == 0 ? e->preferredWidth() : e->preferredHeight());
      s.flexible = std::max(s.flexible, axis == 0 ? e->flexibleWidth() : e->flexibleHeight());
    }
    // Preferred is never below the minimum, which the interpolation in LayoutAxis relies on.
    s.preferred = std::max(s.preferred, s.min);
  } else {
    s.min = s.preferred = At(child.size(), axis);
  }
  // A forced expansion gives every child at least one share of the surplus, even with no layout
  // element on it.
  if (expand_[axis]) s.flexible = std::max(s.flexible, 1.0f);
  return s;
}

void HorizontalOrVerticalLayoutGroup::Gather(std::vector<Child>& out) const {
  out.clear();
  SceneObject* object = sceneObject();
  if (!object) return;
  for (int i = 0; i < object->childCount(); ++i) {
    SceneObject* c = object->child(i);
    // Inactive children and those being destroyed take no slot and add no spacing.
    if (!c->activeInHierarchy() || c->destroying()) continue;
    UiRect* r = c->GetComponent<UiRect>();
    if (!r) continue;
    out.push_back({r, {ChildSizes(*r, 0), ChildSizes(*r, 1)}});
  }
}

HorizontalOrVerticalLayoutGroup::Sizes HorizontalOrVerticalLayoutGroup::Total(int axis) const {
  std::vector<Child> children;
  Gather(children);
  return Total(children, axis);
}

HorizontalOrVerticalLayoutGroup::Sizes HorizontalOrVerticalLayoutGroup::Total(const std::vector<Child>& children,
                                                                              int axis) const {
  const float pad = axis == 0 ? padding_.horizontal() : padding_.vertical();
  Sizes t;
  // True when the axis is the one the children follow each other on: sizes add up there, while
  // across it the largest child decides.
  const bool along = (axis == 1) == vertical_;
  for (const Child& c : children) {
    const Sizes& s = c.size[axis];
    if (along) {
      t.min += s.min;
      t.preferred += s.preferred;
      t.flexible += s.flexible;
    } else {
      t.min = std::max(t.min, s.min);
      t.preferred = std::max(t.preferred, s.preferred);
      t.flexible = std::max(t.flexible, s.flexible);
    }
  }
  if (along && children.size() > 1) {
    // Gaps lie between children only: three children with spacing 10 add 20.
    const float gaps = spacing_ * static_cast<float>(children.size() - 1);
    t.min += gaps;
    t.preferred += gaps;
  }
  t.min += pad;
  t.preferred += pad;
  return t;
}

float HorizontalOrVerticalLayoutGroup::AlignmentOnAxis(int axis) const {
  // Relies on the anchors being numbered row by row from the top left, three to a row. Value 5
  // gives 5 % 3 = 2, so 1.0 (right), and 5 / 3 = 1, so 0.5 (middle).
  const int a = static_cast<int>(alignment_);
  return static_cast<float>(axis == 0 ? a % 3 : a / 3) * 0.5f;
}

void HorizontalOrVerticalLayoutGroup::LayoutAxis(std::vector<Child>& children, int axis) {
  UiRect* own = sceneObject()->GetComponent<UiRect>();
  const float size = At(own->size(), axis);
  const float start = axis == 0 ? padding_.left : padding_.top;
  const float inner = size - (axis == 0 ? padding_.horizontal() : padding_.vertical());
  const float align = AlignmentOnAxis(axis);
  const bool along = (axis == 1) == vertical_;

  if (!along) {
    for (Child& c : children) {
      const Sizes& s = c.size[axis];
      const float actual = At(c.rect->size(), axis);
      float used = actual;
      // A flexible child fills the inner size; another stops at its preferred size, and neither
      // goes below its minimum. With inner 200, minimum 50 and preferred 120, the child gets 120,
      // or 200 if flexible. The outer max keeps the clamp's bounds in order.
      if (control_[axis]) used = std::clamp(inner, s.min, std::max(s.min, s.flexible > 0 ? inner : s.preferred));
      Place(*c.rect, axis, start + (inner - used) * align, used);
    }
    return;
  }

  const Sizes total = Total(children, axis);
  const float surplus = size - total.preferred;
  float pos = start;
  // The row is shifted as a whole only when no child takes the surplus; otherwise the flexible
  // shares use it up.
  if (total.flexible == 0 && surplus > 0) pos += surplus * align;
  float lerp = 1.0f;
  // Tells how far children grow from minimum to preferred when space is short. Two children of
  // minimum 50 and preferred 100 in a size of 150, without padding or spacing, give (150 - 100) /
  // (200 - 100) = 0.5, so 75 each. Equal totals skip the division by zero.
  if (total.min != total.preferred) lerp = std::clamp((size - total.min) / (total.preferred - total.min), 0.0f, 1.0f);
  // With size 300, the same two children and one share each, the surplus of 100 gives 50 per share
  // and slots of 150.
  const float perFlexible = surplus > 0 && total.flexible > 0 ? surplus / total.flexible : 0.0f;
  for (Child& c : children) {
    const Sizes& s = c.size[axis];
    const float slot = s.min + (s.preferred - s.min) * lerp + s.flexible * perFlexible;
    if (control_[axis]) {
      Place(*c.rect, axis, pos, slot);
    } else {
      // An uncontrolled child keeps its size and is aligned inside its slot, which may be wider
      // because of expansion.
      const float actual = At(c.rect->size(), axis);
      Place(*c.rect, axis, pos + (slot - actual) * align, actual);
    }
    pos += slot + spacing_;
  }
}

void HorizontalOrVerticalLayoutGroup::SetLayout() {
  SceneObject* object = sceneObject();
  UiRect* own = object ? object->GetComponent<UiRect>() : nullptr;
  if (!own) return;
  Gather(scratch_);
  if (!dirty_ && own->size() == lastSize_ && scratch_ == last_) return;
  // Lowered before the work, so a setting changed while nested controllers run is kept for the
  // next pass.
  dirty_ = false;
  ++rebuilds_;
  for (Child& c : scratch_) {
    if (c.rect->anchorMin() == kTopLeft && c.rect->anchorMax() == kTopLeft) continue;
    // Place needs both anchors at the top-left corner, where the size delta equals the size. The
    // size is read before the anchors move and written back afterwards, so the child does not
    // change size in the switch.
    const glm::vec2 keep = c.rect->size();
    c.rect->SetAnchors(kTopLeft, kTopLeft);
    c.rect->SetSizeDelta(keep);
  }
  LayoutAxis(scratch_, 0);
  // Preferred heights may follow the widths just set (wrapped text).
  for (Child& c : scratch_) c.size[1] = ChildSizes(*c.rect, 1);
  LayoutAxis(scratch_, 1);
  // Nested controllers follow the sizes given to their objects at once.
  for (Child& c : scratch_) {
    SceneObject* o = c.rect->sceneObject();
    for (int i = 0; i < o->componentCount(); ++i) {
      if (auto* lc = dynamic_cast<LayoutController*>(o->component(i)); lc && o->component(i)->isActiveAndEnabled()) {
        lc->SetLayout();
      }
    }
  }
  // Gathered again because the pass itself changed child sizes. Recording the sizes from before it
  // would make the next call see a change and lay out again.
  Gather(last_);
  lastSize_ = own->size();
}

}  // namespace platform
