// Every text key the app's layouts and dialogs put on screen has a text in the
// app's built-in table, so a server whose table lacks one never shows the key.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/app_controller.h"
#include "app/menu_layout.h"
#include "app/screen_check.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"
#include "services/localized_text.h"
#include "shop/game_modal_ui.h"
#include "shop/jackpot_art.h"
#include "shop/jackpot_layout.h"
#include "story_ui/game_ui_layout.h"
#include "story_ui/game_ui_view.h"

namespace kestrova::player {
namespace {

TEST(LayoutTexts, EveryKeyTheLayoutsNameHasABuiltInText) {
  platform::Log::SetConsoleEnabled(false);
  platform::Screen::SetSize(720, 1280);
  LocalizedText::Reset();  // no table: each label keeps its key
  platform::World world;
  platform::SceneObject* canvas = platform::SceneObject::Create("Canvas");
  ui::BuildMenus(canvas);
  ui::BuildLoadingScreen(canvas);
  ui::BuildGameModal(ui::BuildGameUI());
  lisquet::JackpotParts parts;
  parts.symbols = lisquet::JackpotArt::Symbols(16);
  parts.names = lisquet::JackpotArt::IconNames();
  lisquet::BuildJackpot(nullptr, parts);

  std::set<std::string> keys;
  for (platform::SceneObject* root : world.roots())
    for (platform::Text* text : root->GetComponentsInChildren<platform::Text>(true))
      if (KeyShaped(text->text())) keys.insert(text->text());
  // The walk reaches the shop, the dialogs and the minigame.
  for (const char* seen : {"SHOP_TITLE", "SHOP_TAB_EXCHANGE", "BUTTON_EARN_POINTS", "BUTTON_OK", "JACKPOT_AVAILABLE"})
    EXPECT_TRUE(keys.count(seen)) << seen << " was not found on any layout";

  const LocalizedText::Table table = AppController::FallbackTexts();
  for (const std::string& key : keys) {
    auto it = table.find(key);
    EXPECT_TRUE(it != table.end() && it->second && !it->second->empty()) << key << " has no built-in text";
  }
  LocalizedText::Reset();
}

// The end menu's buttons that take a ticket say so in the built-in texts.
TEST(LayoutTexts, ChapterEndButtonsThatCostATicketSaySo) {
  const LocalizedText::Table table = AppController::FallbackTexts();
  for (const char* key : {"BUTTON_CONTINUE", "BUTTON_RESTART_TICKET"}) {
    auto it = table.find(key);
    ASSERT_TRUE(it != table.end() && it->second) << key;
    EXPECT_NE(it->second->find("1 ticket"), std::string::npos) << key << ": " << *it->second;
  }
}

}  // namespace
}  // namespace kestrova::player
