// The menu root and the menu controller over the built menus: which panel
// shows, where the close button and the back key lead, the header's counters,
// the main menu's buttons for one season or several, the dialog host's texts,
// the review window, the banner pick, the price check, the gained-points
// message and app links falling back to their web page.

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/app_controller.h"
#include "app/countdown_label_ui.h"
#include "app/menu_controller.h"
#include "menu_fixture.h"
#include "platform/ui/button.h"
#include "platform/core/random.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_rect.h"
#include "platform/core/routine_runner.h"
#include "dialogs/modal_confirm.h"
#include "dialogs/modal_input.h"
#include "dialogs/modal_list.h"
#include "dialogs/modal_message.h"
#include "dialogs/modal_not_enough.h"
#include "dialogs/modal_prize.h"
#include "dialogs/modal_review.h"

namespace kestrova::player::ui {
namespace {

using testing::MenuFixture;
using ID = MainMenuUI::ButtonID;

// Both kinds of call are flattened into one list of text lines, so a test checks content and order
// with a single vector comparison. A key "click" with the value "newsvk" becomes "click newsvk",
// and four stars become "review 4".
class RecordingAnalytics : public IMenuAnalytics {
 public:
  std::vector<std::string> events;
  // Values are appended in the order given, each after one space, so a key without values leaves
  // just the key.
  void TrackMetric(const std::string& key, const std::vector<std::string>& values) override {
    std::string line = key;
    for (const auto& v : values) line += " " + v;
    events.push_back(line);
  }
  void TrackReview(int32_t stars) override { events.push_back("review " + std::to_string(stars)); }
};

// Drives the menu root directly, with no controller in between. The three hooks write into one
// log, so a test sees not only that an event came but also how often and in which order.
class MenuRootTest : public ::testing::Test, public MenuFixture {
 protected:
  // The fixture base is built before this body runs, so the menu already exists when the hooks are
  // set. Tests that care about one action clear the log first.
  MenuRootTest() {
    menu->onMenuClosed = [this] { log.push_back("closed"); };
    menu->onMenuOpened = [this] { log.push_back("opened"); };
    menu->onQuit = [this] { log.push_back("quit"); };
    Step();
  }
  // Which panel shows (the first active one), or "" for none.
  std::string Panel() const {
    // Only direct children of the menu root are looked at, and the first active one ends the walk.
    // A second panel left active behind it would not show up in the result.
    platform::SceneObject* panels = menu->_menuRoot.get();
    for (int i = 0; i < panels->childCount(); ++i) {
      if (panels->child(i)->activeSelf()) return panels->child(i)->name;
    }
    return "";
  }
  std::vector<std::string> log;
};

// The first half counts three openings: the main menu, the shop, and the main menu again when the
// shop's close leads back. That step back reports no close; the only "closed" comes from the
// button that closes everything.
TEST_F(MenuRootTest, CloseLeadsBackToTheMainMenuOnlyWhenThePanelWasOpenedFromIt) {
  menu->ShowMainMenu();
  menu->OnShopRuby();
  EXPECT_EQ(Panel(), "Shop");
  EXPECT_TRUE(Shown(menu->_shopHeader.get()));
  menu->OnCloseBtn();
  EXPECT_EQ(Panel(), "MainMenu");
  menu->OnCloseAllBtn();
  EXPECT_EQ(Panel(), "");
  EXPECT_EQ(log, (std::vector<std::string>{"opened", "opened", "opened", "closed"}));
  log.clear();
  menu->OnShopTicket();  // from the story: the close ends the menus
  menu->OnCloseBtn();
  EXPECT_EQ(Panel(), "");
  // The fade has to go together with the last panel, or it would stay over the story.
  EXPECT_FALSE(menu->_fade->activeSelf());
  EXPECT_EQ(log, (std::vector<std::string>{"opened", "closed"}));
}

// Clearing the log between the two calls drops the event of the real opening. What remains shows
// that the second call switches the tab without reporting the menus as opened again.
TEST_F(MenuRootTest, ShowingTheOpenShopOnlyChangesItsTab) {
  menu->ShowShop(ShopTab::Rubies);
  log.clear();
  menu->ShowShop(ShopTab::Exchange);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(menu->_shop->currentTab(), ShopTab::Exchange);
}

// Each row sets up one state, presses the back key once and compares the panel, the events and
// whether a dialog is up. A list that must be answered cannot be left with the key, so the key
// falls through to the exit confirmation while the list stays.
TEST_F(MenuRootTest, BackKeyTakesTheFirstOfDialogMainMenuCloseAndExit) {
  struct Case {
    const char* name;
    std::function<void(MenuRootTest&)> setup;
    std::string panelAfter;
    std::vector<std::string> logAfter;
    // True where the key is expected to end in the exit confirmation. The check asks only whether
    // some dialog is open, which is enough because the dialogs are cleared before each row.
    bool confirmAfter;
  };
  const std::vector<Case> cases = {
      {"settings from the main menu", [](MenuRootTest& t) { t.menu->ShowMainMenu(); t.menu->ShowGameSettings(); },
       "MainMenu", {"opened"}, false},
      {"main menu", [](MenuRootTest& t) { t.menu->ShowMainMenu(); }, "", {"closed"}, false},
      {"nothing open", [](MenuRootTest&) {}, "", {}, true},
      {"season list that must be answered", [](MenuRootTest& t) { t.menu->ShowSeasonSelection(false); },
       "SeasonSelection", {}, true},
      {"closable season list from the story", [](MenuRootTest& t) { t.menu->ShowSeasonSelection(true); }, "",
       {"closed"}, false},
  };
  for (const Case& c : cases) {
    // The rows share one menu, so what the previous one left must go first. A confirmation still
    // open from the "nothing open" row would take the next back key for itself.
    menu->Close();
    menu->_modal->CloseAll();
    // A close from elsewhere keeps the way back to the main menu: clear it.
    menu->ShowMainMenu();
    menu->Close();
    c.setup(*this);
    // Setup opens panels and logs that too; cleared here, the log holds only what the back key
    // caused.
    log.clear();
    Back();
    EXPECT_EQ(Panel(), c.panelAfter) << c.name;
    EXPECT_EQ(log, c.logAfter) << c.name;
    EXPECT_EQ(menu->_modal->HasModals(), c.confirmAfter) << c.name;
  }
}

// With nothing open, the handler is asked before the menu does anything itself. False means the
// key was not taken, and the exit confirmation opens; true means it was, and nothing opens.
TEST_F(MenuRootTest, ExitConfirmationRunsQuitAndASecondBackClosesItInstead) {
  bool handlerAsked = false;
  menu->backHandler = [&] {
    handlerAsked = true;
    return false;
  };
  Back();
  EXPECT_TRUE(handlerAsked);
  ASSERT_EQ(menu->_modal->entries().size(), 1u);
  Back();  // closes the confirmation rather than opening another
  EXPECT_FALSE(menu->_modal->HasModals());
  Back();
  // Answering the dialog directly runs the quit hook. The log then holds "quit" alone, so opening
  // and closing the confirmation counts as neither opening nor closing the menus.
  menu->_modal->_confirm->OnOK();
  EXPECT_EQ(log, (std::vector<std::string>{"quit"}));
  menu->backHandler = [] { return true; };  // the story took the key
  Back();
  EXPECT_FALSE(menu->_modal->HasModals());
}

TEST_F(MenuRootTest, ExitConfirmationReadsAsTextWithOnlyTheBuiltInTable) {
  // The fixture's own texts are dropped first. Otherwise a key absent from the fallback table
  // could still be found in them, and the test would pass without proving anything.
  LocalizedText::Reset();
  LocalizedText::SetI18N(AppController::FallbackTexts());
  Back();
  ASSERT_TRUE(menu->_modal->HasModals());
  EXPECT_EQ(menu->_modal->_confirm->_message->text(), "Do you want to quit?");
}

// Being closable lets the list claim the back key, but only while it shows. After the close the
// key has to reach the handler; if the hidden list still claimed it, the handler would not be
// asked.
TEST_F(MenuRootTest, ClosableSeasonListNoLongerCountsOnceHidden) {
  menu->ShowSeasonSelection(true);
  EXPECT_TRUE(menu->IsOpen());
  menu->Close();
  EXPECT_FALSE(menu->IsOpen());
  bool asked = false;
  menu->backHandler = [&] {
    asked = true;
    return true;
  };
  Back();
  EXPECT_TRUE(asked);
}

// The strip shows when either reason holds, so taking one away must not hide it while the other
// remains. The steps go through a counter alone, the shop alone, and both with the shop closed
// first.
TEST_F(MenuRootTest, HeaderShowsWhileACounterIsWantedOrTheShopIsOpen) {
  ShopHeaderUI* header = menu->_shopHeader.get();
  menu->SetTicketCounterVisible(true);
  EXPECT_TRUE(Shown(header));
  EXPECT_TRUE(header->_ticketRect->activeSelf());
  menu->SetTicketCounterVisible(false);
  EXPECT_FALSE(Shown(header));
  menu->ShowShop(ShopTab::Rubies);
  // Turning the ruby counter off while the shop is open must not hide the strip, because the shop
  // is a reason of its own.
  menu->SetRubyCounterVisible(false);
  EXPECT_TRUE(Shown(header));
  // Closed with no counter wanted, the strip goes with the shop; a wanted one keeps it.
  menu->OnCloseAllBtn();
  EXPECT_FALSE(Shown(header));
  menu->SetTicketCounterVisible(true);
  menu->ShowShop(ShopTab::Tickets);
  menu->OnCloseAllBtn();
  EXPECT_TRUE(Shown(header));
  EXPECT_TRUE(header->_ticketRect->activeSelf());
}

// The action decides whether the button shows, and the badge flag cannot bring it back: the last
// call passes no action but still asks for a badge, and the button hides.
TEST_F(MenuRootTest, MainMenuButtonsHideWithoutActionAndShowTheirBadge) {
  // Looked up once and kept for the whole test, so the later checks also show that setting a
  // button changes the existing object.
  platform::SceneObject* button = menu->_mainMenu->_content->FindChild("BtnMinigame");
  int pressed = 0;
  menu->ShowMainMenu();
  menu->SetMainMenuButton(ID::Minigame, [&] { ++pressed; }, true);
  EXPECT_TRUE(button->activeSelf());
  EXPECT_TRUE(button->FindChild("Badge")->activeSelf());
  button->GetComponent<platform::Button>()->Press();
  EXPECT_EQ(pressed, 1);
  menu->SetMainMenuButton(ID::Minigame, nullptr, true);
  EXPECT_FALSE(button->activeSelf());
}

// The layout types keys into the buttons; the panel wakes with them and
// keeps them in step with the installed table.
TEST_F(MenuRootTest, MainMenuButtonLabelsShowTheTableTextAndFollowALanguageSwitch) {
  // The menu is opened and stepped before the labels are read, because they take their texts from
  // the table once the panel is awake.
  menu->ShowMainMenu();
  Step(2);
  auto label = [&](ID id) {
    platform::SceneObject* button = menu->_mainMenu->_content->FindChild(std::string("Btn") + MainMenuUI::Name(id));
    return button->GetComponentInChildren<TextLabel>(true)->text();
  };
  EXPECT_EQ(label(ID::Restart), "Restart");
  EXPECT_EQ(label(ID::Shop), "Shop");
  // The new table is installed while the menu stays open. The labels can follow only because they
  // hold on to their key, not to the text they last showed; one step is enough for them to catch
  // up.
  LocalizedText::SetI18N({{"BUTTON_RESTART_GAME", "Neu starten"}, {"BUTTON_SHOP", "Laden"}});
  Step();
  EXPECT_EQ(label(ID::Restart), "Neu starten");
  EXPECT_EQ(label(ID::Shop), "Laden");
}

// Left, bottom, right, top of an object's laid-out rect.
std::array<float, 4> Bounds(platform::SceneObject* object) {
  glm::vec3 c[4];
  platform::RectOf(object)->GetWorldCorners(c);
  return std::array<float, 4>{c[0].x, c[0].y, c[2].x, c[2].y};
}
// The comparisons are strict, so rectangles that merely touch do not overlap. With {0, 0, 10, 10}
// and {10, 0, 20, 10} the test 10 < 10 fails and the answer is false.
bool Overlap(const std::array<float, 4>& a, const std::array<float, 4>& b) {
  return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

// Opened from a chapter's end, with the ticket counter over the menus: the
// title, the close button and the list are laid out under the header.
TEST_F(MenuRootTest, SeasonListOpenedWithTheTicketCounterStaysClearOfIt) {
  // The counter is switched on before the list opens, as it would be at a chapter's end, so the
  // list has to make room for a header that is already there.
  menu->SetTicketCounterVisible(true);
  menu->ShowSeasonSelection(true);
  menu->SetSeasons(SeasonSelectionUI::Seasons{{{"1", "A", nullptr, nullptr}, {"2", "B", nullptr, nullptr}}});
  Step(2);
  platform::SceneObject* header = menu->_shopHeader->sceneObject();
  // An object that is not shown could pass the overlap checks without proving anything. That is
  // why the header, title, close button and list are each asserted active before their rectangles
  // are compared.
  ASSERT_TRUE(header->activeInHierarchy());
  SeasonSelectionUI* seasons = menu->_seasonSelection.get();
  platform::SceneObject* title = seasons->_title->sceneObject();
  ASSERT_TRUE(title->activeInHierarchy());
  EXPECT_FALSE(Overlap(Bounds(title), Bounds(header)));
  platform::SceneObject* close = seasons->_closeBtn.get();
  ASSERT_TRUE(close->activeInHierarchy());
  EXPECT_FALSE(Overlap(Bounds(close), Bounds(header)));
  platform::SceneObject* list = seasons->_content.get();
  ASSERT_TRUE(list->activeInHierarchy());
  EXPECT_FALSE(Overlap(Bounds(list), Bounds(header)));
  EXPECT_FALSE(Overlap(Bounds(list), Bounds(title)));
}

// Laid out in frames: the refill countdown sits in the header's ticket group,
// clear of the shop title, and the shop's close button is not under the header.
TEST_F(MenuRootTest, ShopTitleAndCloseButtonStayClearOfTheHeader) {
  // An empty list is still a list: the shop can open with it, and the layout is tested without any
  // entries.
  menu->SetShopEntries(std::make_shared<std::vector<ShopEntry>>(), [] {});
  menu->ShowShop(ShopTab::Tickets);
  Step();
  // 3725 seconds are 1 hour (3600), 2 minutes (120) and 5 seconds, which the label below must show
  // as "01:02:05".
  menu->SetRefillCountdown(3725);
  Step(2);
  auto box = [](platform::SceneObject* object) {
    glm::vec3 c[4];
    platform::RectOf(object)->GetWorldCorners(c);
    return std::array<float, 4>{c[0].x, c[0].y, c[2].x, c[2].y};  // left, bottom, right, top
  };
  auto overlap = [](const std::array<float, 4>& a, const std::array<float, 4>& b) {
    return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
  };
  // The header holds its counter under a more general type. If it held some other kind, the cast
  // would give null, and the assertion stops the test before the pointer is used.
  auto* countdown = dynamic_cast<CountdownLabelUI*>(menu->_shopHeader->_counter.get());
  ASSERT_NE(countdown, nullptr);
  platform::SceneObject* text = countdown->_text->sceneObject();
  ASSERT_TRUE(text->activeInHierarchy());
  EXPECT_EQ(countdown->_text->text(), "01:02:05");
  EXPECT_FALSE(overlap(box(text), box(menu->_shop->_title->sceneObject())));
  EXPECT_TRUE(text->IsChildOf(menu->_shopHeader->_ticketRect.get())) << "hides with the ticket counter";
  platform::SceneObject* close = menu->_shop->sceneObject()->FindChild("Close");
  ASSERT_NE(close, nullptr);
  EXPECT_FALSE(overlap(box(close), box(menu->_shopHeader->sceneObject())));
}

// Runs the controller on top of the same built menu. Tests act through the controller or by
// pressing real buttons, then read the result from the panels, the dialogs, the opened links and
// the recorded analytics.
class MenuControllerTest : public ::testing::Test, public MenuFixture {
 protected:
  MenuControllerTest() : controller(&analytics) {
    // Frames no longer move the clock, so time passes only where a test calls Advance. The link
    // fallback and the review weeks depend on this: stepping alone must not let a delay run out.
    clock->advanceWithFrames = false;
    controller.OnSettingsChanged = [this](lisquet::LocalUserSettings&) { ++settingsChanged; };
    Step();
  }
  // The random source is static and would outlive the test, so a scripted one is taken out again
  // before it can feed the draws of later tests.
  ~MenuControllerTest() override { platform::Random::SetSource(nullptr); }

  // Reads the button's own flag, not whether its parents show, so it also answers while the main
  // menu is closed.
  bool ButtonShown(ID id) const {
    return menu->_mainMenu->_content->FindChild(std::string("Btn") + MainMenuUI::Name(id))->activeSelf();
  }
  // A tap on the main menu, which is opened for it.
  void Press(ID id) {
    if (!menu->_mainMenu->IsVisible()) menu->ShowMainMenu();
    menu->_mainMenu->_content->FindChild(std::string("Btn") + MainMenuUI::Name(id))->GetComponent<platform::Button>()->Press();
  }
  // Reads the message dialog's text without asking whether the dialog is open, so tests that need
  // it to be showing check HasModals or press its button as well.
  std::string Message() const { return menu->_modal->_messageDialog->_message->text(); }

  // Declared before the controller because the controller is given its address: members are built
  // in this order and destroyed in reverse, so the recorder outlives its user.
  RecordingAnalytics analytics;
  MenuController controller;
  int settingsChanged = 0;
};

// No list at all counts the same as a single season. The sequence returns from two seasons to one,
// so it also shows that the buttons switch back and are not just set once.
TEST_F(MenuControllerTest, OneSeasonShowsProfileSeveralShowSeasonsAndTheCombinedSettings) {
  SeasonSelectionUI::Seasons one{{{"ep1", "One", nullptr, nullptr}}};
  SeasonSelectionUI::Seasons two{{{"ep1", "One", nullptr, nullptr}, {"ep2", "Two", nullptr, nullptr}}};
  for (const auto& [seasons, several] : std::vector<std::pair<SeasonSelectionUI::Seasons, bool>>{
           {std::nullopt, false}, {one, false}, {two, true}, {one, false}}) {
    controller.SetSeasons(seasons);
    EXPECT_EQ(ButtonShown(ID::Seasons), several);
    EXPECT_EQ(ButtonShown(ID::Profile), !several);
  }
  // The same settings button leads to a different panel depending on the season count at the time
  // of the press, not at the time the menu was built.
  controller.SetSeasons(two);
  Press(ID::Settings);
  EXPECT_TRUE(Shown(menu->_generalSettings.get()));
  controller.SetSeasons(one);
  Press(ID::Settings);
  EXPECT_TRUE(Shown(menu->_gameSettings.get()));
}

TEST_F(MenuControllerTest, SettingsSlidersWriteTheRecordAndReportIt) {
  // Set before the panel opens, since the slider takes its starting value from the record. The 0.4
  // read back below shows that direction; SetValue then tests the way from slider to record.
  controller.Settings->mainVolume = 0.4f;
  Press(ID::Settings);  // one season: the game-settings panel
  platform::Slider* volume =
      menu->_gameSettings->_content->FindChild("Volume")->FindChild("SliderMainVolume")->GetComponent<platform::Slider>();
  EXPECT_FLOAT_EQ(volume->value(), 0.4f);
  // Zeroed after the panel has opened, so that only the reader's own changes are counted from here
  // on.
  settingsChanged = 0;
  volume->SetValue(0.9f);
  EXPECT_FLOAT_EQ(controller.Settings->mainVolume, 0.9f);
  EXPECT_EQ(settingsChanged, 1);
  volume->SetValue(0.9f);  // no change, no report
  EXPECT_EQ(settingsChanged, 1);
  // Text animation starts on, so one press turns it off. That is a real change and raises the
  // count from 1 to 2, whereas repeating 0.9 above left it alone.
  menu->_gameSettings->_textAnimation->Press();
  EXPECT_FALSE(controller.Settings->textAnimation);
  EXPECT_EQ(settingsChanged, 2);
}

// The first press removes the badge but not the action: both presses start the game, hence the
// count of 2.
TEST_F(MenuControllerTest, MinigameBadgeGoesAtTheFirstPress) {
  int started = 0;
  controller.SetMinigames(2, [&] { ++started; });
  platform::SceneObject* badge = menu->_mainMenu->_content->FindChild("BtnMinigame")->FindChild("Badge");
  EXPECT_TRUE(badge->activeSelf());
  Press(ID::Minigame);
  EXPECT_FALSE(badge->activeSelf());
  Press(ID::Minigame);
  EXPECT_EQ(started, 2);
}

TEST_F(MenuControllerTest, SocialButtonsNeedAWebLinkAndReportTheirWord) {
  // Three states side by side: a link, an empty text and one never set. The last two both hide
  // their button.
  SocialUrls urls;
  urls.instagramUrl = "https://example.test/insta";
  urls.facebookUrl = "";
  controller.SetSocialUrls(urls);
  EXPECT_TRUE(ButtonShown(ID::Instagram));
  EXPECT_FALSE(ButtonShown(ID::Facebook));
  EXPECT_FALSE(ButtonShown(ID::Twitter));
  Press(ID::Instagram);
  EXPECT_EQ(analytics.events, (std::vector<std::string>{"click newsvk"}));
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.test/insta"}));
}

// Server links open only as web links or a configured deep-link scheme; the
// rest is refused with a log line, and a refused app link falls back at once.
TEST_F(MenuControllerTest, LinksOfOtherSchemesAreRefusedAndLogged) {
  platform::LogCapture log;
  SocialUrls urls;
  // The refusal comes when the button is pressed, so the press is still made here; nothing is
  // opened and the log names the scheme. The upper-case "HTTPS" below is accepted, so the scheme's
  // case does not matter, and the link is passed on unchanged.
  urls.instagramUrl = "javascript:alert(1)";
  urls.twitterUrl = "HTTPS://example.test/t";
  controller.SetSocialUrls(urls);
  Press(ID::Instagram);
  Press(ID::Twitter);
  EXPECT_EQ(opened, (std::vector<std::string>{"HTTPS://example.test/t"}));
  EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "refused a link with the scheme \"javascript\""));
  opened.clear();
  // With a delay of one second and a clock that stands still, a fallback that waited would not
  // have opened the page yet. Finding it open right after the call proves the wait was skipped.
  controller.OpenAppDelay = 1.0f;
  controller.OpenApp("intent://scan#Intent;end", "https://web/page");
  EXPECT_EQ(opened, (std::vector<std::string>{"https://web/page"}));
  EXPECT_FALSE(controller.openAppPending());
}

// The app link is opened first, and the web page follows once the delay has run out, unless the
// app was paused meanwhile. Only one such wait can run at a time, which is why the second call
// leaves no trace in the opened links.
TEST_F(MenuControllerTest, AppLinkFallsBackToTheWebPageUnlessTheAppWasLeft) {
  controller.OpenAppDelay = 1.0f;
  controller.OpenApp("app://page", "https://web/page");
  controller.OpenApp("app://other", "https://web/other");  // ignored while the first waits
  EXPECT_EQ(opened, (std::vector<std::string>{"app://page"}));
  // 1.1 seconds is just past the delay of 1.0. The clock alone does nothing; the steps after it
  // let the waiting routine notice the new time.
  clock->Advance(1.1);
  Step(2);
  EXPECT_EQ(opened, (std::vector<std::string>{"app://page", "https://web/page"}));
  EXPECT_FALSE(controller.openAppPending());
  opened.clear();
  controller.OpenApp("app://page", "https://web/page");
  controller.AppPaused = true;  // the app link took the reader away
  clock->Advance(1.1);
  Step(2);
  EXPECT_EQ(opened, (std::vector<std::string>{"app://page"}));
  opened.clear();
  controller.AppPaused = false;
  // Without a delay each call opens both links in a row and leaves nothing waiting, so the second
  // call is not ignored as it was above.
  controller.OpenAppDelay = 0;
  controller.OpenApp("app://a", "https://web/a");
  controller.OpenApp("app://b", "https://web/b");
  EXPECT_EQ(opened, (std::vector<std::string>{"app://a", "https://web/a", "app://b", "https://web/b"}));
  opened.clear();
  // With no app link there is nothing to wait for, and the web page is opened directly.
  controller.OpenApp(std::nullopt, "https://web/only");
  EXPECT_EQ(opened, (std::vector<std::string>{"https://web/only"}));
}

// "Back to the stories" opens the list of the other stories, or without its
// address the menus.
TEST_F(MenuControllerTest, TheStoryListOpensItsAddressOrElseTheMenus) {
  // Unset and empty must behave alike: both show the main menu and open nothing. Only a real
  // address is opened as a link.
  for (const std::optional<std::string>& address :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("https://s/list")}) {
    SCOPED_TRACE(address.value_or("(none)"));
    // All rounds share one menu, so the one opened by the previous round is closed first.
    // Otherwise the visible main menu could be a leftover.
    menu->Close();
    Step();
    opened.clear();
    SocialUrls urls;
    urls.appListUrl = address;
    controller.SetSocialUrls(urls);
    controller.OpenDramaList();
    Step();
    if (address && !address->empty()) {
      EXPECT_EQ(opened, (std::vector<std::string>{*address}));
    } else {
      EXPECT_TRUE(opened.empty());
      EXPECT_TRUE(menu->_mainMenu->IsVisible());
    }
  }
}

