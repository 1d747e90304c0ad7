#pragma once
// The in-game UI's look on the portrait 720x1280 reference canvas, in one
// place: every size, gap, colour and font size a designer may change is in
// GameUILayout, and BuildGameUI makes the whole tree from it (canvas and
// scaler, text box at the bottom, choice list in the middle, the full-screen
// backlog, and an empty dialog layer on top for the dialog stack).
//
// Sizes are reference pixels; the canvas scales them to the screen.

#include <memory>

#include <glm/vec2.hpp>

#include "platform/core/color.h"
#include "platform/text/font.h"
#include "platform/ui/layout_element.h"
#include "platform/core/scene_object.h"

namespace kestrova::player::ui {

class GameUIView;

struct GameUILayout {
  std::shared_ptr<platform::Font> font;  // null: the default font
  glm::vec2 reference{720, 1280};
  float matchWidthOrHeight = 0.5f;
  int sortingOrder = 100;  // above the story's scene canvases

  // Text box: across the bottom.
  float boxMargin = 16;  // screen edges to the box
  float boxBottom = 24;
  float boxHeight = 300;
  float boxPadding = 32;  // box edge to its text
  platform::Color boxColor{0.10f, 0.08f, 0.16f, 0.88f};
  platform::Color textColor{1, 1, 1, 1};
  int textFontSize = 30;
  int jpCharsPerLine = 18;

  // Speaker plate: over the box's top-left edge; it grows at most up to the
  // buttons above the box's right end.
  float speakerHeight = 60;
  float speakerMinWidth = 180;  // the plate's design (least) width
  float speakerPadding = 24;    // each side of the name
  int speakerFontSize = 30;     // best-fit maximum
  int speakerMinFontSize = 16;
  platform::Color speakerColor{0.91f, 0.36f, 0.52f, 1};
  platform::Color speakerTextColor{1, 1, 1, 1};

  // Ready icon in the box's lower-right corner; buttons above the box's right end.
  float readyIconSize = 26;
  platform::Color readyIconColor{1, 0.85f, 0.35f, 1};
  float buttonWidth = 110;
  float buttonHeight = 52;
  float buttonGap = 12;
  int buttonFontSize = 24;
  platform::Color buttonColor{0.22f, 0.19f, 0.30f, 0.92f};
  platform::Color buttonOnColor{0.91f, 0.36f, 0.52f, 1};

  // Choice list: centred.
  float choiceWidth = 600;
  float choiceHeight = 96;
  float choiceGap = 24;
  float choiceCentreY = 700;  // from the bottom
  int choiceFontSize = 30;
  platform::Color choiceColor{1, 1, 1, 0.94f};
  platform::Color choiceTextColor{0.16f, 0.12f, 0.22f, 1};
  platform::Color premiumColor{0.98f, 0.86f, 0.93f, 0.96f};
  float priceWidth = 120;  // the price badge at the premium option's right end
  platform::Color priceColor{0.80f, 0.10f, 0.30f, 1};
  platform::Color priceTextColor{1, 1, 1, 1};
  float rubyMarkSize = 20;  // the ruby before the price: a gem-cut square
  platform::Color rubyMarkColor{1.0f, 0.78f, 0.86f, 1};

  // Backlog: full screen.
  platform::Color backlogColor{0.07f, 0.06f, 0.11f, 1};
  float backlogBarHeight = 100;
  float backlogTopInset = 192;  // the app's bar and balances strip over the story keep this band
  float backlogPadding = 32;
  float rowHeight = 48;
  int rowFontSize = 30;  // best-fit maximum; the view shrinks every row to the common fit
  int rowMinFontSize = 14;
  platform::Color rowTextColor{0.94f, 0.92f, 0.97f, 1};
  float scrollbarWidth = 12;
  platform::Color scrollbarColor{1, 1, 1, 0.08f};
  platform::Color scrollbarHandleColor{1, 1, 1, 0.45f};

  static const GameUILayout& Default();
};

// Makes the in-game UI at the scene top (it becomes GameUIView::instance).
// The dialog layer is the root's child "GameModal", left empty.
GameUIView* BuildGameUI(const GameUILayout& layout = GameUILayout::Default());

// Stacks its active children top to bottom, centred, with a gap between them.
class VerticalStack : public platform::Behaviour, public platform::LayoutController {
 public:
  float spacing = 0;
  void SetLayout() override;
};

}  // namespace kestrova::player::ui
