// Pixels filled per frame on every screen the player passes through while it
// plays the example drama's first chapter by itself against the local game
// server (headless, fixed steps): the pixels the frame's triangles cover,
// offscreen passes and overdraw included, over the screen's area. Per screen:
// the mean and the largest share over the frames that were drawn, and how
// many frames were drawn at all (frames that show nothing new are not).
// The goal is a share of at most 1.5 on every screen; the canvas itself, each
// pixel filled once, is the baseline.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "api/api_client.h"
#include "app/app_driver.h"
#include "app/app_root.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/render_pipeline.h"
#include "tools/dev_server/dev_server.h"

namespace {

namespace fs = std::filesystem;

struct Screen {
  int frames = 0;
  int drawn = 0;
  double sum = 0;
  double largest = 0;
};

}  // namespace

int main() {
  using namespace kestrova::player;
  platform::Log::SetConsoleEnabled(false);
  const fs::path folder = fs::temp_directory_path() / ("kestrova-drawn-area-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  kestrova::tools::DevServerOptions serverOptions;
  serverOptions.contentDir = std::string(KESTROVA_BINARY_DIR) + "/examples/content";
  auto server = kestrova::tools::DevServer::Create(serverOptions);
  if (!server || !(*server)->Start()) {
    std::fprintf(stderr, "the local game server did not start\n");
    return 1;
  }
  kestrova::api::ApiClient::ResetForTesting();
  platform::Application::SetPersistentDataPath((folder / "data").string());
  platform::Application::SetTemporaryCachePath((folder / "cache").string());
  AppOptions options;
  options.server = (*server)->Origin();
  options.headless = true;
  auto root = AppRoot::Create(options);
  if (!root) {
    std::fprintf(stderr, "no player: %s\n", root.error().c_str());
    return 1;
  }
  AppRoot& app = *root.value();
  AppDriver::Options driverOptions;
  driverOptions.autoplay = 1;
  AppDriver driver(app, driverOptions);
  platform::GraphicsDevice& device = app.device();
  device.SetMeasureArea(true);
  const int width = device.screenWidth(), height = device.screenHeight();
  const double canvas = static_cast<double>(width) * height;

  std::map<std::string, Screen> screens;
  std::vector<std::string> order;
  app.Start();
  double before = device.coveredTotal();
  for (int frame = 0; frame < 30 * 60 * 5 && !driver.done(); ++frame) {
    app.Step();
    driver.AfterFrame();
    const double covered = device.coveredTotal() - before;
    before = device.coveredTotal();
    const std::string name = driver.ScreenName();
    auto [it, added] = screens.try_emplace(name);
    if (added) order.push_back(name);
    Screen& s = it->second;
    ++s.frames;
    if (!platform::RenderPipeline::lastFrameSkipped()) {
      ++s.drawn;
      s.sum += covered / canvas;
      s.largest = std::max(s.largest, covered / canvas);
    }
  }
  const int status = driver.exitCode();
  root.value().reset();
  (*server)->Stop();
  fs::remove_all(folder);

  std::printf("screen %dx%d; share of the screen's pixels filled per drawn frame:\n", width, height);
  std::printf("  %-16s %8s %8s %8s %8s\n", "screen", "frames", "drawn", "mean", "largest");
  double worst = 0;
  for (const std::string& name : order) {
    const Screen& s = screens[name];
    const double mean = s.drawn ? s.sum / s.drawn : 0;
    std::printf("  %-16s %8d %8d %8.2f %8.2f\n", name.c_str(), s.frames, s.drawn, mean, s.largest);
    if (name != "blank") worst = std::max(worst, mean);
  }
  std::printf("drawn area over the canvas, worst screen's mean: %.2f (goal <= 1.5)\n", worst);
  if (status != 0) std::printf("the player stopped with status %d\n", status);
  return status == 0 ? 0 : 1;
}
