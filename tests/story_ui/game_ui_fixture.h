#pragma once
// The in-game UI built from its default layout on a 720x1280 screen, laid
// out once, measuring text with fixed metrics (every character of a size-s
// label advances s/2 pixels).

#include <gtest/gtest.h>

#include <memory>

#include "platform/canvas.h"
#include "platform/font_metrics.h"
#include "platform/screen.h"
#include "platform/world.h"
#include "story_ui/game_text_ui.h"
#include "story_ui/game_ui_layout.h"
#include "story_ui/game_ui_view.h"
#include "story_ui/ui_label.h"

namespace kestrova::player::ui::testing {

class GameUITest : public ::testing::Test {
 protected:
  GameUITest() {
    platform::Screen::SetSize(720, 1280);
    UiLabel::SetDefaultMetrics(&metrics);
    GameTextUI::speakerMinWidth = 0;
    view = BuildGameUI();
    platform::Canvas::UpdateCanvasesNow();
  }
  ~GameUITest() override { UiLabel::SetDefaultMetrics(nullptr); }

  GameTextUI& box() { return *view->_textBox; }

  platform::FixedFontMetrics metrics;
  platform::World world;
  GameUIView* view = nullptr;
};

}  // namespace kestrova::player::ui::testing
