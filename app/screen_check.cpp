/*
 * Looks over the screen as it stands and returns one line for each problem found with its texts,
 * tappable controls and dialogs. CheckScreen walks the graphics of the active canvases and hands
 * texts and the controls behind tap targets to a Checker, which measures them and gathers the
 * lines. It then compares the shown dialogs by drawing order, with each other and with the
 * controls on higher canvases. Positions are compared as upright boxes in screen pixels, with a
 * small slack for rounding.
 */
#include "app/screen_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include <glm/common.hpp>
#include <glm/vec3.hpp>

#include "app/widget_tap.h"
#include "dialogs/dialog_base.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_clip.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "services/localized_text.h"

namespace kestrova::player {
namespace {

constexpr float kSlack = 1.0f;  // pixels a rounding may put past an edge

// `lo` is the bottom-left corner and `hi` the top-right, with y growing upwards. An area less than
// a pixel wide or high counts as empty, and so does an inverted one.
struct Area {
  glm::vec2 lo{0.0f}, hi{0.0f};
  bool Empty() const { return hi.x - lo.x < 1.0f || hi.y - lo.y < 1.0f; }
  // The shared part must be wider and higher than the slack: spans 0 to 10 and 9 to 20 share one
  // pixel and do not overlap, while 0 to 10 and 8 to 20 do.
  bool Overlaps(const Area& o) const {
    return std::min(hi.x, o.hi.x) - std::max(lo.x, o.lo.x) > kSlack &&
           std::min(hi.y, o.hi.y) - std::max(lo.y, o.lo.y) > kSlack;
  }
};

// Takes the smallest upright box around the four corners, so a turned or mirrored rect still gives
// `lo` below `hi`. The object must have a UI rect.
Area AreaOf(const platform::SceneObject* object) {
  glm::vec3 corners[4];
  platform::RectOf(const_cast<platform::SceneObject*>(object))->GetWorldCorners(corners);
  Area a{glm::vec2(corners[0]), glm::vec2(corners[0])};
  for (const glm::vec3& c : corners) {
    a.lo = glm::min(a.lo, glm::vec2(c));
    a.hi = glm::max(a.hi, glm::vec2(c));
  }
  return a;
}

Area ScreenArea() {
  return {{0.0f, 0.0f}, {static_cast<float>(platform::Screen::width()), static_cast<float>(platform::Screen::height())}};
}

// For areas that lie apart the result is inverted, which Empty reports as empty.
Area Intersection(const Area& a, const Area& b) { return {glm::max(a.lo, b.lo), glm::min(a.hi, b.hi)}; }

// Forgiving by the slack on each side: 0 to 100 still covers -1 to 101, but not -2 to 100.
bool Covers(const Area& outer, const Area& inner) {
  return outer.lo.x <= inner.lo.x + kSlack && outer.lo.y <= inner.lo.y + kSlack && outer.hi.x >= inner.hi.x - kSlack &&
         outer.hi.y >= inner.hi.y - kSlack;
}

// An object lies within itself; a null object lies within nothing.
bool Within(const platform::SceneObject* object, const platform::SceneObject* root) {
  for (; object; object = object->parent())
    if (object == root) return true;
  return false;
}

// A graphic whose own alpha is 0.01 or less is passed over, both as a picture and as a tap target.
bool Drawn(const platform::Graphic* g) {
  return g->isActiveAndEnabled() && g->sceneObject()->activeInHierarchy() && g->color().a > 0.01f;
}

// Where the laid-out glyphs sit on screen.
Area GlyphArea(platform::Text& text) {
  const platform::TextLayout& layout = text.layout();
  const Area rect = AreaOf(text.sceneObject());
  const glm::vec2 size = platform::RectOf(text.sceneObject())->size();
  // Glyph positions are in the rect's own units, so they are scaled to pixels. A rect 200 units
  // wide that spans 400 pixels gives 2, and a glyph at 30 then starts 60 pixels from the left
  // edge.
  const float sx = size.x > 0 ? (rect.hi.x - rect.lo.x) / size.x : 1.0f;
  const float sy = size.y > 0 ? (rect.hi.y - rect.lo.y) / size.y : 1.0f;
  float left = 1e9f, right = -1e9f;
  for (const platform::LaidOutGlyph& g : layout.glyphs) {
    left = std::min(left, g.x);
    right = std::max(right, g.x + g.advance);
  }
  // Without glyphs `left` and `right` still hold their starting extremes, so an empty area is
  // returned, which CheckText skips.
  if (layout.glyphs.empty()) return {};
  // Relies on the alignments being numbered in rows of three. Value 4 gives row 1: in a rect from
  // 100 to 200, a text 40 high then has its top at 170 and its bottom at 130.
  const int row = static_cast<int>(text.alignment()) / 3;  // 0 upper, 1 middle, 2 lower
  const float height = layout.height * sy;
  float top = rect.hi.y;
  if (row == 1) top = (rect.lo.y + rect.hi.y) / 2 + height / 2;
  if (row == 2) top = rect.lo.y + height;
  return {{rect.lo.x + left * sx, top - height}, {rect.lo.x + right * sx, top}};
}

struct Checker {
  std::string screen;
  std::vector<std::string> problems;

