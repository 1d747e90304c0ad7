// Gallery pages of the widget families, built from the toolkit's own
// components with the default font.

#include <string>

#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/dynamic_scroll_view.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout_group.h"
#include "platform/core/prefab.h"
#include "platform/ui/rect_clip.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/toggle_group.h"
#include "platform/ui/ui_image.h"
#include "tools/ui_gallery/gallery.h"

namespace kestrova::ui_gallery {

using namespace platform;

namespace {

// Palette shared by the pages: kPanel for backgrounds and tracks, kAccent for marks and fills,
// kLight for text and light boxes, kDim for the locked button and placeholders.
const Color kPanel(0.22f, 0.23f, 0.27f);
const Color kAccent(0.93f, 0.42f, 0.55f);
const Color kLight(0.95f, 0.95f, 0.97f);
const Color kDim(0.55f, 0.56f, 0.60f);

// A rect with its bottom-left corner at `min` in its parent.
UiRect* Place(SceneObject* parent, const std::string& name, glm::vec2 min, glm::vec2 size) {
  SceneObject* o = SceneObject::Create(name);
  o->SetParent(parent, false);
  UiRect* r = o->AddComponent<UiRect>();
  // With both anchors on the parent's bottom-left corner, the size delta is the plain size and the
  // position is an offset from that corner, y up.
  r->SetAnchors({0, 0}, {0, 0});
  r->SetPivot({0, 0});
  r->SetSizeDelta(size);
  r->SetAnchoredPosition(min);
  return r;
}

// A rect filling its parent, inset by `inset` pixels on each side.
UiRect* Fill(SceneObject* parent, const std::string& name, float inset = 0) {
  SceneObject* o = SceneObject::Create(name);
  o->SetParent(parent, false);
  UiRect* r = o->AddComponent<UiRect>();
  r->SetAnchors({0, 0}, {1, 1});
  // With stretched anchors the delta is added to the parent's size, so it is negative and counts
  // both sides: an inset of 5 in a 24 pixel box leaves 24 - 10 = 14.
  r->SetSizeDelta({-2 * inset, -2 * inset});
  return r;
}

// A label area filling its parent but for `inset` pixels left and right.
UiRect* Inset(SceneObject* parent, const std::string& name, float inset) {
  UiRect* r = Fill(parent, name);
  // Replaces the delta set by Fill() so that the full height is kept: an inset of 8 in a field 240
  // wide leaves 224.
  r->SetSizeDelta({-2 * inset, 0});
  return r;
}

// Returns the image so that callers can also hand it to a control, as with a toggle's checkmark or
// a row's background.
UiImage* Paint(UiRect* r, Color c) {
  UiImage* image = r->sceneObject()->AddComponent<UiImage>();
  image->SetColor(c);
  return image;
}

Text* Label(UiRect* r, const std::string& text, int size, Color c, TextAnchor align = TextAnchor::MiddleCenter) {
  Text* t = r->sceneObject()->AddComponent<Text>();
  t->SetFontSize(size);
  t->SetAlignment(align);
  t->SetColor(c);
  t->SetText(text);
  // Keeps the text out of pointer hits, so that a label lying over a control does not take its
  // clicks.
  t->raycastTarget = false;
  return t;
}

// Reads the canvas size, so the canvas must have its size before the page is built; RenderPage()
// steps the world once for this. On a 360 by 240 page the title starts at y = 200 and is 328 wide.
void Title(SceneObject* canvas, const std::string& text) {
  UiRect* r = canvas->GetComponent<UiRect>();
  Label(Place(canvas, "Title", {16, r->rect().height - 40}, {r->rect().width - 32, 30}), text, 18, kLight,
        TextAnchor::MiddleLeft);
}

void Buttons(SceneObject* canvas) {
  Title(canvas, "Buttons");
  // Three buttons of 44 with two gaps of 10 take 152 of the 170 pixels in height.
  UiRect* column = Place(canvas, "Column", {16, 16}, {200, 170});
  auto* group = column->sceneObject()->AddComponent<VerticalLayoutGroup>();
  group->SetSpacing(10);
  group->SetChildControlWidth(true);
  group->SetChildForceExpandWidth(true);
  const struct {
    const char* label;
    Color color;
    bool interactable;
  } buttons[] = {{"Play", kAccent, true}, {"Shop", Color(0.35f, 0.55f, 0.95f), true}, {"Locked", kDim, false}};
  for (const auto& b : buttons) {
    // All start at the same position; the layout group of the column spreads them out.
    UiRect* r = Place(column->sceneObject(), std::string("Btn") + b.label, {0, 0}, {200, 44});
    Paint(r, b.color);
    r->sceneObject()->AddComponent<Button>()->interactable = b.interactable;
    Label(Fill(r->sceneObject(), "Label"), b.label, 16, b.interactable ? kLight : Color(0.8f, 0.8f, 0.8f));
  }
  // A round icon button beside them.
  UiRect* icon = Place(canvas, "BtnClose", {250, 130}, {56, 56});
  Paint(icon, kPanel);
  icon->sceneObject()->AddComponent<Button>();
  Label(Fill(icon->sceneObject(), "Label"), "X", 22, kAccent);
}

// Lays out a 150 by 28 row: a 24 pixel box with 2 pixels above and below, a gap of 10, then a
// label from x = 34 that takes the remaining 116.
Toggle* MakeToggle(SceneObject* parent, const std::string& name, glm::vec2 at, const std::string& text, bool on) {
  UiRect* r = Place(parent, name, at, {150, 28});
  Toggle* t = r->sceneObject()->AddComponent<Toggle>();
  UiRect* box = Place(r->sceneObject(), "Background", {0, 2}, {24, 24});
  Paint(box, kLight);
  UiImage* check = Paint(Fill(box->sceneObject(), "Checkmark", 5), kAccent);
  // The checkmark is connected before SetIsOn(), so the toggle already has its graphic when the
  // state is set.
  t->graphic = check;
  Label(Place(r->sceneObject(), "Label", {34, 0}, {116, 28}), text, 14, kLight, TextAnchor::MiddleLeft);
  t->SetIsOn(on);
  return t;
}

void Toggles(SceneObject* canvas) {
  Title(canvas, "Toggles");
  MakeToggle(canvas, "Text animation", {16, 150}, "Text animation", true);
  MakeToggle(canvas, "Auto mode", {16, 112}, "Auto mode", false);
  // Exclusive tabs.
  UiRect* tabs = Place(canvas, "Tabs", {16, 30}, {320, 44});
  ToggleGroup* group = tabs->sceneObject()->AddComponent<ToggleGroup>();
  const char* names[] = {"Rubies", "Tickets", "Exchange"};
  for (int i = 0; i < 3; ++i) {
    // Tabs 100 wide at steps of 108 leave gaps of 8; the third ends at 216 + 100 = 316, inside the
    // 320 of the strip.
    UiRect* r = Place(tabs->sceneObject(), names[i], {i * 108.0f, 0}, {100, 44});
    Paint(r, kPanel);
    Toggle* t = r->sceneObject()->AddComponent<Toggle>();
    t->graphic = Paint(Place(r->sceneObject(), "Underline", {0, 0}, {100, 5}), kAccent);
    Label(Fill(r->sceneObject(), "Label"), names[i], 14, kLight);
    // Each tab joins the group before its state is set, so the group's rule of one choice covers
    // it. Only "Tickets" (i == 1) is turned on.
    t->SetGroup(group);
    t->SetIsOn(i == 1);
  }
}

// Builds the track, fill and handle as children, connects them to the slider, and sets the value
// last, when the parts and the direction are known.
Slider* MakeSlider(SceneObject* parent, const std::string& name, glm::vec2 at, glm::vec2 size, SliderDirection d,
                   float value) {
  UiRect* r = Place(parent, name, at, size);
  Slider* s = r->sceneObject()->AddComponent<Slider>();
  Paint(Fill(r->sceneObject(), "Background"), kPanel);
  const bool horizontal = d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft;
  UiRect* fillArea = Fill(r->sceneObject(), "Fill Area");
  UiRect* fill = Fill(fillArea->sceneObject(), "Fill");
  Paint(fill, kAccent);
  UiRect* handleArea = Fill(r->sceneObject(), "Handle Slide Area");
  UiRect* handle = Fill(handleArea->sceneObject(), "Handle");
  // 16 belongs to the sliding axis and 10 to the cross axis, so the two swap for a vertical
  // slider. The cross value is added to the stretched size: a track 12 thick gets a handle 22
  // across.
  handle->SetSizeDelta(horizontal ? glm::vec2(16, 10) : glm::vec2(10, 16));
  Paint(handle, kLight);
  s->fillRect = fill;
  s->handleRect = handle;
  s->SetDirection(d);
  s->SetValue(value);
  return s;
}

void Sliders(SceneObject* canvas) {
  Title(canvas, "Slider");
  const struct {
    const char* name;
    float value;
  } rows[] = {{"MainVolume", 1.0f}, {"TextBackgroundAlpha", 0.6f}, {"AutoModeSpeed", 0.25f}};
  // Rows go down from y = 150 to 106 and 62. A slider 12 high, placed 4 above its label's bottom,
  // is centred on the label's 20 pixels.
  float y = 150;
  for (const auto& row : rows) {
    Label(Place(canvas, std::string(row.name) + " Label", {16, y}, {130, 20}), row.name, 11, kLight,
          TextAnchor::MiddleLeft);
    MakeSlider(canvas, std::string("Slider") + row.name, {150, y + 4}, {150, 12}, SliderDirection::LeftToRight,
               row.value);
    y -= 44;
  }
  Slider* whole = MakeSlider(canvas, "Stars", {320, 20}, {12, 150}, SliderDirection::BottomToTop, 0);
  // The maximum and whole steps come before the value, so 3 is set against the final range and
  // stands at three fifths of the height.
  whole->SetMaxValue(5);
  whole->SetWholeNumbers(true);
  whole->SetValue(3);
}

InputField* MakeField(SceneObject* parent, const std::string& name, glm::vec2 at, const std::string& text,
                      const std::string& hint, int limit) {
  UiRect* r = Place(parent, name, at, {240, 36});
  Paint(r, kLight);
  InputField* f = r->sceneObject()->AddComponent<InputField>();
  // Created empty, because the contents are set through the input field at the end; the hint is a
  // separate text over the same area.
  Text* label = Label(Inset(r->sceneObject(), "Text", 8), "", 16, Color(0.1f, 0.1f, 0.12f), TextAnchor::MiddleLeft);
  Text* placeholder = Label(Inset(r->sceneObject(), "Placeholder", 8), hint, 16, kDim, TextAnchor::MiddleLeft);
  UiRect* caret = Place(label->sceneObject(), "Caret", {0, 0}, {2, 0});
  // Anchored again to the label's left edge at full height. The delta then means 2 pixels wide and
  // 4 less than the label's height: 32 of 36.
  caret->SetAnchors({0, 0}, {0, 1});
  caret->SetSizeDelta({2, -4});
  Paint(caret, kAccent);
  f->textComponent = label;
  f->placeholder = placeholder;
  f->caret = caret;
  // The limit has to come before the text for the text to be cut by it: the 16 letters of
  // "Abcdefghijklmnop" with a limit of 10 leave "Abcdefghij".
  f->SetCharacterLimit(limit);
  f->SetText(text);
  return f;
}

void InputFields(SceneObject* canvas) {
  Title(canvas, "Input field");
  InputField* name = MakeField(canvas, "Name", {16, 140}, "Mika", "Your name", 10);
  name->ActivateInputField();
  // After the four letters of "Mika". Set after the activation, so this call has the last word on
  // where the caret stands.
  name->SetCaretPosition(4);
  MakeField(canvas, "Empty", {16, 86}, "", "Your name", 10);
  // The limit cuts a longer text.
  MakeField(canvas, "Limited", {16, 32}, "Abcdefghijklmnop", "", 10);
}

void Dropdowns(SceneObject* canvas) {
  Title(canvas, "Dropdown");
  UiRect* r = Place(canvas, "Language", {16, 160}, {200, 34});
  Paint(r, kLight);
  Dropdown* d = r->sceneObject()->AddComponent<Dropdown>();
  d->captionText = Label(Inset(r->sceneObject(), "Label", 8), "", 15, Color(0.1f, 0.1f, 0.12f),
                         TextAnchor::MiddleLeft);
  Label(Place(r->sceneObject(), "Arrow", {172, 0}, {28, 34}), "v", 15, kAccent);
  UiRect* tmpl = Fill(r->sceneObject(), "Template");
  // Anchors on the bottom edge with the pivot at the top make the list hang below the box, as wide
  // as the box. Its height of 96 holds exactly three items of 32, one for each option.
  tmpl->SetAnchors({0, 0}, {1, 0});
  tmpl->SetPivot({0.5f, 1});
  tmpl->SetSizeDelta({0, 96});
  Paint(tmpl, kPanel);
  UiRect* content = Fill(tmpl->sceneObject(), "Content");
  UiRect* item = Fill(content->sceneObject(), "Item");
  // The item is pinned to the top of the content and stretches in width, so only its height is
  // fixed.
  item->SetAnchors({0, 1}, {1, 1});
  item->SetPivot({0.5f, 1});
  item->SetSizeDelta({0, 32});
  Toggle* t = item->sceneObject()->AddComponent<Toggle>();
  t->graphic = Paint(Place(item->sceneObject(), "Item Checkmark", {6, 10}, {12, 12}), kAccent);
  d->itemText = Label(Place(item->sceneObject(), "Item Label", {26, 0}, {170, 32}), "", 14, kLight,
                      TextAnchor::MiddleLeft);
  d->templateRect = tmpl;
  // The template is a pattern for the list, so it is hidden once all its parts are connected.
  tmpl->sceneObject()->SetActive(false);
  d->AddOptions(std::vector<std::string>{"English", "Deutsch", "日本語"});
  // Indices count from 0, so 2 selects the third option. The options must be there first, and
  // Show() comes last so that the picture has the list open.
  d->SetValue(2);
  d->Show();
}

// One row of the 1,000-row list: its label shows the row number.
class GalleryRow : public Behaviour, public DynamicScrollView::IItem {
 public:
  // Both references point into the row's own objects. The copy constructor and RemapReferences()
  // must each handle them, and any reference added later.
  Ref<Text> label;
  Ref<UiImage> background;
  // `index` counts from 0 and the label from 1, so index 0 reads "Row 1 of 1000". Text and colour
  // are both set on each call, so a row object reused for another index shows nothing of its old
  // one. A missing label or background is skipped.
  void UpdateItem(int index, DynamicScrollView&) override {
    if (Text* t = label.get()) t->SetText("Row " + std::to_string(index + 1) + " of 1000");
    if (UiImage* b = background.get()) b->SetColor(index % 2 ? kPanel : Color(0.26f, 0.27f, 0.32f));
  }
  GalleryRow() = default;
  // The copied references still point at the source row's label and background until
  // RemapReferences() redirects them.
  GalleryRow(const GalleryRow& other) : Behaviour(other), DynamicScrollView::IItem(other), label(other.label),
                                        background(other.background) {}