// Every request gets an answer, but the time differs: a request that shows no prompt answers 0 at
// once, while a shown prompt answers with the stars after it is closed. The final list 4, 0, 0, 5,
// 0 has one 0 for each silent request and none for the prompt still open at the end.
TEST_F(MenuControllerTest, ReviewPromptAtMostOncePerQuietWeekAndTopScoreRemembered) {
  std::vector<int> answers;
  auto review = [&] { controller.ShowReview([&](int stars) { answers.push_back(stars); }); };
  const int64_t day = 86400;
  // Eight days back is more than the week that must pass, so the first request shows the prompt.
  controller.Settings->lastAskedForReviewTime = static_cast<int32_t>(clock->UtcNowSeconds() - 8 * day);
  review();
  ASSERT_TRUE(menu->_modal->HasModals());
  // Stars are counted from zero, so index 3 stands for four stars and index 4 further down for
  // five.
  menu->_modal->_review->OnStar(3);  // the fourth star
  menu->_modal->_review->OnOK();
  EXPECT_TRUE(answers.empty());  // the thank-you message comes first
  EXPECT_EQ(Message(), "Thank you");
  menu->_modal->_messageDialog->OnOK();
  EXPECT_EQ(answers, (std::vector<int>{5 - 1}));
  clock->Advance(3 * day);
  review();  // three days later: no prompt, and the week starts again
  EXPECT_FALSE(menu->_modal->HasModals());
  // This is eight days after the last prompt but only five after the last request. Staying silent
  // shows that the silent request restarted the week.
  clock->Advance(5 * day);
  review();
  EXPECT_FALSE(menu->_modal->HasModals());
  clock->Advance(7 * day);
  review();
  ASSERT_TRUE(menu->_modal->HasModals());
  SocialUrls urls;
  urls.storeUrl = "https://store/app";
  // Set only now, so the four-star answer above ran without a store address and the five-star one
  // runs with it and opens the store.
  controller.SetSocialUrls(urls);
  menu->_modal->_review->OnStar(4);
  menu->_modal->_review->OnOK();
  EXPECT_TRUE(controller.Settings->userReviewedAsPerfect);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://store/app"}));
  clock->Advance(30 * day);
  review();  // a top score silences the prompt
  EXPECT_FALSE(menu->_modal->HasModals());
  clock->Advance(64 * day);
  review();  // forgotten after 63 days
  EXPECT_FALSE(controller.Settings->userReviewedAsPerfect);
  EXPECT_TRUE(menu->_modal->HasModals());
  EXPECT_EQ(answers, (std::vector<int>{4, 0, 0, 5, 0}));
  EXPECT_EQ(analytics.events, (std::vector<std::string>{"review 4", "review 5"}));
}