  void Add(const platform::SceneObject* object, const std::string& what) {
    problems.push_back(fmt::format("{}: {}: {}", screen, WidgetPath(object), what));
  }

  void CheckText(platform::Text& text) {
    const std::string& shown = text.text();
    if (shown.empty()) return;
    // The shape test catches keys that have no entry, the lookup those of another shape. A known
    // key whose text is the key itself passes the lookup test.
    if (KeyShaped(shown) || (LocalizedText::HasKey(shown) && LocalizedText(shown).GetText() != shown))
      Add(text.sceneObject(), fmt::format("shows the text key \"{}\"", shown));
    const platform::TextLayout& layout = text.layout();
    if (layout.truncated) Add(text.sceneObject(), fmt::format("\"{}\" is cut at the bottom of its rect", shown));
    const glm::vec2 size = platform::RectOf(text.sceneObject())->size();
    // Only wrapped text has to keep to the rect's width. Both widths are in the rect's own units,
    // so no scaling is needed.
    if (text.horizontalOverflow() == platform::HorizontalWrapMode::Wrap && layout.width > size.x + kSlack)
      Add(text.sceneObject(), fmt::format("\"{}\" is wider than its rect", shown));
    const Area glyphs = GlyphArea(text);
    if (glyphs.Empty()) return;
    // Under a clip only what lies inside it is drawn; all outside is scrolled out of its view.
    Area drawn = glyphs;
    if (auto clip = platform::RectClip::AreaFor(text.sceneObject())) {
      const Area view{clip->min, clip->max};
      if (!view.Overlaps(glyphs)) return;
      if (!Covers(view, glyphs)) Add(text.sceneObject(), fmt::format("\"{}\" is cut by its clip", shown));
      drawn = Intersection(view, glyphs);
    }
    // Only the part left by the clip is held against the screen, so glyphs the clip hides beyond
    // the edge are not reported as running off.
    if (!Covers(ScreenArea(), drawn)) Add(text.sceneObject(), fmt::format("\"{}\" runs off the screen", shown));
  }

