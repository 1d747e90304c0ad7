#include "app/app_root.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <span>
#include <string_view>
#include <utility>

#include "api/config_strings.h"
#include "api/game_service.h"
#include "api/user_identity.h"
#include "app/app_analytics.h"
#include "app/app_controller.h"
#include "app/build_info.h"
#include "app/game_service_adapter.h"
#include "app/loading_ui.h"
#include "app/menu_actions.h"
#include "app/menu_controller.h"
#include "app/menu_controller_adapter.h"
#include "app/menu_layout.h"
#include "app/play_session_client.h"
#include "app/reach_report.h"
#include "app/rounded_corners.h"
#include "app/save_writer.h"
#include "app/touch_burst.h"
#include "dialogs/dialog_base.h"
#include "app/start_up.h"
#include "app/story_stage.h"
#include "content/resource_provider.h"
#include "data/file_io.h"
#include "data/file_store.h"
#include "data/local_save_manager.h"
#include "engine/engine.h"
#include "engine/general.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/random.h"
#include "platform/core/routine_runner.h"
#include "platform/core/time.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/sdl_input.h"
#include "platform/ui/palette.h"
#include "platform/ui/ui_rect.h"
#include "platform/core/world.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/render_pipeline.h"
#include "platform/native/local_notifications_sdk.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/audio/audio_mixer.h"
#include "platform/native/offer_wall_sdk.h"
#include "platform/native/rewarded_video_sdk.h"
#include "services/ads.h"
#include "services/localized_text.h"
#include "services/stand_in_ads.h"
#include "shop/jackpot_art.h"
#include "shop/jackpot_layout.h"
#include "shop/game_modal_ui.h"
#include "shop/minigames.h"
#include "shop/play_session_adapters.h"
#include "story_ui/backlog_recorder.h"
#include "story_ui/content.h"
#include "story_ui/experimental.h"
#include "story_ui/game_ui.h"
#include "story_ui/game_ui_layout.h"
#include "story_ui/play_session.h"
#include "story_ui/qte.h"

namespace kestrova::player {
namespace {

// The in-game UI that also tells the root what the reader sees, in the text
// reader's own line format.
class TranscribedGameUI : public ui::GameUI {
 public:
  std::function<void(const std::string&)>* sink = nullptr;

  void ShowText(const std::string& speaker, const std::string& text) override {
    Emit("TEXT " + speaker + "|" + text);
    ui::GameUI::ShowText(speaker, text);
  }
  void ClearQuestions() override {
    choices_ = 0;
    ui::GameUI::ClearQuestions();
  }
  void AddQuestion(const std::string& text, const std::optional<std::string>& purchaseID,
                   Callback onChoice) override {
    Emit(fmt::format("CHOICE {} {}", ++choices_, text));
    ui::GameUI::AddQuestion(text, purchaseID, std::move(onChoice));
  }
  void ShowPopup(const std::string& title, const std::string& message, Callback onClose) override {
    Emit("POPUP " + (title.empty() ? message : title + "|" + message));
    ui::GameUI::ShowPopup(title, message, std::move(onClose));
  }

 private:
  void Emit(const std::string& line) {
    if (sink && *sink) (*sink)(line);
  }
  int choices_ = 0;
};

// The story module's listener in front of the play session's: tells the
// story's ends and jumps as the text reader prints them, then passes on.
class TranscribedListener : public Content::IListener {
 public:
  Content::IListener* target = nullptr;
  std::function<void(const std::string&)>* sink = nullptr;
  std::function<void()> onStoryEnd;

  void OnInput(const std::optional<std::string>& next) override {
    if (target) target->OnInput(next);
  }
  bool OnChoice(const std::optional<std::string>& commandId, const std::optional<std::string>& next,
                const std::optional<std::string>& purchaseId) override {
    return target ? target->OnChoice(commandId, next, purchaseId) : true;
  }
  void OnChapterEnd(const std::optional<std::string>& commandId) override {
    Emit("CHAPTER_END");
    if (target) target->OnChapterEnd(commandId);
  }
  void OnJumpToChapter(const std::optional<std::string>& commandId, const std::optional<std::string>& next) override {
    Emit("JUMP_TO_CHAPTER " + next.value_or(""));
    if (target) target->OnJumpToChapter(commandId, next);
  }
  void OnEpisodeEnd(const std::optional<std::string>& commandId) override {
    Emit("EPISODE_END");
    if (target) target->OnEpisodeEnd(commandId);
    if (onStoryEnd) onStoryEnd();
  }
  void OnPaused(bool paused) override {
    if (target) target->OnPaused(paused);
  }

