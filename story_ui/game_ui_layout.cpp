/*
 * Builds the in-game UI as a tree of scene objects under one canvas, taking its look from a
 * GameUILayout. Small helpers make a rect, an image, a label or a button; the Build functions
 * combine them into the text box, the choice list and the backlog, and store the parts in the
 * fields of the UI components that run them. Build order matters: later siblings are drawn over
 * earlier ones, and some steps read parts made before them. Button callbacks hold a Ref and test
 * it at the tap. VerticalStack places the options whenever layout runs.
 */
#include "story_ui/game_ui_layout.h"

#include <string>

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/icon_art.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "story_ui/experimental.h"
#include "story_ui/game_ui_view.h"
#include "story_ui/read_on_tap.h"

namespace kestrova::player::ui {

// Made on the first call and shared from then on. It has no font and no roundCorners, so a UI
// built from it uses the default font and square corners.
const GameUILayout& GameUILayout::Default() {
  static const GameUILayout layout;
  return layout;
}

// Measures first, then places, because the top row's position depends on the total height. Three
// rows of 96 with a gap of 24 make 336: top starts at 168 and the centres land at 120, 0 and -120.
void VerticalStack::SetLayout() {
  platform::SceneObject* object = sceneObject();
  if (!object) return;
  std::vector<platform::UiRect*> rows;
  float total = 0;
  for (int i = 0; i < object->childCount(); ++i) {
    platform::SceneObject* c = object->child(i);
    // Hidden rows and rows already marked for destruction take no space; counting them would leave
    // holes and push the rest off centre.
    if (!c->activeSelf() || c->destroying()) continue;
    rows.push_back(platform::RectOf(c));
    total += rows.back()->size().y;
  }
  if (rows.size() > 1) total += spacing * static_cast<float>(rows.size() - 1);
  float top = total / 2;
  for (platform::UiRect* r : rows) {
    const float h = r->size().y;
    // Each row is pinned to the parent's centre, so the y below is the offset of the row's own
    // centre, whatever anchors it came with.
    r->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    r->SetPivot({0.5f, 0.5f});
    r->SetAnchoredPosition({0, top - h / 2});
    top -= h + spacing;
  }
}

namespace {

using platform::Color;
using platform::SceneObject;
using platform::TextAnchor;
using glm::vec2;

// An object with a rect: anchors, pivot, position and size as the rect takes them.
SceneObject* Node(SceneObject* parent, const char* name, vec2 anchorMin, vec2 anchorMax, vec2 pivot, vec2 position,
                  vec2 size) {
  SceneObject* o = SceneObject::Create(name);
  if (parent) o->SetParent(parent, false);
  platform::UiRect* r = o->AddComponent<platform::UiRect>();
  // Position and size are read relative to the anchors and pivot, so those are set first. Where
  // the anchors are spread apart, size is the difference from the parent's size: that is why
  // stretched parts below pass negative numbers.
  r->SetAnchors(anchorMin, anchorMax);
  r->SetPivot(pivot);
  r->SetAnchoredPosition(position);
  r->SetSizeDelta(size);
  return o;
}

// Fills its parent, inset by `inset` on every side.
SceneObject* Fill(SceneObject* parent, const char* name, float inset = 0) {
  return Node(parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * inset, -2 * inset});
}

platform::UiImage* Image(SceneObject* o, Color color) {
  auto* image = o->AddComponent<platform::UiImage>();
  image->SetColor(color);
  return image;
}

void Round(const GameUILayout& l, SceneObject* o, float radius) {
  if (l.roundCorners) l.roundCorners(o, radius);
}

// A drawn icon filling `o`, taking no taps.
platform::UiImage* DrawnIcon(SceneObject* o, platform::Icon icon, Color color) {
  platform::UiImage* image = Image(o, color);
  image->SetSprite(platform::IconArt::Draw(icon, 64));
  image->raycastTarget = false;
  return image;
}

// minSize > 0: one line, best fit between minSize and size.
platform::Text* Label(SceneObject* o, const GameUILayout& l, const std::string& text, int size, Color color,
                      TextAnchor alignment, int minSize = 0) {
  auto* label = o->AddComponent<platform::Text>();
  if (l.font) label->SetFont(l.font);
  platform::TextSettings s;
  s.fontSize = size;
  s.color = color;
  s.alignment = alignment;
  if (minSize > 0) {
    s.resizeTextForBestFit = true;
    s.resizeTextMaxSize = size;
    s.resizeTextMinSize = minSize;
    s.horizontalOverflow = platform::HorizontalWrapMode::Overflow;
  }
  label->SetSettings(s);
  label->SetText(text);
  // Text takes no taps, so a tap on a caption reaches the button or box beneath it.
  label->raycastTarget = false;
  return label;
}

// The anchor is a single point, so size is the button's real size and position is its centre
// measured from that point. The returned object lets the caller hide the button or keep it.
template <typename F>
SceneObject* MakeButton(const GameUILayout& l, SceneObject* parent, const char* name, const std::string& caption, vec2 anchor, vec2 position,
                        vec2 size, Color color, int fontSize, Color textColor, F onClick) {
  SceneObject* o = Node(parent, name, anchor, anchor, {0.5f, 0.5f}, position, size);
  Image(o, color);
  Round(l, o, l.plateRadius);
  o->AddComponent<platform::Button>()->onClick.AddLayoutListener(std::move(onClick));
  SceneObject* text = Fill(o, "Text");
  Label(text, l, caption, fontSize, textColor, TextAnchor::MiddleCenter);
  return o;
}

// The box stretches with the canvas width less a margin on both sides (720 - 32 = 688 at the
// reference size). The children are measured from its edges and follow it when it is moved.
GameTextUI* BuildTextBox(SceneObject* root, const GameUILayout& l, platform::Ref<GameUIView> view) {
  SceneObject* box = Node(root, "TextBox", {0, 0}, {1, 0}, {0.5f, 0}, {0, l.boxBottom}, {-2 * l.boxMargin, l.boxHeight});
  auto* ui = box->AddComponent<GameTextUI>();
  box->AddComponent<ReadOnTap>();
  ui->_jpCharsPerLine = l.jpCharsPerLine;
  SceneObject* background = Fill(box, "TextBg");
  ui->_textBg = Image(background, l.boxColor);
  Round(l, background, l.boxRadius);

  // The plate's room: from its left inset to a gap before the buttons, whatever the canvas's width.
  const float buttonsWidth = 3 * l.buttonWidth + 2 * l.buttonGap;
  // This rect is the most room the plate may take, centred on the box's top edge. With the
  // defaults the buttons need 3 * 110 + 2 * 12 = 354, so in a 688 wide box it runs from 16 to 322
  // and stops 12 short of the buttons at 334.
  SceneObject* speakerBox = Node(box, "SpeakerBox", {0, 1}, {1, 1}, {0, 0.5f}, {l.boxPadding / 2, 0},
                                 {-(l.boxPadding / 2 + buttonsWidth + l.buttonGap), l.speakerHeight});
  SceneObject* plate = Node(speakerBox, "SpeakerBg", {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {l.speakerMinWidth, 0});
  ui->_speakerBg = Image(plate, l.speakerColor);
  Round(l, plate, l.plateRadius);
  SceneObject* name = Node(plate, "Speaker", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * l.speakerPadding, 0});
  platform::Text* speaker =
      Label(name, l, "", l.speakerFontSize, l.speakerTextColor, TextAnchor::MiddleCenter, l.speakerMinFontSize);
  ui->_speaker = speaker;
  auto* fit = plate->AddComponent<NamePlate>();
  fit->label = speaker;
  // Must equal the inset given to the name's rect above, or the plate's width and the room for the
  // name would disagree.
  fit->paddingLeft = fit->paddingRight = l.speakerPadding;
  ui->_speakerBox = speakerBox;
  speakerBox->SetActive(false);

  // The text sits below the plate's lower half.
  const float top = l.boxPadding + l.speakerHeight / 2;
  // With the defaults top is 32 + 30 = 62, and the height is 300 - (62 + 32) = 206, which leaves
  // the same 32 padding below the text.
  SceneObject* text = Node(box, "Text", {0, 0}, {1, 1}, {0.5f, 1}, {0, -top},
                           {-2 * l.boxPadding, -(top + l.boxPadding)});
  ui->_text = Label(text, l, "", l.textFontSize, l.textColor, TextAnchor::UpperLeft);
  SceneObject* jp = Node(box, "TextJp", {0, 0}, {1, 1}, {0.5f, 1}, {0, -top}, {-2 * l.boxPadding, -(top + l.boxPadding)});
  ui->_textJp = Label(jp, l, "", 16, l.textColor, TextAnchor::UpperLeft);
  // Occupies the same rect as Text, so one of the two has to be inactive or the lines would be
  // drawn over each other.
  jp->SetActive(false);

  SceneObject* ready = Node(box, "ReadyIcon", {1, 0}, {1, 0}, {1, 0}, {-l.boxPadding / 2, l.boxPadding / 2},
                            {l.readyIconSize, l.readyIconSize});
  DrawnIcon(ready, platform::Icon::Continue, l.readyIconColor);
  ui->_readyIcon = ready;
  ready->SetActive(false);

  // Above the box's right end, right to left: close, auto, backlog.
  platform::Ref<GameTextUI> self(ui);
  // Measured from the box's bottom right corner: 300 + 12 + 26 = 338 is the centre of a button
  // whose lower edge clears the box by one gap.
  const float y = l.boxHeight + l.buttonGap + l.buttonHeight / 2;
  // Centre of a slot counted from the right: -55, -177 and -299 with the defaults. The left edge
  // of slot 2 is then -354, the buttonsWidth used for the speaker's room; a further button must be
  // added to both.
  auto x = [&](int slot) { return -(l.buttonWidth / 2 + static_cast<float>(slot) * (l.buttonWidth + l.buttonGap)); };
  MakeButton(l, box, "CloseBtn", "Hide", {1, 0}, {x(0), y}, {l.buttonWidth, l.buttonHeight}, l.buttonColor,
             l.buttonFontSize, l.textColor, [self] {
               if (GameTextUI* t = self.get()) t->OnCloseBtn();
             });
  auto onAuto = [self] {
    if (GameTextUI* t = self.get()) t->OnAutoBtn();
  };
  // The off and on buttons share slot 1 and one handler, so a single one may be active at a time.
  // The on button starts hidden, which matches auto mode being off.
  ui->_autoOffBtn = MakeButton(l, box, "AutoOffBtn", "Auto", {1, 0}, {x(1), y}, {l.buttonWidth, l.buttonHeight},
                               l.buttonColor, l.buttonFontSize, l.textColor, onAuto);
  ui->_autoOnBtn = MakeButton(l, box, "AutoOnBtn", "Auto", {1, 0}, {x(1), y}, {l.buttonWidth, l.buttonHeight},
                              l.buttonOnColor, l.buttonFontSize, l.textColor, onAuto);
  ui->_autoOnBtn->SetActive(false);
  // Goes to the view rather than the text box, since the view is what announces the backlog. The
  // Ref lets a tap do nothing once the view is gone.
  MakeButton(l, box, "BacklogBtn", "Log", {1, 0}, {x(2), y}, {l.buttonWidth, l.buttonHeight}, l.buttonColor,
             l.buttonFontSize, l.textColor, [view] {
               if (GameUIView* v = view.get()) v->OnBacklogBtn();
             });
  return ui;
}

// Makes an inactive option to copy from. Just the premium kind gets a badge and has _priceText
// assigned, so code that handles both kinds must not count on that field.
QuestionChoiceUI* BuildChoiceTemplate(SceneObject* parent, const char* name, const GameUILayout& l, bool premium) {
  SceneObject* o = Node(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {l.choiceWidth, l.choiceHeight});
  Image(o, premium ? l.premiumColor : l.choiceColor);
  Round(l, o, l.boxRadius);
  o->AddComponent<platform::Button>();
  auto* choice = o->AddComponent<QuestionChoiceUI>();
  const float right = premium ? l.priceWidth : 0;
  // The text starts 24 in and gives up the badge's width on a premium option: 600 - 48 - 120 =
  // 432, ending at 456. The badge begins at 468, so a long caption stays clear of the price.
  SceneObject* text = Node(o, "Text", {0, 0}, {1, 1}, {0, 0.5f}, {24, 0}, {-(48 + right), -16});
  choice->_choiceText = Label(text, l, "", l.choiceFontSize, l.choiceTextColor, TextAnchor::MiddleCenter);
  if (premium) {
    SceneObject* badge = Node(o, "PriceBadge", {1, 0}, {1, 1}, {1, 0.5f}, {-12, 0}, {l.priceWidth, -24});
    Image(badge, l.priceColor);
    Round(l, badge, l.plateRadius);
    // The ruby mark at the badge's left, the number in the rest: the price reads as rubies.
    const float markRoom = l.rubyMarkSize * 1.42f + 12;
    // A square turned 45 degrees is about 1.42 times its side across, so a mark of 20 needs 28.4.
    // It is centred at 24.2 and ends at 38.4, just before the price's rect at 40.4.
    const float gem = l.rubyMarkSize * 1.42f;
    SceneObject* mark = Node(badge, "RubyMark", {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {markRoom / 2 + 4, 0}, {gem, gem});
    DrawnIcon(mark, platform::Icon::Gem, l.rubyMarkColor);
    SceneObject* price = Node(badge, "Price", {0, 0}, {1, 1}, {0, 0.5f}, {markRoom, 0}, {-markRoom, 0});
    choice->_priceText = Label(price, l, "", l.choiceFontSize, l.priceTextColor, TextAnchor::MiddleCenter);
  }
  o->SetActive(false);
  return choice;
}

QuestionUI* BuildQuestions(SceneObject* root, const GameUILayout& l) {
  SceneObject* questions = Fill(root, "Questions");
  auto* ui = questions->AddComponent<QuestionUI>();
  ui->_jpCharsPerLine = l.jpCharsPerLine;
  // The stack is centred on this point, so the list grows both up and down. With the default sizes
  // five options reach down to 412, above the text box's buttons, which end at 388; six would
  // reach 352 and overlap them.
  SceneObject* content = Node(questions, "Content", {0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, l.choiceCentreY},
                              {l.choiceWidth, l.choiceHeight});
  content->AddComponent<VerticalStack>()->spacing = l.choiceGap;
  ui->_content = content;
  SceneObject* templates = Fill(questions, "Templates");
  ui->_choiceTemplate = BuildChoiceTemplate(templates, "Choice", l, false);
  ui->_premiumChoiceTemplate = BuildChoiceTemplate(templates, "PremiumChoice", l, true);
  // The templates sit outside Content, so the stack does not count them, and their inactive parent
  // keeps them off the screen.
  templates->SetActive(false);
  questions->SetActive(false);
  return ui;
}

BacklogUI* BuildBacklog(SceneObject* root, const GameUILayout& l) {
  SceneObject* panel = Fill(root, "Backlog");
  panel->SetActive(false);  // the list wakes on first show, with its fields set
  Image(panel, l.backlogColor);
  auto* ui = panel->AddComponent<BacklogUI>();

  // Space kept at the right for the scrollbar. On the 720 wide reference the list spans 32 to 676
  // and the bar 692 to 704; both use the same bottom and height, so they line up.
  const float right = l.backlogPadding + l.scrollbarWidth;
  SceneObject* listObject = Node(panel, "List", {0, 0}, {1, 1}, {0, 0}, {l.backlogPadding, l.backlogPadding},
                                 {-(l.backlogPadding + right), -(l.backlogTopInset + l.backlogBarHeight + 2 * l.backlogPadding)});
  SceneObject* viewport = Fill(listObject, "Viewport");
  Image(viewport, Color::Clear());  // catches drags over the list
  SceneObject* content = Node(viewport, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
  // The prototype is a child of the list, not of the scrolled content, so it never scrolls as a
  // row itself.
  SceneObject* row = Node(listObject, "Row", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, l.rowHeight});
  auto* item = row->AddComponent<DynamicScrollTextItem>();
  item->label =
      Label(Fill(row, "Text"), l, "", l.rowFontSize, l.rowTextColor, TextAnchor::MiddleLeft, l.rowMinFontSize);
  row->SetActive(false);
  auto* list = listObject->AddComponent<DynamicVScrollText>();
  list->content = platform::RectOf(content);
  list->viewport = platform::RectOf(viewport);
  list->itemPrototype = row;
  // The scroll rect and the list must share one content and one viewport: the first moves what the
  // second fills.
  auto* scroll = listObject->AddComponent<platform::ScrollRect>();
  scroll->content = platform::RectOf(content);
  scroll->viewport = platform::RectOf(viewport);
  scroll->horizontal = false;
  ui->_scrollView = list;

  // The scrollbar along the list's right side, bottom to top.
  SceneObject* track = Node(panel, "Scrollbar", {1, 0}, {1, 1}, {1, 0}, {-l.backlogPadding / 2, l.backlogPadding},
                            {l.scrollbarWidth, -(l.backlogTopInset + l.backlogBarHeight + 2 * l.backlogPadding)});
  Image(track, l.scrollbarColor);
  SceneObject* handle = Node(track, "Handle", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  Image(handle, l.scrollbarHandleColor);
  auto* bar = track->AddComponent<platform::Scrollbar>();
  bar->handleRect = platform::RectOf(handle);
  bar->SetDirection(platform::ScrollbarDirection::BottomToTop);
  scroll->SetVerticalScrollbar(bar);
  ui->_scrollbar = bar;

  // Hangs below the band kept free at the top, from 192 to 292 down. The list's height subtracts
  // the same inset and bar height, so change them through the layout.
  SceneObject* bar2 =
      Node(panel, "TopBar", {0, 1}, {1, 1}, {0.5f, 1}, {0, -l.backlogTopInset}, {0, l.backlogBarHeight});
  Image(bar2, l.boxColor);
  // Inset at the sides only: the bar is too low for the title's line once inset top and bottom too.
  Label(Node(bar2, "Title", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * l.backlogPadding, 0}), l, "Backlog",
        l.textFontSize, l.textColor, TextAnchor::MiddleLeft);
  platform::Ref<BacklogUI> self(ui);
  MakeButton(l, bar2, "CloseBtn", "Close", {1, 0.5f}, {-(l.backlogPadding + l.buttonWidth / 2), 0},
             {l.buttonWidth, l.buttonHeight}, l.buttonColor, l.buttonFontSize, l.textColor, [self] {
               if (BacklogUI* b = self.get()) b->OnClose();
             });
  return ui;
}

}  // namespace

// Adds a new root on each call and returns its view, which the scene object owns. The view's
// constructor sets GameUIView::instance, so the instance is visible before its parts are attached.
GameUIView* BuildGameUI(const GameUILayout& l) {
  SceneObject* root = SceneObject::Create("GameUI");
  auto* canvas = root->AddComponent<platform::Canvas>();
  canvas->sortingOrder = l.sortingOrder;
  auto* scaler = root->AddComponent<platform::CanvasScaler>();
  scaler->uiScaleMode = platform::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = l.reference;
  scaler->matchWidthOrHeight = l.matchWidthOrHeight;
  root->AddComponent<platform::GraphicRaycaster>();
  auto* view = root->AddComponent<GameUIView>();
  view->_canvas = canvas;
  platform::Ref<GameUIView> ref(view);
  view->_textBox = BuildTextBox(root, l, ref);
  // The story's text-box margin command module sits beside the box it moves.
  SceneObject* margin = SceneObject::Create("TextBoxMargin");
  margin->SetParent(root, false);
  auto* experimental = margin->AddComponent<Experimental>();
  // Needs the finished text box, so this cannot move above BuildTextBox.
  experimental->_textBoxRect = platform::RectOf(view->_textBox->sceneObject());
  view->_textBoxMargin = experimental;
  view->_questions = BuildQuestions(root, l);
  view->_backlog = BuildBacklog(root, l);
  // Added last so that dialogs are drawn over the backlog. The view's _modal is not assigned here;
  // until it is, modal() returns null.
  SceneObject* modal = Fill(root, "GameModal");
  modal->SetActive(false);
  return view;
}

}  // namespace kestrova::player::ui