// The amounts are rubies, tickets and points, checked in that order, and the first shortage ends
// the check. The request for 5 rubies and 3 tickets lacks both, with 2 and 0 in hand, yet only the
// ruby dialog opens.
TEST_F(MenuControllerTest, PriceCheckReportsOnlyTheFirstShortage) {
  MenuStatus status;
  status.rubies = 2;
  status.tickets = 0;
  status.points = 10;
  controller.UpdateStatus(status, nullptr);
  EXPECT_TRUE(controller.CheckRequiredAssets(0, 0, 0, std::nullopt));
  EXPECT_FALSE(controller.CheckRequiredAssets(5, 3, 0, std::nullopt));
  ASSERT_EQ(menu->_modal->entries().size(), 1u);
  EXPECT_EQ(menu->_modal->_notEnoughRuby->_message->text(), "Not enough rubies");
  menu->_modal->_notEnoughRuby->OnOK();  // to the shop
  EXPECT_TRUE(menu->_shop->IsVisible());
  // A given message is a text key and is looked up in the table, so "GET_TICKET_NOW" appears as
  // "Get tickets now".
  EXPECT_FALSE(controller.CheckRequiredAssets(0, 1, 0, std::string("GET_TICKET_NOW")));
  EXPECT_EQ(menu->_modal->_notEnoughTicket->_message->text(), "Get tickets now");
  menu->_modal->CloseAll();
  // One more than the 10 points in hand is already too much.
  EXPECT_FALSE(controller.CheckRequiredAssets(0, 0, 11, std::nullopt));
  EXPECT_EQ(Message(), "Not enough points");
}

