// kestrova-player: runs the player. Until the app is assembled it runs the
// demonstration scene on the frame loop and prints the time of every frame.

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/player/demo.h"
#include "platform/core/application.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

int main(int argc, char** argv) {
  using namespace platform;
  CLI::App cli{"Kestrova player"};
  bool headless = false;
  int64_t frames = 0;
  std::string taps, content, server, screenshot, dataDir, cacheDir, assetsDir;
  cli.add_flag("--headless", headless, "run without a window, on fixed 1/30 s frames");
  cli.add_option("--frames", frames, "stop after this many frames (0 = until quit)")->check(CLI::NonNegativeNumber);
  cli.add_option("--taps", taps, "scripted input: lines '<frame> tap <x> <y>', '<frame> key escape', ...");
  cli.add_option("--content", content, "content folder, zip or URL");
  cli.add_option("--server", server, "game server URL");
  cli.add_option("--screenshot", screenshot, "PNG written at the end of a headless run");
  cli.add_option("--data-dir", dataDir, "persistent data folder (default: $KESTROVA_DATA_DIR or XDG data home)");
  cli.add_option("--cache-dir", cacheDir, "temporary cache folder");
  cli.add_option("--assets-dir", assetsDir, "bundled assets folder");
  CLI11_PARSE(cli, argc, argv);

  if (!dataDir.empty()) Application::SetPersistentDataPath(dataDir);
  if (!cacheDir.empty()) Application::SetTemporaryCachePath(cacheDir);
  if (!assetsDir.empty()) Application::SetDataPath(assetsDir);

  if (!headless) {
    Log::Warning("the windowed player is not assembled yet; running headless");
    headless = true;
  }
  if (headless && frames == 0) frames = 90;
  if (!screenshot.empty()) Log::Info("--screenshot: nothing is drawn yet, no file written");
  if (!content.empty() || !server.empty()) Log::Info("--content/--server: the story app is not assembled yet");

  World world(WorldSettings{1.0 / 30.0});
  if (!taps.empty()) {
    auto script = ScriptedInput::Load(taps);
    if (!script) {
      std::fprintf(stderr, "kestrova-player: %s\n", script.error().c_str());
      return 2;
    }
    Input::SetSource(std::move(script).value());
  }
  kestrova::player::BuildDemoScene();

  using Clock = std::chrono::steady_clock;
  double total = 0.0, slowest = 0.0;
  int64_t ran = 0;
  for (; ran < frames && !world.quitRequested(); ++ran) {
    const auto begin = Clock::now();
    world.Step();
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
    total += us;
    slowest = std::max(slowest, us);
    std::printf("frame %4lld  game time %7.3f s  step %8.1f us\n", static_cast<long long>(Time::frameCount()),
                Time::time(), us);
  }
  std::printf("%lld frames, mean step %.1f us, slowest %.1f us\n", static_cast<long long>(ran),
              ran ? total / static_cast<double>(ran) : 0.0, slowest);
  std::fflush(stdout);
  return 0;
}
