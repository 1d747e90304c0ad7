// The menus' bonus, ad and minigame actions over the built menus, the real ad
// service on the platform's scriptable SDKs, a recording game server and a
// recording minigame; ad results arrive at the end of a stepped frame.

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/menu_actions.h"
#include "app/menu_controller.h"
#include "dialogs/modal_confirm.h"
#include "dialogs/modal_message.h"
#include "engine/engine.h"
#include "platform/native/crash_metadata.h"
#include "platform/native/interstitial_sdk.h"
#include "platform/native/offer_wall_sdk.h"
#include "platform/native/rewarded_video_sdk.h"
#include "platform/ui/button.h"
#include "services/ads.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/prefs.h"
#include "shop/jackpot.h"
#include "shop/jackpot_art.h"
#include "shop/jackpot_layout.h"
#include "shop/minigames.h"
#include "tests/app/menu_fixture.h"

namespace kestrova::player {
namespace {

using GS = api::GameService;
using ID = ui::MainMenuUI::ButtonID;

// Notes each request by name in order and, for the requests a test answers by hand, keeps the done
// and failure callbacks. A test plays the server by calling one of them later, so it can look at
// the state between request and answer. A new request of the same kind overwrites the kept pair,
// so an answer goes to the latest one. Both status requests share one pair; the name in calls
// tells them apart.
class RecordingServer : public MenuActionsServer {
 public:
  std::vector<std::string> calls;
  std::function<void(GS::OptionalStatus)> statusDone;
  OnFailure statusFailed;
  std::function<void(bool, GS::OptionalStatus)> videoDone;
  OnFailure videoFailed;
  std::function<void(GS::MinigameResult, GS::OptionalStatus)> startDone;
  OnFailure startFailed;
  std::function<void(GS::OptionalStatus)> adBonusDone;
  OnFailure adBonusFailed;
  GS::SocialUrls urls;
  std::optional<std::vector<GS::Banner>> banners;

  void GetUserStatus(std::function<void(GS::OptionalStatus)> done, OnFailure failure) override {
    calls.push_back("GetUserStatus");
    statusDone = std::move(done);
    statusFailed = std::move(failure);
  }
  void GetUserStatusAfterSpends(std::function<void(GS::OptionalStatus)> done, OnFailure failure) override {
    calls.push_back("GetUserStatusAfterSpends");
    statusDone = std::move(done);
    statusFailed = std::move(failure);
  }
  void GetSocialUrls(std::function<void(GS::SocialUrls)> done, OnFailure) override {
    calls.push_back("GetSocialUrls");
    // Answers before returning, so urls must be set before Install for the menus to get them; the
    // failure callback is dropped.
    done(urls);
  }
  void GetAdBanners(std::function<void(std::optional<std::vector<GS::Banner>>)> done, OnFailure) override {
    calls.push_back("GetAdBanners");
    done(banners);
  }
  void RequestVideoBonus(std::function<void(bool, GS::OptionalStatus)> done, OnFailure failure) override {
    calls.push_back("RequestVideoBonus");
    videoDone = std::move(done);
    videoFailed = std::move(failure);
  }
  void RequestMinigameStart(std::function<void(GS::MinigameResult, GS::OptionalStatus)> done,
                            OnFailure failure) override {
    calls.push_back("RequestMinigameStart");
    startDone = std::move(done);
    startFailed = std::move(failure);
  }
  void RequestMinigameAdBonus(std::function<void(GS::OptionalStatus)> done, OnFailure failure) override {
    calls.push_back("RequestMinigameAdBonus");
    adBonusDone = std::move(done);
    adBonusFailed = std::move(failure);
  }
};

// A minigame that plays nothing: it keeps the three callbacks it is started with, and the test
// calls them to ask for an outcome, end the round or leave. It is registered by plain pointer, so
// the registry is reset before it goes.
class RecordingGame : public IMinigame {
 public:
  std::string Name() override { return "slot"; }
  void StartGame(ResultRequest request, Action roundEnd, Action exit) override {
    ++starts;
    resultRequest = std::move(request);
    onRoundEnd = std::move(roundEnd);
    onExit = std::move(exit);
  }
  void ExitGame() override {}
  void SetAvailable(bool flag) override { available.push_back(flag); }
  void SetPoints(int) override {}

