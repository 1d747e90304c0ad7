#include "story_ui/play_session.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "platform/log.h"
#include "tests/story_ui/support/story_ui_fakes.h"

namespace kestrova::player {
namespace {

using testsupport::CallLog;

// Server answers wait in `pending` until the test runs them.
struct FakeService : IGameService {
  CallLog* log;
  std::vector<Action> pending;
  LocalProducts products{{"coffee", 5, 0, 0}};
  bool fail = false;
  explicit FakeService(CallLog* l) : log(l) {}
  void GetLocalProducts(std::function<void(LocalProducts)> ok, OnError) override {
    log->Add("S.products");
    ok(products);
  }
  void RequestLocalPurchase(const std::optional<std::string>& id, int, std::function<void(LocalProducts, StatusPtr)> ok,
                            OnError err) override {
    log->Add("S.buy:" + id.value_or(""));
    pending.push_back([this, ok, err] {
      if (fail) return err("NETWORK");
      products[0].bought = 1;
      ok(products, std::make_shared<UserStatus>());
    });
  }
  void EndChapter(SavePtr, std::function<void(ChapterEndBonus, StatusPtr)> ok, OnError err) override {
    log->Add("S.endChapter");
    pending.push_back([this, ok, err] {
      if (fail) return err("NETWORK");
      ok(ChapterEndBonus{0, 2}, std::make_shared<UserStatus>());
    });
  }
  void NextChapter(SavePtr s, OnSave ok, OnError) override {
    log->Add("S.next");
    pending.push_back([s, ok] { ok(s, std::make_shared<UserStatus>()); });
  }
  void RestartChapter(SavePtr, OnSave, OnError) override { log->Add("S.restart"); }
  void JumpToChapter(const std::optional<std::string>&, SavePtr, OnSave, OnError) override {}
  void ResetGameProgress(SavePtr, std::function<void(SavePtr)>, OnError) override {}
  void Run() {
    auto all = std::move(pending);
    pending.clear();
    for (auto& a : all) a();
  }
};

struct FakeMenu : IMenuController {
  CallLog* log;
  int rubies = 10, tickets = 10;
  std::function<bool()> back;
  explicit FakeMenu(CallLog* l) : log(l) {}
  void SetRubyCounterVisible(bool) override {}
  void SetTicketCounterVisible(bool) override {}
  void SetMenuButtonsVisible(bool v) override { log->Add(fmt::format("M.buttons:{}", v ? 1 : 0)); }
  void SetMenuVisible(bool) override {}
  void SetBackHandler(std::function<bool()> h) override { back = std::move(h); }
  void SetRestartGame(Action) override {}
  bool CheckRequiredAssets(int r, int t, int, const std::optional<std::string>& key) override {
    if (r > rubies) return log->Add("M.notEnoughRubies:" + key.value_or("")), false;
    if (t > tickets) return log->Add("M.notEnoughTickets"), false;
    return true;
  }
  void ShowConfirm(const std::string&, const std::string&, std::function<void(bool)>) override {}
  void ShowEpisodeBonus(int, int r, Action done) override {
    log->Add(fmt::format("M.bonus:{}", r));
    done();
  }
  void ShowSeasonSelection(bool) override {}
  void OpenDramaList() override {}
  void ShowReview(std::function<void(int)>) override { log->Add("M.review"); }
};

struct FakeSave : ISavePoint {
  CallLog* log;
  SavePtr save = std::make_shared<lisquet::SaveData>();
  explicit FakeSave(CallLog* l) : log(l) {}
  SavePtr GetSave() override { return save; }
  void ReplaceSave(SavePtr s) override { log->Add("P.replace"), save = std::move(s); }
  void SetCommandId(const std::optional<std::string>& id, bool deferred, Action done) override {
    log->Add(fmt::format("P.command:{}{}", id.value_or("null"), deferred ? " deferred" : ""));
    if (done) done();
  }
};

struct FakeUI : IGameUI {
  CallLog* log;
  bool backTopmost = false;
  Action onContinue;
  explicit FakeUI(CallLog* l) : log(l) {}
  void SetHost(IGameUIHost*) override {}
  void SetJapaneseLayout(bool on) override { log->Add(fmt::format("U.japanese:{}", on ? 1 : 0)); }
  void ShowChapterEnd(bool free, Action, Action next, Action) override {
    log->Add(fmt::format("U.chapterEnd:{}", free ? "free" : "paid"));
    onContinue = std::move(next);
  }
  void ShowGameEnd(Action, Action, Action season, Action) override {
    log->Add(fmt::format("U.gameEnd:{}", season ? "season" : "noseason"));
  }
  void HideBacklog() override { log->Add("U.hideBacklog"); }
  bool BackTopmost() override { return backTopmost; }
  void DismissModals() override { log->Add("U.dismiss"); }
  void ShowError(const std::string&) override {}
};

class PlaySessionTest : public testing::Test {
 public:
  void SetUp() override {
    drama = std::make_shared<drama::DramaData>();
    for (const char* e : {"ep1", "ep2"}) {
      drama::DramaData::Episode episode;
      episode.id = e;
      for (int c = 1; c <= 2; ++c) {
        drama::DramaData::Chapter chapter;
        chapter.id = fmt::format("{}_ch{}", e, c);
        episode.chapters.push_back(chapter);
      }
      drama->episodes.push_back(episode);
    }
    save.save->episodeId = "ep1";
    save.save->chapterId = "ep1_ch1";
    Init();
    log.lines.clear();
  }
  void Init() {
    PlaySessionServices s;
    s.client = &service;
    s.menu = &menu;
    s.save = &save;
    session.Init(
        drama, [this] { log.Add("A.upload"); }, [this] { log.Add("A.playFromSave"); }, s, [](StatusPtr) {},
        [this](const Message& m, Action onClose) {
          log.Add("A.error:" + m);
          retry = std::move(onClose);
        });
  }
  CallLog log;
  FakeService service{&log};
  FakeMenu menu{&log};
  FakeSave save{&log};
  FakeUI ui{&log};
  PlaySession session{nullptr, &ui};
  std::shared_ptr<drama::DramaData> drama;
  Action retry;
};

TEST_F(PlaySessionTest, PremiumChoiceNeedsRubiesAndIsBoughtOnce) {
  IGameUIHost* host = session.host();
  EXPECT_EQ(host->GetChoicePrice(std::string("coffee")), 5);
  EXPECT_EQ(host->GetChoicePrice(std::string("choice_ch_0_0")), 0);
  EXPECT_FALSE(session.listener()->OnChoice(std::string("c3"), std::string("s3"), std::string("coffee")));
  menu.rubies = 2;
  host->BuyChoice(std::string("coffee"), [this] { log.Add("done"); });
  EXPECT_EQ(log.Take(), "M.notEnoughRubies:NOT_ENOUGH_RUBY_TO_CHOICE");
  menu.rubies = 10;
  host->BuyChoice(std::string("coffee"), [this] { log.Add("done"); });
  host->BuyChoice(std::string("coffee"), [this] { log.Add("done"); });  // in flight: ignored
  service.Run();
  EXPECT_EQ(log.Take(), "S.buy:coffee done");
  EXPECT_EQ(host->GetChoicePrice(std::string("coffee")), 0);
  EXPECT_TRUE(session.listener()->OnChoice(std::string("c3"), std::string("s3"), std::string("coffee")));
  EXPECT_EQ(log.Take(), "P.command:s3 A.upload");
}

TEST_F(PlaySessionTest, ChapterEndFailureRetriesThenShowsTheMenu) {
  service.fail = true;
  session.listener()->OnChapterEnd(std::string("end"));
  service.Run();
  EXPECT_EQ(log.Take(), "M.buttons:1 P.command:end S.endChapter A.error:NETWORK");
  service.fail = false;
  retry();
  service.Run();
  EXPECT_EQ(log.Take(), "S.endChapter M.bonus:2 U.chapterEnd:free");
  ui.onContinue();
  service.Run();
  EXPECT_EQ(log.Take(), "M.buttons:0 S.next P.replace U.dismiss A.playFromSave");
  save.save->chapterId = "ep2_ch2";
  save.save->episodeId = "ep2";
  session.listener()->OnChapterEnd(std::string("end"));
  service.Run();
  EXPECT_EQ(log.Take(), "M.buttons:1 P.command:end S.endChapter M.bonus:2 M.review U.gameEnd:noseason");
}

TEST_F(PlaySessionTest, AnswersForAnEarlierInitAreDropped) {
  session.listener()->OnChapterEnd(std::string("end"));
  Init();
  log.lines.clear();
  service.Run();
  EXPECT_EQ(log.Take(), "");
}

TEST_F(PlaySessionTest, BackKeyChain) {
  session.host()->OnBacklogVisible(true);
  EXPECT_TRUE(menu.back());
  ui.backTopmost = true;
  session.host()->OnBacklogVisible(false);
  EXPECT_TRUE(menu.back());
  ui.backTopmost = false;
  EXPECT_FALSE(menu.back());
  EXPECT_EQ(log.Take(), "M.buttons:0 U.hideBacklog M.buttons:0");
  session.SetLanguage("日本語");
  session.SetLanguage("");
  EXPECT_EQ(log.Take(), "U.japanese:1 U.japanese:0");
}

}  // namespace
}  // namespace kestrova::player