 private:
  void Emit(const std::string& line) {
    if (sink && *sink) (*sink)(line);
  }
};

// Space and Enter advance as a tap does (the tap finishes a reveal first);
// not while a dialog or a menu is up, where they would reach the story behind it.
class AdvanceKeys : public platform::Behaviour {
 public:
  ui::GameModalUI* gameModal = nullptr;

  // Keys and the window's events wake the frame loop themselves.
  platform::WakeTime NextWake() const override { return platform::WakeTime::Never(); }

 protected:
  void Update() override {
    if (!platform::Input::GetKeyDown(platform::Key::Space) && !platform::Input::GetKeyDown(platform::Key::Enter)) return;
    if (!Engine::IsLive() || Engine::IsPaused()) return;
    if (gameModal && gameModal->HasModals()) return;
    if (ui::MenuUI* menu = ui::MenuUI::Instance(); menu && (menu->IsOpen() || (menu->Modal() && menu->Modal()->HasModals())))
      return;
    Engine::RequestTap();
  }
};

// A window follows its size (resize, full screen) and F11 switches full screen.
class WindowKeys : public platform::Behaviour {
 public:
  platform::GlDevice* device = nullptr;

  // Keys and the window's events wake the frame loop themselves.
  platform::WakeTime NextWake() const override { return platform::WakeTime::Never(); }

 protected:
  void Update() override {
    if (!device) return;
    if (platform::Input::GetKeyDown(platform::Key::FullScreen)) device->ToggleFullscreen();
    if (device->RefreshSize()) platform::Screen::SetSize(device->screenWidth(), device->screenHeight());
  }
};

// Turns the device's screen when the app asks for another orientation (a
// landscape drama, and back), so the canvases fit the new shape as after a
// resize. A size given at start stays until the orientation changes.
class ScreenShape : public platform::Behaviour {
 public:
  platform::GlDevice* device = nullptr;

  // Keys, the window's events and calls wake the frame loop themselves.
  platform::WakeTime NextWake() const override { return platform::WakeTime::Never(); }

 protected:
  void Update() override {
    using platform::ScreenOrientation;
    const ScreenOrientation now = platform::Screen::orientation();
    if (!device || now == seen_) return;
    seen_ = now;
    if (now == ScreenOrientation::AutoRotation) return;
    device->SetLandscape(now == ScreenOrientation::LandscapeLeft || now == ScreenOrientation::LandscapeRight);
    platform::Screen::SetSize(device->screenWidth(), device->screenHeight());
  }

 private:
  platform::ScreenOrientation seen_ = platform::Screen::orientation();
};

void Tell(const std::function<void(const std::string&)>* sink, const std::string& line) {
  if (sink && *sink) (*sink)(line);
}

// A spend still out when the app ended may land on the server after the next
// start: the time until which it may is kept in the settings, in seconds.
constexpr const char* kSpendsSettleKey = "SpendsSettleAt";

void KeepSpendsSettleTime(api::GameService& service) {
  using Clock = api::GameService::WallClock;
  const std::string kept = platform::Prefs::GetString(kSpendsSettleKey, "");
  long long seconds = 0;
  if (const auto [end, ec] = std::from_chars(kept.data(), kept.data() + kept.size(), seconds);
      ec == std::errc() && end == kept.data() + kept.size() && seconds > 0)
    service.RestoreSpendsSettleAt(Clock::time_point(std::chrono::seconds(seconds)));
  service.OnSpendsSettleAtChanged([](Clock::time_point at) {
    const auto since = std::chrono::ceil<std::chrono::seconds>(at.time_since_epoch()).count();
    platform::Prefs::SetString(kSpendsSettleKey, std::to_string(std::max<long long>(since, 0)));
    if (auto saved = platform::Prefs::Save(); !saved) platform::Log::Warning("Settings not saved: " + saved.error());
  });
}

// The device's notification scheduler (the recording one on this platform)
// that also tells what was scheduled.
class TranscribedNotifications : public platform::RecordingNotifications {
 public:
  std::function<void(const std::string&)>* sink = nullptr;

