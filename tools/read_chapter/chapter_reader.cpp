/*
 * Plays a chapter as lines of text and holds the helpers that open content, build a player root
 * and load the chapter file, which the rendered playback uses too. ReaderRoot has to come before
 * LoadReaderChapter, since loading steps the root's world while it waits for bytes. ReadChapter
 * then runs a frame loop in which callbacks set flags and the loop acts on them after each step.
 * CheckFiles stands apart from playback and runs the record checks on files without making a root.
 * Failures are reported through the error callback and come back as null or a non-zero code.
 */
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
#include "app/app_root.h"
#include "data/binary_serializer.h"
#include "data/local_records.h"
#include "data/story_records.h"
#include "nodes/node_records.h"
#include "tools/tbsd/record_check.h"
#include "tools/tbsd/tbsd_json.h"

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

// Turns a failed read into nullopt and drops the reason, so callers word their own message or fall
// back.
std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) {
  auto bytes = platform::Files::ReadAllBytes(path);
  if (!bytes) return std::nullopt;
  return std::move(bytes.value());
}

// Reads a chapter through its content: a plain folder directly, the rest
// through their provider (downloads finish on later frames).
std::optional<std::vector<uint8_t>> ReadChapterBytes(platform::World& world, const ReaderOptions& options,
                                                     const std::shared_ptr<ResourceProvider>& provider,
                                                     const std::string& folderPath) {
  // The resolved path matters only to a plain folder; a provider is asked for options.chapterPath,
  // a name relative to its own root.
  if (!IsProviderContent(options.content)) return ReadFile(folderPath);
  std::optional<std::vector<uint8_t>> bytes;
  bool done = false;
  // A null answer still sets done, so a missing file ends the wait at once instead of running to
  // the deadline.
  ResourceProvider::LoadData(provider, options.chapterPath, ResourceProvider::OnBytes([&bytes, &done](BytesPtr data) {
    if (data) bytes = *data;
    done = true;
  }));
  // When the callback has run before LoadData returns, done is already true and the loop is
  // skipped. Otherwise the world must be stepped for the answer to arrive, and after 60 seconds
  // the wait is given up. A timeout and a null answer both return nullopt.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done && std::chrono::steady_clock::now() < deadline) {
    world.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return bytes;
}

}  // namespace

// Works on the path's text alone, without looking at the disk. An empty path, an absolute one and
// any with a ".." part are refused, so "ch/../01" is turned down although it would end up inside.
// "stories" with "ch/01" gives "stories/ch/01". For prefixed content the result starts with the
// prefix and serves only for messages.
std::optional<std::string> ResolveInside(const std::string& folder, const std::string& relative) {
  const std::filesystem::path rel(relative);
  if (relative.empty() || rel.is_absolute()) return std::nullopt;
  for (const auto& part : rel) {
    if (part == "..") return std::nullopt;
  }
  return (std::filesystem::path(folder) / rel).string();
}

// Each miss (prefixed content, no drama file, one that does not deserialize, an absent or empty
// name) falls through to the same default.
std::string StartPlayerName(const std::string& content) {
  if (!content.empty() && !IsProviderContent(content)) {
    if (auto bytes = ReadFile((std::filesystem::path(content) / "drama.tbsd").string())) {
      data::ReadOptions quiet;
      // The drama file is optional here, so its read errors are swallowed rather than shown to
      // someone who only wants to play a chapter.
      quiet.onError = [](const std::string&) {};
      auto drama = data::BinarySerializer::DeserializeRecord<drama::DramaData>(*bytes, quiet);
      if (drama && drama->defaultPlayerName && !drama->defaultPlayerName->empty()) return *drama->defaultPlayerName;
    }
  }
  return "Reader";
}

