#pragma once
// One dev_server on 127.0.0.1 over the packed example drama, and player runs
// against it: headless, 1/30 s frames, a fresh data folder per test unless a
// test reuses it, the transcript read back line by line.

#include <gtest/gtest.h>

#include <signal.h>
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

namespace fs = std::filesystem;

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

  // Starts the server; origin() is empty when it did not come up.
  DevServerProcess(const fs::path& folder, const std::string& faults = "") {
    fs::create_directories(folder);
    out_ = folder / "server.out";
    std::vector<std::string> args = {Binary(), "--content",
                                     std::string(KESTROVA_BINARY_DIR) + "/examples/content", "--state",
                                     (folder / "state.json").string()};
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
  const std::string command = std::string(KESTROVA_BINARY_DIR) + "/app/kestrova-player --headless --server " +
                              Quote(origin) + " --data-dir " + Quote(data.string()) + " --cache-dir " +
                              Quote((data / "cache").string()) + " --transcript " + Quote(transcript.string()) +
                              " --shots " + Quote(result.shots.string()) + " " + extra + " 2>" +
                              Quote((work / "player.log").string());
  const int raw = std::system(command.c_str());
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.transcript = ReadLines(transcript);
  return result;
}

inline fs::path TempFolder(const std::string& name) {
  const fs::path folder = fs::temp_directory_path() / ("kestrova-e2e-" + std::to_string(getpid())) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

}  // namespace kestrova::e2e
