/*
 * Turns the frame's touches into press, drag, release and click calls on UI objects. The system
 * enabled last is the current one, and only it processes touches and answers whether a pointer is
 * over the UI. Each finger that lands on a hit object gets a state entry holding the press and
 * drag targets chosen at that moment; later moves and the release use those targets rather than
 * whatever lies under the finger. A finger without an entry is ignored until it presses again.
 */
#include "platform/ui/event_system.h"

#include <algorithm>

#include "platform/ui/canvas.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/core/input.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace platform {

namespace {

EventSystem* currentSystem = nullptr;

template <typename T>
SceneObject* HandlerObject(SceneObject* from) {
  T* t = EventSystem::FindHandler<T>(from);
  // The cast goes sideways from the handler interface to the component implementing it. The result
  // is used unchecked, so handlers must be Behaviours.
  return t ? dynamic_cast<Behaviour*>(t)->sceneObject() : nullptr;
}

// Looks at this object only, not its parents. Being asked anew for each event, it passes over a
// handler that was disabled since the press.
template <typename T>
T* HandlerOn(SceneObject* object) {
  if (!object) return nullptr;
  for (int i = 0; i < object->componentCount(); ++i) {
    Behaviour* b = object->component(i);
    if (!b->isActiveAndEnabled()) continue;
    if (T* t = dynamic_cast<T*>(b)) return t;
  }
  return nullptr;
}

}  // namespace

EventSystem::~EventSystem() {
  // The hook captures this object, so it must be cleared before the object goes; a system that is
  // no longer current leaves the newer one's hook alone.
  if (currentSystem == this) {
    currentSystem = nullptr;
    Input::SetPointerOverUIHook(nullptr);
  }
}

EventSystem* EventSystem::current() { return currentSystem; }

void EventSystem::OnEnable() {
  currentSystem = this;
  if (hook_ == 0) {
    hook_ = sceneObject()->world().AddPhaseCallback(FramePhase::UiEvents, [this] {
      // Several enabled systems each keep a callback registered; this test leaves all but the
      // current one idle.
      if (currentSystem == this) Process();
    });
  }
  Input::SetPointerOverUIHook([this](int fingerId) { return IsPointerOverUI(fingerId); });
}

void EventSystem::OnDisable() {
  if (hook_ != 0) sceneObject()->world().RemovePhaseCallback(hook_);
  hook_ = 0;
  // Fingers still down are forgotten without a release or end-of-drag call.
  pointers_.clear();
  if (currentSystem == this) {
    currentSystem = nullptr;
    Input::SetPointerOverUIHook(nullptr);
  }
}

void EventSystem::RaycastAll(PointerEvent& e, std::vector<RaycastHit>& out) const {
  out.clear();
  for (Canvas* c : Canvas::allCanvases()) {
    for (GraphicRaycaster* r : c->sceneObject()->GetComponents<GraphicRaycaster>()) {
      if (r->isActiveAndEnabled()) r->Raycast(e, out);
    }
  }
  // Higher canvases come first, then greater depth within the same order. The stable sort leaves
  // full ties in the order the raycasters reported them.
  std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    return a.depth > b.depth;
  });
}

bool EventSystem::IsPointerOverUI(int fingerId) const {
  PointerEvent e;
  // A negative id asks about the main pointer; an id with no current touch is never over the UI.
  if (fingerId < 0) {
    e.position = Input::pointerPosition();
  } else {
    bool found = false;
    for (const Touch& t : Input::touches()) {
      if (t.fingerId == fingerId) {
        e.position = t.position;
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  e.pointerId = fingerId;
  RaycastAll(e, hits_);
  return !hits_.empty();
}

SceneObject* EventSystem::TopHit(PointerEvent& e) {
  RaycastAll(e, hits_);
  return hits_.empty() ? nullptr : hits_.front().object;
}

void EventSystem::Process() {
  for (const Touch& t : Input::touches()) {
    switch (t.phase) {
      case TouchPhase::Began: Began(t.fingerId, t.position, t.pressTime); break;
      case TouchPhase::Moved: Moved(t.fingerId, t.position); break;
      case TouchPhase::Stationary: break;
      case TouchPhase::Ended: Ended(t.fingerId, t.position, false); break;
      case TouchPhase::Canceled: Ended(t.fingerId, t.position, true); break;
    }
  }
}

void EventSystem::Began(int id, glm::vec2 position, double pressTime) {
  PointerState& s = pointers_[id];
  s = PointerState{};
  s.event.pointerId = id;
  s.event.position = s.event.pressPosition = position;
  s.event.clickTime = pressTime;
  SceneObject* hit = TopHit(s.event);
  if (!hit) {
    // Without an entry, Moved and Ended skip this finger, so a touch that begins beside the UI
    // cannot slide onto it and press something.
    pointers_.erase(id);
    return;
  }
  // The press goes to the down handler, else to the click handler.
  SceneObject* press = HandlerObject<IPointerDownHandler>(hit);
  if (!press) press = HandlerObject<IPointerClickHandler>(hit);
  // An object that handles only the release still becomes the press target, so that Ended can
  // reach it.
  if (!press) press = HandlerObject<IPointerUpHandler>(hit);
  s.press = Ref<SceneObject>(press);
  s.drag = Ref<SceneObject>(HandlerObject<IDragHandler>(hit));
  s.mayDrag = s.drag.alive();
  s.event.pressTarget = press;
  if (auto* h = HandlerOn<IPointerDownHandler>(press)) h->OnPointerDown(s.event);
}

void EventSystem::Moved(int id, glm::vec2 position) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  PointerState& s = it->second;
  s.event.delta = position - s.event.position;
  s.event.position = position;
  if (!s.drag.alive()) return;
  auto* h = HandlerOn<IDragHandler>(s.drag.get());
  if (!h) return;
  if (!s.event.dragging) {
    // Keeps a slightly shaky tap a click. With a threshold of 10, a move from 0 to 6 does nothing;
    // going on to 12 sends begin and drag together, with a delta of 6, the last step only.
    if (glm::length(position - s.event.pressPosition) < dragThreshold) return;
    s.event.dragging = true;
    h->OnBeginDrag(s.event);
  }
  h->OnDrag(s.event);
}

void EventSystem::Ended(int id, glm::vec2 position, bool canceled) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  // The state is copied and its entry erased before any handler runs, so a handler that disables
  // the system, which clears the map, leaves this function's data intact.
  PointerState s = it->second;
  pointers_.erase(it);
  s.event.delta = position - s.event.position;
  s.event.position = position;
  SceneObject* press = s.press.alive() ? s.press.get() : nullptr;
  if (auto* h = HandlerOn<IPointerUpHandler>(press)) h->OnPointerUp(s.event);
  if (!canceled && !s.event.dragging && press) {
    SceneObject* hit = TopHit(s.event);
    // A click needs the release to lead to the same object that took the press, so sliding off a
    // button before letting go cancels it.
    if (hit && HandlerObject<IPointerClickHandler>(hit) == press) {
      if (auto* h = HandlerOn<IPointerClickHandler>(press)) h->OnPointerClick(s.event);
    }
  }
  // Sent for cancelled touches too, so a drag that began is also ended as long as its target is
  // alive and its handler enabled.
  if (s.event.dragging && s.drag.alive()) {
    if (auto* h = HandlerOn<IDragHandler>(s.drag.get())) h->OnEndDrag(s.event);
  }
}

}  // namespace platform
