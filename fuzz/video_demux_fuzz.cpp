// Arbitrary bytes as a downloaded video file, opened by the engine's video
// player: the first frame or an error within a bounded wait; no crash, no
// leak, and the decoder thread always ends with the player.

#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/core/log.h"
#include "platform/video/video_player.h"

namespace {

struct Player : platform::VideoPlayer {
  using VideoPlayer::Update;
};

// A file of this process's own, removed at exit.
struct VideoFile {
  std::string path =
      (std::filesystem::temp_directory_path() / ("kestrova_fuzz_video_" + std::to_string(getpid()) + ".mp4")).string();
  ~VideoFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

const std::string& VideoPath() {
  static const VideoFile file;
  return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Log::SetConsoleEnabled(false);
  {
    std::ofstream out(VideoPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Player player;
  player.url = VideoPath();
  bool failed = false;
  player.errorReceived.AddListener([&failed](const std::string&) { failed = true; });
  player.Prepare();
  // Polled finely: most inputs fail or open within a few milliseconds, and a
  // coarse poll would be most of their time. Bounded at a second as before.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (!failed && !player.isPrepared() && std::chrono::steady_clock::now() < until) {
    player.Update();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return 0;
}
