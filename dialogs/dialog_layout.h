#pragma once
// The dialogs' layout on the portrait reference canvas: every size and gap a
// designer may want to change lives in DialogLayout, and the Build functions
// make the dialog objects (dimmed backdrop, centred panel, texts, buttons)
// under a dialog layer's root with their scene fields wired.
//
// Boxes are in reference pixels, origin at the canvas centre, y up; each
// object gets a UI rect centred on its parent's, and an image when filled.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/color.h"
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
  platform::Color backdrop{0.0f, 0.0f, 0.0f, 0.6f};  // dims the story or menu below
  platform::Color panel{1.0f, 1.0f, 1.0f, 1.0f};
  platform::Color button{0.91f, 0.36f, 0.52f, 1.0f};
  platform::Color text{0.16f, 0.12f, 0.22f, 1.0f};
  platform::Color buttonText{1.0f, 1.0f, 1.0f, 1.0f};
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
  platform::Color field{0.94f, 0.93f, 0.96f, 1.0f};
  int starCount = 5;         // the review dialog's stars
  float starSize = 80;
  platform::Color star{0.66f, 0.64f, 0.72f, 1.0f};  // an unlit star's outline
  platform::Color starLit{0.98f, 0.74f, 0.18f, 1.0f};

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
// filled button with a "Text" label child.
platform::SceneObject* LayoutChild(platform::SceneObject* parent, const char* name, const Box& box,
                                   platform::Color fill = platform::Color::Clear());
TextLabel* LayoutLabel(platform::SceneObject* parent, const char* name, const Box& box, const std::string& text,
                       float fontSize, platform::Color color, const DialogLayout& layout);
platform::SceneObject* LayoutButton(platform::SceneObject* parent, const char* name, const Box& box, const char* key,
                                    const DialogLayout& layout);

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
