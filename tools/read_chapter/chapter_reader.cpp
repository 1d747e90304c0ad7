#include "tools/read_chapter/chapter_reader.h"
#include "platform/core/files.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include <fmt/format.h>

#include "data/story_data_loader.h"
#include "engine/engine.h"
#include "engine/general.h"
#include "platform/core/input.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/world.h"
#include "story_ui/backlog_recorder.h"
#include "content/download_list.h"
#include "content/file_util.h"
#include "content/local_directory_provider.h"
#include "content/resource_provider.h"
#include "content/web_res_provider.h"
#include "content/zip_resource_provider.h"
#include "story_ui/content.h"
#include "story_ui/experimental.h"
#include "story_ui/qte.h"
#include "story_ui/text_only_ui.h"

namespace kestrova::tools {

using namespace kestrova::player;

namespace {

class PrintingListener : public Content::IListener {
 public:
  explicit PrintingListener(std::function<void(const std::string&)> print) : print_(std::move(print)) {}
  bool ended = false;

  void OnInput(const std::optional<std::string>&) override {}
  bool OnChoice(const std::optional<std::string>&, const std::optional<std::string>&,
                const std::optional<std::string>&) override {
    return true;
  }
  void OnChapterEnd(const std::optional<std::string>&) override { End("CHAPTER_END"); }
  void OnJumpToChapter(const std::optional<std::string>&, const std::optional<std::string>& chapter) override {
    End("JUMP_TO_CHAPTER " + chapter.value_or(""));
  }
  void OnEpisodeEnd(const std::optional<std::string>&) override { End("EPISODE_END"); }
  void OnPaused(bool) override {}

