#pragma once
// Horizontal and vertical layout groups: place the active children of their
// object in a row or a column inside the padding, `spacing` apart.
//
// Along the row each child takes its preferred size (its LayoutElement's, or
// with childControl off its rect's current size); when the row is longer than
// the children need, flexible children (all of them with childForceExpand)
// share the extra, else the children sit together by childAlignment; when it
// is shorter, controlled children shrink towards their minimum sizes. Across
// the row a controlled child fills the inner size when flexible (or forced),
// else takes its preferred size; children smaller than the inner size are
// placed by childAlignment. childControl* makes the group set the children's
// sizes; without it the group only moves them.
//
// The group is itself a LayoutElement (padding + children + spacing), so a
// ContentSizeFitter on the same object sizes it to its children. Children
// are given top-left anchors. The canvas runs the group in its layout pass;
// it re-places the children only when its rect, its settings or a child's
// sizes changed, or after SetLayoutDirty.
//
// Defaults: no padding, spacing 0, UpperLeft, childControl off, childForceExpand off.

#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/behaviour.h"
#include "platform/ui/layout_element.h"
#include "platform/text/text_layout.h"

namespace platform {

class UiRect;

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
  friend bool operator==(const RectOffset&, const RectOffset&) = default;
};

class HorizontalOrVerticalLayoutGroup : public Behaviour, public LayoutController, public LayoutElement {
 public:
  RectOffset padding() const { return padding_; }
  void SetPadding(const RectOffset& p);
  float spacing() const { return spacing_; }
  void SetSpacing(float s);
  TextAnchor childAlignment() const { return alignment_; }
  void SetChildAlignment(TextAnchor a);
  bool childControlWidth() const { return control_[0]; }
  bool childControlHeight() const { return control_[1]; }
  bool childForceExpandWidth() const { return expand_[0]; }
  bool childForceExpandHeight() const { return expand_[1]; }
  void SetChildControlWidth(bool v);
  void SetChildControlHeight(bool v);
  void SetChildForceExpandWidth(bool v);
  void SetChildForceExpandHeight(bool v);

  void SetLayout() override;
  void SetLayoutDirty() override { dirty_ = true; }
  // How many times the children were re-placed (tests, statistics).
  int rebuildCount() const { return rebuilds_; }

  float minWidth() const override { return Total(0).min; }
  float preferredWidth() const override { return Total(0).preferred; }
  float flexibleWidth() const override { return Total(0).flexible; }
  float minHeight() const override { return Total(1).min; }
  float preferredHeight() const override { return Total(1).preferred; }
  float flexibleHeight() const override { return Total(1).flexible; }

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
  HorizontalOrVerticalLayoutGroup(const HorizontalOrVerticalLayoutGroup& other);
  void OnEnable() override { dirty_ = true; }

 private:
  struct Sizes {
    float min = 0, preferred = 0, flexible = 0;
    friend bool operator==(const Sizes&, const Sizes&) = default;
  };
  struct Child {
    UiRect* rect = nullptr;
    Sizes size[2];
    friend bool operator==(const Child&, const Child&) = default;
  };
  void Gather(std::vector<Child>& out) const;
  Sizes ChildSizes(UiRect& child, int axis) const;
  Sizes Total(int axis) const;
  Sizes Total(const std::vector<Child>& children, int axis) const;
  void LayoutAxis(std::vector<Child>& children, int axis);
  float AlignmentOnAxis(int axis) const;

  bool vertical_ = false;
  RectOffset padding_;
  float spacing_ = 0.0f;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  bool control_[2] = {false, false};
  bool expand_[2] = {false, false};

  bool dirty_ = true;
  int rebuilds_ = 0;
  glm::vec2 lastSize_{-1.0f};
  std::vector<Child> last_;
  std::vector<Child> scratch_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

}  // namespace platform
