// kestrova-player: the player. Logs in to the game server, shows the menus
// and plays the story chapter by chapter; in a window when a display opens
// one, else headless on fixed 1/30 s frames.

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/app_driver.h"
#include "app/app_root.h"
#include "app/tap_script.h"
#include "api/api_transport.h"
#include "platform/net/http_client.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/image.h"

int main(int argc, char** argv) {
  using namespace kestrova::player;
  CLI::App cli{"Kestrova player"};
  AppOptions options;
  bool headless = false;
  int64_t frames = 0;
  int autoplay = 0;
  double requestTimeout = 0;
  bool lastOptionFirst = false;
  std::string taps, content, screenshot, dataDir, cacheDir, assetsDir, transcript, shots;
  cli.add_option("--config", options.configFile, "configuration file (JSON: server addresses, SDK ids)");
  cli.add_option("--server", options.server, "game server origin: API at ORIGIN/api, OAuth at ORIGIN/oauth");
  cli.add_option("--package", options.packageName, "the app's package identifier the server knows it by");
  cli.add_flag("--headless", headless, "run without a window, on fixed 1/30 s frames");
  cli.add_option("--frames", frames, "stop after this many frames (0 = until quit)")->check(CLI::NonNegativeNumber);
  cli.add_option("--taps", taps,
                 "scripted input: lines '<frame> tap <x> <y>', '<frame> key escape', 'press <button text>', "
                 "'wait screen <name>', 'wait text <words>'");
  cli.add_option("--screenshot", screenshot, "PNG of the last frame, written when the run ends");
  cli.add_option("--transcript", transcript, "a line per event into FILE, or - for standard output");
  cli.add_option("--shots", shots, "a PNG per screen change and per finished text into DIR (headless)");
  cli.add_option("--autoplay", autoplay, "play N chapters by itself, then exit")->check(CLI::NonNegativeNumber);
  cli.add_flag("--last-option-first", lastOptionFirst, "autoplay takes a choice's last option first");
  cli.add_option("--request-timeout", requestTimeout,
                 "give up on a server exchange after SECONDS, also one that stalls (default 60)")
      ->check(CLI::PositiveNumber);
  cli.add_option("--data-dir", dataDir, "persistent data folder (default: $KESTROVA_DATA_DIR or XDG data home)");
  cli.add_option("--cache-dir", cacheDir, "temporary cache folder");
  cli.add_option("--assets-dir", assetsDir, "bundled assets folder");
  cli.add_option("--stand-in-ads", options.standInAds,
                 "stand-in rewarded video and offer wall that play SECONDS and succeed (no ad SDK here)")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--size", content, "window size WxH (default: 9:16 within 90% of the display's height)");
  CLI11_PARSE(cli, argc, argv);

  if (requestTimeout > 0) {
    kestrova::api::ApiTransport::requestTimeoutSeconds = requestTimeout;
    platform::HttpClient::Instance().options().stallTimeoutSeconds = requestTimeout;
  }
  if (!dataDir.empty()) platform::Application::SetPersistentDataPath(dataDir);
  if (!cacheDir.empty()) platform::Application::SetTemporaryCachePath(cacheDir);
  if (!assetsDir.empty()) platform::Application::SetDataPath(assetsDir);
  if (!content.empty()) {
    int w = 0, h = 0;
    if (std::sscanf(content.c_str(), "%dx%d", &w, &h) != 2 || w < 90 || h < 160 || w > 8192 || h > 8192) {
      std::fprintf(stderr, "kestrova-player: --size wants WxH, got %s\n", content.c_str());
      return 2;
    }
    options.width = w;
    options.height = h;
  }

  std::unique_ptr<TapScript> script;
  if (!taps.empty()) {
    auto loaded = TapScript::Load(taps);
    if (!loaded) {
      std::fprintf(stderr, "kestrova-player: %s\n", loaded.error().c_str());
      return 2;
    }
    script = std::move(loaded).value();
  }

  std::ofstream transcriptFile;
  std::function<void(const std::string&)> sink;
  if (transcript == "-") {
    sink = [](const std::string& line) {
      std::cout << line << "\n" << std::flush;
    };
  } else if (!transcript.empty()) {
    transcriptFile.open(transcript, std::ios::trunc);
    if (!transcriptFile) {
      std::fprintf(stderr, "kestrova-player: cannot write %s\n", transcript.c_str());
      return 2;
    }
    sink = [&transcriptFile](const std::string& line) { transcriptFile << line << "\n" << std::flush; };
  }

  // A window when asked for and one opens; headless otherwise.
  std::unique_ptr<AppRoot> root;
  if (!headless) {
    options.headless = false;
    auto windowed = AppRoot::Create(options);
    if (windowed) {
      root = std::move(windowed).value();
    } else {
      platform::Log::Warning(windowed.error() + "; running headless");
    }
  }
  if (!root) {
    options.headless = true;
    auto made = AppRoot::Create(options);
    if (!made) {
      std::fprintf(stderr, "kestrova-player: %s\n", made.error().c_str());
      return 1;
    }
    root = std::move(made).value();
  }
  const bool windowed = !options.headless && !root->options().headless;

  AppDriver::Options driverOptions;
  driverOptions.transcript = sink;
  driverOptions.shotsDir = windowed ? std::string() : shots;
  driverOptions.autoplay = autoplay;
  driverOptions.lastOptionFirst = lastOptionFirst;
  AppDriver driver(*root, driverOptions);
  root->onStoryLine = sink;
  root->onServiceLine = sink;
  if (script) script->Attach(*root, driver);

  root->Start();
  int code = 0;
  for (int64_t ran = 0; frames == 0 || ran < frames; ++ran) {
    if (script) script->BeforeFrame();
    root->Step();
    driver.AfterFrame();
    if (driver.done()) {
      code = driver.exitCode();
      platform::Log::Info(fmt::format("autoplay done after {} chapters, frame {}", driver.chaptersEnded(), ran));
      break;
    }
    if (script && script->failed()) {
      std::fprintf(stderr, "kestrova-player: %s\n", script->error().c_str());
      code = 4;
      break;
    }
    if (root->world().quitRequested()) {
      platform::Log::Info("quit requested");
      break;
    }
    root->world().WaitForNextFrame();
    // Headless without a frame limit, autoplay or script has nothing to wait for.
    if (!windowed && frames == 0 && autoplay == 0 && !script && ran >= 30 * 60 * 10) break;
  }
  platform::Log::Info(fmt::format("stopped with status {}", code));
  if (!screenshot.empty()) {
    root->device().SetRenderTarget(nullptr);
    if (platform::Status saved = platform::SavePng(screenshot, root->device().ReadTarget()); !saved) {
      std::fprintf(stderr, "kestrova-player: %s\n", saved.error().c_str());
      code = code ? code : 1;
    } else if (sink) {
      sink("SHOT " + screenshot);
    }
  }
  root.reset();
  return code;
}
