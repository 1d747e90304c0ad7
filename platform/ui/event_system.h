#pragma once
// Pointer events for UI objects.
//
// The EventSystem (one active per World; the newest wins) takes each touch of
// the frame in the World's UI-events phase, asks every canvas's raycaster for
// hits, and sends to the topmost raycast target, walking up from it to the
// first object with a handler of that kind:
//   down    on press;  up     on release, to the object that got the press
//   click   on release over the object that got the press, unless it dragged
//   begin-drag / drag / end-drag once the pointer moved past dragThreshold
// While it is active it answers Input::IsPointerOverUI.

#include <map>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"

namespace platform {

class Graphic;
class SceneObject;

struct PointerEvent {
  int pointerId = 0;
  glm::vec2 position{0.0f};
  glm::vec2 delta{0.0f};
  glm::vec2 pressPosition{0.0f};
  double clickTime = 0.0;  // the time of this pointer's latest press
  bool dragging = false;
  SceneObject* pressTarget = nullptr;
};

struct RaycastHit {
  Graphic* graphic = nullptr;
  SceneObject* object = nullptr;
  int sortingOrder = 0;  // of the canvas
  int depth = 0;         // drawing order inside the canvas; higher is on top
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEvent& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEvent& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEvent& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnBeginDrag(PointerEvent& /*e*/) {}
  virtual void OnDrag(PointerEvent& e) = 0;
  virtual void OnEndDrag(PointerEvent& /*e*/) {}
};

class EventSystem : public Behaviour {
 public:
  ~EventSystem() override;
  float dragThreshold = 10.0f;  // pixels

  static EventSystem* current();

  // Hits under a screen point over every canvas, topmost first.
  void RaycastAll(PointerEvent& e, std::vector<RaycastHit>& out) const;
  bool IsPointerOverUI(int fingerId) const;

  // Handlers of a kind from an object up its parents; null when none.
  template <typename T>
  static T* FindHandler(SceneObject* from);

  // Sends this frame's touches (the UI-events phase calls it).
  void Process();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct PointerState {
    PointerEvent event;
    Ref<SceneObject> press;
    Ref<SceneObject> drag;
    bool mayDrag = false;
  };
  void Began(int id, glm::vec2 position, double pressTime);
  void Moved(int id, glm::vec2 position);
  void Ended(int id, glm::vec2 position, bool canceled);
  SceneObject* TopHit(PointerEvent& e);

  std::map<int, PointerState> pointers_;
  mutable std::vector<RaycastHit> hits_;
  int hook_ = 0;
};

template <typename T>
T* EventSystem::FindHandler(SceneObject* from) {
  for (SceneObject* o = from; o; o = o->parent()) {
    for (int i = 0; i < o->componentCount(); ++i) {
      Behaviour* b = o->component(i);
      if (!b->isActiveAndEnabled()) continue;
      if (T* t = dynamic_cast<T*>(b)) return t;
    }
  }
  return nullptr;
}

}  // namespace platform