// The controller compares each status with the previous one. The first has nothing to compare
// with, so its 5 points are not a gain; the second brings 17 - 5 = 12, and the follow-up waits
// until that message is answered.
TEST_F(MenuControllerTest, GainedPointsAreShownBeforeTheFollowUp) {
  int then = 0;
  MenuStatus status;
  status.points = 5;
  status.rubies = 7;
  controller.UpdateStatus(status, [&] { ++then; });  // no previous status: at once
  EXPECT_EQ(then, 1);
  EXPECT_EQ(menu->_shopHeader->_ruby->text(), "7");
  status.points = 17;
  controller.UpdateStatus(status, [&] { ++then; });
  EXPECT_EQ(then, 1);
  EXPECT_EQ(Message(), "You got 12 points");
  menu->_modal->_messageDialog->OnOK();
  EXPECT_EQ(then, 2);
  // Another 13 points, but without a follow-up there is nothing to hold back, and the gain passes
  // without a message.
  status.points = 30;
  controller.UpdateStatus(status, nullptr);  // no follow-up, no message
  EXPECT_FALSE(menu->_modal->HasModals());
}

TEST_F(MenuControllerTest, BonusDialogsPickSingularOrPluralTexts) {
  struct Case {
    bool login;
    int rubies;
    const char* caption;
    const char* message;
  };
  // For each bonus one row takes the singular text and one the plural, with the number filled in.
  // Both bonuses use the same prize dialog, so the caption must be set anew each time.
  const Case cases[] = {{true, 1, "Login bonus", "A ruby for you"},
                        {true, 5, "Login bonus", "5 rubies for you"},
                        {false, 1, "Chapter bonus", "A ruby for the chapter"},
                        {false, 3, "Chapter bonus", "3 rubies for the chapter"}};
  for (const Case& c : cases) {
    int done = 0;
    if (c.login) {
      controller.ShowLoginBonus(0, c.rubies, [&] { ++done; });
    } else {
      controller.ShowEpisodeBonus(0, c.rubies, [&] { ++done; });
    }
    ModalPrize* prize = menu->_modal->_prizeRuby.get();
    EXPECT_EQ(prize->_caption->text(), c.caption);
    EXPECT_EQ(prize->_message->text(), c.message);
    prize->OnOK();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(menu->_modal->HasModals());
  }
  // Zero takes the plural text; only exactly one is singular.
  EXPECT_EQ(MenuModalUI::BonusMessage(0, "LOGIN_BONUS_RUBY_MESSAGE", "LOGIN_BONUS_RUBIES_MESSAGE"), "0 rubies for you");
  platform::LogCapture log;
  int done = 0;
  // The follow-up must still run, and exactly once, when no dialog opens, or whatever waits for
  // the bonus would never go on.
  controller.ShowLoginBonus(2, 0, [&] { ++done; });  // tickets are only logged
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(log.Contains("Login bonus: tickets bonus not implemented"));
}

