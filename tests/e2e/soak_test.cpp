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

double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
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
  const pid_t pid = SpawnPlayer(server.origin(), folder / "data", folder / "run", {"--frames", "10000000"}, /*fast=*/false);
  setenv("ASAN_OPTIONS", asan.c_str(), 1);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForLine(folder / "run" / "transcript.txt", "DIALOG", 60)) << "see " << folder / "run" / "player.log";
  std::this_thread::sleep_for(std::chrono::seconds(60));
  const long first = ResidentKb(pid);
  const double cpuFirst = CpuSeconds(pid);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const long last = ResidentKb(pid);
  const double cpuLast = CpuSeconds(pid);
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitExit(pid), 0);
  ASSERT_GT(first, 0);
  ASSERT_GT(last, 0) << "the player ended before the run did";
  EXPECT_LE(last - first, 20 * 1024) << "resident " << first << " kB after the first minute, " << last << " kB at the end";
  // Paced frames leave most of a core idle; unpaced ones take all of it.
  EXPECT_LT((cpuLast - cpuFirst) / seconds, 0.8) << "CPU seconds per second";
}

}  // namespace
}  // namespace kestrova::e2e
