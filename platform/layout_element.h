#pragma once
// Layout components: a controller sets rect sizes or places children during the
// canvas's layout pass; an element reports the sizes it would like.

namespace platform {

class LayoutController {
 public:
  virtual ~LayoutController() = default;
  virtual void SetLayout() = 0;
};

class LayoutElement {
 public:
  virtual ~LayoutElement() = default;
  virtual float preferredWidth() const = 0;
  virtual float preferredHeight() const = 0;
};

}  // namespace platform
