// The screen check on small screens built by hand: two canvases, a button,
// a label, a clipped list view and a dialog, each case one fault a reader would see (or a screen
// that looks as meant and must pass).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/screen_check.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/modal_message.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/world.h"
#include "platform/text/font.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/rect_clip.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "services/localized_text.h"

namespace kestrova::player {
namespace {

using platform::SceneObject;

// A 720 x 1280 screen with two canvases and helpers that put widgets on them. A case builds its
// widgets through these helpers and then Check brings the canvases up to date and returns the
// problems found.
struct Screen {
  // First member, so it exists before the constructor creates any scene object and is destroyed
  // after the font.
  platform::World world;
  std::shared_ptr<platform::FixedFont> font = std::make_shared<platform::FixedFont>();
  SceneObject* low = nullptr;
  SceneObject* high = nullptr;

  Screen() {
    // Written with its namespace because plain Screen means this struct here.
    platform::Screen::SetSize(720, 1280);
    SceneObject::Create("EventSystem")->AddComponent<platform::EventSystem>();
    low = MakeCanvas("Low", 100);
    // The larger sorting order puts this canvas above Low, so its widgets can cover those at order
    // 100.
    high = MakeCanvas("High", 200);
  }
  static SceneObject* MakeCanvas(const char* name, int order) {
    SceneObject* c = SceneObject::Create(name);
    c->AddComponent<platform::Canvas>()->sortingOrder = order;
    c->AddComponent<platform::GraphicRaycaster>();
    return c;
  }
  // A rect at (x, y) from the bottom-left, w x h, with an image of its own.
  static SceneObject* Rect(SceneObject* parent, const char* name, float x, float y, float w, float h) {
    SceneObject* o = SceneObject::Create(name);
    o->SetParent(parent, false);
    platform::UiRect* r = o->AddComponent<platform::UiRect>();
    // With both anchors and the pivot at the corner, the position is the offset from the parent's
    // bottom-left and the size delta is the full size. Inside a view at (100, 200), a child at (0,
    // 250) starts at (100, 450) on the screen.
    r->SetAnchors({0, 0}, {0, 0});
    r->SetPivot({0, 0});
    r->SetAnchoredPosition({x, y});
    r->SetSizeDelta({w, h});
    o->AddComponent<platform::UiImage>();
    return o;
  }
  // Fixed at 200 x 80, so x = 600 makes it end at 800, 80 px past the right edge. The object's
  // name is part of the paths the cases expect.
  SceneObject* Button(SceneObject* parent, float x, float y) {
    SceneObject* b = Rect(parent, "Button", x, y, 200, 80);
    b->AddComponent<platform::Button>();
    return b;
  }
  // Text with no image behind it. At 10 px a character, "Hello there" is 110 px wide: placed at x
  // = 650 it reaches 760 and leaves the 720 px screen, though it fits its own 200 px rect.
  platform::Text* Label(SceneObject* parent, const std::string& text, float w, float h, float x = 100, float y = 600) {
    SceneObject* o = SceneObject::Create("Label");
    o->SetParent(parent, false);
    platform::UiRect* r = o->AddComponent<platform::UiRect>();
    r->SetAnchors({0, 0}, {0, 0});
    r->SetPivot({0, 0});
    r->SetAnchoredPosition({x, y});
    r->SetSizeDelta({w, h});
    auto* label = o->AddComponent<platform::Text>();
    label->SetFont(font);
    label->SetFontSize(20);  // every character 10 px wide
    label->SetText(text);
    return label;
  }
  std::vector<std::string> Check() {
    // No frame runs between building and checking, so the canvases are updated by hand first.
    platform::Canvas::UpdateCanvasesNow();
    return CheckScreen("test");
  }
};

// Puts each problem on its own line; an empty list gives an empty string, which is what the
// passing cases compare with.
std::string Joined(const std::vector<std::string>& problems) {
  std::string all;
  for (const auto& p : problems) all += p + "\n";
  return all;
}

TEST(ScreenCheck, EachFaultIsNamedWithItsWidgetAndAMeantScreenPasses) {
  LocalizedText::Reset();
  // SHOP_TITLE differs from its text, so seeing it on screen means a key was shown. OK is its own
  // text, so a label reading "OK" must pass.
  LocalizedText::SetI18N({{"SHOP_TITLE", "Shop"}, {"OK", "OK"}});
  struct Case {
    const char* what;
    std::function<void(Screen&)> build;
    // Otherwise a part of the joined problems; further problems beside the expected one do not
    // fail the case.
    const char* expect;  // empty: no problem
  } cases[] = {
      {"a plain screen", [](Screen& s) { s.Button(s.low, 100, 100); s.Label(s.low, "Hello", 200, 40); }, ""},
      {"a text equal to its own key's text", [](Screen& s) { s.Label(s.low, "OK", 200, 40); }, ""},
      {"a key of the table", [](Screen& s) { s.Label(s.low, "SHOP_TITLE", 200, 40); },
       "Low/Label: shows the text key \"SHOP_TITLE\""},
      {"a text shaped like a key", [](Screen& s) { s.Label(s.low, "BUTTON_EARN_2", 200, 40); },
       "shows the text key \"BUTTON_EARN_2\""},
      {"a text cut at the bottom", [](Screen& s) { s.Label(s.low, "one two three four five six", 60, 30); },
       "is cut at the bottom of its rect"},
      {"a text off the screen", [](Screen& s) { s.Label(s.low, "Hello there", 200, 40, 650); }, "runs off the screen"},
      {"a button half off the screen", [](Screen& s) { s.Button(s.low, 600, 100); }, "Low/Button: a tappable control that lies partly off the screen"},
      // A list's view clips its rows; a row past the view is scrolled away, not off the screen.
      {"a list row past the bottom of the screen, outside its view",
       [](Screen& s) {
         // Covers x 100 to 500 and y 200 to 500 on the screen.
         SceneObject* view = s.Rect(s.low, "View", 100, 200, 400, 300);
         view->AddComponent<platform::RectClip>();
         // Spans y 450 to 530 on the screen, so the lower 50 of its 80 px show below the view's
         // top edge at 500.
         s.Button(view, 0, 250);    // half in the view
         // Spans y -100 to -20: wholly off the screen, but also wholly clipped by the view, so it
         // is no fault.
         s.Button(view, 0, -300);   // below the view and the screen
         s.Label(view, "Coda", 200, 40, 0, -280);
       },
       ""},
      {"a list row whose shown part is off the screen",
       [](Screen& s) {
         // This view itself runs from x 560 to 960. The button in it ends at 760, so clipping to
         // the view does not hide the 40 px that lie past the screen edge.
         SceneObject* view = s.Rect(s.low, "View", 560, 200, 400, 300);
         view->AddComponent<platform::RectClip>();
         s.Button(view, 0, 100);
       },
       "Low/View/Button: a tappable control that lies partly off the screen"},
      {"a button under a strip of the canvas above",
       [](Screen& s) {
         s.Button(s.low, 100, 100);
         // Spans y 80 to 280 across the full width, over the whole button at y 100 to 180, yet
         // fills only a part of the screen.
         s.Rect(s.high, "Strip", 0, 80, 720, 200);
       },
       "Low/Button: a tappable control covered by \"High/Strip\""},
      {"a button under a panel over the whole screen",
       [](Screen& s) {
         s.Button(s.low, 100, 100);
         // Covers the same button, but fills the whole screen, and that is expected to pass.
         s.Rect(s.high, "Panel", 0, 0, 720, 1280);
       },
       ""},
      {"a control above a dialog's backdrop",
       [](Screen& s) {
         // The dialog goes on the lower canvas and the button on the higher one, so the button
         // stays above the backdrop that should lie over everything.
         ui::ModalMessage* dialog = ui::BuildMessageDialog(s.low);
         dialog->SetVisible(true);
         s.Button(s.high, 100, 100);
       },
       "High/Button: a control drawn above the backdrop of \"Low/MessageDialog\""},
  };
  for (const Case& c : cases) {
    // All cases share the two checks below, so this label is what tells which one failed.
    SCOPED_TRACE(c.what);
    // A new world for each case, so no widget of one case is seen by the next.
    Screen screen;
    c.build(screen);
    const std::string problems = Joined(screen.Check());
    if (std::string(c.expect).empty()) EXPECT_EQ(problems, "");
    else EXPECT_NE(problems.find(c.expect), std::string::npos) << problems;
  }
  // The text table is shared by the whole process; the EXPECT checks above do not return early, so
  // a failed case still reaches this reset.
  LocalizedText::Reset();
}

}  // namespace
}  // namespace kestrova::player
