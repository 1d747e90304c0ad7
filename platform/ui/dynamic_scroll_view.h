#pragma once
// DynamicScrollView: the base of a virtualised list. Rows all have one size
// along the scroll axis (itemSize); only the rows inside the viewport, plus
// `margin` rows beyond each edge, exist as objects. They are copies of the
// row template, placed under the content and bound to their row index through
// the IItem components on them (UpdateItem(index, view)); a row scrolled out
// of range is reused for a row coming into range instead of being destroyed.
// Unused copies are kept inactive.
//
// Usage: set content, viewport, itemPrototype, itemSize and direction (a
// subclass usually does so in Awake, calling DynamicScrollView::Awake first),
// then SetTotalItemCount and Rebuild. While the content moves (a ScrollRect,
// a scrollbar), the rows follow every frame in LateUpdate. Rebuild and Refresh
// build the rows at once, so they exist right after the call; the canvas's
// layout pass also catches moves made after LateUpdate.
//
// Geometry comes from four overridable values:
//   GetContentPosition / SetContentPosition  the content's offset along the
//       axis: 0 at the start, negative as later rows scroll into view. For a
//       vertical list it is minus the content's anchored y, for a horizontal
//       one its anchored x (content anchored and pivoted at the top, resp. the
//       left, edge of the viewport).
//   GetContentSize / GetViewportSize  their rect sizes along the axis.
// Rebuild also sizes the content to totalItemCount * itemSize (SetContentSize).
// Row i sits at i * itemSize from the content's start edge.

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/ui/layout_element.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_rect.h"

namespace platform {

class DynamicScrollView : public Behaviour, public LayoutController {
 public:
  class IItem {
   public:
    virtual ~IItem() = default;
    // The row object was bound to row `index` of `view`.
    virtual void UpdateItem(int index, DynamicScrollView& view) = 0;
  };
  enum class Direction { Vertical, Horizontal };

  DynamicScrollView() = default;
  DynamicScrollView(const DynamicScrollView& other);

  Direction direction = Direction::Vertical;
  Ref<UiRect> content;
  Ref<UiRect> viewport;            // none = this object's rect
  Ref<SceneObject> itemPrototype;  // the row template; kept inactive
  float itemSize = 0.0f;           // row height (width when horizontal), > 0
  int margin = 2;                  // rows kept beyond each edge of the viewport

  int totalItemCount() const { return total_; }
  // The rows follow at the next Rebuild (or the next frame).
  void SetTotalItemCount(int count);

  // Sizes the content and binds every row in range again.
  void Rebuild();
  // Binds every row in range again, keeping the count and the content size.
  void Refresh();
  // Scrolls so that row `index` starts at the viewport's start edge (clamped to the ends).
  void ScrollTo(int index);

  // The first and last row index in range ([0, -1] when empty).
  int firstVisibleIndex() const { return first_; }
  int lastVisibleIndex() const { return last_; }
  // The row object bound to `index`, or null when that row is not built.
  SceneObject* RowObject(int index) const;
  // Copies of the template made so far, active rows now, UpdateItem calls so far.
  int createdRowCount() const { return created_; }
  int activeRowCount() const;
  int bindCount() const { return binds_; }

  void SetLayout() override { FollowContent(); }

 protected:
  void Awake() override;
  void LateUpdate() override;
  // Moves only with input or calls, each in a frame of its own.
  WakeTime NextWake() const override { return WakeTime::Never(); }
  void RemapReferences(const RefRemap& remap) override;

  virtual float GetContentPosition() const;
  virtual void SetContentPosition(float position);
  virtual float GetContentSize() const;
  virtual void SetContentSize(float size);
  virtual float GetViewportSize() const;

 private:
  struct Row {
    Ref<SceneObject> object;
    int index = -1;  // -1 = unused
  };
  UiRect* View() const;
  void FollowContent();
  void UpdateRows(bool rebindAll);
  void PlaceRow(SceneObject* object, int index) const;
  void Bind(Row& row, int index);

  int total_ = 0;
  std::vector<Row> rows_;
  int first_ = 0;
  int last_ = -1;
  float lastPosition_ = 0.0f;
  float lastViewport_ = -1.0f;
  bool stale_ = true;
  int created_ = 0;
  int binds_ = 0;
};

}  // namespace platform
