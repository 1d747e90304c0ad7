// A headless frame of the first chapter of the example drama, staged (its 2D
// scene, music and video under the in-game UI), in the player against the
// same chapter through the chapter reader's renderer (the player's root in its
// local-chapter mode: no login, server or menus), both playing the same frames:
// the reader plays with the story variables the player starts the chapter
// with and the server's prices, and the player, once its chapter runs, gets
// the reader's taps, choices, popup answers and backlog opening at the same
// frames counted from the chapter's first one; both time that range of frames.
// Prints the mean wall time of a frame's step as a ratio (goal <= 1.1), the
// frames and draw calls per frame of each side with the frames whose draw
// counts differ (the menus' canvas under the chapter draws in the player
// only), and the player's process CPU time per frame as a share of a 30 fps
// frame (goal <= 50%) and its main thread's (goal <= 5%) (the process
// holds the local game server and the GL driver's threads too).
// KESTROVA_BENCH_FRAMES=1 also lists the reader's acts and the differing frames.

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/api_client.h"
#include "app/app_driver.h"
#include "app/app_root.h"
#include "bench/ratio_reporter.h"
#include "dialogs/modal_confirm.h"
#include "dialogs/modal_message.h"
#include "engine/engine.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/gfx/graphics_device.h"
#include "shop/game_modal_ui.h"
#include "story_ui/game_text_ui.h"
#include "story_ui/game_ui.h"
#include "story_ui/game_ui_view.h"
#include "story_ui/question_ui.h"
#include "tools/dev_server/dev_server.h"
#include "tools/read_chapter/chapter_renderer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Variables = std::vector<std::pair<std::string, std::string>>;

const std::string kContent = std::string(KESTROVA_BINARY_DIR) + "/examples/content";
constexpr const char* kChapter = "ep1/ch1.tbsd";
constexpr const char* kScene = "ep1/ch1_scene.tbsd";

double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Frame steps measured: their count, wall, process and calling thread's CPU seconds, and the
// draw calls of each. A step ends with the GL work it queued done, so no side
// leaves its rasterising to a later frame or to the reader's picture reads
// (which fall between timed steps).
struct FrameTimes {
  int frames = 0;
  double wall = 0;
  double cpu = 0;
  double threadCpu = 0;
  std::vector<long> draws;
  template <typename Step>
  void Time(Step&& step) {
    platform::GraphicsDevice* device = platform::GraphicsDevice::Current();
    if (device) device->ResetStats();
    const auto start = Clock::now();
    const double cpuStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double threadStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    step();
    glFinish();
    cpu += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    threadCpu += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart;
    wall += std::chrono::duration<double>(Clock::now() - start).count();
    ++frames;
    draws.push_back(device ? device->stats().drawCalls : 0);
  }
  long drawCalls() const {
    long sum = 0;
    for (long d : draws) sum += d;
    return sum;
  }
};

// What the reader did after a chapter frame (counted from 1, the chapter's first).
struct ReaderAct {
  enum Kind { kTap, kChoose, kPopupOk, kOpenBacklog, kHideBacklog } kind;
  int frame = 0;
  int choice = 1;  // kChoose: the option taken, from 1
};

// The reader's run: its frames and what it did after which.
struct Schedule {
  int frames = 0;
  std::vector<ReaderAct> acts;
};

