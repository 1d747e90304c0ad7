#pragma once
// The dialogs' layout on the portrait reference canvas: every size and gap a
// designer may want to change lives in DialogLayout, and the Build functions
// make the dialog objects (dimmed backdrop, centred panel, texts, buttons)
// under a dialog layer's root with their scene fields wired.
//
// Boxes are in reference pixels, origin at the canvas centre, y up; each
// object gets a UI rect centred on its parent's, and an image when filled.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/color.h"
#include "platform/ui/icon_art.h"
#include "platform/ui/palette.h"
#include "platform/text/font.h"
#include "platform/core/scene_object.h"
#include "dialogs/text_label.h"

namespace kestrova::player::ui {

class ModalMessage;
class ModalConfirm;
class ModalChapterEnd;
class ModalGameEnd;
class ModalList;
class ModalNotEnoughRuby;
class ModalNotEnoughTicket;
class ModalAd;
class ModalInput;
class ModalReview;

struct Box {
  float x = 0, y = 0;  // centre
  float width = 0, height = 0;
  float left() const { return x - width / 2; }
  float right() const { return x + width / 2; }
  float top() const { return y + height / 2; }
  float bottom() const { return y - height / 2; }
};

struct DialogLayout {
  float canvasWidth = 720;
  float canvasHeight = 1280;
  platform::Color backdrop = platform::palette::kScrim;  // dims the story or menu below
  platform::Color panel = platform::palette::kPaper;
  platform::Color button = platform::palette::kAccent;
  platform::Color text = platform::palette::kInk;
  platform::Color buttonText = platform::palette::kOnDark;
  std::shared_ptr<platform::Font> font;  // null: the default font

  float panelWidth = 600;
  float padding = 40;        // panel edge to its content
  float gap = 24;            // between stacked rows
  float captionHeight = 64;
  float captionFontSize = 40;
  float messageHeight = 240;
  float messageFontSize = 32;
  float buttonHeight = 96;
  float buttonFontSize = 34;
  float buttonGap = 24;      // between buttons of one row
  float listHeight = 300;    // the list dialog's options
  float adFrameHeight = 420; // the ad dialog's picture frame
  float fieldHeight = 88;    // the input dialog's text field
  platform::Color field = platform::palette::kPaperShade;
  int starCount = 5;         // the review dialog's stars
  float starSize = 80;
  platform::Color star = platform::palette::kInkMuted;  // an unlit star's outline
  platform::Color starLit = platform::palette::kGold;
  // Corner radii of panels and of buttons and fields, drawn by roundCorners
  // (the app gives its rounded-corner component); without it corners are square.
  float panelRadius = 28;
  float buttonRadius = 16;
  std::function<void(platform::SceneObject*, float radius)> roundCorners;
  // Rounds `object`'s image when roundCorners is set.
  void Round(platform::SceneObject* object, float radius) const {
    if (roundCorners && object) roundCorners(object, radius);
  }

  static const DialogLayout& Default();

  // Rows top to bottom (height each, button count for button rows); the panel
  // fits them and is centred on the canvas. Returns the boxes row by row.
  struct Row {
    float height;
    int buttons;  // 0: one full-width text row
  };
  Box PanelFor(const std::vector<Row>& rows) const;
  std::vector<std::vector<Box>> Arrange(const std::vector<Row>& rows) const;
};

// The builders' parts, for other screens drawn in the same style: an object
// with a centred rect (and an image when filled), a text label, and a
// filled button with a "Text" label child, its corners rounded.
platform::SceneObject* LayoutChild(platform::SceneObject* parent, const char* name, const Box& box,
                                   platform::Color fill = platform::Color::Clear());
TextLabel* LayoutLabel(platform::SceneObject* parent, const char* name, const Box& box, const std::string& text,
                       float fontSize, platform::Color color, const DialogLayout& layout);
platform::SceneObject* LayoutButton(platform::SceneObject* parent, const char* name, const Box& box, const char* key,
                                    const DialogLayout& layout);
// Draws `icon` over a button made by LayoutButton in place of its one-sign
// label, which stays as the button's name for taps by words but is not drawn.
void LayoutGlyph(platform::SceneObject* button, const Box& box, platform::Icon icon, platform::Color color);

ModalMessage* BuildMessageDialog(platform::SceneObject* layer, const DialogLayout& layout = DialogLayout::Default());
ModalConfirm* BuildConfirmDialog(platform::SceneObject* layer, const DialogLayout& layout = DialogLayout::Default());
ModalChapterEnd* BuildChapterEndDialog(platform::SceneObject* layer,
                                       const DialogLayout& layout = DialogLayout::Default());
ModalGameEnd* BuildGameEndDialog(platform::SceneObject* layer, const DialogLayout& layout = DialogLayout::Default());
ModalList* BuildListDialog(platform::SceneObject* layer, const DialogLayout& layout = DialogLayout::Default());
ModalMessage* BuildPrizeDialog(platform::SceneObject* layer, const DialogLayout& layout = DialogLayout::Default());
ModalNotEnoughRuby* BuildNotEnoughRubyDialog(platform::SceneObject* layer,
                                             const DialogLayout& layout = DialogLayout::Default());
ModalNotEnoughTicket* BuildNotEnoughTicketDialog(platform::SceneObject* layer,
                                                 const DialogLayout& layout = DialogLayout::Default());
ModalAd* BuildAdDialog(platform::SceneObject* layer, const DialogLayout& layout = DialogLayout::Default());
ModalInput* BuildInputDialog(platform::SceneObject* layer, const DialogLayout& layout = DialogLayout::Default());
ModalReview* BuildReviewDialog(platform::SceneObject* layer, const DialogLayout& layout = DialogLayout::Default());

}  // namespace kestrova::player::ui
