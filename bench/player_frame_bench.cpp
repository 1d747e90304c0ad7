// A headless frame of the first chapter of the example drama, staged (its 2D
// scene, music and video under the in-game UI), in the player against the
// same chapter through the chapter reader's renderer (the player's root in its
// local-chapter mode: no login, server or menus): the mean wall time of a
// frame's step from the chapter's start to its end, and the player's
// process CPU time per frame as a share of a 30 fps frame.
// Prints the ratio (goal <= 1.1) and the share (goal <= 10%).

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app_driver.h"
#include "api/api_client.h"
#include "app/app_root.h"
#include "bench/ratio_reporter.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/gfx/graphics_device.h"
#include "tools/dev_server/dev_server.h"
#include "tools/read_chapter/chapter_renderer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kContent = std::string(KESTROVA_BINARY_DIR) + "/examples/content";
constexpr const char* kChapter = "ep1/ch1.tbsd";
constexpr const char* kScene = "ep1/ch1_scene.tbsd";

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Frame steps measured: their count, wall and process CPU seconds.
struct FrameTimes {
  int frames = 0;
  double wall = 0;
  double cpu = 0;
  long drawCalls = 0;
  template <typename Step>
  void Time(Step&& step) {
    platform::GraphicsDevice* device = platform::GraphicsDevice::Current();
    if (device) device->ResetStats();
    const auto start = Clock::now();
    const double cpuStart = ProcessCpuSeconds();
    step();
    cpu += ProcessCpuSeconds() - cpuStart;
    wall += std::chrono::duration<double>(Clock::now() - start).count();
    ++frames;
    if (device) drawCalls += device->stats().drawCalls;
  }
};

fs::path FreshFolder(const char* name) {
  const fs::path folder = fs::temp_directory_path() / (std::string("kestrova-bench-") + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

double cpuSharePerFrame = 0;

// The player from its start against the local game server: it signs in,
// takes the first language, season and episode, downloads the chapter and
// plays it by itself; the frames from the chapter's start (its save point
// loaded) to its end count, as the reader's count from its start.
FrameTimes PlayFirstChapter() {
  using namespace kestrova::player;
  const fs::path folder = FreshFolder("player");
  kestrova::tools::DevServerOptions serverOptions;
  serverOptions.contentDir = kContent;
  auto server = kestrova::tools::DevServer::Create(serverOptions);
  if (!server || !(*server)->Start()) {
    std::fprintf(stderr, "the local game server did not start\n");
    std::exit(1);
  }
  // Each run starts as a fresh process would: no transport or request slots
  // held by the last run's requests still in flight.
  kestrova::api::ApiClient::ResetForTesting();
  platform::Application::SetPersistentDataPath((folder / "data").string());
  platform::Application::SetTemporaryCachePath((folder / "cache").string());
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
  app.onPlaying = [&reading] { reading = true; };
  app.onStoryLine = [&ended](const std::string& line) {
    if (line == "CHAPTER_END" || line == "EPISODE_END") ended = true;
  };
  AppDriver::Options driverOptions;
  driverOptions.autoplay = 1;
  AppDriver driver(app, driverOptions);
  FrameTimes times;
  app.Start();
  int frame = 0;
  for (; frame < 30 * 60 * 5 && !ended && !driver.done(); ++frame) {
    if (reading) {
      times.Time([&app] { app.Step(); });
    } else {
      app.Step();
    }
    driver.AfterFrame();
  }
  if (!ended) {
    std::fprintf(stderr, "the player did not reach the chapter's end (frame %d, screen %s, status %d)\n", frame,
                 driver.ScreenName().c_str(), driver.exitCode());
    std::exit(1);
  }
  return times;
}

// The same chapter and scene through the reader's renderer, its pictures into a scratch folder.
FrameTimes RenderFirstChapter() {
  const fs::path folder = FreshFolder("reader");
  kestrova::tools::ReaderOptions options;
  options.content = kContent;
  options.chapterPath = kChapter;
  kestrova::tools::RenderOptions render;
  render.dir = (folder / "render").string();
  render.scene = kScene;
  FrameTimes times;
  render.stepFrame = [&times](platform::World& world) { times.Time([&world] { world.Step(); }); };
  const int code = kestrova::tools::RenderChapter(
      options, render, [](const std::string&) {},
      [](const std::string& message) { std::fprintf(stderr, "read_chapter: %s\n", message.c_str()); });
  if (code != 0) {
    std::fprintf(stderr, "the reader did not reach the chapter's end (status %d)\n", code);
    std::exit(1);
  }
  return times;
}

void BM_PlayerChapterFrame(benchmark::State& state) {
  double cpu = 0;
  int frames = 0;
  long draws = 0;
  for (auto _ : state) {
    const FrameTimes times = PlayFirstChapter();
    state.SetIterationTime(times.wall / times.frames);
    cpu += times.cpu;
    frames += times.frames;
    draws += times.drawCalls;
  }
  state.counters["frames"] = frames / static_cast<double>(state.iterations());
  state.counters["draws"] = draws / static_cast<double>(frames);
  cpuSharePerFrame = cpu / frames * 30.0;
}
BENCHMARK(BM_PlayerChapterFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ReaderChapterFrame(benchmark::State& state) {
  int frames = 0;
  long draws = 0;
  for (auto _ : state) {
    const FrameTimes times = RenderFirstChapter();
    state.SetIterationTime(times.wall / times.frames);
    frames += times.frames;
    draws += times.drawCalls;
  }
  state.counters["frames"] = frames / static_cast<double>(state.iterations());
  state.counters["draws"] = draws / static_cast<double>(frames);
}
BENCHMARK(BM_ReaderChapterFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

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
  if (cpuSharePerFrame > 0)
    std::printf("player CPU per frame of the staged first chapter: %.1f%% of a 30 fps frame (goal <= 10%%)\n",
                cpuSharePerFrame * 100.0);
  benchmark::Shutdown();
  return 0;
}