// Goes on to the next file after a failure, so one run reports on the whole list. The result is 1
// as soon as one file cannot be read or parsed, or has a finding marked as an error; other
// findings are printed and leave the result alone.
int CheckFiles(const std::vector<std::string>& files, bool allowUnknown,
               const std::function<void(const std::string&)>& error) {
  // The records are registered before the loop because CheckRecords judges each file against this
  // global registry.
  player::scene2dnodes::RegisterNodeRecords(data::RecordRegistry::Global());
  data::EnsureLocalRecords();
  bool failed = false;
  for (const std::string& file : files) {
    auto bytes = ReadFile(file);
    if (!bytes) {
      error(fmt::format("{}: cannot read the file", file));
      failed = true;
      continue;
    }
    CheckOptions check;
    check.file = file;
    check.allowUnknown = allowUnknown;
    JsonPlaces places;
    std::optional<records::Value> root;
    // The leading magic decides between packed and JSON, not the file's name.
    if (data::BinarySerializer::HasMagic(*bytes)) {
      std::string why;
      data::ReadOptions options;
      options.onError = [&why](const std::string& e) {
        // Keeps the first error only; those after it are dropped from the message.
        if (why.empty()) why = e;
      };
      root = data::BinarySerializer::DeserializeUntyped(*bytes, options);
      if (!root) {
        error(fmt::format("{}: does not read: {}", file, why.empty() ? "unreadable" : why));
        failed = true;
        continue;
      }
    } else {
      auto value = FromJson(std::string(bytes->begin(), bytes->end()), &places);
      if (!value) {
        error(fmt::format("{}:{}", file, value.error()));
        failed = true;
        continue;
      }
      root = std::move(value.value());
      // Only JSON has places to point to. The pointer refers to this iteration's local, which
      // lives until CheckRecords below is done.
      check.places = &places;
    }
    for (const Finding& f : CheckRecords(*root, data::RecordRegistry::Global(), check)) {
      error(f.text);
      failed = failed || f.error;
    }
  }
  return failed ? 1 : 0;
}

// rfind with position 0 can match only at the start, so this is a prefix test: "zip:a.zip" passes,
// "my/zip:a" does not.
bool IsProviderContent(const std::string& content) {
  return content.rfind("dir:", 0) == 0 || content.rfind("zip:", 0) == 0 || content.rfind("web:", 0) == 0;
}

std::shared_ptr<ResourceProvider> ReaderProvider(const std::string& content,
                                                 const std::function<void(const std::string&)>& error) {
  // "dir:ROOT", "zip:FILE" and "web:LIST" (a download list, files fetched
  // from their server with hash checks) keep names inside their root; a plain
  // folder's chapter is read directly, its pictures and sounds through a provider.
  if (content.rfind("dir:", 0) == 0) return std::make_shared<LocalDirectoryProvider>(content.substr(4));
  // The three prefixes are four characters long, so substr(4) leaves the bare path: "zip:a.zip"
  // opens "a.zip". An archive that is not valid gives null without a message; ReaderRoot reports
  // it.
  if (content.rfind("zip:", 0) == 0) {
    auto zip = std::make_shared<ZipResourceProvider>(content.substr(4));
    return zip->IsValid() ? zip : nullptr;
  }
  if (content.rfind("web:", 0) == 0) {
    // A list that cannot be read returns null silently, while one that does not parse is reported
    // with its reason here, and ReaderRoot then adds its general message.
    const auto listBytes = ReadFile(content.substr(4));
    if (!listBytes) return nullptr;
    auto entries = ParseDownloadList(std::string(listBytes->begin(), listBytes->end()));
    if (!entries) {
      error(fmt::format("{}: {}", content.substr(4), entries.error()));
      return nullptr;
    }
    return std::make_shared<WebResProvider>(*entries, true, std::nullopt, std::nullopt);
  }
  return std::make_shared<LocalDirectoryProvider>(content);
}

// Takes the app options by value and fills in the content and prices, so a caller sets only what
// differs between text and rendered playback. The path is checked first, before any content is
// opened.
std::unique_ptr<player::AppRoot> ReaderRoot(const ReaderOptions& options, player::AppOptions app,
                                            const std::function<void(const std::string&)>& error) {
  if (!ResolveInside(options.content, options.chapterPath)) {
    error(fmt::format("chapter path {} is not inside the content folder", options.chapterPath));
    return nullptr;
  }
  // Emplacing over an existing local chapter would reset what the caller has set in it, such as
  // textOnly and textUI, so it is made only when absent.
  auto& local = app.localChapter ? *app.localChapter : app.localChapter.emplace();
  local.content = ReaderProvider(options.content, error);
  if (!local.content) {
    error(fmt::format("cannot read {} from {}", options.chapterPath, options.content));
    return nullptr;
  }
  local.prices = options.products;
  auto root = player::AppRoot::Create(app);
  if (!root) {
    error(root.error());
    return nullptr;
  }
  return std::move(root).value();
}