 protected:
  // Without this, updating a cloned row would change the text and colour of the prototype instead
  // of its own.
  void RemapReferences(const RefRemap& remap) override {
    remap.Remap(label);
    remap.Remap(background);
  }
};

// Builds a clipped view, a content rect and one prototype row, then lets the dynamic list fill the
// content. At 28 pixels a row the 1,000 rows come to 28,000, of which the 170 pixel view shows
// about six.
void ScrollList(SceneObject* canvas) {
  Title(canvas, "Scroll list");
  UiRect* view = Place(canvas, "List", {16, 16}, {300, 170});
  Paint(view, Color(0.08f, 0.08f, 0.10f));
  view->sceneObject()->AddComponent<RectClip>();
  ScrollRect* scroll = view->sceneObject()->AddComponent<ScrollRect>();
  scroll->horizontal = false;
  SceneObject* c = SceneObject::Create("Content");
  c->SetParent(view->sceneObject(), false);
  UiRect* content = c->AddComponent<UiRect>();
  // Pinned to the top edge with the pivot there too, so the content grows downwards as it gets
  // taller.
  content->SetAnchors({0, 1}, {1, 1});
  content->SetPivot({0.5f, 1});
  content->SetSizeDelta({0, 0});
  scroll->content = content;

  UiRect* row = Fill(c, "Row");
  row->SetAnchors({0, 1}, {1, 1});
  // The row height must agree with `itemSize` below; otherwise rows would overlap or leave gaps.
  row->SetSizeDelta({0, 28});
  GalleryRow* item = row->sceneObject()->AddComponent<GalleryRow>();
  item->background = Paint(row, kPanel);
  item->label = Label(Inset(row->sceneObject(), "Label", 8), "", 14, kLight, TextAnchor::MiddleLeft);

  DynamicScrollView* list = view->sceneObject()->AddComponent<DynamicScrollView>();
  // Content, prototype, item size and count are all in place before Rebuild(), which works from
  // them.
  list->content = content;
  list->itemPrototype = row->sceneObject();
  list->itemSize = 28;
  list->SetTotalItemCount(1000);
  list->Rebuild();

  UiRect* barRect = Place(canvas, "Scrollbar", {320, 16}, {10, 170});
  Paint(barRect, kPanel);
  Scrollbar* bar = barRect->sceneObject()->AddComponent<Scrollbar>();
  bar->handleRect = Paint(Fill(barRect->sceneObject(), "Handle"), kAccent)->rectTransform();
  bar->SetDirection(ScrollbarDirection::BottomToTop);
  scroll->SetVerticalScrollbar(bar);
  // Comes last, after the rows are built and the scrollbar is connected, so the picture shows the
  // list scrolled away from its start.
  list->ScrollTo(500);
}

}  // namespace

// The order here is the order of listing and rendering. Family names must be unique: FindPage()
// returns the first match, and the name becomes the PNG's file name, so a second one would
// overwrite the first. `frames` is left at its default of 3.
void AddWidgetPages(std::vector<Page>& out) {
  out.push_back({"buttons", 360, 240, Buttons});
  out.push_back({"toggles", 360, 240, Toggles});
  out.push_back({"slider", 360, 240, Sliders});
  out.push_back({"input_field", 360, 240, InputFields});
  out.push_back({"dropdown", 360, 240, Dropdowns});
  out.push_back({"scroll_list", 360, 240, ScrollList});
}

}  // namespace kestrova::ui_gallery