// One entry at the end means the first dialog is gone and the one opened by its callback is still
// there. Closing after the callback would put that second dialog at risk.
TEST_F(MenuControllerTest, ConfirmIsClosedBeforeItsCallbackSoTheCallbackCanOpenAnother) {
  controller.ShowConfirm("One", "First", [&](bool) { controller.ShowConfirm("Two", "Second", nullptr); });
  menu->_modal->_confirm->OnOK();
  EXPECT_EQ(menu->_modal->entries().size(), 1u);
}

// Missing and empty are different here: no message brings the default text, while an empty one is
// shown as it is.
TEST_F(MenuControllerTest, NotEnoughTicketsDefaultsOnlyForAMissingMessage) {
  menu->_modal->ShowNotEnoughTicket(std::nullopt, nullptr);
  EXPECT_EQ(menu->_modal->_notEnoughTicket->_message->text(), "Get tickets now");
  menu->_modal->CloseAll();
  menu->_modal->ShowNotEnoughTicket(std::string(), nullptr);
  EXPECT_EQ(menu->_modal->_notEnoughTicket->_message->text(), "");
}

// The callback has to run even though no dialog opens, since the caller waits for an answer before
// going on.
TEST_F(MenuControllerTest, AdWithoutAPictureAnswersFalseAtOnce) {
  std::vector<bool> answers;
  menu->_modal->ShowAd(nullptr, [&](bool v) { answers.push_back(v); });
  EXPECT_EQ(answers, (std::vector<bool>{false}));
  EXPECT_FALSE(menu->_modal->HasModals());
}