  // One round: asks for the outcome and keeps what comes back.
  void AskOutcome() {
    // The inner callback writes into this object when the server's answer comes, perhaps after
    // AskOutcome has returned. On a refused or unconfirmed start it is not called, and points
    // keeps its old value.
    resultRequest([this](int p, const std::string& icon) {
      points = p;
      shownIcon = icon;
    });
  }

  int starts = 0;
  ResultRequest resultRequest;
  Action onRoundEnd, onExit;
  std::vector<bool> available;
  // Empty means no answer yet. An earlier round's value stays until a test resets it, so a check
  // that the machine was not answered needs the reset first.
  std::optional<int> points;
  std::string shownIcon;
};

GS::Status StatusWithPoints(int points) {
  GS::Status status;
  status.point = points;
  return status;
}

// The base MenuFixture is built before this constructor's body and torn down after the
// destructor's, so the world, canvas and menus exist for the whole life of the controller, ad
// service and actions. The constructor prepares the fakes and the registry; a test then calls
// MakeActions, since the bonus and the enabled SDKs differ from test to test.
class MenuActionsTest : public ::testing::Test, public ui::testing::MenuFixture {
 protected:
  MenuActionsTest() {
    clock->advanceWithFrames = false;
    LocalizedText::SetI18N({{"NO_AD_ERROR", "No video"},
                            {"NO_AD_ERROR_2", "Too short"},
                            {"GET_ADBONUS_POINT", "Watch for {0} points?"},
                            {"GET_ADBONUS_MULTIPLE_POINT", "Watch for {0} times?"},
                            {"POINT_GET_COMPLETE", "You got {0} points"},
                            {"BUTTON_OK", "OK"}});
    crash = std::make_shared<platform::RecordingCrashSink>();
    platform::CrashMetadata::SetSink(crash);
    video = std::make_shared<platform::FakeRewardedVideoSdk>();
    video->supported = true;
    platform::RewardedVideoSdk::Set(video);
    wall = std::make_shared<platform::FakeOfferWallSdk>();
    platform::OfferWallSdk::Set(wall);
    platform::InterstitialSdk::Reset();
    platform::SceneObject::Create("Engine")->AddComponent<Engine>();
    Minigames::Reset();
    Minigames::Register(&game);
    controller = std::make_unique<ui::MenuController>();
    // Gives the new objects their first frame and then sets the story running; a test that starts
    // paused would get no video prompt.
    Step();
    Engine::SetPaused(false);
  }
  ~MenuActionsTest() override {
    // The actions were given plain pointers to the ad service and the controller, so they go
    // first, and none of the three outlives the registry entry or the SDK fakes reset below.
    actions.reset();
    ads.reset();
    controller.reset();
    Minigames::Reset();
    platform::RewardedVideoSdk::Reset();
    platform::OfferWallSdk::Reset();
    platform::CrashMetadata::SetSink(nullptr);
  }

  // The ad service with the given SDKs switched on; the rewarded video loaded when on.
  void MakeActions(bool rewardedVideo, bool offerWall, GS::Bonus bonus) {
    ServiceKeys keys;
    if (rewardedVideo) keys.rewardedVideoGameId = "game";
    if (offerWall) keys.offerWallKey = "wall";
    ads = std::make_unique<Ads>("user", keys);
    Step();
    if (rewardedVideo) video->RaiseLoaded();
    MenuActions::Services s;
    s.server = &server;
    s.menus = controller.get();
    s.ads = ads.get();
    s.updateStatus = [this](const GS::OptionalStatus& status, std::function<void()> done) {
      // A missing status is noted as -1, so an empty list in a test proves that no update was
      // asked for, not even one without data.
      statuses.push_back(status ? status->point : -1);
      controller->UpdateStatus(ui::MenuStatus{std::nullopt, std::nullopt, status ? status->point : 0}, std::move(done));
    };
    s.showError = [this](const std::string& text, std::function<void()> onOk) {
      errors.push_back(text);
      // No prompt is drawn here: the test presses OK by calling errorOk, and what waits for that
      // press stays waiting until then.
      errorOk = std::move(onOk);
    };
    s.setHudVisible = [this](bool visible) { hud.push_back(visible); };
    // Both times are plain fields: now is the Unix time that availability is compared with,
    // seconds the clock an ad's watching time is taken from. Stepping a frame moves neither.
    s.nowUnixSeconds = [this] { return now; };
    s.clock = [this] { return seconds; };
    s.onAdTooShort = [this] { ++tooShort; };
    s.jackpot = jackpot;
    actions = std::make_unique<MenuActions>(std::move(s));
    // Goes straight to the controller and so is not in statuses; the menus start from 100 points.
    controller->UpdateStatus(ui::MenuStatus{std::nullopt, std::nullopt, 100}, nullptr);
    actions->Install(bonus, settings);
  }

