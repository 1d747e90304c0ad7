#pragma once
// One dev_server on 127.0.0.1 over the packed example drama, and player runs
// against it: headless, 1/30 s frames, a fresh data folder per test unless a
// test reuses it, the transcript read back line by line.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kestrova::e2e {

// Pixels a press's touch burst may differ by in a picture taken while it
// fades: how many frames after the press a shot falls depends on the server.
constexpr int kTouchBurstPixels = 1200;

namespace fs = std::filesystem;

// The whole-screen pictures the e2e tests compare against.
inline const std::string kGoldens = std::string(KESTROVA_SOURCE_DIR) + "/tests/e2e/golden/";

// KESTROVA_UPDATE_GOLDEN=1: the tests write their pictures instead of comparing.
inline bool UpdateGoldens() {
  const char* update = std::getenv("KESTROVA_UPDATE_GOLDEN");
  return update && std::string(update) == "1";
}

inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

inline std::vector<std::string> ReadLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class DevServerProcess {
 public:
  static std::string Binary() {
    if (const char* given = std::getenv("KESTROVA_DEV_SERVER"); given && *given) return given;
    return std::string(KESTROVA_BINARY_DIR) + "/tools/dev_server/dev_server";
  }
  static bool Available() { return access(Binary().c_str(), X_OK) == 0; }

  static fs::path ExampleContent() { return fs::path(KESTROVA_BINARY_DIR) / "examples" / "content"; }

  // Starts the server; origin() is empty when it did not come up.
  DevServerProcess(const fs::path& folder, const std::string& faults = "", int port = 0,
                   const fs::path& content = ExampleContent()) {
    fs::create_directories(folder);
    out_ = folder / "server.out";
    fs::remove(out_);  // a server run before in this folder left its address there
    std::vector<std::string> args = {Binary(), "--content", content.string(), "--state",
                                     (folder / "state.json").string()};
    if (port > 0) {
      args.push_back("--port");
      args.push_back(std::to_string(port));
    }
    if (!faults.empty()) {
      std::ofstream(folder / "faults.json") << faults;
      args.push_back("--faults");
      args.push_back((folder / "faults.json").string());
    }
    pid_ = fork();
    if (pid_ == 0) {
      FILE* o = std::freopen(out_.c_str(), "w", stdout);
      FILE* e = std::freopen((folder / "server.log").c_str(), "w", stderr);
      (void)o;
      (void)e;
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    for (int i = 0; i < 200 && origin_.empty(); ++i) {
      std::ifstream in(out_);
      std::string line;
      if (std::getline(in, line) && line.rfind("listening ", 0) == 0) origin_ = line.substr(10);
      else usleep(50'000);
    }
  }
  ~DevServerProcess() { Stop(); }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }
  const std::string& origin() const { return origin_; }

 private:
  pid_t pid_ = -1;
  fs::path out_;
  std::string origin_;
};

struct PlayerResult {
  int status = -1;
  std::vector<std::string> transcript;
  fs::path shots;
};

// Runs the player to its end; extra arguments as given.
inline PlayerResult RunPlayer(const std::string& origin, const fs::path& data, const fs::path& work,
                              const std::string& extra) {
  fs::create_directories(work);
  PlayerResult result;
  result.shots = work / "shots";
  fs::remove_all(result.shots);
  const fs::path transcript = work / "transcript.txt";
  const std::string command = std::string(KESTROVA_BINARY_DIR) + "/app/kestrova-player --headless --fast --server " +
                              Quote(origin) + " --data-dir " + Quote(data.string()) + " --cache-dir " +
                              Quote((data / "cache").string()) + " --transcript " + Quote(transcript.string()) +
                              " --shots " + Quote(result.shots.string()) + " " + extra + " 2>" +
                              Quote((work / "player.log").string());
  const int raw = std::system(command.c_str());
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.transcript = ReadLines(transcript);
  return result;
}

// The same run started in the background; the caller waits for or kills it.
// Not `fast`: frames paced as a reader's run.
inline pid_t SpawnPlayer(const std::string& origin, const fs::path& data, const fs::path& work,
                         const std::vector<std::string>& extra, bool fast = true) {
  fs::create_directories(work);
  std::vector<std::string> args = {std::string(KESTROVA_BINARY_DIR) + "/app/kestrova-player", "--headless", "--server",
                                   origin, "--data-dir", data.string(), "--cache-dir", (data / "cache").string(),
                                   "--transcript", (work / "transcript.txt").string()};
  if (fast) args.push_back("--fast");
  args.insert(args.end(), extra.begin(), extra.end());
  const pid_t pid = fork();
  if (pid == 0) {
    FILE* e = std::freopen((work / "player.log").c_str(), "w", stderr);
    (void)e;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Waits until the file holds a line starting with `prefix` (false after `seconds`).
inline bool WaitForLine(const fs::path& file, const std::string& prefix, double seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 20); ++i) {
    for (const auto& line : ReadLines(file))
      if (line.rfind(prefix, 0) == 0) return true;
    usleep(50'000);
  }
  return false;
}

// Whether a line starts with `prefix`, and the index of the first that does (-1: none).
inline int FindLine(const std::vector<std::string>& lines, const std::string& prefix) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
  return -1;
}
inline bool HasLine(const std::vector<std::string>& lines, const std::string& prefix) {
  return FindLine(lines, prefix) >= 0;
}

inline int WaitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A loopback port nothing listens on right now (the system's pick, released).
inline int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t size = sizeof address;
  int port = 0;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  if (fd >= 0) close(fd);
  return port;
}

inline fs::path TempFolder(const std::string& name) {
  const fs::path folder = fs::temp_directory_path() / ("kestrova-e2e-" + std::to_string(getpid())) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

}  // namespace kestrova::e2e