 private:
  void End(const std::string& line) {
    print_(line);
    ended = true;
  }
  std::function<void(const std::string&)> print_;
};

std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) {
  auto bytes = platform::Files::ReadAllBytes(path);
  if (!bytes) return std::nullopt;
  return std::move(bytes.value());
}

// "dir:ROOT", "zip:FILE" and "web:LIST" (a download list, files fetched from
// their server with hash checks) read through the content providers, which
// keep names inside their root; a plain folder is read directly.
std::optional<std::vector<uint8_t>> ReadChapterBytes(platform::World& world, const std::string& content,
                                                     const std::string& name, const std::string& folderPath,
                                                     const std::function<void(const std::string&)>& error) {
  std::shared_ptr<ResourceProvider> provider;
  if (content.rfind("dir:", 0) == 0) {
    provider = std::make_shared<LocalDirectoryProvider>(content.substr(4));
  } else if (content.rfind("zip:", 0) == 0) {
    auto zip = std::make_shared<ZipResourceProvider>(content.substr(4));
    if (!zip->IsValid()) return std::nullopt;
    provider = zip;
  } else if (content.rfind("web:", 0) == 0) {
    const auto listBytes = ReadFile(content.substr(4));
    if (!listBytes) return std::nullopt;
    auto entries = ParseDownloadList(std::string(listBytes->begin(), listBytes->end()));
    if (!entries) {
      error(fmt::format("{}: {}", content.substr(4), entries.error()));
      return std::nullopt;
    }
    provider = std::make_shared<WebResProvider>(*entries, true, std::nullopt, std::nullopt);
  } else {
    // The chapter's own pictures and sounds are still read through a provider.
    ResourceProvider::provider = std::make_shared<LocalDirectoryProvider>(content);
    return ReadFile(folderPath);
  }
  // What the chapter loads (QTE frames, pictures) comes from the same content.
  ResourceProvider::provider = provider;
  std::optional<std::vector<uint8_t>> bytes;
  bool done = false;
  ResourceProvider::LoadData(provider, name, ResourceProvider::OnBytes([&bytes, &done](BytesPtr data) {
    if (data) bytes = *data;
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

}  // namespace

std::optional<std::string> ResolveInside(const std::string& folder, const std::string& relative) {
  const std::filesystem::path rel(relative);
  if (relative.empty() || rel.is_absolute()) return std::nullopt;
  for (const auto& part : rel) {
    if (part == "..") return std::nullopt;
  }
  return (std::filesystem::path(folder) / rel).string();
}

std::shared_ptr<player::Chapter> LoadReaderChapter(platform::World& world, const ReaderOptions& options,
                             const std::function<void(const std::string&)>& error) {
  const auto path = ResolveInside(options.content, options.chapterPath);
  if (!path) {
    error(fmt::format("chapter path {} is not inside the content folder", options.chapterPath));
    return nullptr;
  }
  const auto bytes = ReadChapterBytes(world, options.content, options.chapterPath, *path, error);
  if (!bytes) {
    error(fmt::format("cannot read {} from {}", options.chapterPath, options.content));
    return nullptr;
  }
  std::vector<std::string> findings;
  auto chapter = data::StoryDataLoader::LoadChapter(bytes->data(), bytes->size(),
                                                    [&findings](const std::string& text) { findings.push_back(text); });
  if (!chapter) {
    std::string why;
    for (const std::string& text : findings) why += (why.empty() ? ": " : "; ") + text;
    error(fmt::format("{} is not a chapter file{}", *path, why));
  } else {
    for (const std::string& text : findings) error(fmt::format("{}: {}", *path, text));
  }
  return chapter;
}

int ReadChapter(const ReaderOptions& options, const std::function<void(const std::string&)>& print,
                const std::function<void(const std::string&)>& error) {
  platform::World world(platform::WorldSettings{1.0 / 30.0, 1.0 / 3.0});
  auto chapter = LoadReaderChapter(world, options, error);
  if (!chapter) return 1;

  platform::Screen::SetSize(720, 1280);
  if (options.script) {
    auto script = platform::ScriptedInput::Load(*options.script);
    if (!script) {
      error(fmt::format("script {}: {}", *options.script, script.error()));
      return 1;
    }
    platform::Input::SetSource(std::move(script.value()));
  }
  Engine::ClearRegistry();

  TextOnlyUI ui;
  ui.print = print;
  std::map<std::string, int> prices = options.products;
  ui.priceOf = [&prices](const std::optional<std::string>& id) {
    if (!id) return 0;
    auto it = prices.find(*id);
    return it == prices.end() ? 0 : it->second;
  };
  ui.buy = [&prices](const std::optional<std::string>& id, Content::Callback done) {
    if (id) prices.erase(*id);
    done();
  };
  ui.onError = [&error](const std::string& message) { error(message); };
  PrintingListener listener(print);
  Content::SetTextUI(&ui);
  Content::listener = &listener;

  auto* engineObject = platform::SceneObject::Create("engine");
  engineObject->AddComponent<Engine>();
  platform::SceneObject::Create("general")->AddComponent<General>();
  auto* content = platform::SceneObject::Create("content")->AddComponent<Content>();
  auto* qte = platform::SceneObject::Create("qte")->AddComponent<QTE>();
  auto* textBox = platform::SceneObject::Create("text box");
  platform::SceneObject::Create("margin")->AddComponent<Experimental>()->_textBoxRect = platform::RectOf(textBox);
  BacklogRecorder backlog;
  Engine::RegisterModule(&backlog, true, 0);

  const bool scripted = options.script.has_value();
  int64_t qteFrames = 0;
  if (!scripted) {
    // Presses through a quick-time event: one every third frame.
    qte->pressed = [&qteFrames] { return (qteFrames++ % 3) == 0; };
  }
  qte->onFinished = [&print](const std::string& kind, bool success) {
    print(fmt::format("QTE {} {}", kind, success ? "success" : "fail"));
  };
  if (options.autoMode) content->SetAutoEndFlags(true, false);

  Engine::SetChapter(chapter, nullptr);
  for (const auto& [name, value] : options.variables) Engine::EditVariables()[name] = value;
  std::map<std::string, std::string> seen = Engine::EditVariables();
  Engine::Load(std::nullopt, nullptr);
  if (options.autoMode) content->SetAutoMode(true);

  size_t nextChoice = 0;
  int code = 2;
  for (int frame = 0; frame < options.maxFrames; ++frame) {
    world.Step();
    const auto& now = Engine::EditVariables();
    for (const auto& [name, value] : now) {
      auto it = seen.find(name);
      if (it == seen.end() || it->second != value) print(fmt::format("VAR {}={}", name, value));
    }
    seen = now;
    if (listener.ended) {
      code = 0;
      break;
    }
    if (ui.hasPopup()) {
      ui.ClosePopup(true);
    } else if (ui.hasQuestions()) {
      if (!ui.purchaseInFlight() && Engine::IsLive()) {
        int pick = nextChoice < options.choose.size() ? options.choose[nextChoice] : 1;
        if (pick < 1 || static_cast<size_t>(pick) > ui.questionCount()) pick = 1;
        if (ui.Choose(pick)) ++nextChoice;
      }
    } else if (!scripted && !options.autoMode && ui.readyIcon && !qte->running()) {
      Engine::RequestTap();
    }
  }
  if (code != 0) error("the story stopped before the chapter's end");

  Engine::UnregisterModule(&backlog);
  Content::SetTextUI(nullptr);
  Content::listener = nullptr;
  Engine::ClearRegistry();
  return code;
}

}  // namespace kestrova::tools
