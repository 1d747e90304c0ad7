// kestrova-player: the player. Logs in to the game server, shows the menus
// and plays the story chapter by chapter; in a window when a display opens
// one (else it fails, naming the display), or headless on fixed 1/30 s frames.

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "app/app_driver.h"
#include "app/app_root.h"
#include "app/reach_report.h"
#include "app/tap_script.h"
#include "api/api_transport.h"
#include "platform/net/http_client.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/image.h"

namespace {

// Zero means no signal yet, otherwise it is the signal's number. The type is one that a handler
// may write while the main loop reads it.
volatile std::sig_atomic_t g_stopSignal = 0;
int g_stopPipe[2] = {-1, -1};  // the handler's byte wakes the watcher below

// The flag is set before the byte is written, so whoever the byte wakes already finds it. A failed
// write can be ignored: the loop still reads the flag before its next frame.
extern "C" void OnStopSignal(int signal) {
  g_stopSignal = signal;
  if (g_stopPipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_stopPipe[1], &byte, 1);
  }
}

// SIGTERM and SIGINT end the run between frames, as closing the window does.
// A window idle on a still screen sleeps until an event: a watcher thread
// turns the signal into one (a handler may only write to a pipe).
void CatchStopSignals() {
  // The pipe is made once, and before the handlers are installed, so a signal finds it ready.
  // Should it fail, signals still set the flag but wake nobody.
  if (g_stopPipe[0] < 0 && ::pipe(g_stopPipe) == 0) {
    // Detached because a run without a signal never sends the byte, and joining the thread would
    // then hang the exit. It ends after one byte; a later signal only changes the flag.
    std::thread([] {
      char byte = 0;
      // An interrupted read has delivered nothing, so it is tried again.
      while (::read(g_stopPipe[0], &byte, 1) < 0 && errno == EINTR) {
      }
      platform::World::Wake();
    }).detach();
  }
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

// Names the display for error messages only. An empty variable counts as unset, and Wayland's is
// looked at before X's.
std::string DisplayName() {
  if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) return wayland;
  if (const char* x = std::getenv("DISPLAY"); x && *x) return x;
  return "(none set)";
}

// A display server that takes the connection and never answers would hold
// the window's opening for ever: past the limit the player gives up.
class WindowWatchdog {
 public:
  // The predicate covers both a window that opened before the thread began to wait and a wakeup
  // without cause. Only when the limit passes with opened_ still false does the thread go on to
  // end the process.
  explicit WindowWatchdog(double seconds)
      : thread_([this, seconds] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (done_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return opened_; })) return;
          std::fprintf(stderr,
                       "kestrova-player: no window opened on display %s within %.0f s; use --headless to play "
                       "without one\n",
                       DisplayName().c_str(), seconds);
          std::fflush(stderr);
          // The main thread is still stuck inside the opening, so the process leaves at once
          // without running destructors or exit handlers. That also skips flushing, hence the
          // fflush before it.
          _exit(2);
        }) {}
  // Setting the flag under the lock keeps the notification from falling between the thread's check
  // and its sleep, which would hold the join until the limit and then end the process.
  ~WindowWatchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      opened_ = true;
    }
    done_.notify_one();
    thread_.join();
  }

 private:
  // The thread starts in the constructor and uses the three members above it at once, so it has to
  // stay declared last.
  std::mutex mutex_;
  std::condition_variable done_;
  bool opened_ = false;
  std::thread thread_;
};

}  // namespace