  // A control: an object a tap would press.
  void CheckControl(platform::SceneObject* control) {
    Area area = AreaOf(control);
    if (area.Empty()) return;
    if (auto clip = platform::RectClip::AreaFor(control)) {
      const Area view{clip->min, clip->max};
      if (!view.Overlaps(area)) return;  // scrolled out of its view
      area = Intersection(view, area);   // a tap reaches the part the view shows
    }
    if (!Covers(ScreenArea(), area)) {
      Add(control, "a tappable control that lies partly off the screen");
      // One report is enough here, and sample points outside the screen would say nothing about
      // what covers the control.
      return;
    }
    platform::EventSystem* events = platform::EventSystem::current();
    // Without an event system there is nothing to cast rays with, so covering goes unchecked.
    if (!events) return;
    std::map<platform::SceneObject*, int> covers;
    int samples = 0;
    for (int r = 0; r < 5; ++r) {
      for (int c = 0; c < 5; ++c) {
        platform::PointerEvent e;
        // Samples the middle of each cell of a five by five grid: a control from 0 to 100 is
        // probed at 10, 30, 50, 70 and 90. No point falls on an edge, where a mere neighbour could
        // be hit.
        e.position = {area.lo.x + (static_cast<float>(c) + 0.5f) * (area.hi.x - area.lo.x) / 5.0f,
                      area.lo.y + (static_cast<float>(r) + 0.5f) * (area.hi.y - area.lo.y) / 5.0f};
        std::vector<platform::RaycastHit> hits;
        events->RaycastAll(e, hits);
        ++samples;
        if (hits.empty()) continue;
        // What lies over the control here; a panel or backdrop over the whole
        // screen above it is meant to take its taps.
        platform::SceneObject* cover = nullptr;
        bool meant = false;
        // Hits are taken as ordered front to back. The walk goes on after the first cover, because
        // a full-screen object further down but still above the control excuses the whole point.
        for (const platform::RaycastHit& hit : hits) {
          if (Within(hit.object, control)) break;
          if (Covers(AreaOf(hit.object), ScreenArea())) {
            meant = true;
            break;
          }
          if (!cover) cover = hit.object;
        }
        if (cover && !meant) ++covers[cover];
      }
    }
    // Counted for each covering object by itself. Of 25 samples, 3 are enough for a report (30
    // against 25) and 2 are not, so a slight overlap at a corner passes.
    for (const auto& [by, count] : covers)
      if (count * 10 >= samples)
        Add(control, fmt::format("a tappable control covered by \"{}\"", WidgetPath(by)));
  }
};

// Only enabled components that handle a click or a press count; an object that merely blocks taps
// is no control.
bool IsControl(platform::SceneObject* object) {
  for (int i = 0; i < object->componentCount(); ++i) {
    platform::Behaviour* b = object->component(i);
    if (!b->isActiveAndEnabled()) continue;
    if (dynamic_cast<platform::IPointerClickHandler*>(b) || dynamic_cast<platform::IPointerDownHandler*>(b)) return true;
  }
  return false;
}

// The nearest canvas wins, the object's own included, so a nested canvas is found before the one
// around it.
platform::Canvas* CanvasOf(const platform::SceneObject* object) {
  for (const platform::SceneObject* o = object; o; o = o->parent())
    if (auto* c = o->GetComponent<platform::Canvas>()) return c;
  return nullptr;
}

}  // namespace

// "MENU_START" is key-shaped; "OK" is not, for want of an underscore, nor is "2_X", which starts
// with a digit. The casts matter because the character tests are undefined for negative values.
bool KeyShaped(const std::string& text) {
  if (text.empty() || !std::isupper(static_cast<unsigned char>(text[0]))) return false;
  bool underscore = false;
  for (char c : text) {
    if (c == '_') underscore = true;
    else if (!std::isupper(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return underscore;
}

std::vector<std::string> CheckScreen(const std::string& screen) {
  Checker check{screen, {}};
  std::vector<platform::Canvas*> canvases;
  // A canvas drawing into a texture is left out, since its graphics are not laid on the screen
  // they would be measured against.
  for (platform::Canvas* c : platform::Canvas::allCanvases())
    if (c->isActiveAndEnabled() && !c->targetTexture) canvases.push_back(c);

  std::set<platform::SceneObject*> controls;
  for (platform::Canvas* canvas : canvases) {
    for (platform::Graphic* g : canvas->graphics()) {
      if (!Drawn(g)) continue;
      if (auto* text = dynamic_cast<platform::Text*>(g)) check.CheckText(*text);
      if (!g->raycastTarget) continue;
      // The control a tap on this graphic presses, once per control.
      for (platform::SceneObject* o = g->sceneObject(); o; o = o->parent()) {
        if (!IsControl(o)) continue;
        if (controls.insert(o).second) check.CheckControl(o);
        // The walk ends at the nearest control, so a control around it is checked only through
        // graphics that reach it first.
        break;
      }
    }
  }

  // Dialogs: the backdrop of each shown one hides what lies below it.
  struct Shown {
    platform::SceneObject* dialog;
    platform::SceneObject* panel;
    platform::Canvas* canvas;
    float backdropAlpha;
  };
  std::vector<Shown> dialogs;
  for (platform::SceneObject* root : platform::World::Current().roots()) {
    if (!root->activeInHierarchy()) continue;
    for (ui::DialogBase* d : root->GetComponentsInChildren<ui::DialogBase>()) {
      platform::SceneObject* backdrop = d->sceneObject()->FindChild("Backdrop");
      platform::SceneObject* panel = d->sceneObject()->FindChild("Panel");
      platform::Canvas* canvas = CanvasOf(d->sceneObject());
      if (!backdrop || !panel || !canvas || !canvas->isActiveAndEnabled()) continue;
      auto* dim = backdrop->GetComponent<platform::Graphic>();
      // A missing or inactive backdrop counts as alpha 0: such a dialog hides nothing, yet it can
      // still be found showing through another's backdrop.
      dialogs.push_back({d->sceneObject(), panel, canvas, dim && backdrop->activeInHierarchy() ? dim->color().a : 0.0f});
    }
  }
  // Drawing order: canvases by sorting order, then the order inside a canvas.
  const auto depth = [](const Shown& s) {
    // Pairs compare by sorting order first: order 5 at index 2 lies above order 4 at index 90. A
    // panel whose graphic is not in the list gets the index past the end and so counts as topmost
    // in its canvas.
    const auto& gs = s.canvas->graphics();
    const auto* g = s.panel->GetComponent<platform::Graphic>();
    const auto at = std::find(gs.begin(), gs.end(), g);
    return std::make_pair(s.canvas->sortingOrder, static_cast<long>(at - gs.begin()));
  };
  for (const Shown& upper : dialogs) {
    if (upper.backdropAlpha <= 0.01f) continue;
    for (const Shown& lower : dialogs) {
      if (&lower == &upper || depth(lower) >= depth(upper)) continue;
      // From 0.99 up the backdrop hides what is below it, so only a see-through one is reported.
      if (upper.backdropAlpha < 0.99f)
        check.Add(lower.panel, fmt::format("a dialog showing through the backdrop of \"{}\"", WidgetPath(upper.dialog)));
    }
    for (platform::Canvas* canvas : canvases) {
      // Only canvases strictly above the dialog's own are searched; graphics sharing its canvas
      // are not looked at here.
      if (canvas->sortingOrder <= upper.canvas->sortingOrder) continue;
      for (platform::Graphic* g : canvas->graphics()) {
        if (!Drawn(g)) continue;
        bool inDialog = false;
        for (const Shown& d : dialogs)
          for (const platform::SceneObject* o = g->sceneObject(); o && !inDialog; o = o->parent())
            if (o == d.dialog) inDialog = true;
        // Parts of any shown dialog may lie above, as dialogs can be stacked. A graphic over the
        // whole screen is passed over too, like the full-screen covers in CheckControl.
        if (inDialog || !g->raycastTarget || Covers(AreaOf(g->sceneObject()), ScreenArea())) continue;
        platform::SceneObject* control = g->sceneObject();
        while (control && !IsControl(control)) control = control->parent();
        if (!control) continue;  // a balance shown over a dialog is only shown
        check.Add(control, fmt::format("a control drawn above the backdrop of \"{}\"", WidgetPath(upper.dialog)));
        break;  // one per canvas is enough to tell
      }
    }
  }
  return check.problems;
}

}  // namespace kestrova::player