  platform::Status Send(const std::string& channelId, const platform::LocalNotification& notification) override {
    platform::Status sent = platform::RecordingNotifications::Send(channelId, notification);
    if (sent) Tell(sink, fmt::format("NOTIFICATION {} {}|{}", notification.id, notification.title, notification.text));
    return sent;
  }
};

// The transcript's line for a save file placed: "SAVE <name in the store>".
void TellSavePlaced(const std::function<void(const std::string&)>* sink, const std::string& path) {
  const std::filesystem::path target(path);
  if (target.filename() != lisquet::LocalSaveManager::kFileName) return;
  std::error_code ec;
  const auto relative = std::filesystem::relative(target, data::FileStore::GetRoot(), ec);
  Tell(sink, "SAVE " + (ec ? target.filename() : relative).generic_string());
}

// The ad SDK keys of the configuration store; the stand-ins fill the ones it leaves empty.
ServiceKeys AdKeys(bool standIns) {
  ServiceKeys keys;
  keys.offerWallKey = api::ConfigStrings::GetOfferWallSdkKey().value_or("");
  keys.interstitialAppId = api::ConfigStrings::GetInterstitialAppId().value_or("");
  keys.interstitialUnitId = api::ConfigStrings::GetInterstitialUnitId().value_or("");
  keys.interstitialUnitIdSegmented = api::ConfigStrings::GetInterstitialUnitIdSegmented().value_or("");
  keys.rewardedVideoGameId = api::ConfigStrings::GetRewardedVideoGameId().value_or("");
  if (standIns) {
    if (keys.offerWallKey.empty()) keys.offerWallKey = "stand-in";
    if (keys.rewardedVideoGameId.empty()) keys.rewardedVideoGameId = "stand-in";
  }
  return keys;
}

// The game UI's host for a local chapter: prices of unbought items, purchases
// that always go through, the recorded backlog, and the story paused behind it.
class LocalChapterHost : public IGameUIHost {
 public:
  LocalChapterHost(std::map<std::string, int> prices, BacklogRecorder& backlog)
      : prices_(std::move(prices)), backlog_(backlog) {}
  int GetChoicePrice(const std::optional<std::string>& id) override {
    auto it = id ? prices_.find(*id) : prices_.end();
    return it == prices_.end() ? 0 : it->second;
  }
  void BuyChoice(const std::optional<std::string>& id, Action onDone) override {
    if (id) prices_.erase(*id);
    if (onDone) onDone();
  }
  std::string GetBacklogText() override { return backlog_.GetText(); }
  void OnTextBoxShown(bool) override {}
  void OnQuestionsShown(bool) override {}
  void OnBacklogVisible(bool visible) override { Engine::SetPaused(visible); }

