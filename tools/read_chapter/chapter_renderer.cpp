#include "tools/read_chapter/chapter_renderer.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <map>
#include <memory>

#include <fmt/format.h>

#include "engine/engine.h"
#include "engine/general.h"
#include "platform/gfx/camera.h"
#include "platform/ui/event_system.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/image.h"
#include "platform/core/input.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/sdl_input.h"
#include "platform/core/world.h"
#include "services/localized_text.h"
#include "shop/game_modal_ui.h"
#include "dialogs/modal_confirm.h"
#include "dialogs/modal_message.h"
#include "app/story_stage.h"
#include "content/resource_provider.h"
#include "data/story_data_loader.h"
#include "story_ui/backlog_recorder.h"
#include "story_ui/content.h"
#include "story_ui/experimental.h"
#include "story_ui/game_ui.h"
#include "story_ui/game_ui_layout.h"
#include "story_ui/qte.h"

namespace kestrova::tools {

using namespace kestrova::player;

namespace {

// The reader's side of the game UI: prices of unbought items, purchases that
// always go through, the recorded backlog, and the engine paused behind it.
class ReaderHost : public IGameUIHost {
 public:
  ReaderHost(std::map<std::string, int> prices, BacklogRecorder& backlog) : prices_(std::move(prices)), backlog_(backlog) {}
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

class ReaderListener : public Content::IListener {
 public:
  explicit ReaderListener(std::function<void()> onEnd) : onEnd_(std::move(onEnd)) {}
  void OnInput(const std::optional<std::string>&) override {}
  bool OnChoice(const std::optional<std::string>&, const std::optional<std::string>&,
                const std::optional<std::string>&) override {
    return true;
  }
  void OnChapterEnd(const std::optional<std::string>&) override { onEnd_(); }
  void OnJumpToChapter(const std::optional<std::string>&, const std::optional<std::string>&) override { onEnd_(); }
  void OnEpisodeEnd(const std::optional<std::string>&) override { onEnd_(); }
  void OnPaused(bool) override {}

