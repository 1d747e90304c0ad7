/*
 * Turns lists of row heights into boxes and builds each dialog as a tree of scene objects under
 * the layer it is given. A builder passes one row list to Arrange for the boxes and to Frame for
 * the panel, so contents and panel agree in size. Frame makes the hidden root, backdrop, panel and
 * dialog component; the builder then adds labels and buttons to the panel, stores them in the
 * dialog's fields and connects the clicks. Boxes stay in canvas coordinates throughout, and Child
 * turns them into offsets from the parent. Apart from the shared default layout, which is
 * constant, nothing here is kept between calls.
 */
#include "dialogs/dialog_layout.h"

#include <algorithm>

#include "dialogs/modal_chapter_end.h"
#include "dialogs/modal_confirm.h"
#include "dialogs/modal_game_end.h"
#include "dialogs/modal_list.h"
#include "dialogs/modal_message.h"
#include "dialogs/modal_ad.h"
#include "dialogs/modal_input.h"
#include "dialogs/modal_not_enough.h"
#include "dialogs/modal_review.h"
#include "dialogs/star_art.h"
#include "platform/ui/icon_art.h"
#include "platform/ui/input_field.h"
#include "platform/ui/toggle.h"
#include "dialogs/text_label.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"

namespace kestrova::player::ui {

// Built on the first call and constant from then on, so the reference stays valid as a default
// argument. It has no font and no roundCorners, which means the default font and square corners; a
// caller wanting others passes its own layout to the Build functions.
const DialogLayout& DialogLayout::Default() {
  static const DialogLayout layout;
  return layout;
}

// Sums the row heights, the gaps between them and the padding above and below. The confirm
// dialog's rows of 64, 240 and 96 give 400, plus two gaps of 24 and two paddings of 40: a panel
// 528 high and 600 wide. The canvas size caps the panel, not the rows, which keep their heights in
// Arrange.
Box DialogLayout::PanelFor(const std::vector<Row>& rows) const {
  float content = 0;
  for (const Row& row : rows) content += row.height;
  // The check matters because size() is unsigned: with no rows, size() - 1 would wrap to a huge
  // count of gaps. An empty list gives a panel of padding alone, 80 high by default.
  if (!rows.empty()) content += gap * static_cast<float>(rows.size() - 1);
  float height = std::min(content + 2 * padding, canvasHeight);
  return Box{0, 0, std::min(panelWidth, canvasWidth), height};
}

// Walks down from the panel's inner top edge and puts each box's centre half a row below it. In
// the confirm dialog the panel's top is 264, so the walk starts at 224: the caption is centred at
// 192, the message at 16 and the buttons at -176, which leaves the 40 of padding below them. The
// result has one entry per row, in order, and the builders index it by position.
std::vector<std::vector<Box>> DialogLayout::Arrange(const std::vector<Row>& rows) const {
  const Box panel = PanelFor(rows);
  const float innerWidth = panel.width - 2 * padding;
  std::vector<std::vector<Box>> out;
  float top = panel.top() - padding;
  for (const Row& row : rows) {
    const float y = top - row.height / 2;
    std::vector<Box> boxes;
    // A text row still gives one box, so index 0 is valid in every row. A row with one button gets
    // the same full width through the other branch.
    if (row.buttons <= 0) {
      boxes.push_back(Box{panel.x, y, innerWidth, row.height});
    } else {
      const int n = row.buttons;
      // The gaps come off first and the rest is shared equally. With an inner width of 520, two
      // buttons are (520 - 24) / 2 = 248 wide, centred at -136 and 136.
      const float width = (innerWidth - buttonGap * static_cast<float>(n - 1)) / static_cast<float>(n);
      for (int i = 0; i < n; ++i) {
        const float x = panel.left() + padding + width / 2 + static_cast<float>(i) * (width + buttonGap);
        boxes.push_back(Box{x, y, width, row.height});
      }
    }
    out.push_back(std::move(boxes));
    top -= row.height + gap;
  }
  return out;
}

namespace {

// The centre of an object placed by Child, in canvas coordinates: the sum of
// the centred rects up to the dialog object, which spans the canvas.
glm::vec2 CentreOf(platform::SceneObject* object) {
  glm::vec2 centre{0.0f};
  // Climbs until an object has no rect or is not anchored at its parent's centre. The dialog
  // object is stretched, so it ends the sum without adding to it. An object whose anchors were
  // changed after Child placed it would end the climb early, and boxes placed under it would be
  // measured from the wrong origin.
  for (; object; object = object->parent()) {
    auto* rect = object->GetComponent<platform::UiRect>();
    if (!rect || rect->anchorMin() != glm::vec2(0.5f) || rect->anchorMax() != glm::vec2(0.5f)) break;
    centre += rect->anchoredPosition();
  }
  return centre;
}

// Creates an object at a canvas box whatever its depth in the tree. The parent must already be
// attached and placed, since its position is read here. A fill with zero alpha adds no UiImage, so
// callers that fetch the image straight afterwards, such as DrawnGlyph and the star loop, depend
// on a colour with some alpha.
platform::SceneObject* Child(platform::SceneObject* parent, const char* name, const Box& box,
                             platform::Color fill = platform::Color::Clear()) {
  const glm::vec2 origin = CentreOf(parent);
  auto* object = platform::SceneObject::Create(name);
  object->SetParent(parent, false);
  // Boxes are in canvas coordinates; the rect is centred on its parent's centre.
  platform::UiRect* rect = object->AddComponent<platform::UiRect>();
  rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rect->SetPivot({0.5f, 0.5f});
  // Subtracting the parent's centre keeps nested boxes from being shifted twice. The ad dialog's
  // frame is centred at (0, 60) and its picture has the same box, so the picture's offset becomes
  // (0, 0) and not another 60 up.
  rect->SetAnchoredPosition({box.x - origin.x, box.y - origin.y});
  rect->SetSizeDelta({box.width, box.height});
  if (fill.a > 0) object->AddComponent<platform::UiImage>()->SetColor(fill);
  return object;
}

TextLabel* Label(platform::SceneObject* parent, const char* name, const Box& box, const std::string& text,
                 float fontSize, platform::Color color, const DialogLayout& layout) {
  auto* label = Child(parent, name, box)->AddComponent<TextLabel>();
  if (layout.font) label->SetFont(layout.font);
  platform::TextSettings settings;
  // The cast drops any fraction, so a layout size of 32.5 is set as 32.
  settings.fontSize = static_cast<int>(fontSize);
  settings.color = color;
  settings.alignment = platform::TextAnchor::MiddleCenter;
  label->SetSettings(settings);
  label->SetText(text);
  // A label lies over the button or field it belongs to, so it is kept out of hit testing and does
  // not take the taps meant for them.
  label->raycastTarget = false;
  return label;
}

// The label gets the same canvas box as the button, which Child turns into a zero offset. The key
// is typed in as plain text and stays on screen as such until something localises the label. The
// click component is added separately, by OnClick.
platform::SceneObject* Button(platform::SceneObject* parent, const char* name, const Box& box, const char* key,
                              const DialogLayout& layout) {
  auto* button = Child(parent, name, box, layout.button);
  layout.Round(button, layout.buttonRadius);
  Label(button, "Text", box, key, layout.buttonFontSize, layout.buttonText, layout);
  return button;
}

// A drawn icon in place of a button's one-sign label; the label stays, not
// drawn, as the button's name for taps by words.
void DrawnGlyph(platform::SceneObject* button, const Box& box, platform::Icon icon, platform::Color color) {
  if (platform::SceneObject* text = button->FindChild("Text"))
    if (auto* label = text->GetComponent<platform::Text>()) label->SetEnabled(false);
  // Half the shorter side keeps the icon square and clear of the edges: on the 57.6 wide corner
  // button it is 28.8.
  const float side = std::min(box.width, box.height) * 0.5f;
  platform::SceneObject* glyph = Child(button, "Icon", Box{box.x, box.y, side, side}, color);
  auto* image = glyph->GetComponent<platform::UiImage>();
  image->SetSprite(platform::IconArt::Draw(icon, 64));
  image->raycastTarget = false;
}

// An "X" button centred on the panel's top-right corner.
platform::SceneObject* CornerCloseButton(platform::SceneObject* panel, const std::vector<DialogLayout::Row>& rows,
                                         const DialogLayout& layout) {
  const Box panelBox = layout.PanelFor(rows);
  const float size = layout.buttonHeight * 0.6f;
  // The button lies inside the panel, with its top and right edges 8 in from the panel's. For the
  // list dialog, whose panel has its right edge at 300 and its top at 322, a 57.6 square is
  // centred at (263.2, 285.2).
  const Box box{panelBox.right() - size / 2 - 8, panelBox.top() - size / 2 - 8, size, size};
  platform::SceneObject* button = Button(panel, "CloseButton", box, "X", layout);
  DrawnGlyph(button, box, platform::Icon::Close, layout.buttonText);
  return button;
}

// Clicks call the dialog's handler while the dialog is alive.
template <typename Dialog>
void OnClick(platform::SceneObject* button, Dialog* dialog, void (Dialog::*handler)()) {
  // The listener holds a Ref and not the raw pointer, so it can outlive the dialog: once the
  // dialog is gone, get() gives null and the click does nothing.
  platform::Ref<Dialog> ref(dialog);
  button->AddComponent<platform::Button>()->onClick.AddLayoutListener([ref, handler] {
    if (Dialog* d = ref.get()) (d->*handler)();
  });
}

// The dialog object (hidden until a request shows it) with its backdrop and panel.
template <typename Dialog>
Dialog* Frame(platform::SceneObject* layer, const char* name, const DialogLayout& layout,
              const std::vector<DialogLayout::Row>& rows, platform::SceneObject*& panel) {
  const Box canvas{0, 0, layout.canvasWidth, layout.canvasHeight};
  auto* object = platform::SceneObject::Create(name);
  object->SetParent(layer, false);
  platform::UiRect* rect = object->AddComponent<platform::UiRect>();
  // Stretching the root over the layer also makes it the place where CentreOf stops, so the canvas
  // centre is the origin for everything below it.
  rect->SetAnchors({0, 0}, {1, 1});
  rect->SetSizeDelta({0, 0});
  // Stretched, so it dims (and takes the taps of) the whole screen at any aspect.
  platform::UiRect* backdrop = platform::RectOf(Child(object, "Backdrop", canvas, layout.backdrop));
  // Between stretched anchors the size delta is added to the parent's size. The canvas size that
  // Child wrote there has to be reset to zero, or the backdrop would be larger than the screen by
  // that much.
  backdrop->SetAnchors({0, 0}, {1, 1});
  backdrop->SetAnchoredPosition({0, 0});
  backdrop->SetSizeDelta({0, 0});
  panel = Child(object, "Panel", layout.PanelFor(rows), layout.panel);
  layout.Round(panel, layout.panelRadius);
  auto* dialog = object->AddComponent<Dialog>();
  object->SetActive(false);
  // Listeners get the name while the dialog holds just its backdrop and panel; the builder adds
  // the contents and sets the fields after Frame returns. The template argument is spelled out
  // because deduction would find a reference type from the callback and a plain string from the
  // name, and fail.
  Invoke<const std::string&>(DialogWatch::Get().built, object->name);
  return dialog;
}

}  // namespace

// For callers outside this namespace the box is still not relative to the parent: its origin is
// the centre of the nearest ancestor that is stretched or has no rect.
platform::SceneObject* LayoutChild(platform::SceneObject* parent, const char* name, const Box& box,
                                   platform::Color fill) {
  return Child(parent, name, box, fill);
}

TextLabel* LayoutLabel(platform::SceneObject* parent, const char* name, const Box& box, const std::string& text,
                       float fontSize, platform::Color color, const DialogLayout& layout) {
  return Label(parent, name, box, text, fontSize, color, layout);
}

// The returned object does not react to clicks yet; the caller adds its own click component, as
// OnClick does for the dialogs.
platform::SceneObject* LayoutButton(platform::SceneObject* parent, const char* name, const Box& box, const char* key,
                                    const DialogLayout& layout) {
  return Button(parent, name, box, key, layout);
}

// Pass the box the button was made with, since the icon is centred on it, and a colour that is not
// fully transparent, since the icon's image exists only when the fill has alpha.
void LayoutGlyph(platform::SceneObject* button, const Box& box, platform::Icon icon, platform::Color color) {
  DrawnGlyph(button, box, icon, color);
}

namespace {

// The message and the prize dialogs: one layout under two object names.
ModalMessage* BuildCaptionMessageOK(platform::SceneObject* layer, const char* name, const DialogLayout& layout) {
  const std::vector<DialogLayout::Row> rows{
      {layout.captionHeight, 0}, {layout.messageHeight, 0}, {layout.buttonHeight, 1}};
  const auto boxes = layout.Arrange(rows);
  platform::SceneObject* panel = nullptr;
  auto* dialog = Frame<ModalMessage>(layer, name, layout, rows, panel);
  dialog->_caption = Label(panel, "Caption", boxes[0][0], "", layout.captionFontSize, layout.text, layout);
  dialog->_message = Label(panel, "Message", boxes[1][0], "", layout.messageFontSize, layout.text, layout);
  auto* ok = Button(panel, "OKButton", boxes[2][0], "BUTTON_OK", layout);
  // Neither lookup is checked because Button has just made a child of this name with a TextLabel
  // on it. Renaming that child would break this line, its counterparts in the other builders,
  // DrawnGlyph and LocalizeButton.
  dialog->_buttonText = ok->FindChild("Text")->GetComponent<TextLabel>();
  OnClick(ok, dialog, &ModalMessage::OnOK);
  return dialog;
}

}  // namespace

ModalMessage* BuildMessageDialog(platform::SceneObject* layer, const DialogLayout& layout) {
  return BuildCaptionMessageOK(layer, "MessageDialog", layout);
}

ModalConfirm* BuildConfirmDialog(platform::SceneObject* layer, const DialogLayout& layout) {
  // The order here fixes the indexes used below: boxes[0] is the caption, boxes[1] the message,
  // and boxes[2] holds the two buttons from left to right. Moving a row means changing those
  // indexes too.
  const std::vector<DialogLayout::Row> rows{
      {layout.captionHeight, 0}, {layout.messageHeight, 0}, {layout.buttonHeight, 2}};
  const auto boxes = layout.Arrange(rows);
  platform::SceneObject* panel = nullptr;
  auto* dialog = Frame<ModalConfirm>(layer, "ConfirmDialog", layout, rows, panel);
  dialog->_caption = Label(panel, "Caption", boxes[0][0], "", layout.captionFontSize, layout.text, layout);
  dialog->_message = Label(panel, "Message", boxes[1][0], "", layout.messageFontSize, layout.text, layout);
  // Cancel on the left, confirm on the right.
  auto* cancel = Button(panel, "CancelButton", boxes[2][0], "BUTTON_CANCEL", layout);
  auto* confirm = Button(panel, "ConfirmButton", boxes[2][1], "BUTTON_OK", layout);
  dialog->_cancelText = cancel->FindChild("Text")->GetComponent<TextLabel>();
  dialog->_confirmText = confirm->FindChild("Text")->GetComponent<TextLabel>();
  OnClick(cancel, dialog, &ModalConfirm::OnCancel);
  OnClick(confirm, dialog, &ModalConfirm::OnOK);
  return dialog;
}

namespace {

// One button of a column dialog: its scene field, object name, label key,
// button row (1 is the first under the message) and click handler.
template <typename Dialog>
struct ColumnButton {
  // A pointer to member, so that a table entry can name the dialog field that receives the button
  // object.
  platform::Ref<platform::SceneObject> Dialog::*field;
  const char* name;
  const char* key;
  // Used directly as an index into the arranged boxes, where 0 is the message, so a button's row
  // must be at least 1.
  int row;
  void (Dialog::*handler)();
};

// A message over full-width buttons, one row each; buttons given the same row
// share its slot.
template <typename Dialog>
Dialog* BuildButtonColumn(platform::SceneObject* layer, const char* name, const char* messageKey,
                          const std::vector<ColumnButton<Dialog>>& buttons, const DialogLayout& layout) {
  // The highest row number decides the panel's height, not the number of buttons. The chapter end
  // dialog has four buttons but a highest row of 3: 120 + 3 * 96, three gaps and the padding make
  // 560. A row number left out of the table would still take up an empty slot.
  int buttonRows = 0;
  for (const auto& button : buttons) buttonRows = std::max(buttonRows, button.row);
  // The end menus' message is a line or two: a full message row left a band empty above it.
  std::vector<DialogLayout::Row> rows{{layout.messageHeight / 2, 0}};
  rows.insert(rows.end(), static_cast<size_t>(buttonRows), DialogLayout::Row{layout.buttonHeight, 1});
  const auto boxes = layout.Arrange(rows);
  platform::SceneObject* panel = nullptr;
  auto* dialog = Frame<Dialog>(layer, name, layout, rows, panel);
  dialog->_message = Label(panel, "Message", boxes[0][0], messageKey, layout.messageFontSize, layout.text, layout);
  for (const auto& button : buttons) {
    dialog->*(button.field) = Button(panel, button.name, boxes[static_cast<size_t>(button.row)][0], button.key, layout);
  }
  // The handler comes from the table as well, so two buttons may share one, as both restart
  // buttons do with OnRestart.
  for (const auto& button : buttons) OnClick((dialog->*(button.field)).get(), dialog, button.handler);
  return dialog;
}

}  // namespace

ModalChapterEnd* BuildChapterEndDialog(platform::SceneObject* layer, const DialogLayout& layout) {
  // The free and the ticket restart share one slot; only one is ever shown.
  using D = ModalChapterEnd;
  return BuildButtonColumn<D>(layer, "ChapterEndDialog", "CHAPTER_END_MESSAGE",
                              {{&D::_continue, "ContinueButton", "BUTTON_CONTINUE", 1, &D::OnContinue},
                               {&D::_restartFree, "RestartFreeButton", "BUTTON_RESTART_FREE", 2, &D::OnRestart},
                               {&D::_restartTicket, "RestartTicketButton", "BUTTON_RESTART_TICKET", 2, &D::OnRestart},
                               {&D::_dramaList, "DramaListButton", "BUTTON_DRAMA_LIST", 3, &D::OnDramaList}},
                              layout);
}

// Four buttons on four separate rows make the panel 680 high with the default sizes.
ModalGameEnd* BuildGameEndDialog(platform::SceneObject* layer, const DialogLayout& layout) {
  using D = ModalGameEnd;
  return BuildButtonColumn<D>(
      layer, "GameEndDialog", "GAME_END_MESSAGE",
      {{&D::_restartChapter, "RestartChapterButton", "BUTTON_RESTART_CHAPTER", 1, &D::OnRestartChapter},
       {&D::_restartEpisode, "RestartEpisodeButton", "BUTTON_RESTART_EPISODE", 2, &D::OnRestartEpisode},
       {&D::_selectSeason, "SelectSeasonButton", "BUTTON_SELECT_SEASON", 3, &D::OnSelectSeason},
       {&D::_dramaList, "DramaListButton", "BUTTON_DRAMA_LIST", 4, &D::OnDramaList}},
      layout);
}

namespace {

// The answer row of the list and input dialogs: back on the left, OK on the
// right, and the corner close button; back and close dismiss.
template <typename Dialog>
void AnswerButtons(platform::SceneObject* panel, Dialog* dialog, const std::vector<Box>& row,
                   const std::vector<DialogLayout::Row>& rows, const DialogLayout& layout) {
  // The row must hold at least two boxes, so callers give their button row a count of 2.
  auto* back = Button(panel, "BackButton", row[0], "BUTTON_BACK", layout);
  auto* ok = Button(panel, "OKButton", row[1], "BUTTON_OK", layout);
  dialog->_buttonText = ok->FindChild("Text")->GetComponent<TextLabel>();
  LocalizeButton(platform::Ref<platform::SceneObject>(back));  // the dialog localises only its OK label
  dialog->_backBtn = back;
  // The corner is worked out again from the rows, so these must be the same rows that Frame sized
  // the panel with. The X is a plain sign and not a key, so this button is not localised.
  auto* close = CornerCloseButton(panel, rows, layout);
  dialog->_closeBtn = close;
  OnClick(ok, dialog, &Dialog::OnOK);
  OnClick(back, dialog, &Dialog::OnClose);
  OnClick(close, dialog, &Dialog::OnClose);
}

}  // namespace

ModalList* BuildListDialog(platform::SceneObject* layer, const DialogLayout& layout) {
  const std::vector<DialogLayout::Row> rows{
      {layout.messageHeight / 2, 0}, {layout.listHeight, 0}, {layout.buttonHeight, 2}};
  const auto boxes = layout.Arrange(rows);
  platform::SceneObject* panel = nullptr;
  auto* dialog = Frame<ModalList>(layer, "ListDialog", layout, rows, panel);
  dialog->_message = Label(panel, "Message", boxes[0][0], "", layout.messageFontSize, layout.text, layout);
  // The picker's object has no fill and so no image of its own. The picker is given the style
  // values it uses one by one, and it shares the buttons' colours and corner radius so that a
  // selected row matches them.
  auto* picker = Child(panel, "DropDown", boxes[1][0])->AddComponent<OptionPicker>();
  picker->font = layout.font;
  picker->selectedColor = layout.button;
  picker->textColor = layout.text;
  picker->selectedTextColor = layout.buttonText;
  picker->roundCorners = layout.roundCorners;
  picker->rowRadius = layout.buttonRadius;
  dialog->_dropDown = picker;
  AnswerButtons(panel, dialog, boxes[2], rows, layout);
  return dialog;
}

// Differs from the message dialog only in the object's name, which is what DialogWatch listeners
// use to tell the two apart.
ModalMessage* BuildPrizeDialog(platform::SceneObject* layer, const DialogLayout& layout) {
  return BuildCaptionMessageOK(layer, "PrizeDialog", layout);
}

namespace {

// Works for a Dialog that has the _message and _buttonText fields and whose pointer converts to
// ModalNotEnoughRuby, which the click handler needs.
template <typename Dialog>
Dialog* BuildNotEnough(platform::SceneObject* layer, const char* name, const char* message, const char* button,
                       const DialogLayout& layout) {
  const std::vector<DialogLayout::Row> rows{{layout.messageHeight, 0}, {layout.buttonHeight, 1}};
  const auto boxes = layout.Arrange(rows);
  platform::SceneObject* panel = nullptr;
  auto* dialog = Frame<Dialog>(layer, name, layout, rows, panel);
  dialog->_message = Label(panel, "Message", boxes[0][0], message, layout.messageFontSize, layout.text, layout);
  auto* ok = Button(panel, "OKButton", boxes[1][0], button, layout);
  dialog->_buttonText = ok->FindChild("Text")->GetComponent<TextLabel>();
  // The type is given explicitly because the handler belongs to ModalNotEnoughRuby. For the ticket
  // dialog, deduction would get one type from the dialog and another from the handler, and would
  // not compile.
  OnClick<ModalNotEnoughRuby>(ok, dialog, &ModalNotEnoughRuby::OnOK);
  return dialog;
}

}  // namespace

ModalNotEnoughRuby* BuildNotEnoughRubyDialog(platform::SceneObject* layer, const DialogLayout& layout) {
  return BuildNotEnough<ModalNotEnoughRuby>(layer, "NotEnoughRubyDialog", "MS_NOT_ENOUGH_RUBY", "BUTTON_GET_RUBY",
                                            layout);
}

ModalNotEnoughTicket* BuildNotEnoughTicketDialog(platform::SceneObject* layer, const DialogLayout& layout) {
  return BuildNotEnough<ModalNotEnoughTicket>(layer, "NotEnoughTicketDialog", "GET_TICKET_NOW",
                                              "BUTTON_GET_TICKET", layout);
}

ModalAd* BuildAdDialog(platform::SceneObject* layer, const DialogLayout& layout) {
  const std::vector<DialogLayout::Row> rows{{layout.adFrameHeight, 0}, {layout.buttonHeight, 2}};
  const auto boxes = layout.Arrange(rows);
  platform::SceneObject* panel = nullptr;
  auto* dialog = Frame<ModalAd>(layer, "AdDialog", layout, rows, panel);
  platform::SceneObject* frame = Child(panel, "Frame", boxes[0][0]);
  // The dialog keeps the frame's rect apart from the picture: the frame holds the space the layout
  // reserved, while the picture inside it can change size.
  dialog->_rect = platform::RectOf(frame);
  // The picture is centred in the frame; FitImage sizes it.
  dialog->_image = Child(frame, "Picture", boxes[0][0])->AddComponent<platform::RawImage>();
  dialog->_image->raycastTarget = false;
  auto* close = Button(panel, "CloseButton", boxes[1][0], "BUTTON_CLOSE", layout);
  auto* ok = Button(panel, "OKButton", boxes[1][1], "BUTTON_OK", layout);
  // Neither label is stored in a field of the dialog, so both get their texts here, while the
  // dialog is being built.
  LocalizeButton(platform::Ref<platform::SceneObject>(close));
  LocalizeButton(platform::Ref<platform::SceneObject>(ok));
  OnClick(close, dialog, &ModalAd::OnClose);
  OnClick(ok, dialog, &ModalAd::OnOK);
  return dialog;
}

ModalInput* BuildInputDialog(platform::SceneObject* layer, const DialogLayout& layout) {
  const std::vector<DialogLayout::Row> rows{
      {layout.messageHeight / 2, 0}, {layout.fieldHeight, 0}, {layout.buttonHeight, 2}};
  const auto boxes = layout.Arrange(rows);
  platform::SceneObject* panel = nullptr;
  auto* dialog = Frame<ModalInput>(layer, "InputDialog", layout, rows, panel);
  dialog->_message = Label(panel, "Message", boxes[0][0], "", layout.messageFontSize, layout.text, layout);
  platform::SceneObject* fieldObject = Child(panel, "InputField", boxes[1][0], layout.field);
  layout.Round(fieldObject, layout.buttonRadius);
  auto* field = fieldObject->AddComponent<platform::InputField>();
  // Narrower than the field by one padding in all, so the text area stays 20 clear of each side:
  // 480 within 520.
  const Box inner{boxes[1][0].x, boxes[1][0].y, boxes[1][0].width - layout.padding, boxes[1][0].height};
  field->textComponent = Label(fieldObject, "Text", inner, "", layout.messageFontSize, layout.text, layout);
  // A thin bar at the text's insertion point while the field is focused.
  platform::SceneObject* caret = Child(field->textComponent->sceneObject(), "Caret", inner, layout.text);
  platform::UiRect* caretRect = platform::RectOf(caret);
  // Child centred the caret, so it is anchored again to the middle of the text area's left edge,
  // with its pivot on its own left side. Its horizontal position then counts from where the text
  // area begins, starting at 0. The size becomes 3 by 38.4 for a font size of 32.
  caretRect->SetAnchors({0, 0.5f}, {0, 0.5f});
  caretRect->SetPivot({0, 0.5f});
  caretRect->SetSizeDelta({3, layout.messageFontSize * 1.2f});
  caretRect->SetAnchoredPosition({0, 0});
  // The caret lies over the field, so it must not take the taps meant to focus it.
  caret->GetComponent<platform::Graphic>()->raycastTarget = false;
  caret->SetActive(false);
  field->caret = platform::Ref<platform::UiRect>(caretRect);
  dialog->_inputField = field;
  AnswerButtons(panel, dialog, boxes[2], rows, layout);
  return dialog;
}

ModalReview* BuildReviewDialog(platform::SceneObject* layer, const DialogLayout& layout) {
  const std::vector<DialogLayout::Row> rows{{layout.captionHeight, 0},
                                            {layout.messageHeight / 2, 0},
                                            {layout.starSize, 0},
                                            {layout.buttonHeight, 2}};
  const auto boxes = layout.Arrange(rows);
  platform::SceneObject* panel = nullptr;
  auto* dialog = Frame<ModalReview>(layer, "ReviewDialog", layout, rows, panel);
  dialog->_caption = Label(panel, "Caption", boxes[0][0], "REVIEW_TITLE", layout.captionFontSize, layout.text, layout);
  dialog->_message = Label(panel, "Message", boxes[1][0], "REVIEW_MESSAGE", layout.messageFontSize, layout.text, layout);
  const Box row = boxes[2][0];
  // A star count of zero or less still builds one star.
  const int n = std::max(layout.starCount, 1);
  const float pitch = layout.starSize + layout.buttonGap;
  // Centres the run of stars on the row. Five stars of 80 with gaps of 24 have a pitch of 104, so
  // the first is at 0 - 104 * 4 / 2 = -208 and the last at 208. Nothing shrinks them to fit: five
  // span 496 of the 520 inside the padding, while six would span 600.
  const float first = row.x - pitch * static_cast<float>(n - 1) / 2;
  // One drawing each, shared by every star: an outline while unlit, a filled
  // star over it while lit.
  const auto outline = StarArt::Outline();
  const auto filled = StarArt::Filled();
  for (int i = 0; i < n; ++i) {
    const Box box{first + pitch * static_cast<float>(i), row.y, layout.starSize, layout.starSize};
    platform::SceneObject* star = Child(panel, ("Star" + std::to_string(i)).c_str(), box, layout.star);
    auto* toggle = star->AddComponent<platform::Toggle>();
    auto* unlit = star->GetComponent<platform::UiImage>();
    unlit->SetSprite(outline);
    unlit->SetPreserveAspect(true);
    // The lit mark has the star's own box and is its child, so it lies exactly over the outline.
    platform::SceneObject* mark = Child(star, "Lit", box, layout.starLit);
    auto* lit = mark->GetComponent<platform::UiImage>();
    lit->SetSprite(filled);
    lit->SetPreserveAspect(true);
    lit->raycastTarget = false;
    // The toggle controls the filled star and leaves the outline alone, so an unlit star still
    // shows its shape.
    toggle->graphic = lit;
    // Added from left to right, so an index in _stars matches the number in the object's name and
    // position 0 is the leftmost star.
    dialog->_stars.emplace_back(toggle);
  }
  // The button row is index 3 here because the stars take a row of their own; later goes on the
  // left and submit on the right.
  auto* cancel = Button(panel, "CancelButton", boxes[3][0], "BUTTON_LATER", layout);
  auto* submit = Button(panel, "SubmitButton", boxes[3][1], "BUTTON_SUBMIT", layout);
  dialog->_cancelText = cancel->FindChild("Text")->GetComponent<TextLabel>();
  dialog->_submitText = submit->FindChild("Text")->GetComponent<TextLabel>();
  OnClick(cancel, dialog, &ModalReview::OnClose);
  OnClick(submit, dialog, &ModalReview::OnOK);
  return dialog;
}

}  // namespace kestrova::player::ui
