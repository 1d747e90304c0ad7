/*
 * Gives each test a platform with nothing left over from the one before. SetUp clears the shared
 * platform state first, then points storage at a new folder and installs the test clock and crash
 * sink, and creates the world last, so its objects find all of these in place. TearDown destroys
 * the world first, resets the same shared state and deletes the folder.
 */
#pragma once
// A fresh platform per test: test clock, a world stepping 1/30 s frames, a
// recording crash sink and the file store in a temporary folder.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "data/file_store.h"
#include "platform/core/application.h"
#include "platform/core/clock.h"
#include "platform/native/crash_metadata.h"
#include "platform/reset.h"
#include "platform/core/world.h"
#include "services/local_notifications.h"

namespace kestrova::player::testing {

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatformState();
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-services-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so the string names a real folder only after this
    // call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    platform::Application::SetPersistentDataPath(folder_.string());
    data::FileStore::ResetForTesting();
    clock = std::make_shared<platform::TestClock>();
    platform::Clock::Set(clock);
    crash = std::make_shared<platform::RecordingCrashSink>();
    platform::CrashMetadata::SetSink(crash);
    LocalNotifications::Reset();
    world = std::make_unique<platform::World>();
  }

  void TearDown() override {
    world.reset();
    LocalNotifications::Reset();
    data::FileStore::ResetForTesting();
    platform::ResetPlatformState();
    // With an error code remove_all does not throw on a file system error, so a failed cleanup
    // cannot fail the test.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) world->Step();
  }
  // Enough frames for `seconds` of game time to pass.
  void Seconds(double seconds) { Frames(static_cast<int>(std::ceil(seconds * 30.0)) + 1); }

  // A key never written reads as "<unset>", which keeps it apart from one written with empty text.
  std::string CrashKey(const std::string& key) const {
    auto found = crash->keys.find(key);
    return found == crash->keys.end() ? "<unset>" : found->second;
  }
  std::filesystem::path StoreFile(const std::string& name) const { return folder_ / "usrdata" / name; }

  std::shared_ptr<platform::TestClock> clock;
  std::shared_ptr<platform::RecordingCrashSink> crash;
  std::unique_ptr<platform::World> world;

 private:
  std::filesystem::path folder_;
};

}  // namespace kestrova::player::testing