// Status 2 stands for a bad size, tap script or transcript path, or a window that did not open; 1
// for a failed headless start, script or output at the end; 5 for screen faults in a run that
// otherwise succeeded. Autoplay supplies its own status through the driver.
int main(int argc, char** argv) {
  using namespace kestrova::player;
  CLI::App cli{"Kestrova player"};
  AppOptions options;
  bool headless = false;
  bool fast = false;
  int64_t frames = 0;
  int autoplay = 0;
  bool checkScreens = false;
  double requestTimeout = 0;
  bool lastOptionFirst = false;
  std::string taps, content, screenshot, dataDir, cacheDir, assetsDir, transcript, shots, reach;
  cli.add_option("--config", options.configFile, "configuration file (JSON: server addresses, SDK ids)");
  cli.add_option("--server", options.server, "game server origin: API at ORIGIN/api, OAuth at ORIGIN/oauth");
  cli.add_option("--package", options.packageName, "the app's package identifier the server knows it by");
  cli.add_flag("--headless", headless, "run without a window, on fixed 1/30 s frames");
  cli.add_flag("--fast", fast, "headless frames back to back, not paced to 30 a second (autoplay and taps imply it)");
  cli.add_option("--frames", frames, "stop after this many frames (0 = until quit)")->check(CLI::NonNegativeNumber);
  cli.add_option("--taps", taps,
                 "scripted input: lines '<frame> tap <x> <y>', '<frame> key escape', 'press <button text>', "
                 "'wait screen <name>', 'wait text <words>'");
  cli.add_option("--screenshot", screenshot, "PNG of the last frame, written when the run ends");
  cli.add_option("--transcript", transcript, "a line per event into FILE, or - for standard output");
  cli.add_option("--reach", reach,
                 "JSON into FILE at the end: each node type built, command class run and dialog kind shown, "
                 "beside the registered ones");
  cli.add_option("--shots", shots, "a PNG per screen change and per finished text into DIR (headless)");
  cli.add_flag("--check-screens", checkScreens,
               "check every shown screen (keys shown, cut texts, covered controls, dialogs showing through); "
               "a CHECK line per fault, status 5 when there was one");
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
  // Returns from main on a parse error and also after printing the help, so nothing below runs in
  // either case.
  CLI11_PARSE(cli, argc, argv);

  {
    platform::AppInfo info;
    info.version = KESTROVA_VERSION;
    platform::Application::Configure(info);
  }

  // Zero can only mean that the option was not given, as its check refuses zero; the defaults then
  // stay in force.
  if (requestTimeout > 0) {
    kestrova::api::ApiTransport::requestTimeoutSeconds = requestTimeout;
    platform::HttpClient::Instance().options().stallTimeoutSeconds = requestTimeout;
  }
  if (!dataDir.empty()) platform::Application::SetPersistentDataPath(dataDir);
  if (!cacheDir.empty()) platform::Application::SetTemporaryCachePath(cacheDir);
  if (!assetsDir.empty()) platform::Application::SetDataPath(assetsDir);
  if (!content.empty()) {
    int w = 0, h = 0;
    // Both numbers must be read and lie in range: "720x1280" passes, "720" yields one number and
    // is refused, and "80x160" fails on its width.
    if (std::sscanf(content.c_str(), "%dx%d", &w, &h) != 2 || w < 90 || h < 160 || w > 8192 || h > 8192) {
      std::fprintf(stderr, "kestrova-player: --size wants WxH, got %s\n", content.c_str());
      return 2;
    }
    options.width = w;
    options.height = h;
  }

  // Loaded before any window opens, so a faulty script ends the run early.
  std::unique_ptr<TapScript> script;
  if (!taps.empty()) {
    auto loaded = TapScript::Load(taps);
    if (!loaded) {
      std::fprintf(stderr, "kestrova-player: %s\n", loaded.error().c_str());
      return 2;
    }
    script = std::move(loaded).value();
  }

  // Declared ahead of the root because the sink holds a reference to this stream and the root
  // keeps the sink in its callbacks. Without --transcript the sink stays empty, which later code
  // tests before calling it.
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

  // A window unless headless is asked for: one that does not open ends the run.
  std::unique_ptr<AppRoot> root;
  if (!headless) {
    options.headless = false;
    // The lambda bounds the watchdog's life: it is stopped and joined as soon as Create returns,
    // so the 10 seconds cover the opening and not the run.
    platform::Result<std::unique_ptr<AppRoot>> windowed = [&] {
      WindowWatchdog watchdog(10);
      return AppRoot::Create(options);
    }();
    if (!windowed) {
      std::fprintf(stderr, "kestrova-player: cannot open a window on display %s (%s); use --headless to play "
                   "without one\n", DisplayName().c_str(), windowed.error().c_str());
      return 2;
    }
    root = std::move(windowed).value();
  } else {
    options.headless = true;
    auto made = AppRoot::Create(options);
    if (!made) {
      std::fprintf(stderr, "kestrova-player: %s\n", made.error().c_str());
      return 1;
    }
    root = std::move(made).value();
  }
  // Both the request and the root's own options must speak for a window; pacing, screenshots per
  // screen and the script's ending depend on this value.
  const bool windowed = !options.headless && !root->options().headless;

  AppDriver::Options driverOptions;
  driverOptions.transcript = sink;
  driverOptions.shotsDir = windowed ? std::string() : shots;
  driverOptions.autoplay = autoplay;
  driverOptions.checkScreens = checkScreens;
  driverOptions.lastOptionFirst = lastOptionFirst;
  AppDriver driver(*root, driverOptions);
  root->onStoryLine = sink;
  root->onServiceLine = sink;
  if (script) script->Attach(*root, driver);

  // Installed only once the root exists, so an interrupt during a slow start keeps its earlier
  // effect instead of setting a flag that no loop reads yet.
  CatchStopSignals();
  // Replays run as fast as they can; anything else headless keeps the window's pace.
  const bool paced = !windowed && !fast && autoplay == 0 && !script;
  // The clock counts in whole ticks, so the step in seconds has to be cast. Without a fixed step,
  // a frame lasts 1/30 s, about 33.3 ms.
  const auto frameTime = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(options.fixedStep > 0 ? options.fixedStep : 1.0 / 30));
  auto nextFrame = std::chrono::steady_clock::now();
  // A script alone ends a few frames after its last step, so what it started can show.
  const bool scriptEnds = script && autoplay == 0 && !windowed;
  int settleAfterScript = 5;

  // A replay acts on frames and time the World knows nothing of: the loop
  // keeps waking at the idle pace for it.
  if (autoplay > 0 || script) root->world().SetMaxIdleWait(root->world().idleWait());
  root->Start();
  int code = 0;
  // Zero frames means no limit; with --frames 3 the loop runs for 0, 1 and 2.
  for (int64_t ran = 0; frames == 0 || ran < frames; ++ran) {
    // Tested first, so a signal that arrived during the last wait stops the run before another
    // frame is stepped.
    if (g_stopSignal) {
      platform::Log::Info(fmt::format("stopped by signal {} at frame {}", static_cast<int>(g_stopSignal), ran));
      break;
    }
    // The script acts before the step so that this frame sees its input, and the driver looks
    // afterwards at what the step produced.
    if (script) script->BeforeFrame();
    root->Step();
    driver.AfterFrame();
    // Asked before the script's failure, so when both happen in one frame the driver's status
    // stands.
    if (driver.done()) {
      code = driver.exitCode();
      platform::Log::Info(fmt::format("autoplay done after {} chapters, frame {}", driver.chaptersEnded(), ran));
      break;
    }
    if (script && script->failed()) {
      std::fprintf(stderr, "kestrova-player: %s\n", script->error().c_str());
      code = 1;
      break;
    }
    // The countdown moves only on frames where the script is done. From 5 it reaches -1 on the
    // sixth such frame, so five more frames run after the one that first finds it finished.
    if (scriptEnds && script->allDone() && --settleAfterScript < 0) {
      platform::Log::Info(fmt::format("taps done at frame {}", ran));
      break;
    }
    if (root->world().quitRequested()) {
      platform::Log::Info("quit requested");
      break;
    }
    root->world().WaitForNextFrame();
    if (paced) {
      // Each deadline builds on the previous one instead of on the present time, so small
      // oversleeps don't add up. After 10 ms of work the loop sleeps about 23 ms; after 50 ms the
      // deadline has passed and moves to now.
      nextFrame += frameTime;
      const auto now = std::chrono::steady_clock::now();
      if (nextFrame > now) std::this_thread::sleep_until(nextFrame);
      else nextFrame = now;  // fell behind: start afresh rather than run frames back to back
    }
    // Headless without a frame limit, autoplay or script has nothing to wait for.
    if (!windowed && frames == 0 && autoplay == 0 && !script && ran >= 30 * 60 * 10) break;
  }
  if (driver.problems() > 0) {
    std::fprintf(stderr, "kestrova-player: the screen check found %d faults\n", driver.problems());
    // Screen faults give status 5 only to a run without another error, so an earlier failure stays
    // visible to the caller.
    if (code == 0) code = 5;
  }
  platform::Log::Info(fmt::format("stopped with status {}", code));
  if (!screenshot.empty()) {
    root->device().SetRenderTarget(nullptr);
    if (platform::Status saved = platform::SavePng(screenshot, root->device().ReadTarget()); !saved) {
      std::fprintf(stderr, "kestrova-player: %s\n", saved.error().c_str());
      // A picture that cannot be saved turns success into 1 but leaves an earlier status as it
      // was; the reach report below follows the same rule.
      code = code ? code : 1;
    } else if (sink) {
      sink("SHOT " + screenshot);
    }
  }
  if (!reach.empty()) {
    if (platform::Status written = root->reach().Write(reach); !written) {
      std::fprintf(stderr, "kestrova-player: %s\n", written.error().c_str());
      code = code ? code : 1;
    }
  }
  // Released by hand so that the root goes before the driver, which was declared later and would
  // otherwise be destroyed first.
  root.reset();
  return code;
}
