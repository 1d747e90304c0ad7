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
#include "platform/core/world.h"
#include "shop/game_modal_ui.h"
#include "dialogs/modal_confirm.h"
#include "dialogs/modal_message.h"
#include "app/app_root.h"
#include "app/story_stage.h"
#include "content/resource_provider.h"
#include "data/story_data_loader.h"
#include "story_ui/content.h"
#include "story_ui/experimental.h"
#include "story_ui/game_ui.h"
#include "story_ui/game_ui_layout.h"
#include "story_ui/qte.h"

namespace kestrova::tools {

using namespace kestrova::player;

namespace {

std::shared_ptr<Bytes> LoadThroughProvider(AppRoot& root, const std::string& name) {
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
    root.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return bytes;
}

// The chapter's scene staged as the player stages it; false (reported) when
// the scene file cannot be read or is no scene file.
bool StageScene(AppRoot& root, const std::string& scenePath, const std::function<void(const std::string&)>& error) {
  auto bytes = LoadThroughProvider(root, scenePath);
  if (!bytes) {
    error(fmt::format("cannot read the scene file {}", scenePath));
    return false;
  }
  auto data = data::StoryDataLoader::LoadScene2DData(bytes->data(), bytes->size());
  if (!data) {
    error(fmt::format("{} is not a scene file", scenePath));
    return false;
  }
  root.stage()->SetScene(data);
  return true;
}

bool IsStoryEnd(const std::string& line) {
  return line == "CHAPTER_END" || line == "EPISODE_END" || line.rfind("JUMP_TO_CHAPTER ", 0) == 0;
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
  // A window measures its frames and paces them; headless runs step 1/30 s.
  AppOptions app;
  app.headless = !render.window;
  app.title = "kestrova: " + options.chapterPath;
  app.width = render.width;
  app.height = render.height;
  app.font = render.font;
  app.headlessSeed.reset();  // the caller's seed
  app.background = render.scene.empty() ? platform::Color(0.42f, 0.36f, 0.52f, 1) : platform::Color(0, 0, 0, 1);
  LocalChapter& local = app.localChapter.emplace();
  local.japanese = render.japanese;
  // Without a scene file the reader shows the UI alone, on a plain backdrop.
  local.stage = !render.scene.empty();
  auto root = ReaderRoot(options, app, error);
  if (!root) return 1;
  ui::GameUI& gameUI = root->gameUI();

  bool ended = false;
  bool quit = false;
  root->onStoryLine = [&](const std::string& line) {
    if (ended || !IsStoryEnd(line)) return;
    ended = true;
    print("CHAPTER_END");
    auto leave = [&quit] { quit = true; };
    gameUI.ShowChapterEnd(true, leave, leave, leave);
  };
  auto chapter = LoadReaderChapter(*root, options, error);
  if (!chapter) return 1;
  if (!render.scene.empty() && !StageScene(*root, render.scene, error)) return 1;
  QTE* qte = root->qte();
  if (!render.window) {
    int64_t qteFrames = 0;
    qte->pressed = [qteFrames]() mutable { return (qteFrames++ % 3) == 0; };
  }
  root->PlayChapter(chapter, options.variables);

  platform::World& world = root->world();
  // Every frame of the chapter goes through here, those the reader steps to
  // lay out a popup, the backlog or the end dialog too.
  auto step = [&] {
    if (render.stepFrame) {
      render.stepFrame(world);
    } else {
      root->Step();
    }
  };
  int shot = 0;
  bool failed = false;
  auto capture = [&](const std::string& what) {
    platform::GlDevice& device = root->device();
    device.SetRenderTarget(nullptr);
    const std::string name = fmt::format("{:03d}-{}.png", ++shot, what);
    // Opaque, as a screenshot is: what translucent draws leave in the target's
    // alpha is nothing the screen shows.
    platform::Image picture = device.ReadTarget();
    for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
    if (platform::Status s = platform::SavePng((fs::path(render.dir) / name).string(), picture); !s) {
      error(s.error());
      failed = true;
    }
    print("PNG " + name);
  };

  ui::GameUIView* view = gameUI.view();
  ui::GameModalUI* modal = root->gameModal();
  ui::GameTextUI& box = *view->_textBox;
  ui::QuestionUI& questions = *view->_questions;
  size_t nextChoice = 0;
  bool typingShot = false, backlogShot = false;
  platform::Ref<ui::QuestionChoiceUI> picked;
  int code = 2;
  // A window stays up until the reader closes it or leaves the end dialog.
  for (int frame = 0; (render.window || frame < options.maxFrames) && !failed; ++frame) {
    step();
    if (!render.window && render.every > 0 && frame % render.every == 0) capture(fmt::format("frame{:05d}", frame));
    if (render.window) {
      // Space, Enter and the mouse tap through the root's own keys and the UI.
      if (world.quitRequested() || quit) {
        code = 0;
        break;
      }
      world.WaitForNextFrame();
      continue;
    }
    if (ended) {
      step();  // the dialog texts are localised on its first frame
      capture("chapter-end");
      code = 0;
      break;
    }
    if (modal && modal->HasModals()) {
      step();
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
        step();
        step();  // opened, then scrolled to its end
        capture("backlog");
        gameUI.HideBacklog();
        step();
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
  return failed ? 1 : code;
}

}  // namespace kestrova::tools