fs::path FreshFolder(const char* name) {
  const fs::path folder = fs::temp_directory_path() / (std::string("kestrova-bench-") + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

double cpuSharePerFrame = 0;
double threadCpuSharePerFrame = 0;
Variables playerVariables;
std::map<std::string, int> storyPrices;  // the server's story items in rubies, unbought
Schedule readerSchedule;
std::vector<long> readerDraws, playerDraws;
int playerMisses = 0;  // scheduled acts the player's screen did not ask for at their frame
FrameTimes waiting;    // the player's frames waiting on its loads, over all timed runs
int waitingRuns = 0;
int readerPreparing = 0;  // the reader's frames that left the story preparing, last run

void NoteMiss(const ReaderAct& act, int frame) {
  ++playerMisses;
  if (std::getenv("KESTROVA_BENCH_FRAMES"))
    std::fprintf(stderr, "the player's screen did not ask for act %d at frame %d\n", static_cast<int>(act.kind), frame);
}

// The player from its start against the local game server: it signs in,
// takes the first language, season and episode and downloads the chapter by
// itself. From the chapter's start (its save point loaded) it gets the
// reader's schedule when one is given (the frames it ran timed), else plays
// the chapter by itself, untimed, to learn the variables it starts with.
FrameTimes PlayFirstChapter(const Schedule* schedule) {
  using namespace kestrova::player;
  const fs::path folder = FreshFolder("player");
  kestrova::tools::DevServerOptions serverOptions;
  serverOptions.contentDir = kContent;
  auto server = kestrova::tools::DevServer::Create(serverOptions);
  if (!server || !(*server)->Start()) {
    std::fprintf(stderr, "the local game server did not start\n");
    std::exit(1);
  }
  storyPrices.clear();
  for (const auto& item : (*server)->catalogue().storyItems)
    if (item.rubyCost > 0) storyPrices[item.key] = item.rubyCost;
  // Each run starts as a fresh process would: no transport or request slots
  // held by the last run's requests still in flight.
  kestrova::api::ApiClient::ResetForTesting();
  platform::Application::SetPersistentDataPath((folder / "data").string());
  platform::Application::SetTemporaryCachePath((folder / "cache").string());
  // The settings too: the last run's, still loaded, would hold this run's
  // start behind the spends it left without an answer.
  platform::Prefs::Reset();
  AppOptions options;
  options.server = (*server)->Origin();
  options.headless = true;
  auto root = AppRoot::Create(options);
  if (!root) {
    std::fprintf(stderr, "no player: %s\n", root.error().c_str());
    std::exit(1);
  }
  AppRoot& app = *root.value();
  bool reading = false, ended = false;
  app.onPlaying = [&reading] {
    reading = true;
    playerVariables.assign(Engine::EditVariables().begin(), Engine::EditVariables().end());
  };
  app.onStoryLine = [&ended](const std::string& line) {
    if (line == "CHAPTER_END" || line == "EPISODE_END") ended = true;
  };
  AppDriver::Options driverOptions;
  driverOptions.autoplay = 1;
  AppDriver driver(app, driverOptions);
  FrameTimes times;
  app.Start();
  int frame = 0;
  size_t next = 0;  // the schedule's next act
  for (; frame < 30 * 60 * 5 && !driver.done(); ++frame) {
    if (!reading || !schedule) {
      app.Step();
      if (ended && !schedule) break;
      driver.AfterFrame();
      continue;
    }
    // A frame that starts with the story preparing a block waits on the
    // player's loads, which the reader's folder answers at once, within the
    // frame or the act that asks: it is timed apart and is no chapter frame.
    const bool preparing = Engine::IsPreparing();
    FrameTimes step;
    step.Time([&app] { app.Step(); });
    if (preparing) {
      waiting.frames += step.frames;
      waiting.wall += step.wall;
      waiting.cpu += step.cpu;
      continue;
    }
    times.frames += step.frames;
    times.wall += step.wall;
    times.cpu += step.cpu;
    times.threadCpu += step.threadCpu;
    times.draws.push_back(step.draws.back());
    ui::GameUIView* view = app.gameUI().view();
    for (; next < schedule->acts.size() && schedule->acts[next].frame == times.frames; ++next) {
      const ReaderAct& act = schedule->acts[next];
      switch (act.kind) {
        case ReaderAct::kTap:
          if (!view->_textBox->_readyIcon->activeSelf()) NoteMiss(act, times.frames);
          Engine::RequestTap();
          break;
        case ReaderAct::kChoose: {
          ui::QuestionUI& questions = *view->_questions;
          if (!questions.sceneObject()->activeSelf() || static_cast<size_t>(act.choice) > questions.options.size()) {
            NoteMiss(act, times.frames);
            break;
          }
          if (ui::QuestionChoiceUI* option = questions.options[static_cast<size_t>(act.choice - 1)].get())
            option->OnClick();
          break;
        }
        case ReaderAct::kPopupOk: {
          ui::GameModalUI* modal = app.gameModal();
          if (!modal || !modal->HasModals()) {
            NoteMiss(act, times.frames);
          } else if (ui::ModalConfirm* confirm = modal->_confirm.get(); confirm && confirm->visible()) {
            confirm->OnOK();
          } else if (ui::ModalMessage* message = modal->_messageDialog.get()) {
            message->OnOK();
          }
          break;
        }
        case ReaderAct::kOpenBacklog:
          view->OnBacklogBtn();
          break;
        case ReaderAct::kHideBacklog:
          app.gameUI().HideBacklog();
          break;
      }
    }
    if (times.frames >= schedule->frames) break;
  }
  if (!ended) {
    std::fprintf(stderr, "the player did not reach the chapter's end (frame %d, screen %s, status %d)\n", frame,
                 driver.ScreenName().c_str(), driver.exitCode());
    std::exit(1);
  }
  return times;
}

// The same chapter and scene through the reader's renderer with the player's
// variables, its pictures into a scratch folder; `schedule` gets what it did
// after which frame (told by the lines it prints as it acts).
FrameTimes RenderFirstChapter(Schedule* schedule) {
  const fs::path folder = FreshFolder("reader");
  kestrova::tools::ReaderOptions options;
  options.content = kContent;
  options.chapterPath = kChapter;
  options.variables = playerVariables;
  options.products = storyPrices;  // its premium choices priced as the player's
  kestrova::tools::RenderOptions render;
  render.dir = (folder / "render").string();
  render.scene = kScene;
  FrameTimes times;
  render.stepFrame = [&times](platform::World& world) {
    times.Time([&world] { world.Step(); });
    if (kestrova::player::Engine::IsPreparing()) ++readerPreparing;
  };
  auto print = [&](const std::string& line) {
    auto shows = [&line](const char* what) {
      return line.rfind("PNG ", 0) == 0 && line.size() > 4 && line.find(what) != std::string::npos;
    };
    if (line.rfind("CHOSE ", 0) == 0) {
      schedule->acts.push_back({ReaderAct::kChoose, times.frames, std::atoi(line.c_str() + 6)});
    } else if (shows("-text")) {
      schedule->acts.push_back({ReaderAct::kTap, times.frames});
    } else if (shows("-popup")) {
      schedule->acts.push_back({ReaderAct::kPopupOk, times.frames});
    } else if (shows("-backlog")) {
      // Opened two frames back (opened, then scrolled to its end), hidden now.
      schedule->acts.push_back({ReaderAct::kOpenBacklog, times.frames - 2});
      schedule->acts.push_back({ReaderAct::kHideBacklog, times.frames});
    }
  };
  Schedule ignored;
  if (!schedule) schedule = &ignored;
  readerPreparing = 0;
  *schedule = {};
  const int code = kestrova::tools::RenderChapter(
      options, render, print,
      [](const std::string& message) { std::fprintf(stderr, "read_chapter: %s\n", message.c_str()); });
  if (code != 0) {
    std::fprintf(stderr, "the reader did not reach the chapter's end (status %d)\n", code);
    std::exit(1);
  }
  // The backlog's opening goes before the acts of later frames.
  std::stable_sort(schedule->acts.begin(), schedule->acts.end(),
                   [](const ReaderAct& a, const ReaderAct& b) { return a.frame < b.frame; });
  schedule->frames = times.frames;
  if (std::getenv("KESTROVA_BENCH_FRAMES") && schedule != &ignored) {
    std::printf("reader's schedule, %d frames:", schedule->frames);
    for (const ReaderAct& act : schedule->acts) std::printf(" %d:%d", act.frame, static_cast<int>(act.kind));
    std::printf("\n");
  }
  return times;
}

// The variables the player starts the chapter with, then the reader's schedule with them.
void LearnSchedule() {
  if (readerSchedule.frames > 0) return;
  PlayFirstChapter(nullptr);
  RenderFirstChapter(&readerSchedule);
}

void BM_PlayerChapterFrame(benchmark::State& state) {
  LearnSchedule();
  double cpu = 0, threadCpu = 0;
  int frames = 0;
  long draws = 0;
  playerMisses = 0;
  waiting = {};
  for (auto _ : state) {
    const FrameTimes times = PlayFirstChapter(&readerSchedule);
    state.SetIterationTime(times.wall / times.frames);
    cpu += times.cpu;
    threadCpu += times.threadCpu;
    frames += times.frames;
    draws += times.drawCalls();
    playerDraws = times.draws;
  }
  state.counters["frames"] = frames / static_cast<double>(state.iterations());
  state.counters["draws"] = static_cast<double>(draws) / frames;
  state.counters["waiting"] = waiting.frames / static_cast<double>(state.iterations());
  waitingRuns = static_cast<int>(state.iterations());
  cpuSharePerFrame = cpu / frames * 30.0;
  threadCpuSharePerFrame = threadCpu / frames * 30.0;
}
BENCHMARK(BM_PlayerChapterFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ReaderChapterFrame(benchmark::State& state) {
  LearnSchedule();
  int frames = 0;
  long draws = 0;
  for (auto _ : state) {
    const FrameTimes times = RenderFirstChapter(nullptr);
    state.SetIterationTime(times.wall / times.frames);
    frames += times.frames;
    draws += times.drawCalls();
    readerDraws = times.draws;
  }
  state.counters["frames"] = frames / static_cast<double>(state.iterations());
  state.counters["draws"] = static_cast<double>(draws) / frames;
}
BENCHMARK(BM_ReaderChapterFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Both sides' draw calls frame by frame: how many frames differ, and the list
// of them (frame: player/reader) when KESTROVA_BENCH_FRAMES is set.
void CompareDraws() {
  if (playerDraws.empty() || readerDraws.empty()) return;
  long player = 0, reader = 0;
  for (long d : playerDraws) player += d;
  for (long d : readerDraws) reader += d;
  int differ = 0;
  std::string list;
  const size_t n = std::max(playerDraws.size(), readerDraws.size());
  for (size_t i = 0; i < n; ++i) {
    const long p = i < playerDraws.size() ? playerDraws[i] : -1;
    const long r = i < readerDraws.size() ? readerDraws[i] : -1;
    if (p == r) continue;
    ++differ;
    char entry[64];
    std::snprintf(entry, sizeof entry, " %zu:%ld/%ld", i + 1, p, r);
    list += entry;
  }
  std::printf("frames timed, player / reader: %zu / %zu; draw calls per frame: %.1f / %.1f; "
              "frames whose draw counts differ: %d; scheduled acts the player's screen missed: %d\n",
              playerDraws.size(), readerDraws.size(), static_cast<double>(player) / playerDraws.size(),
              static_cast<double>(reader) / readerDraws.size(), differ, playerMisses);
  if (waiting.frames > 0)
    std::printf("player frames waiting on its loads, untimed above: %.1f a run, %.2f ms each; reader frames left "
                "preparing: %d\n",
                waiting.frames / static_cast<double>(waitingRuns), waiting.wall / waiting.frames * 1e3, readerPreparing);
  if (std::getenv("KESTROVA_BENCH_FRAMES") && !list.empty()) std::printf("differing frames (player/reader):%s\n", list.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  platform::Log::SetConsoleEnabled(std::getenv("KESTROVA_BENCH_LOG") != nullptr);
  benchmark::Initialize(&argc, argv);
  kestrova::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double reader = reporter.times["BM_ReaderChapterFrame/iterations:3/manual_time"];
  const double player = reporter.times["BM_PlayerChapterFrame/iterations:3/manual_time"];
  if (reader > 0 && player > 0)
    std::printf("a frame of the staged first chapter, player / read_chapter --render: %.2f (goal <= 1.1)\n",
                player / reader);
  CompareDraws();
  if (cpuSharePerFrame > 0) {
    // The process's share holds the GL driver's rasterising threads; the main
    // thread's is the player's own work.
    std::printf("player process CPU per frame of the staged first chapter: %.1f%% of a 30 fps frame (goal <= 50%%)\n",
                cpuSharePerFrame * 100.0);
    std::printf("player main thread CPU per frame of the staged first chapter: %.1f%% of a 30 fps frame (goal <= 5%%)\n",
                threadCpuSharePerFrame * 100.0);
  }
  benchmark::Shutdown();
  return 0;
}