// A provider answering every path with the bytes of a tiny PNG, recording the paths.
class PictureProvider : public ResourceProvider {
 public:
  std::vector<std::string> asked;
  using ResourceProvider::LoadDataImplementation;
  void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override {
    asked.push_back(name);
    // Hands over null at once, so every picture load fails and the banner request is answered
    // within the same call. Tests need no step in between and read from the recorded names which
    // banner was picked.
    onLoaded(nullptr);
  }
};

TEST_F(MenuControllerTest, BannerIsPickedByWeightAmongThoseOfThePlacement) {
  auto provider = std::make_shared<PictureProvider>();
  controller.SetBannerImages(provider);
  // For the menu only the weights 1 and 3 count, 4 in all. The first entry belongs to another
  // placement; its weight of 5 must not enter the sum, or the draws below would land elsewhere.
  controller.AdBanners = std::vector<AdBanner>{
      {"u0", "other.png", "p0", 5, {AdPlacement::Back}},
      {"u1", "first.png", "p1", 1, {AdPlacement::Menu}},
      {"u2", "second.png", "p2", 3, {AdPlacement::Menu, AdPlacement::Back}},
  };
  // r = 1 takes the first banner of the placement, 2 to 4 the second.
  for (int r : {1, 2, 4}) {
    // Turns the wanted r into a draw between 0 and 1: r = 1 gives 0.01, r = 2 gives 0.26 and r = 4
    // gives 0.76. Times 4 these fall into the first, second and fourth quarter, and the added 0.01
    // keeps them off the borders.
    platform::Random::SetSource(std::make_unique<platform::ScriptedRandom>(std::vector<double>{static_cast<double>(r - 1) / 4.0 + 0.01}));
    std::vector<bool> answers;
    controller.ShowAd(AdPlacement::Menu, [&](bool v) { answers.push_back(v); });
    EXPECT_EQ(answers, (std::vector<bool>{false})) << r;  // the picture failed to load
  }
  EXPECT_EQ(provider->asked, (std::vector<std::string>{"first.png", "second.png", "second.png"}));
  // A failed picture must not leave the loading display requested, or it would stay up after the
  // answer.
  EXPECT_FALSE(LoadingUI::hudWanted());
  std::vector<bool> answers;
  controller.ShowAd(AdPlacement::Launch, [&](bool v) { answers.push_back(v); });  // no banner for it
  // A visible counter is enough to skip the ad. The request is answered false before any picture
  // is asked for, so the provider still counts 3.
  menu->SetTicketCounterVisible(true);
  controller.ShowAd(AdPlacement::Menu, [&](bool v) { answers.push_back(v); });  // counters shown
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));
  EXPECT_EQ(provider->asked.size(), 3u);
}

