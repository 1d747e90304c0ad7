/*
 * Puts an AppController on top of fakes and lets a test play the server, the player and the
 * passing of time. SetUp hands the controller shared pointers to the fakes and a few lambdas that
 * write into the fixture. What the controller then asks for is logged as text in call order, and
 * its callbacks wait in public members until the test invokes them; Frames steps the world in
 * between. Much of the platform state is shared by the process, so it is reset on both sides of
 * each test, and the controller is destroyed before the things it uses.
 */
#pragma once
// A fresh platform per test (test clock, 1/30 s frames, recording crash sink,
// notifications and URL opener, a temporary data folder) and recording fakes
// of the controller's server, loading screen and menus. The fakes keep the
// callbacks of every call so a test answers them when it wants to.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_controller.h"
#include "data/file_store.h"
#include "platform/core/application.h"
#include "platform/core/clock.h"
#include "platform/native/crash_metadata.h"
#include "platform/native/local_notifications_sdk.h"
#include "platform/reset.h"
#include "platform/core/world.h"
#include "services/local_notifications.h"
#include "services/localized_text.h"
#include "shop/minigames.h"

namespace kestrova::player::testing {

using GS = api::GameService;

// Each callback member holds the latest call of its kind, and a second call replaces the first
// one's callback. A callback is empty until the controller has made the call, and invoking an
// empty std::function throws.
class FakeServer : public AppServer {
 public:
  std::optional<std::map<std::string, std::string>> storedTexts;
  // Filled when the controller registers its handlers. A test calls this or maintenance to raise
  // the event from the server's side.
  std::function<void()> forceUpdate;
  GS::MaintenanceHandler maintenance;
  // One entry per request in call order, with the argument after a space where one is logged, such
  // as "SetLanguage en".
  std::vector<std::string> calls;

  std::function<void(std::vector<api::String>)> languagesDone;
  OnFailure languagesFailed;
  std::function<void()> languageDone;
  OnFailure languageFailed;
  std::vector<std::string> languagesSet;
  std::function<void(std::map<std::string, std::string>)> textsDone;
  OnFailure textsFailed;
  // Shared by GetUserStatus and GetUserStatusAfterSpends, so the later of the two calls owns it;
  // the calls list tells which it was. Their failure handlers are not kept.
  std::function<void(OptionalStatus)> statusDone;
  std::function<void(bool, OptionalStatus)> refillDone;
  OnFailure refillFailed;
  std::function<void(OptionalStatus)> exchangeDone;
  OnFailure exchangeFailed;
  std::vector<std::string> exchanges;
  // Keeps every uploaded save, while uploadDone and uploadFailed belong to the newest one.
  std::vector<GS::SavePtr> uploads;
  std::function<void(GS::SavePtr)> uploadDone;
  OnFailure uploadFailed;

  // The shop lists answer at once, as the game service does.
  std::optional<std::vector<GS::ShopItem>> products;
  std::optional<std::vector<GS::ExchangeItem>> offers;
  // When set, it takes precedence over products and offers, and the shop request fails with this
  // text.
  std::optional<std::string> shopError;

