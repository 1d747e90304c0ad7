#pragma once
// Layout components: a controller sets rect sizes or places children during the
// canvas's layout pass; an element reports the sizes it would like.
//
// The canvas runs controllers once per frame, children before parents, and on
// one object the controllers that size that object (controlsOwnSize) before
// those that place its children. A controller does its work only when its
// inputs changed or it was marked dirty.

namespace platform {

class LayoutController {
 public:
  virtual ~LayoutController() = default;
  virtual void SetLayout() = 0;
  // The next SetLayout recomputes even if nothing it watches changed.
  virtual void SetLayoutDirty() {}
  // True for controllers that size their own rect (a content size fitter).
  virtual bool controlsOwnSize() const { return false; }
};

class LayoutElement {
 public:
  virtual ~LayoutElement() = default;
  virtual float preferredWidth() const = 0;
  virtual float preferredHeight() const = 0;
  virtual float minWidth() const { return 0.0f; }
  virtual float minHeight() const { return 0.0f; }
  // Share of the extra space a layout group hands out (0 = none).
  virtual float flexibleWidth() const { return 0.0f; }
  virtual float flexibleHeight() const { return 0.0f; }
};

}  // namespace platform
