// Text families: rich-text tags, Latin with Japanese, best fit.

#include "platform/core/scene_object.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "tools/ui_gallery/gallery.h"

namespace kestrova::ui_gallery {
namespace {

using namespace platform;

// A rect placed from the page's top-left corner, y down.
UiRect* Place(SceneObject* parent, const char* name, glm::vec2 topLeft, glm::vec2 size) {
  SceneObject* o = SceneObject::Create(name);
  o->SetParent(parent, false);
  UiRect* r = o->AddComponent<UiRect>();
  r->SetAnchors({0, 1}, {0, 1});
  r->SetPivot({0, 1});
  r->SetAnchoredPosition({topLeft.x, -topLeft.y});
  r->SetSizeDelta(size);
  return r;
}

// A label over a panel that shows its rect.
Text* Label(SceneObject* canvas, glm::vec2 topLeft, glm::vec2 size, const char* markup, int fontSize) {
  Place(canvas, "panel", topLeft, size)->sceneObject()->AddComponent<UiImage>()->SetColor(Color(0.22f, 0.24f, 0.3f));
  Text* t = Place(canvas, "label", topLeft, size)->sceneObject()->AddComponent<Text>();
  t->SetColor(Color(0.95f, 0.95f, 0.92f));
  t->SetFontSize(fontSize);
  t->SetText(markup);
  return t;
}

void BuildRichText(SceneObject* canvas) {
  Label(canvas, {10, 10}, {300, 30}, "Plain, <b>bold</b>, <i>italic</i> and <b><i>both</i></b>", 18);
  Label(canvas, {10, 50}, {300, 40},
        "<color=#ff6060>red</color> <color=#60ff60>green</color> <color=#6090ffff>blue</color> "
        "<color=#ffffff80>half</color>",
        18);
  Label(canvas, {10, 100}, {300, 50}, "<size=12>small</size> normal <size=30>large</size>", 18);
  // The hidden word keeps its room; an unknown tag shows as written.
  Label(canvas, {10, 160}, {300, 30}, "a <color=#00000000>hidden</color> gap, <u>not a tag</u>", 16);
}

void BuildLatinJapanese(SceneObject* canvas) {
  Label(canvas, {10, 10}, {300, 50}, "The quick brown fox jumps over the lazy dog.", 18);
  Label(canvas, {10, 70}, {300, 50}, "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。", 18);
  Text* mixed = Label(canvas, {10, 130}, {300, 50}, "<b>Café</b> で <i>Tokyo</i> の物語を読む", 20);
  mixed->SetAlignment(TextAnchor::MiddleCenter);
}

void BuildBestFit(SceneObject* canvas) {
  // One text in three rects: best fit picks the largest size between 8 and 40 that fits each.
  const char* text = "Best fit grows or shrinks me";
  const glm::vec2 sizes[] = {{300, 60}, {150, 60}, {90, 40}};
  float y = 10;
  for (glm::vec2 size : sizes) {
    Text* t = Label(canvas, {10, y}, size, text, 14);
    t->SetResizeTextForBestFit(true);
    t->SetResizeTextMinSize(8);
    t->SetResizeTextMaxSize(40);
    t->SetAlignment(TextAnchor::MiddleCenter);
    y += size.y + 10;
  }
}

}  // namespace

void AddTextPages(std::vector<Page>& out) {
  out.push_back({"rich_text", 320, 200, BuildRichText});
  out.push_back({"latin_japanese", 320, 190, BuildLatinJapanese});
  out.push_back({"best_fit", 320, 200, BuildBestFit});
}

}  // namespace kestrova::ui_gallery
