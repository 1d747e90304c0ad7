#pragma once
// The in-game UI's look on the portrait 720x1280 reference canvas, in one
// place: every size, gap, colour and font size a designer may change is in
// GameUILayout, and BuildGameUI makes the whole tree from it (canvas and
// scaler, text box at the bottom, choice list in the middle, the full-screen
// backlog, and an empty dialog layer on top for the dialog stack).
//
// Sizes are reference pixels; the canvas scales them to the screen.

#include <functional>
#include <memory>

#include <glm/vec2.hpp>

#include "platform/core/color.h"
#include "platform/ui/palette.h"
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
  platform::Color boxColor = platform::palette::WithAlpha(platform::palette::kNight, 0.92f);
  platform::Color textColor = platform::palette::kOnDark;
  int textFontSize = 30;
  int jpCharsPerLine = 18;

  // Speaker plate: over the box's top-left edge; it grows at most up to the
  // buttons above the box's right end.
  float speakerHeight = 60;
  float speakerMinWidth = 180;  // the plate's design (least) width
  float speakerPadding = 24;    // each side of the name
  int speakerFontSize = 30;     // best-fit maximum
  int speakerMinFontSize = 16;
  platform::Color speakerColor = platform::palette::kAccent;
  platform::Color speakerTextColor = platform::palette::kOnDark;

  // Ready icon (a drawn mark pointing on) in the box's lower-right corner;
  // buttons above the box's right end.
  float readyIconSize = 26;
  platform::Color readyIconColor = platform::palette::kGold;
  float buttonWidth = 110;
  float buttonHeight = 52;
  float buttonGap = 12;
  int buttonFontSize = 24;
  platform::Color buttonColor = platform::palette::WithAlpha(platform::palette::kNightRaised, 0.94f);
  platform::Color buttonOnColor = platform::palette::kAccent;

  // Choice list: centred.
  float choiceWidth = 600;
  float choiceHeight = 96;
  float choiceGap = 24;
  float choiceCentreY = 700;  // from the bottom
  int choiceFontSize = 30;
  platform::Color choiceColor = platform::palette::WithAlpha(platform::palette::kPaper, 0.96f);
  platform::Color choiceTextColor = platform::palette::kInk;
  platform::Color premiumColor = platform::palette::WithAlpha(platform::palette::kAccentPale, 0.96f);
  float priceWidth = 120;  // the price badge at the premium option's right end
  platform::Color priceColor = platform::palette::kAccentDeep;
  platform::Color priceTextColor = platform::palette::kOnDark;
  float rubyMarkSize = 20;  // the ruby before the price: a drawn gem in a box this size turned 45 degrees
  platform::Color rubyMarkColor = platform::palette::kAccentPale;

  // Backlog: full screen.
  platform::Color backlogColor = platform::palette::kNightDeep;
  float backlogBarHeight = 100;
  float backlogTopInset = 192;  // the app's bar and balances strip over the story keep this band
  float backlogPadding = 32;
  float rowHeight = 48;
  int rowFontSize = 30;  // best-fit maximum; the view shrinks every row to the common fit
  int rowMinFontSize = 14;
  platform::Color rowTextColor = platform::palette::kOnDarkMuted;
  float scrollbarWidth = 12;
  platform::Color scrollbarColor = platform::palette::WithAlpha(platform::palette::kOnDark, 0.08f);
  platform::Color scrollbarHandleColor = platform::palette::WithAlpha(platform::palette::kOnDark, 0.45f);

  // Corner radii of the text box, the speaker plate, buttons and options, drawn
  // by roundCorners (the app gives its rounded-corner component); without it
  // corners are square.
  float boxRadius = 24;
  float plateRadius = 14;
  std::function<void(platform::SceneObject*, float radius)> roundCorners;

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
