#pragma once
// Shared by the video tests: small clips made with ffmpeg at test time, a World
// with fixed frames, and a cache folder of the test's own.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/core/application.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/reset.h"
#include "platform/core/world.h"

namespace kestrova::player::testing {

// Clips live for the whole test program, made once.
class Clips {
 public:
  // 64x48 at 30 fps, 1 s: 0.0-0.5 s top half red over a green bottom half,
  // 0.5-1.0 s all blue. Keyframes every 5 frames, so seeks land close.
  static const std::string& Split() { return Get().split_; }
  // The same video cut to a third of its bytes.
  static const std::string& Truncated() { return Get().truncated_; }
  // Bytes that are no video at all.
  static const std::string& Garbage() { return Get().garbage_; }
  // 1080x16 (a portrait phone video's width, not a whole number of the
  // scaler's blocks), 0.2 s: a black left half beside a white right half.
  static const std::string& Wide() { return Get().wide_; }
  static bool available() { return Get().ok_; }
  static const std::string& folder() { return Get().dir_; }

 private:
  static Clips& Get() {
    static Clips clips;
    return clips;
  }
  Clips() {
    dir_ = (std::filesystem::temp_directory_path() / ("kestrova-video-" + std::to_string(::getpid()))).string();
    std::error_code ec;
    if (!std::filesystem::create_directories(dir_, ec) && ec) return;
    split_ = dir_ + "/split.mp4";
    ok_ = Encode("-f lavfi -i color=c=red:s=64x24:r=30:d=0.5 -f lavfi -i color=c=0x00ff00:s=64x24:r=30:d=0.5 "
                 "-f lavfi -i color=c=blue:s=64x48:r=30:d=0.5 "
                 "-filter_complex \"[0][1]vstack[a];[a][2]concat=n=2:v=1:a=0,format=yuv420p[v]\" -g 5",
                 split_);
    if (!ok_) return;
    auto bytes = platform::Files::ReadAllBytes(split_);
    truncated_ = dir_ + "/truncated.mp4";
    (void)platform::Files::WriteAllBytes(truncated_, bytes->data(), bytes->size() / 3);
    garbage_ = dir_ + "/garbage.mp4";
    (void)platform::Files::WriteAllText(garbage_, "this is not a video, only some text in a file");
    wide_ = dir_ + "/wide.mp4";
    ok_ = Encode("-f lavfi -i color=c=black:s=540x16:r=30:d=0.2 -f lavfi -i color=c=white:s=540x16:r=30:d=0.2 "
                 "-filter_complex \"[0][1]hstack,format=yuv420p[v]\"",
                 wide_);
  }
  // An MPEG-4 clip without sound from ffmpeg inputs and a filter naming its output [v].
  static bool Encode(const std::string& inputsAndFilter, const std::string& path) {
    const std::string command = "ffmpeg -nostdin -v error -y " + inputsAndFilter +
                                " -map \"[v]\" -c:v mpeg4 -q:v 2 -an '" + path + "' 2>/dev/null";
    return std::system(command.c_str()) == 0 && platform::Files::FileExists(path);
  }
  ~Clips() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string dir_, split_, truncated_, garbage_, wide_;
  bool ok_ = false;
};

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatformState();
    platform::Log::SetConsoleEnabled(false);
    if (!Clips::available()) GTEST_SKIP() << "ffmpeg could not make the test clips";
    cache_ = (std::filesystem::temp_directory_path() / ("kestrova-video-cache-" + std::to_string(::getpid()) + "-" +
                                                        std::to_string(++counter_)))
                 .string();
    std::error_code ec;
    if (!std::filesystem::create_directories(cache_, ec) && ec) GTEST_SKIP() << "no room for a cache folder";
    platform::Application::SetTemporaryCachePath(cache_);
    world_ = std::make_unique<platform::World>();
  }
  void TearDown() override {
    world_.reset();
    std::error_code ec;
    if (!cache_.empty()) std::filesystem::remove_all(cache_, ec);
    platform::ResetPlatformState();
    platform::Log::SetConsoleEnabled(true);
  }

  // Steps frames until the condition holds; decoding runs on other threads, so
  // waiting frames also give it a little wall time. False after the limit.
  bool StepUntil(const std::function<bool()>& condition, int maxFrames = 600) {
    for (int i = 0; i < maxFrames; ++i) {
      if (condition()) return true;
      world_->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
  }
  void Steps(int frames) {
    for (int i = 0; i < frames; ++i) world_->Step();
  }

  std::string cache_;
  std::unique_ptr<platform::World> world_;
  static inline int counter_ = 0;
};

}  // namespace kestrova::player::testing