  static GS::Bonus Bonus(int videoPoints, bool minigame = true) {
    GS::Bonus bonus;
    bonus.videoBonusPoints = videoPoints;
    if (minigame) bonus.minigame = "slot";
    bonus.minigameAvailable = true;
    return bonus;
  }

  bool ConfirmShown() const { return Shown(menu->_modal->_confirm.get()); }
  std::string ConfirmText() const { return menu->_modal->_confirm->_message->text(); }
  bool MessageShown() const { return Shown(menu->_modal->_messageDialog.get()); }
  std::string MessageText() const { return menu->_modal->_messageDialog->_message->text(); }
  void PressMain(ID id) {
    // Opens the menu first and then presses the built button itself, so its handler runs as for a
    // reader. The lookup depends on the layout naming the button Btn plus the ID's name.
    menu->ShowMainMenu();
    menu->_mainMenu->_content->FindChild(std::string("Btn") + ui::MainMenuUI::Name(id))
        ->GetComponent<platform::Button>()
        ->Press();
  }
  bool MainButtonShown(ID id) const {
    return menu->_mainMenu->_content->FindChild(std::string("Btn") + ui::MainMenuUI::Name(id))->activeSelf();
  }

  RecordingServer server;
  RecordingGame game;
  // This and settings are read inside MakeActions, so a test that needs them sets them before that
  // call.
  lisquet::Jackpot* jackpot = nullptr;
  std::shared_ptr<lisquet::LocalUserSettings> settings;
  std::shared_ptr<platform::RecordingCrashSink> crash;
  std::shared_ptr<platform::FakeRewardedVideoSdk> video;
  std::shared_ptr<platform::FakeOfferWallSdk> wall;
  std::unique_ptr<ui::MenuController> controller;
  std::unique_ptr<Ads> ads;
  std::unique_ptr<MenuActions> actions;
  std::vector<int> statuses;
  std::vector<std::string> errors;
  std::function<void()> errorOk;
  std::vector<bool> hud;
  int32_t now = 1'700'000'000;
  double seconds = 0;
  int tooShort = 0;
};

// ---- rewarded video for points -------------------------------------------------------------

TEST_F(MenuActionsTest, VideoBonusRoads) {
  enum class Road { NoNetwork, Declined, AdFailed, Granted, NoStatus, RequestFailed };
  struct Case {
    const char* name;
    Road road;
    std::vector<std::string> calls;  // after Install's two requests
    std::vector<int> statuses;
    std::optional<std::string> message;  // the message dialog left up
    std::vector<std::string> errors;
  };
  // Reading a row: granted sends one request, stores the status with 105 points and leaves the
  // message up. A failed bonus request makes the same call but changes no status and shows no
  // error, unlike a failed ad, which does prompt.
  const std::vector<Case> cases = {
      {"no ready network", Road::NoNetwork, {}, {}, "No video", {}},
      {"declined", Road::Declined, {}, {}, std::nullopt, {}},
      {"ad failed", Road::AdFailed, {}, {}, std::nullopt, {"Unable to request video reward"}},
      {"granted", Road::Granted, {"RequestVideoBonus"}, {105}, "You got 5 points", {}},
      {"granted without a status", Road::NoStatus, {"RequestVideoBonus"}, {}, std::nullopt, {}},
      {"bonus request failed", Road::RequestFailed, {"RequestVideoBonus"}, {}, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the records, the dialogs and the pause flag of the last one
    // are cleared; a story still paused would keep the video prompt from opening.
    server.calls.clear();
    statuses.clear();
    errors.clear();
    menu->_modal->CloseAll();
    Engine::SetPaused(false);
    MakeActions(c.road != Road::NoNetwork, false, Bonus(5));
    server.calls.clear();
    ASSERT_TRUE(Shown(menu->_videoBtn.get()));
    menu->_videoBtn->OnPressed();
    if (c.road != Road::NoNetwork) {
      ASSERT_TRUE(ConfirmShown());
      EXPECT_EQ(ConfirmText(), "Watch for 5 points?");
      EXPECT_TRUE(Engine::IsPaused());
      if (c.road == Road::Declined) {
        menu->_modal->_confirm->OnCancel();
      } else {
        // The same fake SDK serves the whole loop, so the shows are compared with the count before
        // the press, not with 1.
        const size_t shown = video->shows.size();
        menu->_modal->_confirm->OnOK();
        ASSERT_EQ(video->shows.size(), shown + 1);
        if (c.road == Road::AdFailed) {
          video->RaiseShowFailure("no fill");
        } else {
          video->RaiseShowComplete(true);
        }
        // Until this frame has run the result is not delivered, so errorOk and the server's video
        // callbacks are not yet set for this case.
        Step();
        if (c.road == Road::AdFailed) {
          EXPECT_TRUE(Engine::IsPaused()) << "the story waits for the prompt's OK";
          ASSERT_TRUE(errorOk);
          errorOk();
        } else if (c.road == Road::RequestFailed) {
          server.videoFailed("offline");
        } else {
          // The first argument is the same for both; the missing status alone decides that no
          // points message comes. For granted, 5 is both the offered bonus and the rise from 100
          // to 105.
          server.videoDone(true, c.road == Road::Granted ? std::optional(StatusWithPoints(105)) : std::nullopt);
        }
      }
    }
    EXPECT_EQ(server.calls, c.calls);
    EXPECT_EQ(statuses, c.statuses);
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(MessageShown(), c.message.has_value());
    if (c.message) {
      EXPECT_EQ(MessageText(), *c.message);
      EXPECT_FALSE(c.road == Road::Granted && !Engine::IsPaused()) << "the points message comes before the story";
      menu->_modal->_messageDialog->OnOK();
    }
    EXPECT_FALSE(Engine::IsPaused()) << "the story goes on";
    if (!hud.empty()) {
      EXPECT_FALSE(hud.back()) << "the busy indicator is down";
    }
    hud.clear();
  }
}

TEST_F(MenuActionsTest, NoVideoButtonWithoutVideoPointsAndNothingWhileTheStoryIsPaused) {
  MakeActions(true, false, Bonus(0));
  EXPECT_FALSE(Shown(menu->_videoBtn.get()));

  MakeActions(true, false, Bonus(5));
  Engine::SetPaused(true);  // a menu is open over the story
  actions->WatchVideoForPoints();
  EXPECT_FALSE(ConfirmShown());
  EXPECT_TRUE(video->shows.empty());
}

// ---- offer wall ----------------------------------------------------------------------------------

TEST_F(MenuActionsTest, OfferWallClosedFetchesTheStatusAndAFailureOnlyDropsTheIndicator) {
  MakeActions(false, true, Bonus(0));
  server.calls.clear();
  actions->EarnPoints();  // not connected: fails at once
  // The indicator goes up even for a request that fails at once, and the failure takes it down
  // again.
  EXPECT_EQ(hud, (std::vector<bool>{true, false}));
  EXPECT_TRUE(server.calls.empty());

  wall->Connect();
  hud.clear();
  actions->EarnPoints();
  ASSERT_NE(wall->Last("OfferWall"), nullptr);
  wall->listener.onRequestSuccess("OfferWall");
  EXPECT_EQ(wall->Last("OfferWall")->showsContent, 1);
  // Closing the wall is what asks for a fresh status, since points may have been earned in it; the
  // indicator stays up until that status arrives.
  wall->listener.onContentDismiss("OfferWall");
  EXPECT_EQ(server.calls, (std::vector<std::string>{"GetUserStatus"}));
  EXPECT_EQ(hud, (std::vector<bool>{true}));
  server.statusDone(StatusWithPoints(130));
  EXPECT_EQ(hud, (std::vector<bool>{true, false}));
  EXPECT_EQ(statuses, (std::vector<int>{130}));
}

// ---- minigame --------------------------------------------------------------------------------------

TEST_F(MenuActionsTest, MinigameOnlyWhenRegisteredAndTheServersLinksAndBannersReachTheMenus) {
  server.urls.facebookUrl = "https://social.example/page";
  GS::Banner banner;
  banner.image = "https://ads.example/b.png";
  banner.weight = 3;
  banner.placements = std::vector<GS::BannerPlacement>{GS::BannerPlacement::Menu, GS::BannerPlacement::Slot};
  server.banners = std::vector<GS::Banner>{banner};
  MakeActions(false, false, Bonus(0, false));
  EXPECT_FALSE(MainButtonShown(ID::Minigame));
  EXPECT_TRUE(MainButtonShown(ID::Facebook));
  ASSERT_TRUE(controller->AdBanners);
  ASSERT_EQ(controller->AdBanners->size(), 1u);
  EXPECT_EQ(controller->AdBanners->front().placements,
            (std::vector<ui::AdPlacement>{ui::AdPlacement::Menu, ui::AdPlacement::Slot}));

  GS::Bonus other = Bonus(0);
  other.minigame = "wheel";  // the server names a game this app has not
  // Install may be called again on the same actions, and the later bonus decides: the entry stays
  // hidden for an unknown name and appears for "slot".
  actions->Install(other, nullptr);
  EXPECT_FALSE(MainButtonShown(ID::Minigame));
  actions->Install(Bonus(0), nullptr);
  EXPECT_TRUE(MainButtonShown(ID::Minigame));
}

TEST_F(MenuActionsTest, MinigameRoundAsksTheServerAndAppliesItsStatusAtTheRoundsEnd) {
  MakeActions(false, false, Bonus(0));
  PressMain(ID::Minigame);
  EXPECT_EQ(game.starts, 1);
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_EQ(crash->keys["ui"], "mg");

  server.calls.clear();
  game.AskOutcome();
  ASSERT_EQ(server.calls, (std::vector<std::string>{"RequestMinigameStart"}));
  // 30 points and no ad: the third field is the ad count. The machine gets its outcome at once,
  // while the status with 130 points is held back, so the balance does not give the result away
  // during the round.
  server.startDone(GS::MinigameResult{30, std::string("seven"), 0, std::nullopt, true, 0}, StatusWithPoints(130));
  EXPECT_EQ(game.points, 30);
  EXPECT_EQ(game.shownIcon, "seven");
  EXPECT_TRUE(statuses.empty()) << "the status waits for the round's end";
  game.onRoundEnd();
  EXPECT_FALSE(ConfirmShown()) << "no ad count: no multiplying ad";
  EXPECT_EQ(statuses, (std::vector<int>{130}));

  // A start the server refuses: the error prompt, and the machine is not answered.
  game.points.reset();
  game.AskOutcome();
  server.startFailed("a spin needs a ticket");
  EXPECT_EQ(errors, (std::vector<std::string>{"a spin needs a ticket"}));
  EXPECT_FALSE(game.points);

  game.onExit();
  EXPECT_EQ(crash->keys["ui"], "");
  EXPECT_FALSE(Engine::IsPaused()) << "no banner for the moment: the story goes on";
}

// A spin left without an answer may still be charged: the machine is not
// answered, the busy indicator stays until the server's balances can be
// trusted, and only then come the balances and the "not confirmed" prompt
// (also when the balances cannot be had).
TEST_F(MenuActionsTest, AnUnconfirmedSpinWaitsForBalancesThatCanBeTrusted) {
  for (const bool statusComes : {true, false}) {
    SCOPED_TRACE(statusComes ? "status comes" : "status fails");
    MakeActions(false, false, Bonus(0));
    PressMain(ID::Minigame);
    statuses.clear();
    errors.clear();
    hud.clear();
    server.calls.clear();
    game.points.reset();
    game.AskOutcome();
    // The prefix marks a request whose fate is unknown. It sends the actions to
    // GetUserStatusAfterSpends instead of showing the text as they do for a refusal.
    server.startFailed(std::string(GS::kUnconfirmed) + "Timeout was reached");
    EXPECT_EQ(server.calls, (std::vector<std::string>{"RequestMinigameStart", "GetUserStatusAfterSpends"}));
    EXPECT_EQ(hud, std::vector<bool>{true});
    EXPECT_TRUE(errors.empty()) << "told before the balances can be trusted";
    if (statusComes)
      server.statusDone(StatusWithPoints(90));
    else
      server.statusFailed("Timeout was reached");
    EXPECT_EQ(hud, (std::vector<bool>{true, false}));
    // On failure the balances stay as they were, but the indicator still has to come down and the
    // prompt still has to show.
    EXPECT_EQ(statuses, statusComes ? std::vector<int>{90} : std::vector<int>{});
    // The key has no entry in the text table, so the key itself comes back as the text.
    EXPECT_EQ(errors, std::vector<std::string>{"SPIN_UNCONFIRMED"});
    EXPECT_FALSE(game.points);
    game.onExit();
  }
}

TEST_F(MenuActionsTest, MultiplyingAdAfterARound) {
  struct Case {
    const char* name;
    double watched;  // seconds; below 0: the ad fails
    bool bonusFails;
    std::vector<int> statuses;
    std::vector<std::string> calls;
    std::optional<std::string> message;
    int tooShort;
  };
  // The limit lies somewhere above 2 and up to 4 seconds. A watched ad replaces the round's 130
  // points with 160; on the other roads 130 is still applied, so a failed ad or request does not
  // lose the round's own status.
  const std::vector<Case> cases = {
      {"watched", 4.0, false, {160}, {"RequestMinigameAdBonus"}, std::nullopt, 0},
      {"too short", 2.0, false, {130}, {}, "Too short", 1},
      {"ad failed", -1, false, {130}, {}, "No video", 0},
      {"bonus request failed", 4.0, true, {130}, {"RequestMinigameAdBonus"}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    statuses.clear();
    tooShort = 0;
    menu->_modal->CloseAll();
    MakeActions(true, false, Bonus(0));
    PressMain(ID::Minigame);
    game.AskOutcome();
    // An ad count of 1 makes the round's end ask "2 times" instead of applying the status.
    server.startDone(GS::MinigameResult{30, std::string("seven"), 1, std::nullopt, true, 0}, StatusWithPoints(130));
    game.onRoundEnd();
    ASSERT_TRUE(ConfirmShown());
    EXPECT_EQ(ConfirmText(), "Watch for 2 times?");
    server.calls.clear();
    // The clock is read at the ad's start and end: from 10 to 14 gives 4 seconds, from 10 to 12
    // gives 2.
    seconds = 10;
    menu->_modal->_confirm->OnOK();
    ASSERT_FALSE(video->shows.empty());
    if (c.watched < 0) {
      video->RaiseShowFailure("no fill");
    } else {
      seconds += c.watched;
      // The SDK reports completion for the short ad too, so the measured time alone rejects it.
      video->RaiseShowComplete(true);
    }
    Step();
    if (!server.calls.empty()) {
      if (c.bonusFails) {
        server.adBonusFailed("offline");
        ASSERT_TRUE(errorOk);
        errorOk();
      } else {
        server.adBonusDone(StatusWithPoints(160));
      }
    }
    if (c.message) {
      ASSERT_TRUE(MessageShown());
      EXPECT_EQ(MessageText(), *c.message);
      EXPECT_TRUE(statuses.empty()) << "the round's status waits for OK";
      menu->_modal->_messageDialog->OnOK();
    }
    EXPECT_EQ(server.calls, c.calls);
    EXPECT_EQ(statuses, c.statuses);
    EXPECT_EQ(tooShort, c.tooShort);
    EXPECT_FALSE(hud.back());
    hud.clear();
  }
}

TEST_F(MenuActionsTest, UnavailableAfterARoundOnlyAtItsEndAndAvailableAgainAtTheTime) {
  MakeActions(false, false, Bonus(0));
  game.available.clear();
  PressMain(ID::Minigame);
  game.AskOutcome();
  // The fifth field says the game is no longer available and the last gives the time it will be,
  // two seconds ahead.
  server.startDone(GS::MinigameResult{0, std::nullopt, 0, std::nullopt, false, now + 2}, StatusWithPoints(100));
  EXPECT_TRUE(game.available.empty()) << "still the round in play";
  game.onRoundEnd();
  EXPECT_EQ(game.available, (std::vector<bool>{false}));
  EXPECT_TRUE(actions->availabilityTimerRunning());
  // With 1/30 s frames, 30 of them make one second, too early for a wait of two; the 35 after that
  // bring it to 65, about 2.17 seconds.
  Step(30);
  EXPECT_EQ(game.available, (std::vector<bool>{false}));
  Step(35);
  EXPECT_EQ(game.available, (std::vector<bool>{false, true}));
  EXPECT_FALSE(actions->availabilityTimerRunning());

  // Unavailable at login with a time already past: available at once.
  GS::Bonus late = Bonus(0);
  late.minigameAvailable = false;
  late.minigameAvailableAt = now - 5;
  game.available.clear();
  // A wait of -5 seconds: the game is still told false first and then true, both inside Install,
  // with no frame stepped.
  actions->Install(late, nullptr);
  EXPECT_EQ(game.available, (std::vector<bool>{false, true}));
}

// ---- the minigame's volume ------------------------------------------------------------------------

TEST_F(MenuActionsTest, TheReadersVolumeReachesTheMachineAtInstallAndOnEveryChange) {
  const std::string prefs = "/tmp/kestrova-menu-actions-" + std::to_string(::getpid()) + ".json";
  platform::Prefs::Open(prefs);
  lisquet::JackpotParts parts;
  parts.symbols = lisquet::JackpotArt::Symbols(16);
  parts.names = lisquet::JackpotArt::IconNames();
  parts.mixer = platform::AudioMixer::Create("Jackpot");
  ASSERT_TRUE(parts.mixer->ExposeVolume(parts.volumeParameter, parts.mixer->master()));
  jackpot = lisquet::BuildJackpot(nullptr, parts);
  int engineSide = 0;
  // Set before Install, which has to keep this handler and add its own: replacing it would leave
  // engineSide at 0.
  controller->OnSettingsChanged = [&](lisquet::LocalUserSettings&) { ++engineSide; };
  settings = std::make_shared<lisquet::LocalUserSettings>();
  settings->mainVolume = 0.5f;
  MakeActions(false, false, Bonus(0));
  float dB = 0;
  ASSERT_TRUE(parts.mixer->GetFloat(parts.volumeParameter, dB));
  // Linear volume becomes decibels as 20 * log10(v): 0.5 gives -6.02, and 0.25 below gives -12.04.
  // The mixer already has the value after Install, with no change made.
  EXPECT_NEAR(dB, -6.02f, 0.01f);

  settings->mainVolume = 0.25f;
  controller->OnSettingsChanged(*settings);
  ASSERT_TRUE(parts.mixer->GetFloat(parts.volumeParameter, dB));
  EXPECT_NEAR(dB, -12.04f, 0.01f);
  EXPECT_EQ(engineSide, 1) << "the story's own settings road still runs";
  platform::Prefs::Reset();
  ::unlink(prefs.c_str());
}

// ---- the menu closed -------------------------------------------------------------------------------

TEST_F(MenuActionsTest, MenuClosedByTheCodeOrTheReaderResumesTheStory) {
  MakeActions(false, false, Bonus(0));
  // The close button and the code's own hide take different calls but must both end the pause set
  // here.
  for (bool byUser : {false, true}) {
    SCOPED_TRACE(byUser);
    Engine::SetPaused(true);
    menu->ShowMainMenu();
    if (byUser)
      menu->OnCloseBtn();
    else
      controller->HideMenuNotUser();
    EXPECT_FALSE(Engine::IsPaused());
  }
}

}  // namespace
}  // namespace kestrova::player
