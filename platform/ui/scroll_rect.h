#pragma once
// ScrollRect: moves a content rect inside a viewport rect by dragging.
//
// Normalised positions run 0..1 per axis: horizontally 0 shows the content's
// left edge, 1 its right edge; vertically 0 shows the bottom, 1 the top.
// Dragging moves the content with the finger on the enabled axes; with
// Clamped movement the content never leaves a gap inside the viewport (a
// content smaller than the viewport stays put at its pivot's side). A linked
// scrollbar shows the position and the visible fraction, and moving it
// scrolls the content. onValueChanged fires with the normalised position
// whenever it changes: from a drag, a setter, a scrollbar, or the content
// changing size.
//
// The viewport defaults to the scroll rect's own rect; the content should be
// a child of the viewport. Drags reach the scroll rect through any raycast
// target below it (give the viewport an image, even a clear one); add a
// RectClip to the viewport to hide the content outside it.

#include <glm/vec2.hpp>

#include "platform/core/behaviour.h"
#include "platform/ui/event_system.h"
#include "platform/core/ref.h"
#include "platform/core/ui_event.h"
#include "platform/ui/ui_rect.h"

namespace platform {

class Scrollbar;

enum class MovementType { Unrestricted, Clamped };

class ScrollRect : public Behaviour, public IDragHandler {
 public:
  ScrollRect() = default;
  ScrollRect(const ScrollRect& other);
  ~ScrollRect() override;

  Ref<UiRect> content;
  Ref<UiRect> viewport;  // none = this object's rect
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Clamped;
  UiEvent<glm::vec2> onValueChanged;

  glm::vec2 normalizedPosition() const;
  void SetNormalizedPosition(glm::vec2 p);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float v) { SetAxis(0, v); }
  void SetVerticalNormalizedPosition(float v) { SetAxis(1, v); }

  // Links a scrollbar (null unlinks): it follows the position and scrolls the content.
  void SetHorizontalScrollbar(Scrollbar* bar) { Link(0, bar); }
  void SetVerticalScrollbar(Scrollbar* bar) { Link(1, bar); }
  Scrollbar* horizontalScrollbar() const { return bars_[0].get(); }
  Scrollbar* verticalScrollbar() const { return bars_[1].get(); }

  // The content's and viewport's bounds in the viewport's frame (min, max).
  void GetBounds(glm::vec2& contentMin, glm::vec2& contentMax, glm::vec2& viewMin, glm::vec2& viewMax) const;

  void OnBeginDrag(PointerEvent& e) override;
  void OnDrag(PointerEvent& e) override;
  void OnEndDrag(PointerEvent& e) override;

 protected:
  void OnEnable() override;
  void LateUpdate() override;
  // Moves only with input or calls, each in a frame of its own.
  WakeTime NextWake() const override { return WakeTime::Never(); }
  void RemapReferences(const RefRemap& remap) override;

 private:
  UiRect* View() const;
  void SetAxis(int axis, float value);
  // Moves the content by a vector in the viewport's frame.
  void MoveContent(glm::vec2 delta);
  glm::vec2 ClampOffset() const;
  glm::vec2 PointerInView(glm::vec2 screen) const;
  void Link(int axis, Scrollbar* bar);
  // The first position seen with a content is where changes count from.
  void Baseline();
  void Changed();

  Ref<Scrollbar> bars_[2];
  int barListener_[2] = {0, 0};
  bool dragging_ = false;
  glm::vec2 dragStart_{0.0f};
  glm::vec2 contentStart_{0.0f};
  glm::vec2 lastPosition_{-1.0f};
  bool known_ = false;
  bool updatingBars_ = false;
};

}  // namespace platform
