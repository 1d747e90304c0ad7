#pragma once
// The in-game UI built from its default layout on a 720x1280 screen, laid
// out once, measuring text with the fixed font (every character of a size-s
// label advances s/2 pixels).

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/canvas.h"
#include "platform/text/font.h"
#include "platform/core/screen.h"
#include "platform/core/world.h"
#include "story_ui/game_text_ui.h"
#include "story_ui/game_ui_layout.h"
#include "story_ui/game_ui_view.h"
#include "platform/ui/text.h"

namespace kestrova::player::ui::testing {

class GameUITest : public ::testing::Test {
 protected:
  GameUITest() {
    platform::Screen::SetSize(720, 1280);
    GameTextUI::speakerMinWidth = 0;
    GameUILayout layout;
    layout.font = font;
    view = BuildGameUI(layout);
    platform::Canvas::UpdateCanvasesNow();
  }

  GameTextUI& box() { return *view->_textBox; }

  std::shared_ptr<platform::FixedFont> font = std::make_shared<platform::FixedFont>();
  platform::World world;
  GameUIView* view = nullptr;
};

}  // namespace kestrova::player::ui::testing
