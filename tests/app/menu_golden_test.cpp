// The main screens drawn headless with the real fonts and compared with
// committed pictures (tests/fixtures/app/golden/<name>.png; KESTROVA_UPDATE_GOLDEN=1
// rewrites them): the main menu, the season list with four seasons (the
// second marked), the combined settings panel, the loading view mid-download
// and the shop on each of its tabs with a refill countdown running.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/menu_controller.h"
#include "app/menu_layout.h"
#include "app/screen_check.h"
#include "platform/core/application.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/core/clock.h"
#include "platform/text/font.h"
#include "platform/gfx/golden_image.h"
#include "platform/core/log.h"
#include "platform/gfx/texture.h"
#include "platform/core/world.h"
#include "platform/core/screen.h"
#include "platform/ui/ui_rect.h"
#include "app/menu_ui.h"
#include "services/localized_text.h"
#include "tests/app/headless_screen.h"
#include "tests/support/golden_font.h"

namespace kestrova::player::ui {
namespace {

const std::string kGoldens = std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/app/golden/";

// A two-colour picture for a season tile.
std::shared_ptr<platform::Texture> Cover(platform::Color32 a, platform::Color32 b) {
  auto texture = platform::Texture2D::Create(60, 26);
  std::vector<platform::Color32> pixels(60 * 26);
  for (int y = 0; y < 26; ++y) {
    // Rows are stored one after another, 60 pixels each: x 29 is the last pixel of a and x 30 the
    // first of b.
    for (int x = 0; x < 60; ++x) pixels[static_cast<size_t>(y * 60 + x)] = x < 30 ? a : b;
  }
  EXPECT_TRUE(texture->SetPixels32(pixels));
  EXPECT_TRUE(texture->Apply(false, false));
  return texture;
}

// Builds the screen under the canvas and opens it; runs once more after the first frame.
using Opener = std::function<std::function<void()>(platform::SceneObject* canvas, const MenuLayout& layout)>;

// The screen as drawn on the 360x640 screen after `frames` frames; empty
// (with `skipped` saying why) without headless GL or the fonts.
platform::Image Draw(const Opener& open, std::string& skipped, int frames = 2,
                     std::vector<std::string>* problems = nullptr) {
  // Both checks that can end the drawing early stand before any process-wide setting is changed,
  // so an early return has nothing to undo. After them, the things that could change the picture
  // are fixed: font, texts, clock and version.
  HeadlessScreen screen(360, 640);
  if (!screen.ready()) {
    skipped = screen.skipped();
    return {};
  }
  std::shared_ptr<platform::Font> font = test_support::GoldenFont();
  if (!font) {
    skipped = "The Noto fonts are not installed";
    return {};
  }
  platform::Font::ResetDefault();
  LocalizedText::Reset();
  LocalizedText::SetI18N({{"BUTTON_RESTART_GAME", "Restart"},
                          {"BUTTON_SEASONS", "Seasons"},
                          {"BUTTON_SHOP", "Shop"},
                          {"BUTTON_SETTINGS", "Settings"},
                          {"BUTTON_MINIGAME", "Lucky slot"},
                          {"BUTTON_MORE_STORIES", "More stories"},
                          {"SELECT_SEASON", "Seasons"},
                          {"BUTTON_BACK", "Back"},
                          {"SETTING_USER_TITLE", "Settings"},
                          {"SETTING_CHANGE_NAME", "Change name"},
                          {"SETTING_LANGUAGE", "Language"},
                          {"SETTING_VOLUME", "Volume"},
                          {"SETTING_TEXT_BOX", "Text box"},
                          {"SETTING_AUTO_SPEED", "Auto speed"},
                          {"SETTING_TEXT_ANIMATION", "Animation"},
                          {"SHOP_TITLE", "Shop"},
                          {"SHOP_TAB_RUBIES", "Rubies"},
                          {"SHOP_TAB_TICKETS", "Tickets"},
                          {"SHOP_TAB_EXCHANGE", "Exchange"},
                          {"SHOP_RUBY_AMOUNT", "{0} rubies"},
                          {"SHOP_TICKET_AMOUNT", "{0} tickets"},
                          {"BUTTON_EARN_POINTS", "Earn points"},
                          {"VIDEO_AD", "Watch a video"}});
  platform::Clock::Set(std::make_shared<platform::TestClock>(1'700'000'000));
  platform::Application::Configure(platform::AppInfo{"1.2.0", "kestrova-player", false});
  MenuUI::ResetInstance();
  LoadingUI::Reset();
  platform::Image image;
  {
    auto* canvas = screen.Open(platform::Color(0.42f, 0.36f, 0.52f, 1), true);
    platform::World& world = screen.world();
    auto* scaler = canvas->AddComponent<platform::CanvasScaler>();
    scaler->uiScaleMode = platform::ScaleMode::ScaleWithScreenSize;
    // The screen is half of this in both directions, so one layout unit becomes half a pixel.
    scaler->referenceResolution = {720, 1280};
    MenuLayout layout;
    layout.style.font = font;
    layout.shop.style = layout.style;
    world.Step();  // the canvas takes the screen's size
    const std::function<void()> started = open(canvas, layout);
    world.Step();
    // Runs after the screen's first frame because that frame shows the loading view whatever was
    // asked before; hiding it during open would have no effect.
    if (started) started();
    image = platform::CaptureFrames(world, frames);
    if (problems) *problems = CheckScreen("golden");
    screen.Close();
  }
  // Puts the process-wide state back after the screen is closed, so the next drawing or test
  // starts from the defaults.
  MenuUI::ResetInstance();
  LoadingUI::Reset();
  LocalizedText::Reset();
  platform::Application::Reset();
  platform::Clock::Reset();
  platform::Font::ResetDefault();
  return image;
}

void MatchScreen(const std::string& name, const platform::Image& image) {
  platform::GoldenOptions tolerance;
  tolerance.tolerance = 8;
  // Out of 360 x 640 = 230,400 pixels, 64 may differ by more than the tolerance of 8, so anything
  // larger than edge noise still fails.
  tolerance.allowedPixels = 64;  // rasteriser rounding along edges
  const platform::Status match = platform::MatchGolden(image, kGoldens + name + ".png", tolerance);
  EXPECT_TRUE(match) << match.error();
}

// Draws once and judges the result twice: by the picture and by the screen check's list.
// GTEST_SKIP returns from this function alone, not from the test that called it, so a test has to
// make this call its last step.
void ExpectGolden(const std::string& name, const Opener& open) {
  std::string skipped;
  std::vector<std::string> problems;
  const platform::Image image = Draw(open, skipped, 2, &problems);
  if (image.empty()) GTEST_SKIP() << skipped;
  MatchScreen(name, image);
  // What the picture records passes the screen check a reader's screen gets.
  for (const std::string& problem : problems) ADD_FAILURE() << problem;
}

class MenuGolden : public ::testing::Test {
 protected:
  void SetUp() override { platform::Log::SetConsoleEnabled(false); }
  void TearDown() override { platform::Log::SetConsoleEnabled(true); }
};

TEST_F(MenuGolden, MainMenuOfAStoryWithSeveralSeasons) {
  ExpectGolden("main_menu", [](platform::SceneObject* canvas, const MenuLayout& layout) -> std::function<void()> {
    BuildMenus(canvas, layout);
    auto controller = std::make_shared<MenuController>();
    controller->SetSeasons(SeasonSelectionUI::Seasons{{{"1", "A", nullptr, nullptr}, {"2", "B", nullptr, nullptr}}});
    controller->SetMinigames(1, [] {});
    SocialUrls urls;
    urls.twitterUrl = "https://example.test/t";
    controller->SetSocialUrls(urls);
    MenuUI::Instance()->ShowMainMenu();
    // The empty callback exists for its capture: Draw keeps it until the frames are captured, and
    // with it the controller, whose shared pointer would otherwise end with this function.
    return [controller] {};
  });
}

TEST_F(MenuGolden, SeasonListWithTheSecondSeasonMarked) {
  ExpectGolden("season_selection", [](platform::SceneObject* canvas, const MenuLayout& layout) -> std::function<void()> {
    MenuUI* menu = BuildMenus(canvas, layout);
    SeasonSelectionUI::Seasons seasons;
    // Seasons is an optional list, and it has to be given a value before push_back can reach into
    // it.
    seasons.emplace();
    seasons->push_back({"1", "First love", Cover({240, 120, 150, 255}, {250, 210, 90, 255}), nullptr});
    seasons->push_back({"2", "The long summer", Cover({80, 150, 220, 255}, {250, 250, 250, 255}), nullptr});
    // An entry with no title and no cover, so the picture also records how the list draws a bare
    // season.
    seasons->push_back({"3", std::string(), nullptr, nullptr});
    seasons->push_back({"4", "Coda", Cover({90, 200, 120, 255}, {30, 60, 40, 255}), nullptr});
    // Matched against the first field of the seasons, so "2" marks The long summer. It is set
    // before the list arrives.
    menu->SetCurrentEpisode(std::string("2"));
    menu->ShowMainMenu();
    menu->ShowSeasonSelection(true);
    menu->SetTickets(3);
    menu->SetTicketCounterVisible(true);  // as over a chapter's end
    menu->SetSeasons(seasons);
    return nullptr;
  });
}

TEST_F(MenuGolden, CombinedSettingsPanel) {
  ExpectGolden("settings", [](platform::SceneObject* canvas, const MenuLayout& layout) -> std::function<void()> {
    MenuUI* menu = BuildMenus(canvas, layout);
    menu->SetSlider(GameSettingsUI::SliderID::MainVolume, 0.8f, nullptr);
    menu->SetSlider(GameSettingsUI::SliderID::TextBackgroundAlpha, 0.6f, nullptr);
    menu->SetSlider(GameSettingsUI::SliderID::AutoModeSpeed, 0.25f, nullptr);
    menu->SetToggle(true, nullptr);
    menu->SetUserID("12345");
    menu->ShowGeneralSettings();
    return nullptr;
  });
}

TEST_F(MenuGolden, LoadingViewMidDownload) {
  ExpectGolden("loading", [](platform::SceneObject* canvas, const MenuLayout& layout) -> std::function<void()> {
    BuildLoadingScreen(canvas, layout);
    return [] {
      // 0.4 is 4096 / 10240, so bar and size text agree; the text reads 4MB / 10MB, as the sizes
      // are divided by 1024.
      LoadingUI::SetProgress(0.4f);
      LoadingUI::SetDataSize(4096, 10240);
    };
  });
}

// As over a paid choice: both balances in the header strip, the menu button
// at its right end and the video button under it, none drawn over another.
TEST_F(MenuGolden, BarButtonsKeepClearOfBothBalances) {
  std::string skipped;
  // Calls Draw itself and passes no problem list, so this screen is compared with its picture but
  // not put through the screen check.
  const platform::Image image = Draw(
      [](platform::SceneObject* canvas, const MenuLayout& layout) -> std::function<void()> {
        MenuUI* menu = BuildMenus(canvas, layout);
        menu->SetButtonsVisible(true);
        menu->SetVideoAdAction([] {});
        menu->SetVideoAdTimer(0);
        menu->SetRubies(120);
        menu->SetRubyCounterVisible(true);
        menu->SetTickets(11);
        menu->SetTicketCounterVisible(true);
        return nullptr;
      },
      skipped);
  if (image.empty()) GTEST_SKIP() << skipped;
  MatchScreen("bar_and_balances", image);
}

// The same, by the rects: the balances, the refill countdown and the bar's
// buttons each have their own place on the screen.
TEST(MenuBar, BarButtonsAndBalancesDoNotOverlap) {
  // Works on rects alone, with no drawing, so it runs where headless GL or the fonts are missing
  // and the picture tests skip.
  platform::Screen::SetSize(720, 1280);
  platform::World world;
  platform::SceneObject* canvas = platform::SceneObject::Create("Canvas");
  canvas->AddComponent<platform::Canvas>();
  MenuUI* menu = BuildMenus(canvas, MenuLayout::Default());
  menu->SetButtonsVisible(true);
  menu->SetVideoAdAction([] {});
  menu->SetRubyCounterVisible(true);
  menu->SetTicketCounterVisible(true);
  // Lays the canvas out at once; without it the rects would be read before the layout has given
  // them their places.
  platform::Canvas::UpdateCanvasesNow();
  struct Part {
    const char* name;
    platform::SceneObject* object;
  } parts[] = {{"rubies", menu->_shopHeader->_rubyRect.get()},
               {"tickets", menu->_shopHeader->_ticket->sceneObject()},
               {"refill", menu->_shopHeader->_counter->sceneObject()},
               {"menu button", menu->_buttons->FindChild("Menu")},
               {"video button", menu->_videoBtn->sceneObject()}};
  const auto area = [](platform::SceneObject* o) {
    glm::vec3 c[4];
    platform::RectOf(o)->GetWorldCorners(c);
    // Corners 0 and 2 are opposite ones, lower left and upper right, which is enough for a rect
    // that is not rotated.
    return std::make_pair(glm::vec2(c[0]), glm::vec2(c[2]));
  };
  for (size_t i = 0; i < std::size(parts); ++i) {
    ASSERT_NE(parts[i].object, nullptr) << parts[i].name;
    for (size_t j = i + 1; j < std::size(parts); ++j) {
      const auto [alo, ahi] = area(parts[i].object);
      const auto [blo, bhi] = area(parts[j].object);
      // Two spans overlap when the smaller end lies beyond the larger start, here on both axes.
      // The comparison is strict, so parts that just touch pass: an end at 100 and a start at 100
      // give 100 > 100, false.
      const bool overlap = std::min(ahi.x, bhi.x) > std::max(alo.x, blo.x) && std::min(ahi.y, bhi.y) > std::max(alo.y, blo.y);
      EXPECT_FALSE(overlap) << parts[i].name << " and " << parts[j].name << " share pixels";
    }
  }
}

// The busy indicator over the main menu: the lit spoke starts at the top and
// moves on clockwise by one spoke each 0.1 s (three 1/30 s frames).
TEST_F(MenuGolden, BusyIndicatorTurns) {
  const Opener open = [](platform::SceneObject* canvas, const MenuLayout& layout) -> std::function<void()> {
    BuildMenus(canvas, layout);
    MenuUI::Instance()->ShowMainMenu();
    BuildLoadingScreen(canvas, layout);
    return [] {
      // The busy indicator shows only while the loading view is hidden, so both calls are needed.
      LoadingUI::SetVisible(false);
      LoadingUI::SetHudVisible(true);
    };
  };
  const MenuLayout layout;
  // The spokes' middles on the 360x640 screen, clockwise from the top.
  const float radius = (layout.busySize / 2 - layout.busyInset - layout.busySpokeLength / 2) / 2;
  // Finds the lit spoke as the one whose colour differs most from the screen's middle, which lies
  // between the spokes and so shows the background. Differences of the three colour channels are
  // summed. On a tie the first spoke stays, as the comparison is strict.
  auto litSpoke = [&](const platform::Image& image) {
    const platform::Color32 background = image.At(180, 320);
    int lit = -1, strongest = -1;
    for (int i = 0; i < layout.busySpokes; ++i) {
      // Sine for x and cosine for y put spoke 0 at the top and go clockwise: with 8 spokes, i = 2
      // is a quarter turn, x = 180 + radius and y = 320, to the right of the middle.
      const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(layout.busySpokes);
      const int x = static_cast<int>(std::lround(180 + radius * std::sin(angle)));
      const int y = static_cast<int>(std::lround(320 + radius * std::cos(angle)));  // rows bottom first
      const platform::Color32 p = image.At(x, y);
      const int strength = std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b);
      // Unlit spokes must stand out as well, so a spoke that is not drawn fails here instead of
      // just losing the comparison.
      EXPECT_GT(strength, 20) << "spoke " << i << " shows";
      if (strength > strongest) {
        strongest = strength;
        lit = i;
      }
    }
    return lit;
  };
  struct Case {
    int frames;
    // The lit spoke is the frame count divided by three, without the rest, and wrapped at 8: 2
    // gives 0, 6 gives 2, and 26 gives 8, which is 0 again.
    int lit;
  } cases[] = {{2, 0}, {6, 2}, {26, 0}};  // 26 frames: 8 spokes on, round to the top again
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    std::string skipped;
    const platform::Image image = Draw(open, skipped, c.frames);
    if (image.empty()) GTEST_SKIP() << skipped;
    if (c.frames == 2) MatchScreen("busy_indicator", image);
    EXPECT_EQ(litSpoke(image), c.lit);
  }
}

// The app controller's entries: store products on the first two tabs (one
// featured), exchange offers priced in points and rubies.
ShopEntries SampleShop() {
  // A no-break space keeps the number and its unit on one line when the price wraps.
  const std::string nbsp = "\u00a0";
  return std::make_shared<std::vector<ShopEntry>>(std::vector<ShopEntry>{
      {ShopTab::Rubies, ShopCurrency::Ruby, "0.99 EUR", 10, false, [] {}},
      {ShopTab::Rubies, ShopCurrency::Ruby, "4.99 EUR", 60, true, [] {}},
      {ShopTab::Rubies, ShopCurrency::Ruby, "9.99 EUR", 130, false, [] {}},
      {ShopTab::Tickets, ShopCurrency::Ticket, "0.99 EUR", 3, false, [] {}},
      {ShopTab::Tickets, ShopCurrency::Ticket, "2.99 EUR", 10, false, [] {}},
      {ShopTab::Exchange, ShopCurrency::Ruby, "50" + nbsp + "pt", 5, false, [] {}},
      {ShopTab::Exchange, ShopCurrency::Ticket, "2" + nbsp + "ruby", 1, false, [] {}},
  });
}

class ShopGolden : public MenuGolden, public ::testing::WithParamInterface<ShopTab> {};

TEST_P(ShopGolden, TabWithARefillCountdown) {
  const ShopTab tab = GetParam();
  const char* names[] = {"shop_rubies", "shop_tickets", "shop_exchange"};
  // The tab's number picks the picture, so names must follow the order of the ShopTab values;
  // reordering the enum would compare a tab with another tab's picture.
  ExpectGolden(names[static_cast<int>(tab)],
               [tab](platform::SceneObject* canvas, const MenuLayout& layout) -> std::function<void()> {
                 MenuUI* menu = BuildMenus(canvas, layout);
                 menu->SetRubies(42);
                 menu->SetTickets(3);
                 menu->SetEarnPoints(1234);
                 menu->SetShopEntries(SampleShop(), [] {});
                 menu->ShowShop(tab);
                 // Set after the first frame through the static instance, as menu is local to the
                 // opener. 3725 = 3600 + 2 * 60 + 5.
                 return [] { MenuUI::Instance()->SetRefillCountdown(3725); };  // 01:02:05
               });
}

INSTANTIATE_TEST_SUITE_P(EveryTab, ShopGolden, ::testing::Values(ShopTab::Rubies, ShopTab::Tickets, ShopTab::Exchange));

}  // namespace
}  // namespace kestrova::player::ui
