#include "story_ui/play_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "data/file_store.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "tests/story_ui/story_ui_fixture.h"
#include "tests/story_ui/support/play_session_fakes.h"

namespace kestrova::player::test {
namespace {

// A session over the recording fakes, next to a real engine and text module
// (the fixture's), so the listener and back key reach real Content.
class PlaySessionTest : public StoryUiFixture {
 public:
  void SetUp() override {
    StoryUiFixture::SetUp();
    drama = testsupport::MakeDrama(2, 2);
    At("ep1", "ep1_ch1");
    fakes.Init(session, drama);
    log.lines.clear();
  }
  // At the start of a chapter.
  void At(const std::string& episode, const std::string& chapter) {
    fakes.save.save->episodeId = episode;
    fakes.save.save->chapterId = chapter;
    fakes.save.save->commandId.reset();
  }
  void Reinit() {
    fakes.Init(session, drama);
    log.lines.clear();
  }
  // The chapter end reported, answered, and its bonus shown.
  void EndChapter() {
    session.listener()->OnChapterEnd(std::string("end"));
    fakes.service.Run();
  }
  IGameUIHost* host() { return session.host(); }
  Content::IListener* listener() { return session.listener(); }

  testsupport::PlaySessionFakes fakes{&log};
  PlaySession session{&fakes.analytics, &fakes.ui};
  std::shared_ptr<drama::DramaData> drama;
};

TEST_F(PlaySessionTest, InitResetsCountersAndInstallsItsHandlers) {
  fakes.Init(session, drama);
  EXPECT_EQ(log.Take(), "M.ruby:0 M.ticket:0 S.products M.buttons:0");
  EXPECT_EQ(Content::listener, session.listener());
  EXPECT_EQ(fakes.ui.host, session.host());
  EXPECT_TRUE(fakes.menu.back);
  EXPECT_TRUE(fakes.menu.restartGame);
}

TEST_F(PlaySessionTest, PricesAndTheChoiceVeto) {
  fakes.service.products = LocalProducts{{"coffee", 5, 0, 0}, {"tea", 0, 1, 0}, {"cake", 3, 0, 1}};
  Reinit();
  struct Case {
    std::optional<std::string> id;
    int price;
    const char* pricingLog;
    bool accepted;
  } cases[] = {
      {std::nullopt, 0, "", true},
      {"choice_ch_0_1", 0, "", true},
      {"unknown", 0, "", true},
      {"cake", 0, "", true},                   // already bought
      {"tea", 0, "M.ticket:0", true},          // unbought but free
      {"coffee", 5, "M.ruby:1 M.ticket:0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id.value_or("null"));
    EXPECT_EQ(host()->GetChoicePrice(c.id), c.price);
    EXPECT_EQ(log.Take(), c.pricingLog);
    EXPECT_EQ(listener()->OnChoice(std::string("c1"), std::string("s2"), c.id), c.accepted);
    EXPECT_EQ(log.Take(), c.accepted ? "M.ruby:0 P.command:s2 A.upload N.metric:choice=c1" : "");
  }
}

// While the product list is unknown an author-named option is not available
// (and says why in the log) instead of looking free; once the list arrives the
// shown options are priced again.
TEST_F(PlaySessionTest, UnknownPricesAreFetchedAgainAndAuthorItemsWaitForThem) {
  fakes.service.products.reset();
  platform::LogCapture capture;
  Reinit();
  EXPECT_EQ(host()->GetChoicePrice(std::string("coffee")), 0);
  EXPECT_FALSE(host()->IsChoiceAvailable(std::string("coffee")));
  EXPECT_TRUE(capture.Contains(platform::LogLevel::Warning, "coffee is not available yet"));
  EXPECT_TRUE(host()->IsChoiceAvailable(std::nullopt));
  EXPECT_FALSE(listener()->OnChoice(std::string("c2"), std::string("s3"), std::string("coffee")));
  host()->BuyChoice(std::string("coffee"), [this] { log.Add("done"); });
  EXPECT_EQ(log.Take(), "S.products S.products");
  // Engine-named choices carry no item and never wait.
  EXPECT_EQ(host()->GetChoicePrice(std::string("choice_ch_0_0")), 0);
  EXPECT_TRUE(host()->IsChoiceAvailable(std::string("choice_ch_0_0")));
  EXPECT_TRUE(listener()->OnChoice(std::string("c1"), std::string("s2"), std::string("choice_ch_0_0")));
  log.lines.clear();

  // Once the list is there, the options on show are priced again and this one vetoed at once.
  host()->OnQuestionsShown(true);
  log.lines.clear();
  fakes.service.products = LocalProducts{{"coffee", 5, 0, 0}};
  EXPECT_EQ(host()->GetChoicePrice(std::string("coffee")), 5);
  EXPECT_TRUE(host()->IsChoiceAvailable(std::string("coffee")));
  EXPECT_EQ(log.Take(), "S.products U.refresh M.ruby:1 M.ticket:0");
  EXPECT_FALSE(listener()->OnChoice(std::string("c2"), std::string("s3"), std::string("coffee")));
}

TEST_F(PlaySessionTest, PurchaseNeedsRubiesAndRunsOncePerTap) {
  fakes.menu.rubies = 2;
  host()->BuyChoice(std::string("coffee"), [this] { log.Add("done"); });
  EXPECT_EQ(log.Take(), "M.notEnoughRubies:NOT_ENOUGH_RUBY_TO_CHOICE");
  EXPECT_FALSE(listener()->OnChoice(std::string("c2"), std::string("s3"), std::string("coffee")));

  fakes.menu.rubies = 10;
  host()->BuyChoice(std::string("coffee"), [this] { log.Add("done"); });
  host()->BuyChoice(std::string("coffee"), [this] { log.Add("twice"); });  // in flight: ignored
  fakes.service.Run();
  EXPECT_EQ(log.Take(), "H:1 S.buy:coffeex1 A.status:20 H:0 done");
  EXPECT_EQ(host()->GetChoicePrice(std::string("coffee")), 0);
  host()->BuyChoice(std::string("coffee"), [this] { log.Add("again"); });  // bought: nothing
  EXPECT_TRUE(listener()->OnChoice(std::string("c2"), std::string("s3"), std::string("coffee")));
  EXPECT_EQ(log.Take(), "M.ruby:0 P.command:s3 A.upload N.metric:choice=c2");
}

// A tap on another option while an item is being bought is refused, and once
// an option is taken no purchase starts until the next list shows.
TEST_F(PlaySessionTest, OneOptionPerList) {
  host()->OnQuestionsShown(true);
  host()->BuyChoice(std::string("coffee"), [this] { log.Add("bought"); });
  EXPECT_FALSE(listener()->OnChoice(std::string("c1"), std::string("s2"), std::nullopt));
  fakes.service.Run();
  EXPECT_TRUE(listener()->OnChoice(std::string("c2"), std::string("s3"), std::string("coffee")));
  log.lines.clear();

  fakes.service.products = LocalProducts{{"coffee", 5, 0, 0}, {"cake", 3, 0, 0}};
  Reinit();
  host()->OnQuestionsShown(true);
  EXPECT_TRUE(listener()->OnChoice(std::string("c1"), std::string("s2"), std::nullopt));
  host()->BuyChoice(std::string("cake"), [this] { log.Add("bought"); });
  EXPECT_TRUE(fakes.service.pending.empty());
  host()->OnQuestionsShown(false);
  host()->OnQuestionsShown(true);  // the next list
  log.lines.clear();
  host()->BuyChoice(std::string("cake"), [this] { log.Add("bought"); });
  fakes.service.Run();
  EXPECT_EQ(log.Take(), "H:1 S.buy:cakex1 A.status:20 H:0 bought");
}

TEST_F(PlaySessionTest, PurchaseThatLeavesThePriceIsReportedNotRepeated) {
  fakes.service.purchaseTakesEffect = false;
  platform::LogCapture capture;
  host()->BuyChoice(std::string("coffee"), [this] { log.Add("done"); });
  fakes.service.Run();
  EXPECT_EQ(log.Take(), "H:1 S.buy:coffeex1 A.status:20 H:0 A.error:Purchase of coffee did not take effect");
  EXPECT_TRUE(capture.Contains("Purchase of coffee did not take effect"));
  EXPECT_FALSE(listener()->OnChoice(std::string("c2"), std::string("s3"), std::string("coffee")));
}

// A purchase that may have reached the server with no answer saying so: the
// server's list decides what the option shows before it is offered again,
// and the reader is told the result is not known, not that it failed.
TEST_F(PlaySessionTest, AnUnconfirmedPurchaseIsCheckedWithTheServer) {
  struct Case {
    const char* name;
    std::optional<LocalProducts> server;  // none: the check fails too
    int price;                            // of the option afterwards
    bool available;
  };
  const Case cases[] = {
      {"the server took it", LocalProducts{{"coffee", 5, 0, 1}}, 0, true},
      {"the server did not", LocalProducts{{"coffee", 5, 0, 0}}, 5, true},
      {"the check fails as well", std::nullopt, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes.service.products = LocalProducts{{"coffee", 5, 0, 0}};
    fakes.service.purchaseFailsWith = "Unconfirmed: Empty reply from server";
    fakes.service.serverProducts = c.server;
    Reinit();
    host()->OnQuestionsShown(true);
    log.lines.clear();
    host()->BuyChoice(std::string("coffee"), [this] { log.Add("done"); });
    fakes.service.Run();
    EXPECT_EQ(log.Take(), "H:1 S.buy:coffeex1 S.refresh");
    EXPECT_FALSE(host()->IsChoiceAvailable(std::string("coffee"))) << "offered before the server answered";
    fakes.service.Run();
    const std::string after = log.Take();
    EXPECT_NE(after.find("A.error:PURCHASE_UNCONFIRMED"), std::string::npos) << after;
    EXPECT_EQ(after.find("done"), std::string::npos) << after;
    EXPECT_EQ(host()->GetChoicePrice(std::string("coffee")), c.price);
    EXPECT_EQ(host()->IsChoiceAvailable(std::string("coffee")), c.available);
    // Bought on the server: the option is taken without a second charge.
    EXPECT_EQ(listener()->OnChoice(std::string("c3"), std::string("s3c"), std::string("coffee")), c.price == 0 && c.available);
    EXPECT_EQ(log.Take().find("S.buy"), std::string::npos);
  }

  // A refusal the server answered is a failure as before: nothing to check.
  fakes.service.products = LocalProducts{{"coffee", 5, 0, 0}};
  fakes.service.purchaseFailsWith = "NETWORK";
  Reinit();
  host()->BuyChoice(std::string("coffee"), [this] { log.Add("done"); });
  fakes.service.Run();
  EXPECT_EQ(log.Take(), "H:1 S.buy:coffeex1 H:0 A.error:NETWORK");
}

// Without the item list the session asks the server for it, and again on a
// timer after a failure, until the options on show can be priced; a tap on a
// premium option meanwhile tells the reader why it waits.
TEST_F(PlaySessionTest, AMissingPriceListIsAskedForUntilItComes) {
  fakes.service.products.reset();
  fakes.service.serverProducts.reset();
  Reinit();
  host()->OnQuestionsShown(true);
  fakes.service.Run();  // the first ask fails: offline
  log.lines.clear();
  EXPECT_FALSE(listener()->OnChoice(std::string("c3"), std::string("s3c"), std::string("coffee")));
  EXPECT_NE(log.Take().find("A.error:PRICES_UNAVAILABLE"), std::string::npos);
  Frames(5);  // within the back-off: no new ask
  EXPECT_TRUE(fakes.service.pending.empty());
  Frames(25);
  ASSERT_EQ(fakes.service.pending.size(), 1u);
  fakes.service.serverProducts = LocalProducts{{"coffee", 5, 0, 0}};
  fakes.service.Run();
  EXPECT_NE(log.Take().find("U.refresh"), std::string::npos);
  EXPECT_EQ(host()->GetChoicePrice(std::string("coffee")), 5);
  EXPECT_TRUE(host()->IsChoiceAvailable(std::string("coffee")));
  Frames(100);
  EXPECT_TRUE(fakes.service.pending.empty()) << "asked again with the list held";
}

// A start at a chapter end the server acknowledged shows what follows it
// without a second report (and a second bonus); a new reading reports its own.
TEST_F(PlaySessionTest, AChapterEndIsReportedOnce) {
  fakes.menu.logCounters = false;
  EndChapter();
  EXPECT_EQ(log.Take(), "M.buttons:1 P.command:end H:1 S.endChapter:ep1_ch1 H:0 A.status:20 M.bonus:0,2 "
                        "U.chapterEnd:free N.chapterDone:1");
  EXPECT_TRUE(fakes.save.IsChapterEndReported());
  // The app starts again at the save point: the end's command.
  Reinit();
  EndChapter();
  EXPECT_EQ(log.Take(), "M.buttons:1 U.chapterEnd:free N.chapterDone:1");
  // Read again: a new reading, whose end is reported.
  fakes.ui.chapterEnd.restart();
  ASSERT_TRUE(fakes.menu.confirm);
  fakes.menu.confirm(true);
  fakes.service.Run();
  EXPECT_FALSE(fakes.save.IsChapterEndReported());
  log.lines.clear();
  EndChapter();
  EXPECT_NE(log.Take().find("S.endChapter:ep1_ch1"), std::string::npos);
}

// A report whose answer was lost (or a start at an end whose report went out
// unanswered): the server's save tells whether it arrived, before it is sent again.
TEST_F(PlaySessionTest, AChapterEndReportLeftUnansweredIsCheckedBeforeItGoesAgain) {
  fakes.menu.logCounters = false;
  struct Case {
    const char* name;
    bool serverHoldsEnd;
    const char* afterCheck;
  };
  const Case cases[] = {
      {"it arrived", true, "H:0 U.chapterEnd:free N.chapterDone:1"},
      {"it did not", false, "H:0 H:1 S.endChapter:ep1_ch1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reinit();
    At("ep1", "ep1_ch1");
    fakes.save.reportedAt.reset();
    fakes.service.serverHoldsEnd = c.serverHoldsEnd;
    fakes.service.failWith = "Unconfirmed: Empty reply from server";
    EndChapter();
    ASSERT_TRUE(fakes.menu.confirm);
    fakes.service.failWith.reset();
    log.lines.clear();
    fakes.menu.confirm(true);  // try again
    EXPECT_EQ(log.Take(), "H:1 S.endStored?");
    fakes.service.Run();
    EXPECT_EQ(log.Take(), c.afterCheck);
    EXPECT_EQ(fakes.save.IsChapterEndReported(), c.serverHoldsEnd);
  }
  // A start at an end that was never acknowledged asks first too.
  Reinit();
  fakes.service.serverHoldsEnd = false;
  fakes.save.reportedAt.reset();
  fakes.save.save->commandId = "end";
  session.listener()->OnChapterEnd(std::string("end"));
  EXPECT_EQ(log.Take(), "M.buttons:1 P.command:end H:1 S.endStored?");
}

// Every server step the session starts, answered once with success and once
// with a failure: a failure hides the busy HUD, shows the message with nothing
// to run on close and leaves the save alone.
TEST_F(PlaySessionTest, ServerStepsAndTheirFailures) {
  struct Case {
    const char* name;
    std::function<void()> start;
    const char* started;
    const char* succeeded;
  };
  const std::vector<Case> cases = {
      {"purchase", [this] { host()->BuyChoice(std::string("coffee"), [this] { log.Add("bought"); }); },
       "H:1 S.buy:coffeex1", "A.status:20 H:0 bought"},
      {"jump to chapter", [this] { listener()->OnJumpToChapter(std::string("j"), std::string("ep2_ch1")); },
       "H:1 S.jump:ep2_ch1", "H:0 A.status:20 P.replace:ep2_ch1 U.dismiss A.playFromSave"},
      {"restart game", [this] { fakes.menu.restartGame(); }, "H:1 S.reset",
       "H:0 P.replace:ep1_first U.dismiss A.playFromSave"},
      {"continue", [this] { fakes.ui.chapterEnd.next(); }, "M.buttons:0 H:1 S.next",
       "H:0 A.status:20 P.replace:ep1_ch1+next U.dismiss A.playFromSave"},
  };
  for (const bool fail : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(fmt::format("{} {}", c.name, fail ? "fails" : "succeeds"));
      fakes.service.products = LocalProducts{{"coffee", 5, 0, 0}};
      Reinit();
      At("ep1", "ep1_ch1");
      fakes.service.failWith.reset();
      EndChapter();  // the end menu for "continue"
      log.lines.clear();
      fakes.service.failWith = fail ? std::optional<Message>("NETWORK") : std::nullopt;
      c.start();
      EXPECT_EQ(log.Take(), c.started);
      fakes.service.Run();
      EXPECT_EQ(log.Take(), fail ? "H:0 A.error:NETWORK" : c.succeeded);
      if (fail) {
        EXPECT_FALSE(fakes.retryOnClose);
        EXPECT_EQ(fakes.save.save->chapterId, "ep1_ch1");
      }
    }
  }
}

TEST_F(PlaySessionTest, ChapterEndThroughBonusAndMenus) {
  fakes.menu.logCounters = false;
  struct Case {
    const char* episode;
    const char* chapter;
    ChapterEndBonus bonus;
    const char* expected;
  } cases[] = {
      {"ep1", "ep1_ch1", {0, 2}, "M.bonus:0,2 U.chapterEnd:free N.chapterDone:1"},
      {"ep2", "ep2_ch1", {1, 0}, "M.bonus:1,0 U.chapterEnd:free N.chapterDone:1"},
      {"ep1", "ep1_ch2", {0, 1}, "M.bonus:0,1 M.review:none U.gameEnd:season N.episodeDone:1"},
      {"ep2", "ep2_ch2", {0, 0}, "M.bonus:0,0 M.review:none U.gameEnd:noseason N.episodeDone:2"},
      // Neither episode nor chapter in the drama: the end of an episode, not the last one.
      {"lost", "gone", {0, 0}, "M.bonus:0,0 M.review:none U.gameEnd:season N.episodeDone:0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapter);
    Reinit();
    At(c.episode, c.chapter);
    fakes.service.bonus = c.bonus;
    listener()->OnChapterEnd(std::string("end"));
    EXPECT_EQ(log.Take(), fmt::format("M.buttons:1 P.command:end H:1 S.endChapter:{}", c.chapter));
    fakes.service.Run();
    EXPECT_EQ(log.Take(), fmt::format("H:0 A.status:20 {}", c.expected));
  }

  // The counters: rubies exactly when the bonus holds some, tickets always.
  fakes.menu.logCounters = true;
  for (int rubies : {0, 3}) {
    Reinit();
    At("ep1", "ep1_ch1");
    fakes.service.bonus = {0, rubies};
    fakes.menu.holdBonus = true;
    EndChapter();
    EXPECT_EQ(log.Take(), fmt::format("M.buttons:1 P.command:end H:1 S.endChapter:ep1_ch1 H:0 M.ruby:{} M.ticket:1 "
                                      "A.status:20 M.bonus:0,{}",
                                      rubies > 0 ? 1 : 0, rubies));
    fakes.menu.bonusDone();  // the menu follows the bonus dialog
    EXPECT_EQ(log.Take(), "U.chapterEnd:free N.chapterDone:1");
  }
}

// A chapter end the server is not told of leaves no busy indicator behind:
// the reader retries (as often as it fails) or goes back to the menus with the
// save still at the chapter end.
TEST_F(PlaySessionTest, ChapterEndFailureOffersARetryAndAWayBackToTheMenus) {
  fakes.service.failWith = "NETWORK";
  EndChapter();
  EXPECT_EQ(log.Take(), "M.buttons:1 P.command:end H:1 S.endChapter:ep1_ch1 H:0 M.confirm:|[NETWORK_DEFAULT_ERROR]");
  EXPECT_FALSE(fakes.loading.hud);
  ASSERT_TRUE(fakes.menu.confirm);
  fakes.menu.confirm(true);  // fails again
  fakes.service.Run();
  EXPECT_EQ(log.Take(), "H:1 S.endChapter:ep1_ch1 H:0 M.confirm:|[NETWORK_DEFAULT_ERROR]");
  fakes.menu.confirm(false);
  EXPECT_EQ(log.Take(), "A.menus");
  EXPECT_FALSE(fakes.loading.hud);
  EXPECT_EQ(fakes.save.save->commandId, "end");

  // Played again later, the chapter end is reported then, once the server's
  // save shows it did not arrive.
  Reinit();
  fakes.service.failWith.reset();
  EndChapter();
  fakes.service.Run();
  EXPECT_EQ(log.Take(), "M.buttons:1 P.command:end H:1 S.endStored? H:0 H:1 S.endChapter:ep1_ch1 H:0 M.ruby:1 "
            "M.ticket:1 A.status:20 M.bonus:0,2 U.chapterEnd:free N.chapterDone:1");

  // Without a way to the menus the app's error prompt retries on close.
  fakes.withToMenus = false;
  Reinit();
  fakes.service.failWith = "NETWORK";
  At("ep1", "ep1_ch1");
  EndChapter();
  EXPECT_EQ(log.Take(), "M.buttons:1 P.command:end H:1 S.endChapter:ep1_ch1 H:0 A.error:NETWORK");
  ASSERT_TRUE(fakes.retryOnClose);
  fakes.service.failWith.reset();
  fakes.retryOnClose();
  fakes.service.Run();
  EXPECT_EQ(log.Take(), "H:1 S.endChapter:ep1_ch1 H:0 M.ruby:1 M.ticket:1 A.status:20 M.bonus:0,2 U.chapterEnd:free "
            "N.chapterDone:1");
}

// An episode end is its chapter's end as well, and always the episode's own:
// reported, bonus, then the episode-end menu (no season choice after the last).
TEST_F(PlaySessionTest, EpisodeEndReportsTheChapterAndShowsTheEpisodeEndMenu) {
  fakes.menu.logCounters = false;
  struct Case {
    const char* episode;
    const char* chapter;
    const char* expected;
  } cases[] = {
      {"ep1", "ep1_ch2", "M.review:none U.gameEnd:season N.episodeDone:1"},
      // Not the episode's last chapter: still the end of the episode.
      {"ep1", "ep1_ch1", "M.review:none U.gameEnd:season N.episodeDone:1"},
      {"ep2", "ep2_ch2", "M.review:none U.gameEnd:noseason N.episodeDone:2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapter);
    Reinit();
    At(c.episode, c.chapter);
    fakes.service.bonus = {0, 0};
    listener()->OnEpisodeEnd(std::string("end2"));
    EXPECT_EQ(log.Take(), fmt::format("M.buttons:1 P.command:end2 H:1 S.endChapter:{}", c.chapter));
    fakes.service.Run();
    EXPECT_EQ(log.Take(), fmt::format("H:0 A.status:20 M.bonus:0,0 {}", c.expected));
  }
  // Its select-season option opens the closable season list.
  Reinit();
  At("ep1", "ep1_ch2");
  listener()->OnEpisodeEnd(std::string("end2"));
  fakes.service.Run();
  log.lines.clear();
  ASSERT_TRUE(fakes.ui.gameEnd.selectSeason);
  fakes.ui.gameEnd.selectSeason();
  EXPECT_EQ(log.Take(), "M.seasons:1");
}

// The restart, continue and season options of the three end menus: ticket
// check, confirmation texts, and the server step on yes.
TEST_F(PlaySessionTest, EndMenuOptions) {
  fakes.menu.logCounters = false;
  struct Case {
    const char* name;
    const char* chapter;  // where the chapter ended
    int tickets;          // the reader's tickets
    std::function<void()> press;
    const char* pressed;  // after the press
    const char* onYes;    // after answering yes, before the server answers; "" when no question came
  };
  auto& ui = fakes.ui;
  const std::vector<Case> cases = {
      {"free restart", "ep1_ch1", 0, [&] { ui.chapterEnd.restart(); },
       "M.confirm:[RESTART_EPISODE]|[RESTART_CONFIRM_MESSAGE]", "M.buttons:0 H:1 S.restart"},
      {"paid restart", "ep1_ch2+x", 1, [&] { ui.chapterEnd.restart(); },
       "M.confirm:[RESTART_EPISODE]|[RESTART_CONFIRM_MESSAGE]", "M.buttons:0 H:1 S.restart"},
      {"paid restart without ticket", "ep1_ch2+x", 0, [&] { ui.chapterEnd.restart(); },
       "M.notEnoughTickets:null", ""},
      {"continue without ticket", "ep1_ch1", 0, [&] { ui.chapterEnd.next(); }, "M.notEnoughTickets:null", ""},
      {"restart final chapter", "ep1_ch2", 1, [&] { ui.gameEnd.restartChapter(); },
       "M.confirm:[RESTART_EPISODE]|[RESTART_FINAL_CHAPTER]", "M.buttons:0 H:1 S.restart"},
      {"restart episode", "ep2_ch2", 1, [&] { ui.gameEnd.restartEpisode(); },
       "M.confirm:[RESTART_CHAPTER]|[RESTART_FROM_FIRST]", "M.buttons:0 H:1 S.reset"},
      {"restart episode without ticket", "ep2_ch2", 0, [&] { ui.gameEnd.restartEpisode(); },
       "M.notEnoughTickets:null", ""},
      {"select season", "ep1_ch2", 0, [&] { ui.gameEnd.selectSeason(); }, "M.seasons:1", ""},
      {"chapter end drama list", "ep1_ch1", 0, [&] { ui.chapterEnd.dramaList(); },
       "N.metric:click=ch_end_url M.dramaList", ""},
      {"game end drama list", "ep2_ch2", 0, [&] { ui.gameEnd.dramaList(); },
       "N.metric:click=dr_end_url M.dramaList", ""},
  };
  // A chapter "ep1_ch2+x" is in no episode's first place: its restart costs.
  drama->episodes[0].chapters.push_back({});
  drama->episodes[0].chapters.back().id = "ep1_ch2+x";
  std::swap(drama->episodes[0].chapters[1], drama->episodes[0].chapters[2]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reinit();
    At(c.chapter[2] == '1' ? "ep1" : "ep2", c.chapter);
    fakes.menu.tickets = c.tickets;
    EndChapter();
    log.lines.clear();
    fakes.menu.confirm = nullptr;
    c.press();
    EXPECT_EQ(log.Take(), c.pressed);
    if (!*c.onYes) {
      EXPECT_FALSE(fakes.menu.confirm);
      EXPECT_TRUE(fakes.service.pending.empty());
      continue;
    }
    auto answer = fakes.menu.confirm;
    answer(false);
    EXPECT_EQ(log.Take(), "");
    answer(true);
    EXPECT_EQ(log.Take(), c.onYes);
    fakes.service.Run();
    const bool reset = std::string(c.onYes).ends_with("S.reset");
    EXPECT_EQ(log.Take(), fmt::format("H:0 {}P.replace:{} U.dismiss A.playFromSave", reset ? "" : "A.status:20 ",
                                      reset ? fakes.save.save->episodeId.value_or("") + "_first" : c.chapter));
  }
}

TEST_F(PlaySessionTest, FailedEndMenuStepLeavesTheMenuToPickAgain) {
  fakes.menu.logCounters = false;
  EndChapter();
  log.lines.clear();
  fakes.service.failWith = "NETWORK";
  fakes.ui.chapterEnd.next();
  fakes.service.Run();
  EXPECT_EQ(log.Take(), "M.buttons:0 H:1 S.next H:0 A.error:NETWORK");
  fakes.service.failWith.reset();
  fakes.ui.chapterEnd.next();  // the menu stayed: pick again
  fakes.service.Run();
  EXPECT_EQ(log.Take(), "M.buttons:0 H:1 S.next H:0 A.status:20 P.replace:ep1_ch1+next U.dismiss A.playFromSave");
}

TEST_F(PlaySessionTest, AnswersForAnEarlierInitAreDropped) {
  const std::vector<std::function<void()>> starts = {
      [this] { listener()->OnChapterEnd(std::string("end")); },
      [this] { host()->BuyChoice(std::string("coffee"), [this] { log.Add("bought"); }); },
      [this] { listener()->OnJumpToChapter(std::string("j"), std::string("ep2_ch1")); },
      [this] { fakes.menu.restartGame(); },
  };
  for (size_t i = 0; i < starts.size(); ++i) {
    SCOPED_TRACE(i);
    Reinit();
    starts[i]();
    Reinit();
    fakes.service.Run();
    EXPECT_EQ(log.Take(), "");
  }
}

TEST_F(PlaySessionTest, ScreenReportsDriveTheMenuBarAndPause) {
  host()->OnTextBoxShown(true);
  host()->OnQuestionsShown(true);
  host()->OnTextBoxShown(false);
  host()->OnQuestionsShown(false);
  EXPECT_EQ(log.Take(), "M.buttons:1 M.buttons:1 M.buttons:1 M.buttons:0");
  host()->OnTextBoxShown(true);
  host()->OnBacklogVisible(true);
  EXPECT_TRUE(Engine::IsPaused());
  host()->OnBacklogVisible(false);
  EXPECT_FALSE(Engine::IsPaused());
  EXPECT_EQ(log.Take(), "M.buttons:1 M.buttons:0 M.buttons:1");
  listener()->OnPaused(true);
  listener()->OnPaused(false);
  listener()->OnInput(std::string("s2"));
  EXPECT_EQ(log.Take(), "M.menu:0 M.menu:1 P.command:s2 deferred");
  session.SetLanguage("日本語");
  session.SetLanguage("");
  session.SetLanguage("English");
  EXPECT_EQ(log.Take(), "U.japanese:1 U.japanese:0 U.japanese:0");
}

TEST_F(PlaySessionTest, BackKeyChain) {
  struct Case {
    const char* name;
    bool minigame, backlog, topmost;
    bool handled;
    const char* expected;
  } cases[] = {
      {"minigame first", true, true, true, true, "G.exit"},
      {"then a dialog, though the backlog is under it", false, true, true, true, "U.back:1"},
      {"then the backlog", false, true, false, true, "U.back:0 U.hideBacklog"},
      {"a dialog alone", false, false, true, true, "U.back:1"},
      {"else auto mode off", false, false, false, false, "U.back:0 auto:0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    content->SetAutoMode(true);
    fakes.minigames.playing = c.minigame;
    host()->OnBacklogVisible(c.backlog);
    fakes.ui.backTopmost = c.topmost;
    log.lines.clear();
    EXPECT_EQ(fakes.menu.back(), c.handled);
    EXPECT_EQ(log.Take(), c.expected);
    host()->OnBacklogVisible(false);
  }
}

// Through the real text module: a premium option is refused until bought,
// the purchase's done step takes it, the save point and backlog are written
// at once, the story jumps, and a later jump to another chapter replaces the
// save and clears the stored backlog.
class PlaySessionStory : public PlaySessionTest {
 public:
  void SetUp() override {
    PlaySessionTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-session-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    data::FileStore::ResetForTesting();
    platform::Application::SetPersistentDataPath(folder.string());
    Engine::RegisterModule(&backlog, true, 0);
    backlog.Read("English/backlog");
    fakes.backlog = &backlog;
    Reinit();
  }
  void TearDown() override {
    Engine::UnregisterModule(&backlog);
    PlaySessionTest::TearDown();
    data::FileStore::ResetForTesting();
    platform::Application::Reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::filesystem::path folder;
  BacklogRecorder backlog;
};

TEST_F(PlaySessionStory, PurchaseThenJumpAndSave) {
  auto premium = Cmd<ui::PremiumChoice>("c2", 0);
  premium->text = "Coffee";
  premium->nextID = "s3";
  premium->purchaseID = "coffee";
  auto jump = Cmd<ui::JumpToChapter>("j", 0);
  jump->chapterId = "ep1_ch2";
  Start(MakeChapter({{"s1", {Text("t1", 0, "Ai", "Hello"), Wait("w", 0, "s2")}},
                     {"s2", {Choice("c1", 0, "Tea", "s3"), premium}},
                     {"s3", {Text("t3", 0, "Ai", "Coffee it is"), jump}}}));
  Tap();
  Frames(3);
  EXPECT_EQ(fakes.save.save->commandId, "s2");
  log.lines.clear();

  // The game UI asks the price, then buys, then takes the option.
  ASSERT_EQ(textUI.questions.size(), 2u);
  EXPECT_EQ(host()->GetChoicePrice(std::string("coffee")), 5);
  Pick(1);  // unbought: refused, the options stay
  EXPECT_EQ(textUI.questions.size(), 2u);
  host()->BuyChoice(std::string("coffee"), [this] { Pick(1); });
  fakes.menu.logCounters = false;
  log.lines.clear();
  fakes.service.Run();
  // Nothing to load: the story is at s3 and its jump out within the same call.
  EXPECT_EQ(Events(),
            "A.status:20 H:0 P.command:s3 A.upload N.metric:choice=c2 clear show:Ai|Coffee it is H:1 S.jump:ep1_ch2");
  EXPECT_EQ(fakes.save.save->commandId, "s3");
  EXPECT_EQ(data::FileStore::ReadText("English/backlog").value_or("?"), "Ai: Hello\n");
  EXPECT_EQ(backlog.GetText(), "Ai: Hello\nAi: Coffee it is\n");
  fakes.service.Run();
  EXPECT_EQ(Events(), "H:0 A.status:20 P.replace:ep1_ch2 U.dismiss A.playFromSave");
  EXPECT_EQ(fakes.save.save->chapterId, "ep1_ch2");
  EXPECT_EQ(fakes.save.save->commandId, std::nullopt);
  EXPECT_EQ(backlog.GetText(), "");
  EXPECT_EQ(data::FileStore::ReadText("English/backlog").value_or("?"), "");
}

}  // namespace
}  // namespace kestrova::player::test