 private:
  std::function<void()> onEnd_;
};

std::shared_ptr<Bytes> LoadThroughProvider(platform::World& world, const std::string& name) {
  std::shared_ptr<Bytes> bytes;
  bool done = false;
  if (!ResourceProvider::provider) return nullptr;
  ResourceProvider::LoadData(ResourceProvider::provider, name, ResourceProvider::OnBytes([&](BytesPtr data) {
    if (data) bytes = std::make_shared<Bytes>(*data);
    done = true;
  }));
  // Folder and zip providers answer at once; downloads finish on later frames.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done && std::chrono::steady_clock::now() < deadline) {
    world.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return bytes;
}

// The chapter's scene staged as the player stages it; null (reported) when
// the scene file cannot be read or is no scene file.
std::unique_ptr<StoryStage> StageScene(platform::World& world, platform::Camera* camera, const std::string& scenePath,
                                       const std::function<void(const std::string&)>& error) {
  auto stage = StoryStage::Build(camera, StoryStage::Options{}, error);
  auto bytes = LoadThroughProvider(world, scenePath);
  if (!bytes) {
    error(fmt::format("cannot read the scene file {}", scenePath));
    return nullptr;
  }
  auto data = data::StoryDataLoader::LoadScene2DData(bytes->data(), bytes->size());
  if (!data) {
    error(fmt::format("{} is not a scene file", scenePath));
    return nullptr;
  }
  stage->SetScene(data);
  return stage;
}

// The dialog texts the reader shows (the app loads them from the server).
const LocalizedText::Table& ReaderTexts() {
  static const LocalizedText::Table table{{"BUTTON_OK", "OK"},
                                          {"BUTTON_CANCEL", "Cancel"},
                                          {"CHAPTER_END_MESSAGE", "End of the chapter"},
                                          {"BUTTON_CONTINUE", "Next chapter"},
                                          {"BUTTON_RESTART_FREE", "Read it again"},
                                          {"BUTTON_RESTART_TICKET", "Read it again (1 ticket)"},
                                          {"BUTTON_DRAMA_LIST", "Back to the stories"},
                                          {"GAME_END_MESSAGE", "The end"},
                                          {"BUTTON_RESTART_CHAPTER", "Restart the chapter"},
                                          {"BUTTON_RESTART_EPISODE", "Restart the episode"},
                                          {"BUTTON_SELECT_SEASON", "Seasons"}};
  return table;
}

}  // namespace

int RenderChapter(const ReaderOptions& options, const RenderOptions& render,
                  const std::function<void(const std::string&)>& print,
                  const std::function<void(const std::string&)>& error) {
  namespace fs = std::filesystem;
  if (!render.window) {
    std::error_code ec;
    fs::create_directories(render.dir, ec);
    if (ec) {
      error(fmt::format("cannot make {}: {}", render.dir, ec.message()));
      return 1;
    }
  }
  platform::GlDeviceOptions deviceOptions;
  deviceOptions.headless = !render.window;
  deviceOptions.width = render.width;
  deviceOptions.height = render.height;
  deviceOptions.title = "kestrova: " + options.chapterPath;
  auto device = platform::GlDevice::Create(deviceOptions);
  if (!device) {
    error(fmt::format("no {}: {}", render.window ? "window" : "headless GL", device.error()));
    return 1;
  }
  // A window measures its frames and paces them; headless runs step 1/30 s.
  platform::World world(platform::WorldSettings{render.window ? 0.0 : 1.0 / 30.0, 1.0 / 3.0});
  if (render.window) world.SetTargetFrameRate(30);
  auto chapter = LoadReaderChapter(world, options, error);
  if (!chapter) return 1;

  platform::Screen::SetSize(device.value()->screenWidth(), device.value()->screenHeight());
  if (render.window) platform::Input::SetSource(std::make_unique<platform::SdlInputSource>());
  LocalizedText::Reset();
  LocalizedText::SetI18N(ReaderTexts());
  Engine::ClearRegistry();

  auto* cameraObject = platform::SceneObject::Create("camera");
  cameraObject->SetLocalPosition({0, 0, render.scene.empty() ? -10.0f : -100.0f});
  auto* camera = cameraObject->AddComponent<platform::Camera>();
  camera->backgroundColor = render.scene.empty() ? platform::Color(0.42f, 0.36f, 0.52f, 1) : platform::Color(0, 0, 0, 1);
  platform::SceneObject::Create("events")->AddComponent<platform::EventSystem>();
  ui::GameUILayout layout;
  layout.font = render.font;
  ui::DialogLayout dialogs;
  dialogs.font = render.font;
  ui::GameUIView* view = ui::BuildGameUI(layout);
  ui::GameModalUI* modal = ui::BuildGameModal(view, dialogs);

  BacklogRecorder backlog;
  backlog.wrapJapanese = render.japanese;
  ReaderHost host(options.products, backlog);
  ui::GameUI gameUI;
  gameUI.host = &host;
  gameUI.SetJapaneseLayout(render.japanese);

  bool ended = false;
  bool quit = false;
  ReaderListener listener([&] {
    if (ended) return;
    ended = true;
    print("CHAPTER_END");
    auto leave = [&quit] { quit = true; };
    gameUI.ShowChapterEnd(true, leave, leave, leave);
  });
  Content::listener = &listener;

  platform::SceneObject::Create("engine")->AddComponent<Engine>();
  std::unique_ptr<StoryStage> stage;
  if (!render.scene.empty()) {
    stage = StageScene(world, camera, render.scene, error);
    if (!stage) return 1;
  }
  platform::SceneObject::Create("general")->AddComponent<General>();
  platform::SceneObject::Create("content")->AddComponent<Content>();
  auto* qte = platform::SceneObject::Create("qte")->AddComponent<QTE>();
  Engine::RegisterModule(&backlog, true, 0);
  if (!render.window) {
    int64_t qteFrames = 0;
    qte->pressed = [qteFrames]() mutable { return (qteFrames++ % 3) == 0; };
  }

  Engine::SetChapter(chapter, nullptr);
  for (const auto& [name, value] : options.variables) Engine::EditVariables()[name] = value;
  Engine::Load(std::nullopt, nullptr);

  int shot = 0;
  bool failed = false;
  auto capture = [&](const std::string& what) {
    platform::GraphicsDevice* gd = platform::GraphicsDevice::Current();
    gd->SetRenderTarget(nullptr);
    const std::string name = fmt::format("{:03d}-{}.png", ++shot, what);
    if (platform::Status s = platform::SavePng((fs::path(render.dir) / name).string(), gd->ReadTarget()); !s) {
      error(s.error());
      failed = true;
    }
    print("PNG " + name);
  };

  ui::GameTextUI& box = *view->_textBox;
  ui::QuestionUI& questions = *view->_questions;
  size_t nextChoice = 0;
  bool typingShot = false, backlogShot = false;
  platform::Ref<ui::QuestionChoiceUI> picked;
  int code = 2;
  for (int frame = 0; frame < options.maxFrames && !failed; ++frame) {
    if (render.stepFrame) {
      render.stepFrame(world);
    } else {
      world.Step();
    }
    if (!render.window && render.every > 0 && frame % render.every == 0) capture(fmt::format("frame{:05d}", frame));
    if (render.window) {
      if (world.quitRequested() || quit) {
        code = 0;
        break;
      }
      // Space and Enter tap as the mouse does.
      if (platform::Input::GetKeyDown(platform::Key::Space) ||
          platform::Input::GetKeyDown(platform::Key::Enter)) {
        Engine::RequestTap();
      }
      continue;
    }
    if (ended) {
      world.Step();  // the dialog texts are localised on its first frame
      capture("chapter-end");
      code = 0;
      break;
    }
    if (modal && modal->HasModals()) {
      world.Step();
      capture("popup");
      if (ui::ModalConfirm* confirm = modal->_confirm.get(); confirm && confirm->visible()) {
        confirm->OnOK();
      } else if (ui::ModalMessage* message = modal->_messageDialog.get()) {
        message->OnOK();
      }
      continue;
    }
    const bool choosing = questions.sceneObject()->activeSelf() && !questions.options.empty() &&
                          !(picked && questions.options.front() == picked.get());
    if (choosing && Engine::IsLive() && !box.reveal) {  // the question typed out first, as a reader sees it
      if (!backlogShot) {
        backlogShot = true;
        view->OnBacklogBtn();
        world.Step();
        world.Step();  // opened, then scrolled to its end
        capture("backlog");
        gameUI.HideBacklog();
        world.Step();
      }
      capture("choice");
      int pick = nextChoice < options.choose.size() ? options.choose[nextChoice] : 1;
      if (pick < 1 || static_cast<size_t>(pick) > questions.options.size()) pick = 1;
      ++nextChoice;
      picked = questions.options.front();
      print(fmt::format("CHOSE {}", pick));
      if (ui::QuestionChoiceUI* option = questions.options[static_cast<size_t>(pick - 1)].get()) option->OnClick();
      continue;
    }
    if (!typingShot && box.reveal && box.revealTime >= 0.15) {
      typingShot = true;
      capture("typing");
    }
    if (box._readyIcon->activeSelf() && !qte->running() && Engine::IsLive()) {
      capture(render.japanese ? "text-jp" : "text");
      Engine::RequestTap();
    }
  }
  if (code != 0 && !failed) error("the story stopped before the chapter's end");

  stage.reset();
  Engine::UnregisterModule(&backlog);
  Content::listener = nullptr;
  Engine::ClearRegistry();
  LocalizedText::Reset();
  if (render.window) platform::Input::SetSource(nullptr);
  return failed ? 1 : code;
}

}  // namespace kestrova::tools
