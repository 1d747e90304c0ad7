/*
 * Finds a screen point where a tap really lands on a widget, and queues taps. AimAt cuts the
 * widget's rect down to its visible part, probes a grid of points through the event system's
 * raycast and picks one that the widget takes. If none does, it counts what was hit instead to
 * explain the miss. Nothing is sent while aiming; the caller passes the point to QueueTap.
 */
#include "app/widget_tap.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "platform/core/input.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_clip.h"
#include "platform/ui/ui_rect.h"

namespace kestrova::player {
namespace {

// An object counts as within itself, and a null object is within nothing.
bool Within(const platform::SceneObject* object, const platform::SceneObject* root) {
  for (; object; object = object->parent())
    if (object == root) return true;
  return false;
}

// The object a click at the point would reach, or null.
platform::SceneObject* ClickTarget(platform::EventSystem& events, glm::vec2 point, platform::SceneObject** topHit) {
  platform::PointerEvent e;
  e.position = point;
  std::vector<platform::RaycastHit> hits;
  events.RaycastAll(e, hits);
  *topHit = hits.empty() ? nullptr : hits.front().object;
  if (!*topHit) return nullptr;
  // The top hit need not handle clicks itself, so the handler is looked up from it; topHit still
  // holds the raw hit for the caller's message.
  auto* handler = platform::EventSystem::FindHandler<platform::IPointerClickHandler>(*topHit);
  return handler ? dynamic_cast<platform::Behaviour*>(handler)->sceneObject() : nullptr;
}

}  // namespace

std::string WidgetPath(const platform::SceneObject* object) {
  std::string path;
  for (; object; object = object->parent()) path = path.empty() ? object->name : object->name + "/" + path;
  return path;
}

TapAim AimAt(platform::SceneObject* widget) {
  TapAim aim;
  // Built before the null check, which works because WidgetPath gives "" for null.
  const std::string name = WidgetPath(widget);
  if (!widget || !widget->activeInHierarchy()) {
    aim.why = fmt::format("\"{}\" is not shown", name);
    return aim;
  }
  platform::EventSystem* events = platform::EventSystem::current();
  if (!events) {
    aim.why = "no event system takes taps";
    return aim;
  }
  glm::vec3 corners[4];
  platform::RectOf(widget)->GetWorldCorners(corners);
  // The box around all four corners, so a rotated widget is covered too; points of the box outside
  // its shape simply miss.
  glm::vec2 lo(corners[0]), hi(corners[0]);
  for (const glm::vec3& c : corners) {
    lo = glm::min(lo, glm::vec2(c));
    hi = glm::max(hi, glm::vec2(c));
  }
  lo = glm::max(lo, glm::vec2(0.0f));
  hi = glm::min(hi, glm::vec2(static_cast<float>(platform::Screen::width()), static_cast<float>(platform::Screen::height())));
  if (auto clip = platform::RectClip::AreaFor(widget)) {
    lo = glm::max(lo, clip->min);
    hi = glm::min(hi, clip->max);
  }
  // Also catches a widget wholly off screen or clipped away, where hi falls below lo.
  if (hi.x - lo.x < 1.0f || hi.y - lo.y < 1.0f) {
    aim.why = fmt::format("\"{}\" is not on screen", name);
    return aim;
  }
  // A grid over the visible rect, cells' centres, about 4 pixels apart.
  const int columns = std::clamp(static_cast<int>((hi.x - lo.x) / 4.0f), 1, 64);
  // A 200 by 50 pixel rect gives 50 columns and 12 rows. The clamp keeps at least one probe for a
  // tiny rect and at most 64 each way for a large one, whose points then lie further apart.
  const int rows = std::clamp(static_cast<int>((hi.y - lo.y) / 4.0f), 1, 64);
  std::vector<glm::vec2> reached;
  std::map<std::string, int> others;  // what took the taps that missed, and how often
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const glm::vec2 p(lo.x + (static_cast<float>(c) + 0.5f) * (hi.x - lo.x) / static_cast<float>(columns),
                        lo.y + (static_cast<float>(r) + 0.5f) * (hi.y - lo.y) / static_cast<float>(rows));
      platform::SceneObject* top = nullptr;
      platform::SceneObject* target = ClickTarget(*events, p, &top);
      if (target && Within(target, widget)) reached.push_back(p);
      else ++others[top ? WidgetPath(top) : std::string()];
    }
  }
  if (reached.empty()) {
    // An empty name stands for points where nothing was hit; if those are the most frequent, there
    // is no cover to name.
    auto most = std::max_element(others.begin(), others.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    aim.why = most == others.end() || most->first.empty()
                  ? fmt::format("\"{}\" takes no tap", name)
                  : fmt::format("\"{}\" is covered: the tap goes to \"{}\"", name, most->first);
    return aim;
  }
  glm::vec2 centre(0.0f);
  for (glm::vec2 p : reached) centre += p;
  centre /= static_cast<float>(reached.size());
  // The average itself may lie on a covered spot, for instance when something sits over the
  // widget's middle, so the nearest point that was reached is used.
  aim.point = *std::min_element(reached.begin(), reached.end(), [&](glm::vec2 a, glm::vec2 b) {
    return glm::length(a - centre) < glm::length(b - centre);
  });
  aim.reached = true;
  return aim;
}

void QueueTap(glm::vec2 point) {
  platform::InputEvent down;
  down.kind = platform::InputEvent::Kind::Down;
  down.position = point;
  platform::Input::Queue(down);
  // Copied from the press so that both events share one position.
  platform::InputEvent up = down;
  up.kind = platform::InputEvent::Kind::Up;
  platform::Input::Queue(up);
}

}  // namespace kestrova::player
