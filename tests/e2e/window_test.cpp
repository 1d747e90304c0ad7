// The player in a real window on a virtual X display (Xvfb, 1920x1080, with a
// window manager when one is installed), driven with xdotool against the local
// game server: the window's size on a 1080-pixel screen, taps and keys,
// Escape on the backlog, the idle CPU, full screen and closing the window.

#include <gtest/gtest.h>

#include <poll.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>

#include "platform/gfx/image.h"
#include "platform/ui/palette.h"
#include "tests/e2e/player_run.h"

namespace kestrova::e2e {
namespace {

bool OnPath(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    std::array<char, 512> buffer{};
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    pclose(pipe);
  }
  return out;
}

pid_t Spawn(const std::vector<std::string>& args, const fs::path& log, int keepFd = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    FILE* o = std::freopen(log.c_str(), "w", stdout);
    FILE* e = std::freopen(log.c_str(), "a", stderr);
    (void)o;
    (void)e;
    for (int fd = 3; fd < 256; ++fd)
      if (fd != keepFd) close(fd);
    std::vector<char*> argv;
    for (auto s : args) argv.push_back(strdup(s.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

void Stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

// Polls `done` every 50 ms for up to `seconds`.
template <typename F>
bool WaitFor(F done, double seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 20); ++i) {
    if (done()) return true;
    usleep(50'000);
  }
  return done();
}

bool HasLine(const fs::path& file, const std::string& prefix) {
  for (const auto& line : ReadLines(file))
    if (line.rfind(prefix, 0) == 0) return true;
  return false;
}

// CPU seconds (user + system) the process has used: all its threads, or only
// its main thread (the player's own work, without the software rasteriser's
// worker threads).
double CpuSeconds(pid_t pid, bool mainThreadOnly = false) {
  const std::string process = "/proc/" + std::to_string(pid);
  std::ifstream in(mainThreadOnly ? process + "/task/" + std::to_string(pid) + "/stat" : process + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::vector<std::string> f;
  for (std::string s; fields >> s;) f.push_back(s);
  if (f.size() < 13) return 0;
  return static_cast<double>(std::stoll(f[11]) + std::stoll(f[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Geometry {
  int width = 0, height = 0;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "xwd", "convert"})
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    if (!DevServerProcess::Available()) GTEST_SKIP() << "no dev_server at " << DevServerProcess::Binary();
    folder = TempFolder("window");
    StartDisplay();
  }
  void TearDown() override {
    Stop(player);
    Stop(windowManager);
    Stop(xserver);
    if (!HasFailure() && !folder.empty()) fs::remove_all(folder);
  }

  // Xvfb picks a free display number itself and writes it to the pipe.
  void StartDisplay() {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    xserver = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"},
                    folder / "xvfb.log", fds[1]);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10'000) > 0) {
      char c = 0;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start; see " << folder / "xvfb.log";
    setenv("DISPLAY", (":" + number).c_str(), 1);
    if (OnPath("openbox") && OnPath("wmctrl")) {
      windowManager = Spawn({"openbox"}, folder / "wm.log");
      managed = WaitFor([] { return std::system("wmctrl -m >/dev/null 2>&1") == 0; }, 10);
    }
  }

  void StartPlayer(const std::string& origin) {
    std::ofstream(folder / "start.taps") << "press English\npress OK\nwait text Your name\npress OK\n";
    player = Spawn({std::string(KESTROVA_BINARY_DIR) + "/app/kestrova-player", "--server", origin, "--data-dir",
                    (folder / "data").string(), "--cache-dir", (folder / "data" / "cache").string(), "--transcript",
                    transcript().string(), "--taps", (folder / "start.taps").string()},
                   folder / "player.log");
  }

  fs::path transcript() const { return folder / "transcript.txt"; }

  Geometry WindowGeometry() const {
    std::map<std::string, int> values;
    std::istringstream lines(Output("xdotool getwindowgeometry --shell " + window));
    for (std::string line; std::getline(lines, line);)
      if (size_t eq = line.find('='); eq != std::string::npos) values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    return {values["WIDTH"], values["HEIGHT"]};
  }

  // A click at a point of the 720x1280 layout, through the window's scale.
  void Click(float x, float y) const {
    const Geometry g = WindowGeometry();
    const float scale = static_cast<float>(g.height) / 1280.0f;
    const int left = (g.width - static_cast<int>(std::lround(720 * scale))) / 2;
    std::system(("xdotool mousemove --window " + window + " " + std::to_string(left + std::lround(x * scale)) + " " +
                 std::to_string(std::lround(y * scale)) + " click 1")
                    .c_str());
  }
  void Key(const std::string& key) const { std::system(("xdotool key --window " + window + " " + key).c_str()); }

  platform::Image Screenshot(const std::string& name) const {
    const fs::path png = folder / (name + ".png");
    std::system(("xwd -silent -id " + window + " | convert xwd:- " + Quote(png.string())).c_str());
    auto loaded = platform::LoadPng(png.string());
    return loaded ? std::move(loaded).value() : platform::Image{};
  }

  fs::path folder;
  pid_t xserver = -1, windowManager = -1, player = -1;
  bool managed = false;
  std::string window;
};

// RGB at (x, y) from the top-left; black off the picture.
std::array<int, 3> Pixel(const platform::Image& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return {0, 0, 0};
  const size_t row = static_cast<size_t>(image.height - 1 - y);
  const size_t at = (row * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
  return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
}

// The backlog covers the screen in its own dark colour, the palette's deep night.
bool IsBacklog(const std::array<int, 3>& rgb) {
  const platform::Color c = platform::palette::kNightDeep;
  const auto near = [](int v, float f) { return std::abs(v - static_cast<int>(std::lround(f * 255))) <= 3; };
  return near(rgb[0], c.r) && near(rgb[1], c.g) && near(rgb[2], c.b);
}

TEST_F(WindowTest, FitsTheScreenTakesTapsAndKeysIdlesLightlyAndClosesWithTheSave) {
  DevServerProcess server(folder / "server");
  ASSERT_FALSE(server.origin().empty()) << "the server did not start";
  StartPlayer(server.origin());
  ASSERT_TRUE(WaitFor([&] { return HasLine(transcript(), "SCREEN seasons"); }, 60))
      << "no season list; see " << folder / "player.log";
  window = Output("xdotool search --name '^Kestrova player$' | head -n 1");
  while (!window.empty() && std::isspace(static_cast<unsigned char>(window.back()))) window.pop_back();
  ASSERT_FALSE(window.empty()) << "no window";

  // 9:16 within 90% of the 1080-pixel screen.
  const Geometry opened = WindowGeometry();
  EXPECT_LE(opened.height, 972);
  EXPECT_GE(opened.height, 900);
  EXPECT_NEAR(opened.width * 16.0 / opened.height, 9.0, 0.05) << opened.width << "x" << opened.height;

  // A mouse click on the first season plays it; Space advances the first text that waits.
  Click(360, 290);
  ASSERT_TRUE(WaitFor([&] { return HasLine(transcript(), "TEXT Ai|Hello, Alex!"); }, 60)) << "no story text";
  usleep(1'500'000);  // the reveal of a short line is over

  // Idle on a text the player's own thread stays far below a core. The whole
  // process is only held below a core and a half: on software GL the rasteriser's threads
  // draw the animated scene 30 times a second, which a GPU does instead.
  const double before = CpuSeconds(player), beforeMain = CpuSeconds(player, true);
  usleep(3'000'000);
  const double cores = (CpuSeconds(player) - before) / 3.0;
  const double mainCores = (CpuSeconds(player, true) - beforeMain) / 3.0;
  std::printf("idle window: %.2f cores in all, %.2f on the main thread\n", cores, mainCores);
  EXPECT_LT(mainCores, 0.5) << "an idle window's main thread used " << mainCores << " cores";
  EXPECT_LT(cores, 1.5) << "an idle window used " << cores << " cores";

  Key("space");
  ASSERT_TRUE(WaitFor([&] { return HasLine(transcript(), "TEXT |What do you say?"); }, 10)) << "Space did not advance";
  // The backlog opens from its button and Escape closes it before anything else.
  usleep(500'000);
  Click(403, 919);
  ASSERT_TRUE(WaitFor([&] { return IsBacklog(Pixel(Screenshot("backlog"), opened.width / 2, opened.height / 2)); }, 5))
      << "the backlog did not open";
  Key("Escape");
  EXPECT_TRUE(WaitFor([&] { return !IsBacklog(Pixel(Screenshot("closed"), opened.width / 2, opened.height / 2)); }, 5))
      << "Escape left the backlog open";
  usleep(300'000);
  for (const auto& line : ReadLines(transcript())) EXPECT_EQ(line.find("TXT_CONFIRM_EXIT"), std::string::npos) << line;

  usleep(500'000);
  Click(360, 520);  // the first choice
  ASSERT_TRUE(WaitFor([&] { return HasLine(transcript(), "TEXT Ai|You're sweet"); }, 10)) << "the click took no choice";

  // A window of another shape keeps the screen's shape, with bars beside it.
  std::system(("xdotool windowsize " + window + " 900 700").c_str());
  ASSERT_TRUE(WaitFor([&] { return WindowGeometry().width == 900; }, 5));
  EXPECT_TRUE(WaitFor(
      [&] {
        const platform::Image wide = Screenshot("wide");
        if (wide.width != 900 || wide.height != 700) return false;
        const auto bar = Pixel(wide, 20, 350), middle = Pixel(wide, 450, 350);
        return bar == std::array<int, 3>{0, 0, 0} && middle != bar;
      },
      5))
      << "a 900x700 window does not letterbox";
  // The story's timed popup: its OK button, hit past the bar, lets the story go on.
  ASSERT_TRUE(WaitFor([&] { return HasLine(transcript(), "DIALOG Tip|"); }, 10)) << "no popup";
  usleep(300'000);
  Click(360, 817);
  EXPECT_TRUE(WaitFor([&] { return HasLine(transcript(), "TEXT |She waves"); }, 10)) << "the click missed OK";

  if (!managed) std::cout << "no window manager (openbox, wmctrl): full screen and closing not checked\n";
  if (managed) {
    Key("F11");
    EXPECT_TRUE(WaitFor([&] { return WindowGeometry().width == 1920 && WindowGeometry().height == 1080; }, 5))
        << "F11 did not fill the screen";
    Key("F11");
    EXPECT_TRUE(WaitFor([&] { return WindowGeometry().width != 1920; }, 5)) << "F11 did not leave full screen";
    // The window manager's close: the player ends cleanly and keeps the save.
    std::system(("wmctrl -i -c " + window).c_str());
    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return waitpid(player, &status, WNOHANG) == player; }, 20)) << "close did not end it";
    player = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "; see " << folder / "player.log";
    EXPECT_TRUE(fs::exists(folder / "data" / "usrdata" / "English" / "save.data"));
  }
}

// A drama in landscape turns the window from 9:16 to 16:9 when its chapter
// plays, within the same screen.
TEST_F(WindowTest, ALandscapeDramaTurnsTheWindow) {
  DevServerProcess server(folder / "server", "", 0, fs::path(KESTROVA_BINARY_DIR) / "examples" / "landscape");
  ASSERT_FALSE(server.origin().empty()) << "the server did not start";
  StartPlayer(server.origin());
  ASSERT_TRUE(WaitFor([&] { return HasLine(transcript(), "DIALOG "); }, 60))
      << "no first dialog; see " << folder / "player.log";
  window = Output("xdotool search --name '^Kestrova player$' | head -n 1");
  while (!window.empty() && std::isspace(static_cast<unsigned char>(window.back()))) window.pop_back();
  ASSERT_FALSE(window.empty()) << "no window";
  const Geometry upright = WindowGeometry();
  EXPECT_NEAR(upright.width * 16.0 / upright.height, 9.0, 0.05) << upright.width << "x" << upright.height;

  ASSERT_TRUE(WaitFor([&] { return HasLine(transcript(), "TEXT |The terrace looks out"); }, 60))
      << "no story text; see " << folder / "player.log";
  EXPECT_TRUE(WaitFor(
      [&] {
        const Geometry g = WindowGeometry();
        return g.height > 0 && std::abs(g.width * 9.0 / g.height - 16.0) < 0.1;
      },
      5))
      << "the window stayed " << WindowGeometry().width << "x" << WindowGeometry().height;
  const Geometry turned = WindowGeometry();
  EXPECT_LE(turned.width, 1920);
  EXPECT_LE(turned.height, 1080);
}

}  // namespace
}  // namespace kestrova::e2e
