// Long runs, in the soak label only: a headless player left on a dialog keeps
// its pace and its memory.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "tests/e2e/player_run.h"

namespace kestrova::e2e {
namespace {

long ResidentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// The frame the player stopped at, from its last log line ("... at frame N").
long StoppedAtFrame(const fs::path& log) {
  long frame = -1;
  for (const auto& line : ReadLines(log))
    if (size_t at = line.find("stopped by signal"); at != std::string::npos)
      if (size_t f = line.find("at frame ", at); f != std::string::npos) frame = std::atol(line.c_str() + f + 9);
  return frame;
}

// Runs only when asked for (ctest -L soak): ten minutes and more.
TEST(Soak, DISABLED_AHeadlessPlayerWaitingOnADialogKeepsItsMemoryAndItsPace) {
  if (!DevServerProcess::Available()) GTEST_SKIP() << "no dev_server";
  const fs::path folder = TempFolder("soak");
  DevServerProcess server(folder / "server");
  ASSERT_FALSE(server.origin().empty());
  double seconds = 600;
  if (const char* given = std::getenv("KESTROVA_SOAK_SECONDS"); given && *given) seconds = std::atof(given);
  // The sanitiser's quarantine of freed blocks would pass for growth.
  std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "quarantine_size_mb=8").c_str(), 1);
  // A frame limit past the run, so only the signal at its end stops it.
  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = SpawnPlayer(server.origin(), folder / "data", folder / "run", {"--frames", "10000000"}, /*fast=*/false);
  setenv("ASAN_OPTIONS", asan.c_str(), 1);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForLine(folder / "run" / "transcript.txt", "DIALOG", 60)) << "see " << folder / "run" / "player.log";
  std::this_thread::sleep_for(std::chrono::seconds(60));
  const long first = ResidentKb(pid);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const long last = ResidentKb(pid);
  const double ran = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitExit(pid), 0);
  ASSERT_GT(first, 0);
  ASSERT_GT(last, 0) << "the player ended before the run did";
  EXPECT_LE(last - first, 20 * 1024) << "resident " << first << " kB after the first minute, " << last << " kB at the end";
  // Paced: at most the frame rate (30 a second), with a little slack for the first frame's timing.
  const long frames = StoppedAtFrame(folder / "run" / "player.log");
  ASSERT_GT(frames, 0) << "see " << folder / "run" / "player.log";
  EXPECT_LE(frames / ran, 31.0) << frames << " frames in " << ran << " s";
}

}  // namespace
}  // namespace kestrova::e2e