// Zero and negative weights never win, and weights summing past the int range still pick by weight.
TEST_F(MenuControllerTest, BannerPickSkipsNonPositiveWeightsAndKeepsLargeSumsInRange) {
  auto provider = std::make_shared<PictureProvider>();
  controller.SetBannerImages(provider);
  const int32_t big = std::numeric_limits<int32_t>::max();
  // A row gives the banners, the draw and the picture expected. Low draws of 0.01 favour the first
  // entry, so a weight of -5 or 0 placed there would be caught if it could win. The two largest
  // weights add up to 4294967294, past the int32 range: a draw of 0.75 lands in the second half
  // and 0.25 in the first.
  struct Case {
    std::vector<AdBanner> banners;
    double u;
    const char* asked;  // "" for none
  } cases[] = {
      {{{"a", "neg.png", "p", -5, {AdPlacement::Menu}}, {"b", "pos.png", "p", 2, {AdPlacement::Menu}}}, 0.01, "pos.png"},
      {{{"a", "zero.png", "p", 0, {AdPlacement::Menu}}, {"b", "pos.png", "p", 1, {AdPlacement::Menu}}}, 0.01, "pos.png"},
      {{{"a", "neg.png", "p", -1, {AdPlacement::Menu}}, {"b", "zero.png", "p", 0, {AdPlacement::Menu}}}, 0.5, ""},
      {{{"a", "first.png", "p", big, {AdPlacement::Menu}}, {"b", "second.png", "p", big, {AdPlacement::Menu}}}, 0.75,
       "second.png"},
      {{{"a", "first.png", "p", big, {AdPlacement::Menu}}, {"b", "second.png", "p", big, {AdPlacement::Menu}}}, 0.25,
       "first.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    provider->asked.clear();
    controller.AdBanners = c.banners;
    platform::Random::SetSource(std::make_unique<platform::ScriptedRandom>(std::vector<double>{c.u}));
    std::vector<bool> answers;
    controller.ShowAd(AdPlacement::Menu, [&](bool v) { answers.push_back(v); });
    EXPECT_EQ(answers, (std::vector<bool>{false}));
    // An empty name means that no picture may be requested at all, so it is turned into an empty
    // list and not into a list holding an empty text.
    EXPECT_EQ(provider->asked, std::string(c.asked).empty() ? std::vector<std::string>{}
                                                            : std::vector<std::string>{c.asked});
  }
}

// A null list means loading failed, while an empty list counts as loaded. Asking for the shop with
// a null list runs the reload first and looks at the list again once it is done; still null gives
// the error message instead of the shop.
TEST_F(MenuControllerTest, ShopAfterAFailedListRetriesAndReportsAStillMissingList) {
  controller.SetShopEntries(nullptr, [](std::function<void()> done) { done(); });
  controller.ShowShop(ShopTab::Tickets);
  EXPECT_FALSE(menu->_shop->IsVisible());
  EXPECT_EQ(Message(), "Network error");
  menu->_modal->CloseAll();
  controller.SetShopEntries(nullptr, [this](std::function<void()> done) {
    // The new list has to be in place before done is called, because done is the point at which
    // the shop checks for it.
    controller.SetShopEntries(std::make_shared<const std::vector<ShopEntry>>(), nullptr);
    done();
  });
  controller.ShowShop(ShopTab::Tickets);
  EXPECT_TRUE(menu->_shop->IsVisible());
}

// The same panel is closed twice, once by the program and once by the button, and only the button
// reports true. The first also shows that CloseAllModals closes an open menu panel along with the
// dialogs.
TEST_F(MenuControllerTest, CloseNotMadeByTheReaderIsReportedSo) {
  std::vector<bool> closes;
  controller.SetOnMenuClosed([&](bool byUser) { closes.push_back(byUser); });
  menu->ShowMainMenu();
  controller.CloseAllModals();
  menu->ShowMainMenu();
  menu->OnCloseAllBtn();
  EXPECT_EQ(closes, (std::vector<bool>{false, true}));
}

TEST_F(MenuControllerTest, UnsetCallbacksLogNotImplemented) {
  // Built without analytics and with no callbacks set. Calling them must still work and leave one
  // log line each, hence the count of 2.
  MenuController fresh;
  platform::LogCapture log;
  fresh.OnRestart();
  fresh.OnNicknameEntered(std::string("x"));
  EXPECT_EQ(log.Count("Not implemented"), 2u);
}

}  // namespace
}  // namespace kestrova::player::ui

