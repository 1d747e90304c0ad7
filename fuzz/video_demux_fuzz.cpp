// Arbitrary bytes as a downloaded video, opened by the engine's video player
// from memory: the first frame or an error within a bounded wait; no crash,
// no leak, and the decoder thread always ends with the player.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/video/video_player.h"

namespace {

struct Player : platform::VideoPlayer {
  using VideoPlayer::Update;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Log::SetConsoleEnabled(false);
  Player player;
  player.url = "fuzz input";
  player.bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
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
