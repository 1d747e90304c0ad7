// The player always ends: on SIGTERM or SIGINT, after the last step of a
// script (or at the step it cannot do), and when no window can open.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>

#include "tests/e2e/player_run.h"

namespace kestrova::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Waits up to `seconds` for the child; its status, or -1 (then killed) when it runs on.
int WaitExitWithin(pid_t pid, double seconds, double* took = nullptr) {
  const auto start = Clock::now();
  for (;;) {
    int status = 0;
    // With WNOHANG the call returns 0 while the child still runs, so the loop polls every 20 ms
    // and the measured time can be late by about that much.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      if (took) *took = std::chrono::duration<double>(Clock::now() - start).count();
      // A child ended by a signal also gives -1. A caller that expects 0 therefore proves the
      // player handled the signal and exited by itself, not that the signal's default action
      // killed it.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (std::chrono::duration<double>(Clock::now() - start).count() > seconds) {
      // SIGKILL cannot be caught, so the blocking wait after it returns and reaps the child; no
      // player is left running behind a failed test.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      if (took) *took = seconds;
      return -1;
    }
    usleep(20'000);
  }
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Maps each regular file's path, relative to the folder, to its size, so two listings of the same
// folder can be compared by key. A folder that cannot be opened gives an empty map.
std::map<std::string, uintmax_t> FilesUnder(const fs::path& folder) {
  std::map<std::string, uintmax_t> sizes;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file()) sizes[fs::relative(it->path(), folder).string()] = it->file_size();
  return sizes;
}

class PlayerEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DevServerProcess::Available()) GTEST_SKIP() << "no dev_server";
    folder = TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  fs::path folder;
};

TEST_F(PlayerEndTest, StopSignalsEndTheRunWithinTwoSecondsKeepingTheSaves) {
  DevServerProcess server(folder / "server");
  ASSERT_FALSE(server.origin().empty());
  for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}}) {
    SCOPED_TRACE(name);
    const fs::path data = folder / name / "data";
    const fs::path work = folder / name / "run";
    // Waiting on the first dialog, with nothing else to end the run. The
    // sanitiser's leak check at exit is its own time, not the player's.
    const std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    // The option is appended to what is already set: "verbosity=1" becomes
    // "verbosity=1:detect_leaks=0", and an unset variable becomes just "detect_leaks=0". The old
    // value was copied into a string first because setenv may invalidate the pointer getenv
    // returned.
    setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    const pid_t pid = SpawnPlayer(server.origin(), data, work, {});
    // The child got its copy of the environment at the fork, so putting the old value back here
    // does not reach it.
    setenv("ASAN_OPTIONS", asan.c_str(), 1);
    ASSERT_GT(pid, 0);
    // Signalling before the dialog could hit the player while it is still starting, perhaps before
    // it has written any data to compare.
    ASSERT_TRUE(WaitForLine(work / "transcript.txt", "DIALOG", 60)) << "see " << work / "player.log";
    const auto before = FilesUnder(data);
    // With no files the loop below would check nothing and pass.
    ASSERT_FALSE(before.empty());
    kill(pid, signal);
    double took = 0;
    // The limit of 10 s is wider than the 2 s demanded below, so a slow exit is reported with its
    // real time instead of being killed at the bound.
    EXPECT_EQ(WaitExitWithin(pid, 10, &took), 0) << "see " << work / "player.log";
    EXPECT_LT(took, 2.0);
    const auto after = FilesUnder(data);
    // Sizes may change and new files may appear; only a file that vanished, or one that had
    // content and is now empty, counts as a lost save.
    for (const auto& [file, size] : before) {
      ASSERT_TRUE(after.count(file)) << file << " is gone";
      if (size > 0) {
        EXPECT_GT(after.at(file), 0u) << file << " was emptied";
      }
    }
  }
}

TEST_F(PlayerEndTest, AScriptEndsAfterItsLastStepOrFailsNamingTheStepItCouldNotDo) {
  DevServerProcess server(folder / "server");
  ASSERT_FALSE(server.origin().empty());
  struct Case {
    const char* name;
    const char* script;
    int status;
    const char* says;  // in the player's errors
  } cases[] = {
      {"done", "wait screen language list\nwait frames 3\n", 0, ""},
      {"stuck", "wait screen language list\nwait text No such words anywhere\n", 1,
       "taps line 2 (wait text No such words anywhere)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path work = folder / c.name;
    // SpawnPlayer creates this folder too, but only after the script has to be written into it.
    fs::create_directories(work);
    std::ofstream(work / "script.taps") << c.script;
    // These arguments go to execv with no shell between, so the path is passed unquoted.
    const pid_t pid = SpawnPlayer(server.origin(), work / "data", work, {"--taps", (work / "script.taps").string()});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitExitWithin(pid, 120), c.status) << "see " << work / "player.log";
    EXPECT_NE(ReadAll(work / "player.log").find(c.says), std::string::npos) << "see " << work / "player.log";
  }
}

// The player in a window on `display`; X only, so the display is the one tried.
pid_t SpawnWindowed(const std::string& display, const fs::path& work) {
  fs::create_directories(work);
  const pid_t pid = fork();
  if (pid == 0) {
    FILE* e = std::freopen((work / "player.log").c_str(), "w", stderr);
    (void)e;
    // Set after the fork, so the test process and the players it starts later keep their own
    // display settings.
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const std::string player = std::string(KESTROVA_BINARY_DIR) + "/app/kestrova-player";
    const std::string data = (work / "data").string();
    execl(player.c_str(), player.c_str(), "--server", "http://127.0.0.1:9", "--data-dir", data.c_str(), "--frames",
          "30", static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and buffers copied from the
    // test process, and 127 differs from the status 2 the test expects, so a missing player cannot
    // pass.
    _exit(127);
  }
  return pid;
}

TEST_F(PlayerEndTest, AWindowThatCannotOpenFailsNamingTheDisplay) {
  // A display server that takes connections and never answers, on 127.0.0.1:6000+n.
  int silent = -1, number = -1;
  // Tries ports 6090 to 6139 until one can be bound. Nothing ever calls accept: the system
  // completes connections for a listening socket by itself, so a client connects and then waits
  // for a reply.
  for (int n = 90; n < 140 && silent < 0; ++n) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(6000 + n));
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 8) == 0) {
      silent = fd;
      number = n;
    } else {
      close(fd);
    }
  }
  ASSERT_GE(silent, 0) << "no free port for a silent display";
  // The names are built at run time, so they are held as strings. For the missing display a free
  // port of 43210 gives 210 + 7000, that is ":7210".
  struct Case {
    std::string name;
    std::string display;
  } cases[] = {
      {"missing", ":" + std::to_string(FreePort() % 1000 + 7000)},  // no such socket
      {"silent", "127.0.0.1:" + std::to_string(number)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path work = folder / c.name;
    const pid_t pid = SpawnWindowed(c.display, work);
    double took = 0;
    // A player that hangs on the silent display is killed at 30 s and gives -1, so it fails here
    // as well as on the time below.
    EXPECT_EQ(WaitExitWithin(pid, 30, &took), 2) << "see " << work / "player.log";
    EXPECT_LE(took, 12.0);
    const std::string log = ReadAll(work / "player.log");
    EXPECT_NE(log.find(c.display), std::string::npos) << log;
    EXPECT_NE(log.find("--headless"), std::string::npos) << log;
  }
  // Kept open until both cases have run; closed earlier, the silent display would refuse
  // connections instead of leaving them unanswered.
  close(silent);
}

}  // namespace
}  // namespace kestrova::e2e