  std::optional<std::map<std::string, std::string>> GetI18NStrings() override { return storedTexts; }
  void OnForceUpdate(std::function<void()> handler) override { forceUpdate = std::move(handler); }
  void OnMaintenance(GS::MaintenanceHandler handler) override { maintenance = std::move(handler); }
  void DownloadLanguageList(std::function<void(std::vector<api::String>)> done, OnFailure failure) override {
    calls.push_back("DownloadLanguageList");
    languagesDone = std::move(done);
    languagesFailed = std::move(failure);
  }
  void SetLanguage(const std::string& language, std::function<void()> done, OnFailure failure) override {
    calls.push_back("SetLanguage " + language);
    languagesSet.push_back(language);
    languageDone = std::move(done);
    languageFailed = std::move(failure);
  }
  void DownloadI18N(std::function<void(std::map<std::string, std::string>)> done, OnFailure failure) override {
    calls.push_back("DownloadI18N");
    textsDone = std::move(done);
    textsFailed = std::move(failure);
  }
  void GetUserStatus(std::function<void(OptionalStatus)> done, OnFailure) override {
    calls.push_back("GetUserStatus");
    statusDone = std::move(done);
  }
  void GetUserStatusAfterSpends(std::function<void(OptionalStatus)> done, OnFailure) override {
    calls.push_back("GetUserStatusAfterSpends");
    statusDone = std::move(done);
  }
  void RequestTicketRefill(std::function<void(bool, OptionalStatus)> done, OnFailure failure) override {
    calls.push_back("RequestTicketRefill");
    refillDone = std::move(done);
    refillFailed = std::move(failure);
  }
  // The answer runs inside the call, before it returns to the controller. The lists are passed on
  // as they are, so unset ones arrive as null.
  void GetShopProducts(std::function<void(std::optional<std::vector<GS::ShopItem>>,
                                          std::optional<std::vector<GS::ExchangeItem>>)>
                           done,
                       OnFailure failure) override {
    calls.push_back("GetShopProducts");
    if (shopError)
      failure(*shopError);
    else
      done(products, offers);
  }
  void RequestExchange(const std::string& id, std::function<void(OptionalStatus)> done, OnFailure failure) override {
    calls.push_back("RequestExchange " + id);
    exchanges.push_back(id);
    exchangeDone = std::move(done);
    exchangeFailed = std::move(failure);
  }
  std::function<void(std::vector<GS::ResourceEntry>)> resourcesDone;
  OnFailure resourcesFailed;
  void DownloadResourcesList(std::function<void(std::vector<GS::ResourceEntry>)> done, OnFailure failure) override {
    calls.push_back("DownloadResourcesList");
    resourcesDone = std::move(done);
    resourcesFailed = std::move(failure);
  }
  void SaveGameProgress(GS::SavePtr save, std::function<void(GS::SavePtr)> done, OnFailure failure) override {
    calls.push_back("SaveGameProgress");
    uploads.push_back(std::move(save));
    uploadDone = std::move(done);
    uploadFailed = std::move(failure);
  }
  LoginDone loginDone;
  OnFailure loginFailed;
  void Login(const std::optional<std::string>&, const std::string& packageName, LoginDone done,
             OnFailure failure) override {
    calls.push_back("Login " + packageName);
    loginDone = std::move(done);
    loginFailed = std::move(failure);
  }
  // Keeps a missing episode id apart from a real one; the calls list writes a missing id as "-".
  std::vector<std::optional<std::string>> progressAsked;
  std::function<void(GS::SavePtr)> progressDone;
  OnFailure progressFailed;
  void LoadGameProgress(const std::optional<std::string>& episodeId, std::function<void(GS::SavePtr)> done,
                        OnFailure failure) override {
    calls.push_back("LoadGameProgress " + episodeId.value_or("-"));
    progressAsked.push_back(episodeId);
    progressDone = std::move(done);
    progressFailed = std::move(failure);
  }
};

class FakeLoading : public AppLoadingScreen {
 public:
  struct Message {
    std::optional<std::string> caption;
    std::string text;
    Action onOk;
  };
  std::vector<std::string> events;  // "visible 1", "hud 0", "message <text>", "list <caption>"
  // Messages stay here after OK is pressed, so a test can still read the earlier ones.
  std::vector<Message> messages;
  std::vector<std::string> listEntries;
  // The test calls this with the chosen entry, or with null for no choice.
  std::function<void(std::optional<std::string>)> listChosen;

  void SetVisible(bool visible) override { events.push_back(std::string("visible ") + (visible ? "1" : "0")); }
  void SetHudVisible(bool visible) override { events.push_back(std::string("hud ") + (visible ? "1" : "0")); }
  void ShowMessage(const std::optional<std::string>& caption, const std::string& message, Action onOk) override {
    events.push_back("message " + message);
    messages.push_back({caption, message, std::move(onOk)});
  }
  void ShowList(const std::string& caption, const std::vector<std::string>& entries,
                std::function<void(std::optional<std::string>)> onChosen) override {
    events.push_back("list " + caption);
    listEntries = entries;
    listChosen = std::move(onChosen);
  }
  // OK on the newest message: the host closes it, then runs the action.
  void PressOk() {
    // A failed assertion ends only this helper; the calling test goes on.
    ASSERT_FALSE(messages.empty());
    // The action is copied first because it may show another message, and growing the vector would
    // destroy the function while it runs.
    Action action = messages.back().onOk;
    if (action) action();
  }
};

class FakeMenus : public AppMenus {
 public:
  std::vector<std::string> events;
  std::optional<std::vector<ui::ShopEntry>> entries;
  std::function<void(Action)> retry;
  // The answer that CheckRequiredAssets gives; a test sets it to false to play a user who cannot
  // pay.
  bool enoughAssets = true;
  std::vector<int> requiredPoints;
  std::vector<std::string> messages;
  std::vector<Status> statuses;