namespace kestrova::player::ui {
namespace {

// A dismissed dialog still calls back, but without a value, which the handlers here record as
// "none". This lets one list show that closing and confirming both report, and in which order.
TEST_F(MenuControllerTest, ProfileButtonsOpenTheNameInputAndAClosableLanguageList) {
  std::vector<std::string> events;
  controller.PlayerName = "Mia";
  controller.Languages = {"English", "Deutsch"};
  controller.OnNicknameEntered = [&](std::optional<std::string> v) { events.push_back("name " + v.value_or("none")); };
  controller.OnLanguageChanged = [&](std::optional<std::string> v) { events.push_back("lang " + v.value_or("none")); };
  MenuStatus status;
  status.userId = "u-77";
  controller.UpdateStatus(status, nullptr);
  Press(ID::Profile);
  EXPECT_TRUE(Shown(menu->_userSettings.get()));
  EXPECT_EQ(menu->_userSettings->_userID->text(), "UserID: u-77");
  platform::Button* language =
      menu->_userSettings->_content->FindChild("BtnLanguage")->GetComponent<platform::Button>();
  language->Press();
  ModalList* list = menu->_modal->_list.get();
  EXPECT_TRUE(list->closable);
  EXPECT_EQ(list->options, controller.Languages);
  // The list is dismissed first and then opened again, to show that a dismissal does not keep it
  // from being used later.
  list->OnClose();  // dismissed: none
  language->Press();
  // Options are counted from zero, so 1 picks "Deutsch".
  list->_dropDown->SetValue(1);
  list->OnOK();
  menu->_userSettings->_content->FindChild("BtnChangeName")->GetComponent<platform::Button>()->Press();
  ModalInput* input = menu->_modal->_input.get();
  EXPECT_EQ(input->_message->text(), "Your name");
  input->OnClose();
  EXPECT_EQ(events, (std::vector<std::string>{"lang none", "lang Deutsch", "name none"}));
  EXPECT_FALSE(menu->_modal->HasModals());
}

}  // namespace
}  // namespace kestrova::player::ui

namespace kestrova::player::ui {
namespace {

// What the app controller does with a reported change: save the record; a new
// run reads it back.
TEST_F(MenuControllerTest, ChangedSettingsSurviveASaveAndAFreshRead) {
  // The process id keeps test runs going on at the same time from sharing a folder and reading
  // each other's settings.
  const std::string folder = ::testing::TempDir() + "kestrova_app_settings_" + std::to_string(::getpid());
  // The folder must be set before the first read, since the record is read from and saved to it.
  // Nothing has been saved there yet, so the read gives the default values.
  platform::Application::SetPersistentDataPath(folder);
  // The record is replaced before the settings panel opens, so the sliders write into the one that
  // is saved.
  controller.Settings = lisquet::LocalUserSettings::Read(lisquet::LocalUserSettings::kFileName);
  controller.OnSettingsChanged = [](lisquet::LocalUserSettings& settings) { EXPECT_TRUE(settings.Save()); };
  Press(ID::Settings);
  platform::SceneObject* content = menu->_gameSettings->_content.get();
  content->FindChild("TextBox")->FindChild("SliderTextBackgroundAlpha")->GetComponent<platform::Slider>()->SetValue(0.25f);
  content->FindChild("AutoSpeed")->FindChild("SliderAutoModeSpeed")->GetComponent<platform::Slider>()->SetValue(0.75f);
  menu->_gameSettings->_textAnimation->Press();
  // Reads a separate record from disk. Checking the controller's own would show only that the
  // sliders changed it, not that the change was saved.
  auto read = lisquet::LocalUserSettings::Read(lisquet::LocalUserSettings::kFileName);
  EXPECT_FLOAT_EQ(read->textBackgroundAlpha, 0.25f);
  EXPECT_FLOAT_EQ(read->autoModeSpeed, 0.75f);
  EXPECT_FALSE(read->textAnimation);
  // The volume was not touched, so it must come back with its default; saving some values must not
  // disturb the others.
  EXPECT_FLOAT_EQ(read->mainVolume, 1.0f);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kestrova::player::ui