 private:
  std::map<std::string, int> prices_;
  BacklogRecorder& backlog_;
};

platform::SceneObject* MakeCanvas(const char* name, int order) {
  auto* root = platform::SceneObject::Create(name);
  root->AddComponent<platform::Canvas>()->sortingOrder = order;
  auto* scaler = root->AddComponent<platform::CanvasScaler>();
  scaler->uiScaleMode = platform::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {720, 1280};
  // The menus are laid out on the whole portrait reference: on a wider screen
  // (a landscape drama) the bar's buttons and the panels' tops stay on it.
  scaler->keepReferenceOnScreen = true;
  ui::UseTouchEffect(root);  // a press shows its touch effect where it lands
  return root;
}

}  // namespace

struct AppRoot::Parts {
  std::unique_ptr<platform::GlDevice> device;
  std::unique_ptr<platform::World> world;
  std::unique_ptr<StoryStage> stage;
  // The store's file layer: the reader's save files are written off the frame.
  std::unique_ptr<SaveWriter> saveWriter;
  std::unique_ptr<api::UserIdentity> identity;
  std::shared_ptr<api::GameService> gameService;
  std::shared_ptr<GameServiceAdapter> server;
  std::unique_ptr<PlaySessionClient> client;
  std::unique_ptr<TranscribedGameUI> gameUI;
  ui::GameModalUI* gameModal = nullptr;
  std::shared_ptr<ui::MenuController> menus;
  std::shared_ptr<MenuControllerAdapter> menusAdapter;
  std::shared_ptr<LoadingScreenAdapter> loading;
  std::shared_ptr<AppAnalytics> analytics;
  std::shared_ptr<AppDeviceInfo> deviceInfo;
  ui::LocalizedTextSource texts;
  ui::LoadingUIFacade loadingFacade;
  RegisteredMinigames minigames;
  std::unique_ptr<PlaySession> playSession;
  std::unique_ptr<AppController> controller;
  std::unique_ptr<Ads> ads;
  lisquet::Jackpot* jackpot = nullptr;
  std::unique_ptr<GameServiceMenuServer> menuServer;
  std::unique_ptr<MenuActions> menuActions;
  std::optional<api::GameService::Status> lastStatus;
  TranscribedListener listener;
  ReachReport reach;
  std::unique_ptr<BacklogRecorder> backlog;
  std::unique_ptr<LocalChapterHost> localHost;
  QTE* qte = nullptr;
  Content* content = nullptr;
  // The slots as the root found them, given back when it goes.
  std::shared_ptr<ResourceProvider> previousProvider;
  bool ownsInput = false;
  bool ownsTextUI = false;
};

AppRoot::AppRoot(AppOptions options) : options_(std::move(options)), parts_(std::make_unique<Parts>()) {
  // Every dialog the layouts build and show, for the reach report.
  ui::DialogWatch& watch = ui::DialogWatch::Get();
  watch.built = [this](const std::string& kind) { parts_->reach.registeredDialogs.insert(kind); };
  watch.shown = [this](const std::string& kind) { parts_->reach.dialogs.insert(kind); };
}

AppRoot::~AppRoot() {
  ui::DialogWatch::Get() = {};
  if (!parts_) return;
  platform::RenderPipeline::SetSkipUnchangedFrames(false);
  // The controller and session first: their callbacks reach into the rest.
  if (parts_->controller) parts_->controller->FlushLocalSave();
  // Every save made is on disk, and what it tells is told, before anything goes.
  if (parts_->saveWriter) parts_->saveWriter->Drain();
  Init::SetLauncher(nullptr);
  parts_->controller.reset();
  parts_->menuActions.reset();
  parts_->ads.reset();
  Minigames::Reset();
  if (options_.standInAds > 0) {
    platform::RewardedVideoSdk::Reset();
    platform::OfferWallSdk::Reset();
  }
  Content::listener = parts_->listener.target;
  parts_->listener.target = nullptr;
  parts_->playSession.reset();
  parts_->gameUI.reset();
  if (parts_->ownsTextUI) Content::SetTextUI(nullptr);
  if (parts_->backlog) Engine::UnregisterModule(parts_->backlog.get());
  Engine::UnregisterModule(&parts_->reach);
  Engine::ClearRegistry();
  parts_->stage.reset();
  ui::MenuUI::ResetInstance();
  ui::LoadingUI::Reset();
  parts_->world.reset();
  LocalizedText::Reset();
  if (parts_->ownsInput) platform::Input::SetSource(nullptr);
  parts_->device.reset();
  ResourceProvider::provider = std::move(parts_->previousProvider);
  if (!options_.localChapter) {
    if (parts_->saveWriter) parts_->saveWriter->Drain();  // what the teardown wrote
    data::FileStore::SetFileIo(nullptr);
    platform::LocalNotificationsSdk::Reset();
  }
}

platform::Result<std::unique_ptr<AppRoot>> AppRoot::Create(const AppOptions& options) {
  using R = platform::Result<std::unique_ptr<AppRoot>>;
  std::unique_ptr<AppRoot> root(new AppRoot(options));
  if (platform::Status built = root->Build(); !built) return R::Fail(built.error());
  return R(std::move(root));
}

platform::Status AppRoot::Build() {
  Parts& p = *parts_;
  p.previousProvider = ResourceProvider::provider;
  if (options_.localChapter) {
    if (platform::Status core = BuildCore(); !core) return core;
    const LocalChapter& local = *options_.localChapter;
    ResourceProvider::provider = local.content;
    p.listener.sink = &onStoryLine;
    p.listener.onStoryEnd = [this] {
      if (onStoryEnd) onStoryEnd();
    };
    Content::listener = &p.listener;
    return {};
  }
  // ---- configuration
  if (!options_.configFile.empty())
    if (platform::Status loaded = api::ConfigStrings::LoadFile(options_.configFile); !loaded)
      return platform::Status::Fail("--config " + options_.configFile + ": " + loaded.error());
  if (!options_.server.empty()) {
    std::string origin = options_.server;
    while (!origin.empty() && origin.back() == '/') origin.pop_back();
    if (origin.rfind("http://", 0) != 0 && origin.rfind("https://", 0) != 0)
      return platform::Status::Fail("--server wants an origin such as http://127.0.0.1:8080, got " + options_.server);
    api::ConfigStrings::Set(api::ConfigStrings::Id::ApiUrl, origin + "/api");
    api::ConfigStrings::Set(api::ConfigStrings::Id::OAuthUrl, origin + "/oauth");
  }

  // ---- the save files, written off the frame; the transcript tells each one placed
  p.saveWriter = std::make_unique<SaveWriter>(data::FileIo::System(), [](const std::string& path) {
    return std::filesystem::path(path).filename() == lisquet::LocalSaveManager::kFileName;
  });
  p.saveWriter->onPlaced = [this](const std::string& path) { TellSavePlaced(&onServiceLine, path); };
  p.saveWriter->onFailed = [this](const std::string& path, const std::string& error) {
    if (!parts_->controller) {
      platform::Log::Error("Unable to write save data " + path + ": " + error);
      return;
    }
    platform::Log::Warning("Save data " + path + " not written (" + error + "): written again at once");
    parts_->controller->RewriteLocalSave(path);
  };
  data::FileStore::SetFileIo(p.saveWriter.get());
  // ... and each notification scheduled
  auto notifications = std::make_shared<TranscribedNotifications>();
  notifications->sink = &onServiceLine;
  platform::LocalNotificationsSdk::Set(notifications);

  if (platform::Status core = BuildCore(); !core) return core;
  // Before every Update: what finished writes tell runs first in the frame.
  p.world->AddPhaseCallback(platform::FramePhase::Input, [this] { parts_->saveWriter->Pump(); });
  BuildApp();
  return {};
}

platform::Status AppRoot::BuildCore() {
  Parts& p = *parts_;
  const bool textOnly = options_.localChapter && options_.localChapter->textOnly;
  // ---- device and world
  if (textOnly) {
    p.world = std::make_unique<platform::World>(platform::WorldSettings{options_.fixedStep, 1.0 / 3.0});
    platform::Screen::SetSize(options_.width > 0 ? options_.width : 720, options_.height > 0 ? options_.height : 1280);
  } else {
    platform::GlDeviceOptions device;
    device.headless = options_.headless;
    device.width = options_.width > 0 ? options_.width : 720;
    device.height = options_.height > 0 ? options_.height : 1280;
    device.title = options_.title;
    if (!options_.headless) {
      device.resizable = true;
      // 9:16 within 90% of the display's height unless a size was asked for.
      if (options_.width <= 0 || options_.height <= 0) device.fitDisplayHeight = 0.9f;
    }
    auto made = platform::GlDevice::Create(device);
    if (!made)
      return platform::Status::Fail(std::string(options_.headless ? "no headless GL: " : "no window: ") + made.error());
    p.device = std::move(made).value();
    p.world = std::make_unique<platform::World>(
        platform::WorldSettings{options_.headless ? options_.fixedStep : 0.0, 1.0 / 3.0});
    p.world->SetVSyncCount(-1);
    p.world->SetTargetFrameRate(30);
    // A reader mostly reads: frames that show nothing new are not drawn.
    platform::RenderPipeline::SetSkipUnchangedFrames(true);
    platform::Screen::SetSize(p.device->screenWidth(), p.device->screenHeight());
    if (!options_.headless) SetInput(std::make_unique<platform::SdlInputSource>());
  }
  platform::RoutineRunner::EnsureHost();
  if (options_.headless && options_.headlessSeed) platform::Random::InitState(*options_.headlessSeed);

  platform::Camera* camera = nullptr;
  if (!textOnly) {
    auto* cameraObject = platform::SceneObject::Create("Main Camera");
    // Far enough in front of the scene's layers, which stack towards it.
    cameraObject->SetLocalPosition({0, 0, -100});
    camera = cameraObject->AddComponent<platform::Camera>();
    camera->backgroundColor = options_.background.value_or(platform::palette::kNight);
    platform::SceneObject::Create("EventSystem")->AddComponent<platform::EventSystem>();
  }
  LocalizedText::Reset();
  LocalizedText::SetI18N(AppController::FallbackTexts());

  // ---- the in-game UI, its dialogs and the story engine with its modules
  Engine::ClearRegistry();
  if (textOnly) {
    p.ownsTextUI = true;
    Content::SetTextUI(options_.localChapter->textUI);
  } else {
    ui::GameUILayout layout = ui::GameUILayout::Default();
    layout.font = options_.font;
    layout.roundCorners = ui::RoundedCorners::Attach;
    ui::DialogLayout dialogs = ui::DialogLayout::Default();
    dialogs.font = options_.font;
    dialogs.roundCorners = ui::RoundedCorners::Attach;
    ui::GameUIView* view = ui::BuildGameUI(layout);
    if (platform::Canvas* canvas = view->_canvas.get()) ui::UseTouchEffect(canvas->sceneObject());
    p.gameModal = ui::BuildGameModal(view, dialogs);
    p.gameUI = std::make_unique<TranscribedGameUI>();
    p.gameUI->sink = &onStoryLine;
  }
  platform::SceneObject::Create("Engine")->AddComponent<Engine>();
  if (!textOnly && (!options_.localChapter || options_.localChapter->stage)) {
    StoryStage::Options stageOptions;
    stageOptions.headlessAudio = options_.headless;
    stageOptions.onNodeCreated = [this](const std::string& type) { parts_->reach.nodes.insert(type); };
    p.stage = StoryStage::Build(camera, stageOptions, [](const std::string& message) { platform::Log::Warning(message); });
  }
  platform::SceneObject::Create("General")->AddComponent<General>();
  p.content = platform::SceneObject::Create("Content")->AddComponent<Content>();
  p.qte = platform::SceneObject::Create("QTE")->AddComponent<QTE>();
  if (textOnly) {
    // The text-box margin module, on a text box of its own.
    auto* textBox = platform::SceneObject::Create("text box");
    platform::SceneObject::Create("margin")->AddComponent<Experimental>()->_textBoxRect = platform::RectOf(textBox);
  }
  // Otherwise the text-box margin module comes with the in-game UI (BuildGameUI).

  if (options_.localChapter) {
    p.backlog = std::make_unique<BacklogRecorder>();
    p.backlog->wrapJapanese = options_.localChapter->japanese;
    Engine::RegisterModule(p.backlog.get(), true, 0);
    if (p.gameUI) {
      p.localHost = std::make_unique<LocalChapterHost>(options_.localChapter->prices, *p.backlog);
      p.gameUI->host = p.localHost.get();
      p.gameUI->SetJapaneseLayout(options_.localChapter->japanese);
    }
  }

  // Notes each command class as its time comes, for the reach report: first,
  // so its note falls before any break the command's own module adds.
  Engine::RegisterModule(&p.reach, true, -1);

  if (!textOnly) {
    if (!options_.headless) platform::SceneObject::Create("WindowKeys")->AddComponent<WindowKeys>()->device = p.device.get();
    platform::SceneObject::Create("ScreenShape")->AddComponent<ScreenShape>()->device = p.device.get();
    platform::SceneObject::Create("AdvanceKeys")->AddComponent<AdvanceKeys>()->gameModal = p.gameModal;
  }
  return {};
}

void AppRoot::BuildApp() {
  Parts& p = *parts_;
  // ---- the analytics queue (in the data folder) and the device texts the server hears
  {
    ServiceKeys keys;
    keys.attributionKey = api::ConfigStrings::GetAttributionDevKey().value_or("");
    keys.socialAppId = api::ConfigStrings::GetSocialAppId().value_or("");
    p.analytics = std::make_shared<AppAnalytics>(keys);
  }
  p.deviceInfo = std::make_shared<AppDeviceInfo>();

  // ---- menus and the loading screen, above the story
  ui::MenuUI::ResetInstance();
  ui::LoadingUI::Reset();
  ui::BuildMenus(MakeCanvas("MenuCanvas", 200));
  ui::BuildLoadingScreen(MakeCanvas("LoadingCanvas", 300));
  p.menus = std::make_shared<ui::MenuController>(p.analytics.get());
  p.menusAdapter = std::make_shared<MenuControllerAdapter>(p.menus);
  p.loading = std::make_shared<LoadingScreenAdapter>();

  // ---- identity, game service, play session, controller
  p.identity = std::make_unique<api::UserIdentity>();
  p.gameService = std::make_shared<api::GameService>(options_.packageName, p.identity->userName(),
                                                     p.identity->password(), p.analytics, p.deviceInfo);
  p.gameService->apiClient().SetOnSend([this](const std::string& apiId) { Tell(&onServiceLine, "REQUEST " + apiId); });
  KeepSpendsSettleTime(*p.gameService);
  p.server = std::make_shared<GameServiceAdapter>(p.gameService);
  p.server->referrer = [this]() -> api::String {
    auto referrer = parts_->analytics->service().GetReferrer();
    if (!referrer) platform::Log::Warning("install referrer: " + referrer.error());
    if (!referrer || referrer.value().empty()) return std::nullopt;
    return referrer.value();
  };
  p.client = std::make_unique<PlaySessionClient>(p.gameService);
  p.playSession = std::make_unique<PlaySession>(p.analytics.get(), p.gameUI.get());
  p.playSession->listenerInFront = [this](Content::IListener* session) -> Content::IListener* {
    parts_->listener.target = session;
    return &parts_->listener;
  };

  // ---- ads and the minigame behind the menus' buttons
  if (options_.standInAds > 0) {
    auto video = std::make_shared<StandInRewardedVideoSdk>(options_.standInAds);
    auto wall = std::make_shared<StandInOfferWallSdk>(options_.standInAds);
    video->onShow = wall->onShow = [this](const std::string& placement) {
      if (onStoryLine) onStoryLine("AD " + placement);
    };
    platform::RewardedVideoSdk::Set(video);
    platform::OfferWallSdk::Set(wall);
  }
  p.ads = std::make_unique<Ads>(p.identity->userName(), AdKeys(options_.standInAds > 0));
  {
    lisquet::JackpotParts art;
    art.symbols = lisquet::JackpotArt::Symbols();
    art.names = lisquet::JackpotArt::IconNames();
    art.mixer = platform::AudioMixer::Create("Jackpot");
    art.mixer->ExposeVolume(art.volumeParameter, art.mixer->master());
    lisquet::JackpotLayout layout;
    layout.sortingOrder = 150;  // over the story, under the menus' dialogs (prize messages, the ad offer)
    layout.style.roundCorners = ui::RoundedCorners::Attach;
    Minigames::Reset();
    p.jackpot = lisquet::BuildJackpot(nullptr, art, layout);
  }
  p.menuServer = std::make_unique<GameServiceMenuServer>(p.gameService);

  AppController::Services services;
  services.server = p.server;
  services.loading = p.loading;
  services.menus = p.menusAdapter;
  services.packageName = options_.packageName;
  services.menuController = p.menus.get();
  services.playSession = p.playSession.get();
  services.gameUI = p.gameUI.get();
  services.japaneseLayout = [this] { return parts_->gameUI->IsJapaneseLayout(); };
  services.setPlayLanguage = [this](const std::string& language) {
    parts_->gameUI->SetJapaneseLayout(language == "日本語" || language == "Japanese");
  };
  services.playServices.client = p.client.get();
  services.playServices.menu = p.menus.get();
  services.playServices.text = &p.texts;
  services.playServices.loading = &p.loadingFacade;
  services.playServices.minigames = &p.minigames;
  services.showProgress = [](int loadedKb, int totalKb) {
    ui::LoadingUI::SetDataSize(loadedKb, totalKb);
    ui::LoadingUI::SetProgress(totalKb > 0 ? static_cast<float>(loadedKb) / static_cast<float>(totalKb) : 0.0f);
  };
  services.setScene = [this](const std::shared_ptr<drama::Scene2DData>& scene) { parts_->stage->SetScene(scene); };
  services.onPlaying = [this] {
    if (onPlaying) onPlaying();
  };
  p.listener.sink = &onStoryLine;
  p.listener.onStoryEnd = [this] {
    if (onStoryEnd) onStoryEnd();
  };
  services.installMenuActions = [this](const api::GameService::Bonus& bonus,
                                       std::shared_ptr<lisquet::LocalUserSettings> settings) {
    if (parts_->menuActions) parts_->menuActions->Install(bonus, settings);
  };
  // Linux has no games services: the sign-in answers none unless configured.
  services.signIn = [this](std::function<void(std::optional<std::string>)> done) {
    parts_->identity->AuthGPG(std::move(done));
  };
  services.trackLogin = [this] { parts_->analytics->service().TrackLogin(); };
  services.saveWriter = p.saveWriter.get();
  services.trackAssetDownload = [this](int reports, int ms) {
    parts_->analytics->service().TrackAssetDownload(reports, ms);
  };
  p.controller = std::make_unique<AppController>(std::move(services));
  AppController* controller = p.controller.get();
  MenuActions::Services actions;
  actions.server = p.menuServer.get();
  actions.menus = p.menus.get();
  actions.ads = p.ads.get();
  actions.updateStatus = [controller](const api::GameService::OptionalStatus& status, Action done) {
    controller->UpdateUserStatus(status, std::move(done));
  };
  actions.showError = [controller](const std::string& text, Action onOk) { controller->ShowError(text, std::move(onOk)); };
  actions.setHudVisible = [](bool visible) { ui::LoadingUI::SetHudVisible(visible); };
  actions.nowUnixSeconds = [controller] { return controller->NowUnixSeconds(); };
  // Game time: an ad's length in frames, so headless runs measure it as a window does.
  actions.clock = [] { return platform::Time::time(); };
  actions.jackpot = p.jackpot;
  actions.onAdTooShort = [this] { parts_->analytics->service().OnAdTooShort(); };
  p.menuActions = std::make_unique<MenuActions>(std::move(actions));
  p.client->onStatus = [controller](const api::GameService::Status& status) {
    controller->UpdateUserStatus(status, nullptr);
  };

  // The per-frame tick of the local save and the pause hook.
  auto* bridge = platform::SceneObject::Create("AppCallbacks")->AddComponent<platform::EngineCallbackBridge::Callbacks>();
  bridge->onUpdate = [this] {
    if (parts_->controller) parts_->controller->Update(static_cast<float>(platform::Time::deltaTime()));
  };
  bridge->nextWake = [this] {
    return parts_->controller ? parts_->controller->NextWake() : platform::WakeTime::Never();
  };
  bridge->onPause = [this](bool paused) {
    if (parts_->controller) parts_->controller->ProcessApplicationPause(paused);
  };
}

void AppRoot::Start() {
  // Which build runs, then the start-up steps, which launch the controller;
  // a reader whose account could not be restored is told first.
  BuildInfo::Initialize();
  Init::SetLauncher([this] {
    if (!parts_->controller) return;
    if (parts_->identity && parts_->identity->accountLost() && parts_->loading) {
      parts_->loading->ShowMessage(std::nullopt,
                                   "The account kept on this device could not be restored, so a new one was made.",
                                   [this] { parts_->controller->StartSequence(); });
      return;
    }
    parts_->controller->StartSequence();
  });
  Init::Setup();
}

void AppRoot::PlayChapter(std::shared_ptr<Chapter> chapter,
                          const std::vector<std::pair<std::string, std::string>>& variables,
                          const std::function<void()>& beforeStart) {
  Engine::SetChapter(std::move(chapter), nullptr);
  for (const auto& [name, value] : variables) Engine::EditVariables()[name] = value;
  if (beforeStart) beforeStart();
  Engine::Load(std::nullopt, nullptr);
}

void AppRoot::SetInput(std::unique_ptr<platform::InputSource> source) {
  parts_->ownsInput = true;
  platform::Input::SetSource(std::move(source));
}

void AppRoot::Step() { parts_->world->Step(); }

platform::World& AppRoot::world() { return *parts_->world; }
platform::GlDevice& AppRoot::device() { return *parts_->device; }
AppController& AppRoot::controller() { return *parts_->controller; }
ui::GameUI& AppRoot::gameUI() { return *parts_->gameUI; }
ui::MenuController& AppRoot::menus() { return *parts_->menus; }
ui::GameModalUI* AppRoot::gameModal() { return parts_->gameModal; }
StoryStage* AppRoot::stage() { return parts_->stage.get(); }
ReachReport& AppRoot::reach() {
  ReachReport& r = parts_->reach;
  r.registeredNodes.clear();
  for (const std::string& name : StoryStage::NodeTypeNames()) r.registeredNodes.insert(name);
  return r;
}
QTE* AppRoot::qte() { return parts_->qte; }
Content* AppRoot::content() { return parts_->content; }

}  // namespace kestrova::player
