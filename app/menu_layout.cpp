/*
 * Builds the object trees of the menus and the loading screen in code and hands their parts to the
 * components that run them. BuildMenus and BuildLoadingScreen are the entry points; the helpers
 * above them make the panels, rows and buttons and fill in the panels' fields. Positions are boxes
 * in reference-canvas coordinates, origin at the centre and y upwards, and a child's box uses the
 * same coordinates as its parent's, not an offset from it. Siblings are added from back to front,
 * so the order of creation matters for what covers what.
 */
#include "app/menu_layout.h"

#include "app/countdown_label_ui.h"
#include "app/dynamic_image.h"
#include "app/menu_modal_ui.h"
#include "app/rounded_corners.h"
#include "platform/ui/button.h"
#include "platform/ui/content_size_fitter.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_clip.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "services/localized_text.h"
#include "dialogs/modal_message.h"
#include "dialogs/star_art.h"
#include "platform/ui/icon_art.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include <glm/trigonometric.hpp>

namespace kestrova::player::ui {

namespace {

using platform::SceneObject;

// Anchoring to the parent's opposite corners with no extra size makes the object fill its parent
// at any screen size, unlike the fixed boxes of LayoutChild.
SceneObject* Stretched(SceneObject* parent, const char* name) {
  auto* object = SceneObject::Create(name);
  object->SetParent(parent, false);
  platform::UiRect* rect = object->AddComponent<platform::UiRect>();
  rect->SetAnchors({0, 0}, {1, 1});
  rect->SetSizeDelta({0, 0});
  return object;
}

// Taps call the component's handler while it is alive.
template <typename Target>
void OnClick(SceneObject* button, Target* target, void (Target::*handler)()) {
  // The listener may outlive the target, so it holds a Ref and checks it at tap time instead of
  // keeping the raw pointer.
  platform::Ref<Target> ref(target);
  // MenuButton has already added a Button; that one is reused so the object does not end up with
  // two.
  auto* b = button->GetComponent<platform::Button>();
  if (!b) b = button->AddComponent<platform::Button>();
  b->onClick.AddLayoutListener([ref, handler] {
    if (Target* t = ref.get()) (t->*handler)();
  });
}

// A filled button whose label child is "Label" (a key localised by its panel) or "Text".
SceneObject* MenuButton(SceneObject* parent, const char* name, const Box& box, const char* text,
                        const MenuLayout& l, const char* labelName = "Text") {
  const DialogLayout& s = l.style;
  SceneObject* object = LayoutChild(parent, name, box, s.button);
  s.Round(object, s.buttonRadius);
  object->AddComponent<platform::Button>();
  // The label keeps clear of the button's sides: a long one shrinks instead of touching them.
  constexpr float kLabelInset = 12;
  // The inset comes off both sides: a 200-wide button leaves 176 for its label. The clamp keeps a
  // button narrower than 24 from getting a negative width.
  const Box inside{box.x, box.y, std::max(0.0f, box.width - 2 * kLabelInset), box.height};
  TextLabel* label = LayoutLabel(object, labelName, inside, text, s.buttonFontSize, s.buttonText, s);
  // Best fit works between 60 and 100 percent of the style's size: a 40-point label may shrink to
  // 24 but no further.
  label->SetResizeTextMaxSize(static_cast<int>(s.buttonFontSize));
  label->SetResizeTextMinSize(static_cast<int>(s.buttonFontSize * 0.6f));
  label->SetResizeTextForBestFit(true);
  // Keys of buttons outside the panels' own rows are localised here.
  if (std::string_view(labelName) == "Text" && std::string_view(text).find('_') != std::string_view::npos &&
      std::string_view(name).rfind("Btn", 0) != 0) {
    // For example, "Back" with BUTTON_BACK and "On" with VIDEO_AD are localised here. "X" and "="
    // hold no underscore and stay literal, and a name such as BtnShop is left to its panel. A new
    // button with a key needs a name that does not start with "Btn", or a panel that localises it.
    LocalizedText::Localize(label);
  }
  return object;
}

// Some corners only: parts that lie along a tile's edge follow its rounded corners.
void RoundCorners(const DialogLayout& s, SceneObject* object, float radius, int corners) {
  // The style's rounding hook serves just as a switch here: a style without one keeps square
  // corners, in step with s.Round.
  if (s.roundCorners && object) RoundedCorners::AttachToCorners(object, radius, corners);
}

SceneObject* Panel(SceneObject* parent, const char* name, const MenuLayout& l) {
  const DialogLayout& s = l.style;
  SceneObject* object = LayoutChild(parent, name, Box{0, 0, s.canvasWidth, s.canvasHeight}, l.panelBackground);
  return object;
}

// The panel's title row, its top edge `below` under the panel's top padding.
TextLabel* Title(SceneObject* panel, const char* key, const MenuLayout& l, float below = 0) {
  const DialogLayout& s = l.style;
  const Box box{0, s.canvasHeight / 2 - l.titleHeight / 2 - s.padding - below, s.canvasWidth - 2 * s.padding,
                l.titleHeight};
  TextLabel* title = LayoutLabel(panel, "Title", box, key, l.titleFontSize, s.text, s);
  // The panels are built before the text table arrives.
  LocalizedText::Localize(title);
  return title;
}

SceneObject* Column(SceneObject* parent, const char* name, const Box& box, float spacing) {
  SceneObject* content = LayoutChild(parent, name, box);
  auto* column = content->AddComponent<platform::VerticalLayoutGroup>();
  column->SetSpacing(spacing);
  column->SetChildAlignment(platform::TextAnchor::UpperCenter);
  return content;
}

// Keeps an object where the reference layout put it, measured from a corner
// of its parent (the whole canvas), so on a screen wider than the reference it
// stays in that corner.
void PinToCorner(SceneObject* object, glm::vec2 corner, const DialogLayout& s) {
  auto* rect = object->GetComponent<platform::UiRect>();
  const glm::vec2 at = rect->anchoredPosition();
  rect->SetAnchors(corner, corner);
  // Moves the origin from the centre to the corner without moving the object on the reference
  // canvas. On a 1080-wide canvas an object at x = 480 pinned to the right gets 480 - 540 = -60,
  // so it stays 60 left of the right edge on any width. The object must still be anchored to the
  // centre when this is called.
  rect->SetAnchoredPosition(at - (corner - glm::vec2(0.5f)) * glm::vec2(s.canvasWidth, s.canvasHeight));
}

// The bar's buttons, over the story and the menus: inside the strip the shop
// header covers when the counters show (a chapter's end).
float BarButtonSize(const MenuLayout& l) { return std::min(l.barButtonSize, l.shop.headerHeight - l.style.padding / 2); }
float BarButtonY(const MenuLayout& l) { return l.style.canvasHeight / 2 - l.shop.headerHeight / 2; }

// The bar's menu button, at the top right.
Box MenuButtonBox(const MenuLayout& l) {
  const float size = BarButtonSize(l);
  // The right edge lies half a padding in from the canvas edge. The bar's button and a close
  // button with no offset both use this box, so one covers the other exactly.
  return Box{l.style.canvasWidth / 2 - l.style.padding / 2 - size / 2, BarButtonY(l), size, size};
}

// The close button in the panel's top-right corner: where the bar's menu
// button covers it, or `below` lower when a strip (the shop header) covers the top.
SceneObject* CloseButton(SceneObject* panel, MenuUI* menu, void (MenuUI::*handler)(), const MenuLayout& l,
                         const char* name = "Close", float below = 0) {
  const DialogLayout& s = l.style;
  const float size = l.barButtonSize;
  // Zero is the default and selects the shared box, so an offset must be non-zero to count. The
  // offset is measured from a button half a padding under the canvas top, which callers have to
  // allow for when they line it up with a title. The size there is the full barButtonSize, not the
  // one limited by the header strip.
  const Box box = below == 0 ? MenuButtonBox(l)
                             : Box{s.canvasWidth / 2 - s.padding / 2 - size / 2,
                                   s.canvasHeight / 2 - s.padding / 2 - size / 2 - below, size, size};
  SceneObject* button = MenuButton(panel, name, box, "X", l);
  LayoutGlyph(button, box, platform::Icon::Close, s.buttonText);
  OnClick(button, menu, handler);
  return button;
}

// Builds a track with a fill and a handle inside it and gives both to the slider, which needs
// their rects to show its value. Fill and handle area are anchored to the track instead of having
// boxes of their own, so they follow its size. The half-way anchors are just a starting state.
platform::Slider* SliderWidget(SceneObject* row, const std::string& name, const Box& box, const MenuLayout& l) {
  const DialogLayout& s = l.style;
  SceneObject* track = LayoutChild(row, name.c_str(), box, l.track);
  s.Round(track, box.height / 2);
  auto* slider = track->AddComponent<platform::Slider>();
  SceneObject* fill = SceneObject::Create("Fill");
  fill->SetParent(track, false);
  platform::UiRect* fillRect = fill->AddComponent<platform::UiRect>();
  fillRect->SetAnchors({0, 0}, {0.5f, 1});
  fillRect->SetSizeDelta({0, 0});
  fill->AddComponent<platform::UiImage>()->SetColor(s.button);
  s.Round(fill, box.height / 2);
  // The handle slides over an area inset by half its width, so it stays on the track at both ends.
  SceneObject* area = SceneObject::Create("HandleArea");
  area->SetParent(track, false);
  platform::UiRect* areaRect = area->AddComponent<platform::UiRect>();
  areaRect->SetAnchors({0, 0}, {1, 1});
  // A negative size on stretched anchors shrinks the area evenly on both sides. With a 400-wide
  // track and a 40-wide handle the area is 360 wide, so the handle's centre runs from 20 to 380
  // and its edges stop at 0 and 400.
  areaRect->SetSizeDelta({-l.handleWidth, 0});
  SceneObject* handle = SceneObject::Create("Handle");
  handle->SetParent(area, false);
  platform::UiRect* handleRect = handle->AddComponent<platform::UiRect>();
  handleRect->SetAnchors({0.5f, 0}, {0.5f, 1});
  handleRect->SetSizeDelta({l.handleWidth, l.sliderHeight});
  handle->AddComponent<platform::UiImage>()->SetColor(s.text);
  s.Round(handle, l.handleWidth / 2);
  slider->fillRect = platform::Ref<platform::UiRect>(fillRect);
  slider->handleRect = platform::Ref<platform::UiRect>(handleRect);
  return slider;
}

// One settings row: a "Label" on the left, the control box on the right.
SceneObject* Row(SceneObject* content, const char* name, const char* key, float y, const MenuLayout& l, Box& control) {
  const DialogLayout& s = l.style;
  const float width = s.canvasWidth - 2 * s.padding;
  SceneObject* row = LayoutChild(content, name, Box{0, y, width, l.rowHeight});
  LayoutLabel(row, "Label", Box{-width / 2 + l.labelWidth / 2, y, l.labelWidth, l.rowHeight}, key, s.messageFontSize,
              s.text, s);
  // The control takes what the label and one padding leave. In a 1000-wide row with a 300-wide
  // label and padding 40 it is 660 wide and centred at 500 - 330 = 170; its left edge at -160 is
  // then 40 from the label's right edge at -200. The box goes back through the reference for the
  // caller to fill.
  const float controlWidth = width - l.labelWidth - s.padding;
  control = Box{width / 2 - controlWidth / 2, y, controlWidth, l.rowHeight};
  return row;
}

// Adds the settings rows under an existing object, with `top` as the upper edge of the first row
// in canvas coordinates. BuildMenus uses it twice: for the panel of its own, where the caller adds
// the title, and embedded below the user settings, where there is none.
GameSettingsUI* GameSettingsPanel(SceneObject* object, float top, const MenuLayout& l) {
  const DialogLayout& s = l.style;
  auto* panel = object->AddComponent<GameSettingsUI>();
  const float width = s.canvasWidth - 2 * s.padding;
  // Three slider rows and the toggle row make four rows with three gaps between them. Adding a row
  // means changing both numbers, or the content box no longer fits its rows.
  const float height = 4 * l.rowHeight + 3 * l.rowGap;
  SceneObject* content = LayoutChild(object, "Content", Box{0, top - height / 2, width, height});
  panel->_content = content;
  struct SliderRow {
    const char* row;
    const char* key;
    GameSettingsUI::SliderID id;
  };
  const SliderRow rows[] = {{"Volume", "SETTING_VOLUME", GameSettingsUI::SliderID::MainVolume},
                            {"TextBox", "SETTING_TEXT_BOX", GameSettingsUI::SliderID::TextBackgroundAlpha},
                            {"AutoSpeed", "SETTING_AUTO_SPEED", GameSettingsUI::SliderID::AutoModeSpeed}};
  float y = top - l.rowHeight / 2;
  for (const SliderRow& r : rows) {
    Box control;
    SceneObject* row = Row(content, r.row, r.key, y, l, control);
    // The centre stays, so the thinner track sits in the middle of its row.
    control.height = l.sliderHeight;
    // The slider is not stored in the panel here; the name built from its id is what tells it from
    // the others, so the "Slider" prefix and Name() belong together.
    SliderWidget(row, std::string("Slider") + GameSettingsUI::Name(r.id), control, l);
    y -= l.rowHeight + l.rowGap;
  }
  Box control;
  SceneObject* row = Row(content, "Animation", "SETTING_TEXT_ANIMATION", y, l, control);
  const Box box{control.left() + l.toggleSize / 2, y, l.toggleSize, l.toggleSize};
  SceneObject* toggleObject = LayoutChild(row, "Toggle", box, l.track);
  s.Round(toggleObject, s.buttonRadius);
  // Sixteen less in each direction leaves a margin of 8 around the check mark, and the smaller
  // radius keeps its corners in line with the box around it.
  SceneObject* check = LayoutChild(toggleObject, "Check", Box{box.x, box.y, box.width - 16, box.height - 16}, s.button);
  s.Round(check, s.buttonRadius - 6);
  auto* toggle = toggleObject->AddComponent<platform::Toggle>();
  toggle->graphic = platform::Ref<platform::Graphic>(check->GetComponent<platform::UiImage>());
  // Set without notifying and before the listener is added, so building the panel does not count
  // as the player changing the setting.
  toggle->SetIsOnWithoutNotify(true);
  platform::Ref<GameSettingsUI> ref(panel);
  toggle->onValueChanged.AddLayoutListener([ref](bool on) {
    if (GameSettingsUI* p = ref.get()) p->OnAnimationToggle(on);
  });
  panel->_textAnimation = platform::Ref<platform::Toggle>(toggle);
  return panel;
}

// Builds the part that the user settings and the general settings have in common. Panel must be
// UserSettingsUI or derive from it, since the profile handler is bound through that base. `below`
// is an output: the height at which more content may start under the buttons.
template <typename Panel>
Panel* UserSettingsPanel(SceneObject* object, MenuUI* menu, const MenuLayout& l, float& below) {
  const DialogLayout& s = l.style;
  auto* panel = object->AddComponent<Panel>();
  // Opened over a story the header strip may show: the panel starts under it.
  const float headerRoom = l.shop.headerHeight + s.gap - s.padding;
  // Title already leaves one padding above itself, which is why headerRoom subtracts it. With a
  // header of 120, a gap of 20 and padding 40 the room is 100, so the title's top edge is 140
  // down, 20 under the header.
  panel->_title = Title(object, "SETTING_USER_TITLE", l, headerRoom);
  const float width = s.canvasWidth - 2 * s.padding;
  float y = s.canvasHeight / 2 - s.padding - headerRoom - l.titleHeight - s.gap - l.rowHeight / 2;
  SceneObject* idObject = LayoutChild(object, "UserID", Box{0, y, width, l.rowHeight}, s.field);
  s.Round(idObject, s.buttonRadius);
  idObject->AddComponent<platform::Button>();
  panel->_userID = LayoutLabel(idObject, "Text", Box{0, y, width, l.rowHeight}, "UserID: ", s.messageFontSize, s.text, s);
  OnClick(idObject, static_cast<UserSettingsUI*>(panel), &UserSettingsUI::OnProfile);
  y -= l.rowHeight + l.rowGap;
  const float height = 2 * l.menuButtonHeight + l.rowGap;
  // After the step above, y is the centre of the next row-high slot; adding half a row gives the
  // upper edge, from which the taller button block hangs down.
  SceneObject* content = LayoutChild(object, "Content", Box{0, y + l.rowHeight / 2 - height / 2, width, height});
  panel->_content = content;
  float by = y + l.rowHeight / 2 - l.menuButtonHeight / 2;
  MenuButton(content, "BtnChangeName", Box{0, by, l.menuButtonWidth, l.menuButtonHeight}, "SETTING_CHANGE_NAME", l,
             "Label");
  by -= l.menuButtonHeight + l.rowGap;
  MenuButton(content, "BtnLanguage", Box{0, by, l.menuButtonWidth, l.menuButtonHeight}, "SETTING_LANGUAGE", l, "Label");
  // The lower edge of the last button less one gap; BuildMenus starts the embedded game settings
  // there.
  below = by - l.menuButtonHeight / 2 - s.gap;
  SceneObject* popup = LayoutChild(object, "Copied", Box{0, 0, 360, 80}, s.text);
  s.Round(popup, s.buttonRadius);
  LayoutLabel(popup, "Text", Box{0, 0, 360, 80}, "Copied", s.messageFontSize, s.buttonText, s);
  // The notice starts hidden and is handed to the panel, which decides when to show it.
  popup->SetActive(false);
  panel->_popup = popup;
  // On the title's row: the strip above belongs to the header and the bar.
  const float titleRow = headerRoom + s.padding / 2 + l.titleHeight / 2 - l.barButtonSize / 2;
  // CloseButton subtracts half a padding and half its size itself. Putting those into the offset
  // makes the size cancel out, and the centre lands headerRoom + padding + titleHeight / 2 under
  // the canvas top, the same height as the title's centre.
  CloseButton(object, menu, &MenuUI::OnCloseBtn, l, "Close", titleRow);
  return panel;
}

// Creates a button for every entry in the table, whether or not this player will see it; choosing
// among them is left to the running menus. The table's order is the order on screen. A button's
// object is named from its id, so the key in the table is just its text.
MainMenuUI* MainMenuPanel(SceneObject* panels, MenuUI* menu, const MenuLayout& l) {
  const DialogLayout& s = l.style;
  SceneObject* object = Panel(panels, "MainMenu", l);
  auto* main = object->AddComponent<MainMenuUI>();
  struct Entry {
    MainMenuUI::ButtonID id;
    const char* key;
  };
  const Entry entries[] = {
      {MainMenuUI::ButtonID::Restart, "BUTTON_RESTART_GAME"}, {MainMenuUI::ButtonID::Seasons, "BUTTON_SEASONS"},
      {MainMenuUI::ButtonID::Shop, "BUTTON_SHOP"},           {MainMenuUI::ButtonID::Profile, "BUTTON_PROFILE"},
      {MainMenuUI::ButtonID::Settings, "BUTTON_SETTINGS"},   {MainMenuUI::ButtonID::Minigame, "BUTTON_MINIGAME"},
      {MainMenuUI::ButtonID::MoreStories, "BUTTON_MORE_STORIES"}, {MainMenuUI::ButtonID::Facebook, "Facebook"},
      {MainMenuUI::ButtonID::Twitter, "Twitter"},            {MainMenuUI::ButtonID::Instagram, "Instagram"},
      {MainMenuUI::ButtonID::VKGroup, "VK"}};
  const float count = static_cast<float>(std::size(entries));
  // Eleven buttons have ten gaps: at 80 high with gaps of 10 the column is 880 + 100 = 980 high.
  const float height = count * l.menuButtonHeight + (count - 1) * l.menuButtonGap;
  const float top = s.canvasHeight / 2 - s.padding - l.titleHeight;
  SceneObject* content = Column(object, "Content", Box{0, top - height / 2, l.menuButtonWidth, height}, l.menuButtonGap);
  main->_content = content;
  float y = top - l.menuButtonHeight / 2;
  for (const Entry& e : entries) {
    const std::string name = std::string("Btn") + MainMenuUI::Name(e.id);
    const Box box{0, y, l.menuButtonWidth, l.menuButtonHeight};
    SceneObject* button = MenuButton(content, name.c_str(), box, e.key, l);
    // The badge's centre is one badge size in from the button's top-right corner, so a 40-wide
    // badge has its edges 20 inside the button. It starts hidden.
    SceneObject* badge = LayoutChild(button, "Badge",
                                     Box{box.right() - l.badgeSize, box.top() - l.badgeSize, l.badgeSize, l.badgeSize},
                                     l.badge);
    badge->SetActive(false);
    y -= l.menuButtonHeight + l.menuButtonGap;
  }
  // Under the strip the header may cover, at the right of the buttons.
  CloseButton(object, menu, &MenuUI::OnCloseAllBtn, l, "Close", l.shop.headerHeight + s.padding / 4 - s.padding / 2);
  return main;
}

// Prepares two containers over the same area, a plain column and a clipped scroll view that starts
// hidden, plus one hidden tile as a template. The panel receives all of these and fills them once
// the seasons are known, so no season data is needed here.
SeasonSelectionUI* SeasonPanel(SceneObject* panels, MenuUI* menu, const MenuLayout& l) {
  const DialogLayout& s = l.style;
  SceneObject* object = Panel(panels, "SeasonSelection", l);
  auto* panel = object->AddComponent<SeasonSelectionUI>();
  // The season list also opens over a story's chapter end with the ticket
  // counter shown: the title row, its close button and the list start under the header.
  const float headerRoom = l.shop.headerHeight + s.gap - s.padding;
  panel->_title = Title(object, "SELECT_SEASON", l, headerRoom);
  const float top = s.canvasHeight / 2 - s.padding - headerRoom - l.titleHeight - s.gap;
  // Keeps the list clear of the Back button: its top edge is at padding + barButtonSize above the
  // canvas bottom, and the list ends one gap higher.
  const float bottom = -s.canvasHeight / 2 + s.padding + l.barButtonSize + s.gap;
  const Box area{0, (top + bottom) / 2, l.tileWidth, top - bottom};
  panel->_content = Column(object, "Content", area, l.tileGap);

  // The scroll view: a clipped viewport over a column that grows with its tiles.
  SceneObject* scrollObject = LayoutChild(object, "Scroll", area);
  scrollObject->AddComponent<platform::RectClip>();
  SceneObject* content = LayoutChild(scrollObject, "Content", Box{area.x, area.top() - 1, area.width, 2});
  platform::UiRect* contentRect = platform::RectOf(content);
  // With the pivot on the top edge the content grows downwards as tiles are added. A centred pivot
  // would push the first tiles up out of the viewport.
  contentRect->SetPivot({0.5f, 1.0f});
  // The position is that of the pivot, so half the viewport's height above its centre puts the
  // content's top edge on the viewport's top edge, where the list begins.
  contentRect->SetAnchoredPosition({0, area.height / 2});
  auto* column = content->AddComponent<platform::VerticalLayoutGroup>();
  column->SetSpacing(l.tileGap);
  column->SetChildAlignment(platform::TextAnchor::UpperCenter);
  // The fitter takes the height from the column's tiles, and the scroll range depends on it; the
  // height of 2 given above is just a placeholder.
  content->AddComponent<platform::ContentSizeFitter>()->verticalFit = platform::FitMode::PreferredSize;
  auto* scroll = scrollObject->AddComponent<platform::ScrollRect>();
  scroll->content = platform::Ref<platform::UiRect>(contentRect);
  scroll->horizontal = false;
  scrollObject->SetActive(false);
  panel->_scroll = platform::Ref<platform::ScrollRect>(scroll);

  // The tile template.
  const Box tile{0, 0, l.tileWidth, l.tileHeight};
  SceneObject* itemObject = LayoutChild(object, "SeasonItem", tile, l.tile);
  s.Round(itemObject, l.tileRadius);
  auto* item = itemObject->AddComponent<SeasonItemUI>();
  // Its picture is swapped for the season's; the cut follows the image, whatever it shows.
  SceneObject* image = LayoutChild(itemObject, "Image", tile, platform::Color::White());
  s.Round(image, l.tileRadius);
  item->_image = image->GetComponent<platform::UiImage>();
  // The picture covers the whole tile, so it must not catch the taps meant for the tile beneath
  // it.
  item->_image->raycastTarget = false;
  // The template sits at the origin, so the boxes of its parts can be read as offsets from the
  // tile's centre. The title strip lies along the bottom edge, the selection marker along the top.
  const Box titleBox{0, tile.bottom() + l.tileTitleHeight / 2, l.tileWidth, l.tileTitleHeight};
  SceneObject* titleRect = LayoutChild(itemObject, "TitleRect", titleBox, l.tileTitle);
  RoundCorners(s, titleRect, l.tileRadius, RoundedCorners::kBottom);
  item->_titleRect = titleRect;
  item->_title = LayoutLabel(titleRect, "Title", titleBox, "", s.messageFontSize, s.buttonText, s);
  SceneObject* marker = LayoutChild(itemObject, "Selection",
                                    Box{0, tile.top() - l.selectionHeight / 2, l.tileWidth, l.selectionHeight}, l.selection);
  RoundCorners(s, marker, l.tileRadius, RoundedCorners::kTop);
  marker->SetActive(false);
  item->_selectionRect = marker;
  itemObject->SetActive(false);
  panel->_item = platform::Ref<SeasonItemUI>(item);

  SceneObject* back = MenuButton(object, "Back",
                                 Box{-s.canvasWidth / 2 + s.padding + 100, -s.canvasHeight / 2 + s.padding + l.barButtonSize / 2,
                                     200, l.barButtonSize},
                                 "BUTTON_BACK", l);
  // Back runs the same handler as the bar's menu button, while the close button below runs the one
  // that closes all menus.
  OnClick(back, menu, &MenuUI::OnHomeBtn);
  panel->_backBtn = back;
  const float titleRow = headerRoom + s.padding / 2 + l.titleHeight / 2 - l.barButtonSize / 2;
  panel->_closeBtn = CloseButton(object, menu, &MenuUI::OnCloseAllBtn, l, "Close", titleRow);
  return panel;
}

// Makes a countdown whose text is a separate child. Only the child starts hidden, so the component
// on the outer object can stay active and switch its text on when there is a time to show.
CountdownLabelUI* Countdown(SceneObject* parent, const char* name, const Box& box, const MenuLayout& l,
                            platform::Color color) {
  SceneObject* object = LayoutChild(parent, name, box);
  auto* label = object->AddComponent<CountdownLabelUI>();
  label->_text = LayoutLabel(object, "Text", box, "", l.style.messageFontSize, color, l.style);
  label->_text->sceneObject()->SetActive(false);
  return label;
}

}  // namespace

MenuLayout::MenuLayout() {
  style.roundCorners = RoundedCorners::Attach;
  // The shop gets a copy of the style, so the rounding hook has to be set first. Code that changes
  // style on a layout of its own must copy it to shop.style again, or the shop keeps the old look.
  shop.style = style;
}

// Built on the first call and shared from then on. It is const, so a caller who wants other values
// makes a copy.
const MenuLayout& MenuLayout::Default() {
  static const MenuLayout layout;
  return layout;
}

// Builds the whole menu tree under the canvas and returns the component that runs it. The layers
// go in as fade, panels, header, bar and dialogs; moving one changes what covers what. The shop
// header has to exist before the shop, which is built with it.
MenuUI* BuildMenus(SceneObject* canvas, const MenuLayout& l) {
  const DialogLayout& s = l.style;
  SceneObject* root = Stretched(canvas, "Menus");
  root->SetActive(false);  // wired first: panels wake (and localise) when first shown
  auto* menu = root->AddComponent<MenuUI>();

  SceneObject* fade = Stretched(root, "Fade");
  fade->AddComponent<platform::UiImage>()->SetColor(l.fade);
  fade->SetActive(false);
  menu->_fade = fade;

  SceneObject* panels = Stretched(root, "Panels");
  menu->_menuRoot = panels;
  menu->_mainMenu = MainMenuPanel(panels, menu, l);

  ShopHeaderUI* header = BuildShopHeader(root, l.shop);
  // In the ticket group, so it hides with the ticket counter and stays clear of the shop title.
  header->_counter = Countdown(header->_ticketRect.get(), "Refill", RefillCountdownBox(l.shop), l, s.buttonText);
  menu->_shopHeader = header;
  ShopUI* shop = BuildShop(panels, header, l.shop);
  // Under the header, which is drawn over the panels: centred on the title's row.
  const float titleRow = l.shop.headerHeight + s.gap + s.captionHeight / 2 - s.padding / 2 - l.barButtonSize / 2;
  // Half the padding and half the button size cancel out in CloseButton, leaving the centre at
  // headerHeight + gap + captionHeight / 2 under the canvas top.
  CloseButton(shop->sceneObject(), menu, &MenuUI::OnCloseBtn, l, "Close", titleRow);
  menu->_shop = shop;

  SceneObject* gameObject = Panel(panels, "GameSettings", l);
  const float headerRoom = l.shop.headerHeight + s.gap - s.padding;
  GameSettingsUI* game =
      GameSettingsPanel(gameObject, s.canvasHeight / 2 - s.padding - headerRoom - l.titleHeight - s.gap, l);
  game->_title = Title(gameObject, "SETTING_TITLE", l, headerRoom);
  CloseButton(gameObject, menu, &MenuUI::OnCloseBtn, l, "Close",
              headerRoom + s.padding / 2 + l.titleHeight / 2 - l.barButtonSize / 2);
  menu->_gameSettings = game;

  float below = 0;
  // Both calls write `below`, and the second overwrites the first. The value used further down is
  // the one from the general settings, so the order of these calls matters.
  menu->_userSettings = UserSettingsPanel<UserSettingsUI>(Panel(panels, "UserSettings", l), menu, l, below);
  SceneObject* generalObject = Panel(panels, "GeneralSettings", l);
  GeneralSettingsUI* general = UserSettingsPanel<GeneralSettingsUI>(generalObject, menu, l, below);
  SceneObject* embedded = LayoutChild(generalObject, "GameSettings", Box{0, 0, s.canvasWidth, s.canvasHeight});
  // The embedding object covers the whole canvas, so the height measured in the general panel
  // holds here without conversion.
  general->_gameSettings = GameSettingsPanel(embedded, below, l);
  menu->_generalSettings = general;

  menu->_seasonSelection = SeasonPanel(panels, menu, l);
  // Has to follow the last panel added to this parent: a panel added later would stay visible when
  // the root is switched on.
  for (int i = 0; i < panels->childCount(); ++i) panels->child(i)->SetActive(false);

  // The bar over the story: the menu button and the video-ad button, under
  // one object the menus hide while something covers the story.
  SceneObject* bar = Stretched(root, "Bar");
  menu->_bar = bar;
  SceneObject* buttons = Stretched(bar, "Buttons");
  SceneObject* home = MenuButton(buttons, "Menu", MenuButtonBox(l), "=", l);
  LayoutGlyph(home, MenuButtonBox(l), platform::Icon::Menu, s.buttonText);
  OnClick(home, menu, &MenuUI::OnHomeBtn);
  PinToCorner(home, {1, 1}, s);
  // Just the group is hidden; the bar stays active, so the menu button and the video button can be
  // shown independently.
  buttons->SetActive(false);
  menu->_buttons = buttons;

  // Under the strip at the left: the strip holds the balances when they show.
  const float videoWidth = l.videoButtonWidth;
  // The left edge is half a padding in from the canvas edge, and the top edge a quarter padding
  // under the header strip.
  const Box video{-s.canvasWidth / 2 + s.padding / 2 + videoWidth / 2,
                  s.canvasHeight / 2 - l.shop.headerHeight - s.padding / 4 - BarButtonSize(l) / 2, videoWidth,
                  BarButtonSize(l)};
  SceneObject* videoObject = LayoutChild(bar, "VideoButton", video);
  auto* videoBtn = videoObject->AddComponent<VideoAdsBtnUI>();
  SceneObject* on = MenuButton(videoObject, "On", video, "VIDEO_AD", l);
  OnClick(on, videoBtn, &VideoAdsBtnUI::OnPressed);
  // On and Off share one box and stand for the two states of the same button. Off is a plain plate
  // without a Button, so taps on it start nothing, and the waiting time is its child and
  // disappears with it.
  SceneObject* off = LayoutChild(videoObject, "Off", video, l.track);
  s.Round(off, s.buttonRadius);
  videoBtn->_on = on;
  videoBtn->_off = off;
  videoBtn->_counter = Countdown(off, "Wait", video, l, s.text);
  // Pinning comes after the children are laid out from canvas boxes; they then move with their
  // parent to the left edge of a wider screen.
  PinToCorner(videoObject, {0, 1}, s);
  videoObject->SetActive(false);
  menu->_videoBtn = videoBtn;

  // The dialog layer goes in last so that it lies over the panels, the header and the bar. Its
  // dialogs share one parent, which starts hidden.
  SceneObject* layer = Stretched(root, "MenuModal");
  auto* modal = layer->AddComponent<MenuModalUI>();
  modal->_messageDialog = BuildMessageDialog(layer, s);
  modal->_list = BuildListDialog(layer, s);
  modal->_input = BuildInputDialog(layer, s);
  modal->_prizeRuby = BuildPrizeDialog(layer, s);
  modal->_notEnoughRuby = BuildNotEnoughRubyDialog(layer, s);
  modal->_notEnoughTicket = BuildNotEnoughTicketDialog(layer, s);
  modal->_review = BuildReviewDialog(layer, s);
  modal->_confirm = BuildConfirmDialog(layer, s);
  modal->_ad = BuildAdDialog(layer, s);
  layer->SetActive(false);
  menu->_modal = modal;
  // Switched on once the fields are filled in and the panels hidden, so no component starts up
  // with half its references missing.
  root->SetActive(true);
  return menu;
}

// Builds the loading scene as three layers from back to front: the full screen with name, logo and
// progress, the busy plate, and the dialogs. Unlike BuildMenus it leaves the root active while
// wiring, so parts that must start hidden are switched off one by one.
LoadingUI* BuildLoadingScreen(SceneObject* canvas, const MenuLayout& l) {
  const DialogLayout& s = l.style;
  SceneObject* root = Stretched(canvas, "Loading");
  auto* loading = root->AddComponent<LoadingUI>();

  SceneObject* viewObject = Stretched(root, "LoadingScreen");
  viewObject->AddComponent<platform::UiImage>()->SetColor(l.loadingBackground);
  auto* view = viewObject->AddComponent<LoadingScreenUI>();
  LayoutLabel(viewObject, "AppName", Box{0, l.appNameY, s.canvasWidth, l.appNameFontSize * 1.5f}, l.appName,
              l.appNameFontSize, l.appNameColor, s);
  // The name's label is 1.5 font sizes high, so 0.75 reaches its lower edge and the rule sits 12
  // below that. At font size 80 it is 72 under the name's centre.
  const float rule = l.appNameY - l.appNameFontSize * 0.75f - 12;
  // A radius of 3 on a height of 6 gives the rule fully round ends.
  s.Round(LayoutChild(viewObject, "AppRule", Box{0, rule, 180, 6}, l.appMarkColor), 3);
  // Three stars over the name's right shoulder, big to small.
  const auto star = StarArt::Filled(64);
  const Box stars[] = {{210, l.appNameY + 70, 40, 40}, {252, l.appNameY + 30, 24, 24}, {176, l.appNameY + 112, 18, 18}};
  for (const Box& box : stars) {
    auto* image = LayoutChild(viewObject, "AppStar", box, l.appMarkColor)->GetComponent<platform::UiImage>();
    image->SetSprite(star);
    image->raycastTarget = false;
  }
  // The app's emblem, from the bundled files while the screen shows, below
  // the progress and its size line. Set up while hidden: the picture loads as
  // soon as its object is enabled.
  SceneObject* logo = LayoutChild(viewObject, "Logo", Box{0, -230, 192, 192});
  logo->SetActive(false);
  auto* picture = logo->AddComponent<DynamicImage>();
  picture->_path = "images/loading_logo";
  picture->_keepAspect = true;
  logo->SetActive(true);
  LayoutLabel(viewObject, "Title", Box{0, 120, s.canvasWidth, l.titleHeight}, "Loading", l.titleFontSize,
              l.loadingText, s);
  const Box bar{0, 0, l.progressWidth, l.progressHeight};
  SceneObject* track = LayoutChild(viewObject, "Progress", bar, l.progressTrack);
  s.Round(track, bar.height / 2);
  auto* slider = track->AddComponent<platform::Slider>();
  // The slider only displays progress; the player cannot drag it, and it gets no handle.
  slider->interactable = false;
  SceneObject* fill = SceneObject::Create("Fill");
  fill->SetParent(track, false);
  platform::UiRect* fillRect = fill->AddComponent<platform::UiRect>();
  // Both x anchors at 0 give the fill no width, so the bar starts empty until a value is set.
  fillRect->SetAnchors({0, 0}, {0, 1});
  fillRect->SetSizeDelta({0, 0});
  fill->AddComponent<platform::UiImage>()->SetColor(s.button);
  s.Round(fill, bar.height / 2);
  slider->fillRect = platform::Ref<platform::UiRect>(fillRect);
  track->SetActive(false);
  view->_progressBar = platform::Ref<platform::Slider>(slider);
  view->_dataSize = LayoutLabel(viewObject, "DataSize", Box{0, -60, s.canvasWidth, 56}, "", s.messageFontSize,
                                l.loadingText, s);
  view->_dataSize->sceneObject()->SetActive(false);
  view->_version = LayoutLabel(viewObject, "Version",
                               Box{0, -s.canvasHeight / 2 + s.padding + 24, s.canvasWidth, 48}, "", s.messageFontSize,
                               l.loadingText, s);
  loading->_loadingScreen = platform::Ref<LoadingScreenUI>(view);

  // A dimmed rounded plate keeps the spokes clear over any screen.
  SceneObject* hud = LayoutChild(root, "LoadingHUD", Box{0, 0, l.busySize, l.busySize}, l.busyBackground);
  // The component is added directly instead of through s.Round, so the plate is round even with a
  // style that has no rounding hook.
  hud->AddComponent<RoundedCorners>()->_radius = l.busyCornerRadius;
  auto* busy = hud->AddComponent<BusyIndicatorUI>();
  busy->_color = l.busyColor;
  busy->_step = l.busyStep;
  // The distance from the plate's centre to the middle of a spoke. With a plate of 160, an inset
  // of 20 and spokes 30 long it is 80 - 20 - 15 = 45; the outer ends reach 60 and stay 20 from the
  // plate's edge.
  const float radius = l.busySize / 2 - l.busyInset - l.busySpokeLength / 2;
  for (int i = 0; i < l.busySpokes; ++i) {
    // Spokes are spread evenly over the circle. With 12 of them, spoke 3 has a turn of 90 degrees:
    // sine 1 and cosine 0 place it at the right, and the rotation by -90 lays it flat. With no
    // spokes the loop does not run, so nothing is divided by zero.
    const float turn = 360.0f * static_cast<float>(i) / static_cast<float>(l.busySpokes);
    const float angle = glm::radians(turn);
    SceneObject* spoke = SceneObject::Create(("Spoke" + std::to_string(i)).c_str());
    spoke->SetParent(hud, false);
    platform::UiRect* rect = spoke->AddComponent<platform::UiRect>();
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetAnchoredPosition({radius * std::sin(angle), radius * std::cos(angle)});
    rect->SetSizeDelta({l.busySpokeWidth, l.busySpokeLength});
    rect->SetLocalEulerAngles({0, 0, -turn});  // clockwise from the top, pointing outwards
    auto* image = spoke->AddComponent<platform::UiImage>();
    image->raycastTarget = false;
    // The list keeps the spokes in clockwise order from the top, the same order as they stand on
    // the plate; an animation that walks the list depends on it.
    busy->_spokes.emplace_back(image);
  }
  hud->SetActive(false);
  loading->_loadingHUD = hud;

  // Holds just the message and list dialogs, the two that LoadingScreenAdapter can ask for. It is
  // added after the busy plate, so a dialog is not covered by the spokes.
  SceneObject* layer = Stretched(root, "LoadingModal");
  auto* modal = layer->AddComponent<LoadingModalUI>();
  modal->_messageDialog = BuildMessageDialog(layer, s);
  modal->_list = BuildListDialog(layer, s);
  layer->SetActive(false);
  loading->_modal = platform::Ref<LoadingModalUI>(modal);
  return loading;
}

}  // namespace kestrova::player::ui