  void SetShopEntries(std::optional<std::vector<ui::ShopEntry>> list, std::function<void(Action)> retryAction) override {
    // A null list is logged as "no entries" and an empty one as "entries 0", so the two stay
    // distinguishable.
    events.push_back(list ? "entries " + std::to_string(list->size()) : "no entries");
    entries = std::move(list);
    retry = std::move(retryAction);
  }
  // Only the points are recorded; the other two amounts are ignored and do not affect the answer.
  bool CheckRequiredAssets(int, int, int points) override {
    requiredPoints.push_back(points);
    return enoughAssets;
  }
  void ShowMessage(const std::optional<std::string>&, const std::string& message, Action) override {
    events.push_back("message " + message);
    messages.push_back(message);
  }
  void UpdateStatus(const Status& status, Action done) override {
    events.push_back("status " + std::to_string(status.ruby));
    statuses.push_back(status);
    // Runs before the call returns, so the controller goes on as if the new status were already on
    // display.
    if (done) done();
  }
  // The ad stays up until the test closes it (CloseAd), unless adsCloseAtOnce.
  bool adsCloseAtOnce = true;
  std::vector<Action> adsUp;
  void ShowAd(int placement, Action closed) override {
    events.push_back("ad " + std::to_string(placement));
    if (adsCloseAtOnce) {
      // In this mode the ad never enters adsUp and no "ad closed" event is logged.
      if (closed) closed();
    } else {
      adsUp.push_back(std::move(closed));
    }
  }
  void CloseAd() {
    ASSERT_FALSE(adsUp.empty());
    // The newest ad closes first. It leaves the list before its action runs, because that action
    // may show the next ad and add to the same list.
    Action closed = std::move(adsUp.back());
    adsUp.pop_back();
    events.push_back("ad closed");
    if (closed) closed();
  }
  void SetAppPaused(bool paused) override { events.push_back(std::string("paused ") + (paused ? "1" : "0")); }
};

class AppControllerTest : public ::testing::Test {
 protected:
  // A fixed starting time for the test clock, so results that depend on the time repeat on every
  // run.
  static constexpr int64_t kNow = 1'700'000'000;

  void SetUp() override {
    platform::ResetPlatformState();
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-app-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    platform::Application::SetPersistentDataPath(folder_.string());
    data::FileStore::ResetForTesting();
    clock = std::make_shared<platform::TestClock>(kNow, 0);
    platform::Clock::Set(clock);
    crash = std::make_shared<platform::RecordingCrashSink>();
    platform::CrashMetadata::SetSink(crash);
    notifications = std::make_shared<platform::RecordingNotifications>();
    platform::LocalNotificationsSdk::Set(notifications);
    LocalNotifications::Reset();
    LocalizedText::Reset();
    Minigames::Reset();
    // Addresses are collected here instead of being opened on the machine that runs the test.
    platform::Application::SetUrlOpener([this](const std::string& url) { openedUrls.push_back(url); });
    world = std::make_unique<platform::World>();
    AppController::Services services;
    // The fixture keeps its own pointers to the fakes, so a test can still reach them after the
    // services have moved into the controller.
    services.server = server;
    services.loading = loading;
    services.menus = menus;
    services.setPlayLanguage = [this](const std::string& language) { playLanguages.push_back(language); };
    // The controller reads and writes the fixture's own flag, so a test can set it beforehand or
    // check it afterwards.
    services.isEnginePaused = [this] { return enginePaused; };
    services.setEnginePaused = [this](bool paused) { enginePaused = paused; };
    services.packageName = "com.example.app";
    controller = std::make_unique<AppController>(std::move(services));
  }

  void TearDown() override {
    // The controller goes first, while the world, the fakes and the platform state it may use
    // still exist. Its lambdas also point into this fixture, so it must not outlive it.
    controller.reset();
    world.reset();
    LocalizedText::Reset();
    Minigames::Reset();
    LocalNotifications::Reset();
    data::FileStore::ResetForTesting();
    platform::ResetPlatformState();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // Steps one frame at a time, so work that the controller spreads over several frames runs in
  // order. A count of zero or less does nothing.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) world->Step();
  }

  // The fakes exist before SetUp runs, so a derived fixture can preset their answers before the
  // controller is built. Each test gets new ones, because GoogleTest makes a new fixture object
  // for each test.
  std::shared_ptr<FakeServer> server = std::make_shared<FakeServer>();
  std::shared_ptr<FakeLoading> loading = std::make_shared<FakeLoading>();
  std::shared_ptr<FakeMenus> menus = std::make_shared<FakeMenus>();
  std::shared_ptr<platform::TestClock> clock;
  std::shared_ptr<platform::RecordingCrashSink> crash;
  std::shared_ptr<platform::RecordingNotifications> notifications;
  std::vector<std::string> openedUrls;
  std::vector<std::string> playLanguages;
  bool enginePaused = false;
  std::unique_ptr<platform::World> world;
  // Declared after the world, so it is destroyed before it even when TearDown has not released it.
  std::unique_ptr<AppController> controller;
  std::filesystem::path folder_;
};

}  // namespace kestrova::player::testing