// Uses the static ResourceProvider::provider for prefixed content, not a provider of its own, and
// checks the path again because it can be called apart from ReaderRoot.
std::shared_ptr<player::Chapter> LoadReaderChapter(player::AppRoot& root, const ReaderOptions& options,
                                                   const std::function<void(const std::string&)>& error) {
  const auto path = ResolveInside(options.content, options.chapterPath);
  if (!path) {
    error(fmt::format("chapter path {} is not inside the content folder", options.chapterPath));
    return nullptr;
  }
  const auto bytes = ReadChapterBytes(root.world(), options, ResourceProvider::provider, *path);
  if (!bytes) {
    error(fmt::format("cannot read {} from {}", options.chapterPath, options.content));
    return nullptr;
  }
  // Findings are collected first because their meaning depends on the outcome: without a chapter
  // they are joined into one reason, as in ": a; b", and with one each is reported as a line of
  // its own while the chapter is still returned.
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
  TextOnlyUI ui;
  ui.print = print;
  // A copy, since buying changes it while the options stay as given. An id that is absent or not
  // listed costs 0, so erasing a bought id makes it free from then on.
  std::map<std::string, int> prices = options.products;
  ui.priceOf = [&prices](const std::optional<std::string>& id) {
    if (!id) return 0;
    auto it = prices.find(*id);
    return it == prices.end() ? 0 : it->second;
  };
  ui.buy = [&prices](const std::optional<std::string>& id, Content::Callback done) {
    if (id) prices.erase(*id);
    // The purchase completes within the call; no later frame is needed.
    done();
  };
  ui.onError = [&error](const std::string& message) { error(message); };

  player::AppOptions app;
  auto& local = app.localChapter.emplace();
  local.textOnly = true;
  local.textUI = &ui;
  app.headlessSeed.reset();
  auto root = ReaderRoot(options, app, error);
  if (!root) return 1;
  bool ended = false;
  root->onStoryLine = [&print, &ended](const std::string& line) {
    // The text UI prints the texts and choices; the root tells the story's ends.
    if (line == "CHAPTER_END" || line == "EPISODE_END" || line.rfind("JUMP_TO_CHAPTER ", 0) == 0) {
      print(line);
      ended = true;
    }
  };
  auto chapter = LoadReaderChapter(*root, options, error);
  if (!chapter) return 1;
  if (options.script) {
    auto script = platform::ScriptedInput::Load(*options.script);
    if (!script) {
      error(fmt::format("script {}: {}", *options.script, script.error()));
      return 1;
    }
    root->SetInput(std::move(script.value()));
  }

  Content* content = root->content();
  QTE* qte = root->qte();
  const bool scripted = options.script.has_value();
  int64_t qteFrames = 0;
  // With a script this hook is left alone. The counter counts calls, starting at 0, so calls 0, 3
  // and 6 report a press.
  if (!scripted) {
    // Presses through a quick-time event: one every third frame.
    qte->pressed = [&qteFrames] { return (qteFrames++ % 3) == 0; };
  }
  qte->onFinished = [&print](const std::string& kind, bool success) {
    print(fmt::format("QTE {} {}", kind, success ? "success" : "fail"));
  };
  if (options.autoMode) content->SetAutoEndFlags(true, false);

  std::map<std::string, std::string> seen;
  // The starting values are recorded in PlayChapter's callback, so the loop prints only what
  // differs from them.
  root->PlayChapter(chapter, options.variables, [&seen] { seen = Engine::EditVariables(); });
  if (options.autoMode) content->SetAutoMode(true);

  size_t nextChoice = 0;
  // Stays 2 unless the end is seen, so running out of frames needs no case of its own.
  int code = 2;
  for (int frame = 0; frame < options.maxFrames; ++frame) {
    root->Step();
    const auto& now = Engine::EditVariables();
    // Compares once per frame: gold going from 5 to 7 prints "VAR gold=7", and of several changes
    // within one step only the last value shows. A variable that disappears prints nothing.
    for (const auto& [name, value] : now) {
      auto it = seen.find(name);
      if (it == seen.end() || it->second != value) print(fmt::format("VAR {}={}", name, value));
    }
    seen = now;
    // Tested after the variables so that changes made in the final frame are still printed.
    if (ended) {
      code = 0;
      break;
    }
    // At most one action per frame, popups before choices before taps. The first two are handled
    // with a script and in auto mode as well; only the tap is held back for those.
    if (ui.hasPopup()) {
      ui.ClosePopup(true);
    } else if (ui.hasQuestions()) {
      if (!ui.purchaseInFlight() && Engine::IsLive()) {
        // With choose {2, 5} and three options each time, the first list takes 2 and the second
        // falls back to 1, as 5 is out of range.
        int pick = nextChoice < options.choose.size() ? options.choose[nextChoice] : 1;
        if (pick < 1 || static_cast<size_t>(pick) > ui.questionCount()) pick = 1;
        // The entry is used up only when the choice is accepted; otherwise the same one is tried
        // again on a later frame.
        if (ui.Choose(pick)) ++nextChoice;
      }
    } else if (!scripted && !options.autoMode && ui.readyIcon && !qte->running()) {
      Engine::RequestTap();
    }
  }
  if (code != 0) error("the story stopped before the chapter's end");
  return code;
}

}  // namespace kestrova::tools
