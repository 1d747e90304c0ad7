// Build information at start, frame pacing, and the scene loading that ends
// in the launch of the app.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/build_info.h"
#include "app/start_up.h"
#include "platform/native/crash_metadata.h"
#include "platform/core/log.h"
#include "platform/reset.h"
#include "platform/core/routine_runner.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"

namespace kestrova::player {
namespace {

// Records crash keys and a single list of events, where scene builds and the launch appear in the
// order they happen. The launcher, the scene registry and the crash sink are global, so they are
// set up and cleared around every test.
class StartUpTest : public ::testing::Test {
 protected:
  // The reset comes first, so that it cannot undo the sink, world and launcher installed after it.
  void SetUp() override {
    platform::ResetPlatformState();
    platform::SceneManager::ClearRegistry();
    crash = std::make_shared<platform::RecordingCrashSink>();
    platform::CrashMetadata::SetSink(crash);
    world = std::make_unique<platform::World>();
    Init::SetLauncher([this] { events.push_back("launch"); });
  }
  void TearDown() override {
    // The launcher holds `this`, so it is cleared before anything else is torn down and cannot be
    // called on a dead fixture.
    Init::SetLauncher(nullptr);
    world.reset();
    platform::SceneManager::ClearRegistry();
    platform::ResetPlatformState();
  }
  // Scene 0 is the running one; the others note when they are built.
  void RegisterScenes(int count) {
    for (int i = 0; i < count; ++i) {
      std::string name = "scene" + std::to_string(i);
      // `name` is copied into the callback because it runs later, when the scene is loaded and the
      // loop's string no longer exists.
      platform::SceneManager::Register(name, [this, name] { events.push_back("build " + name); });
    }
  }
  std::shared_ptr<platform::RecordingCrashSink> crash;
  std::unique_ptr<platform::World> world;
  std::vector<std::string> events;
};

TEST_F(StartUpTest, BuildInfoLogsAndSetsCrashKeysOnlyWhenItReadsARecord) {
  // The inputs separate three outcomes. A record is logged and sets both keys, even without a
  // date, which leaves the line ending in a space; no text or a JSON null does nothing at all;
  // text that is not JSON counts as build "unknown".
  struct Case {
    const char* name;
    std::optional<std::string> text;
    std::map<std::string, std::string> keys;
    std::vector<std::string> lines;
  } cases[] = {
      {"complete", R"({"buildID":"b42","date":"2026-12-01","gitCommit":"abc123"})",
       {{"buildID", "b42"}, {"gitCommit", "abc123"}},
       {"BuildInfo: b42 commit abc123 date 2026-12-01"}},
      {"missing field", R"({"buildID":"b42","gitCommit":"abc123"})",
       {{"buildID", "b42"}, {"gitCommit", "abc123"}},
       {"BuildInfo: b42 commit abc123 date "}},
      {"no asset", std::nullopt, {}, {}},
      {"null", "null", {}, {}},
      {"not json", "build 42, yesterday", {{"buildID", "unknown"}}, {"BuildInfo: unknown"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The sink is shared by all cases. Without this, the keys of the "missing field" case would
    // still be there when "no asset" expects none.
    crash->keys.clear();
    platform::LogCapture log;
    BuildInfo::InitializeFrom(c.text);
    EXPECT_EQ(crash->keys, c.keys);
    std::vector<std::string> lines;
    for (const auto& entry : log.entries())
      if (entry.text.rfind("BuildInfo", 0) == 0) lines.push_back(entry.text);
    // Only lines that begin with "BuildInfo" were collected, so other messages logged on the way
    // do not affect the comparison.
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(StartUpTest, SetupPacesFramesAndLoadsEveryOtherSceneInOrderBeforeLaunching) {
  RegisterScenes(4);
  Init::Setup();
  EXPECT_EQ(world->vSyncCount(), -1);
  EXPECT_EQ(world->targetFrameRate(), 30);
  // Loading is spread over steps, so the world is stepped until three builds and the launch are
  // in. The limit of ten turns a load that never ends into a failed check instead of a hang.
  for (int i = 0; i < 10 && events.size() < 4; ++i) world->Step();
  EXPECT_EQ(events, (std::vector<std::string>{"build scene1", "build scene2", "build scene3", "launch"}));
  // The active scene is the last one loaded, index 3.
  EXPECT_EQ(platform::SceneManager::activeScene(), 3);
}

TEST_F(StartUpTest, LoadedScenesAreSkippedAndNotMadeActive) {
  RegisterScenes(3);
  // Scene 2 is loaded ahead of the routine. The step gets it built, and its event is then cleared
  // so that only what LoadScenes does is left to see.
  platform::SceneManager::LoadAdditiveAsync(2);
  world->Step();
  events.clear();
  platform::RoutineRunner::Start(Init::LoadScenes());
  for (int i = 0; i < 10 && events.size() < 2; ++i) world->Step();
  EXPECT_EQ(events, (std::vector<std::string>{"build scene1", "launch"}));
  // Scene 2 has the highest index but was already loaded, so scene 1, the only one the routine
  // loaded itself, ends up active.
  EXPECT_EQ(platform::SceneManager::activeScene(), 1);
}

TEST_F(StartUpTest, ASingleSceneBuildLaunchesOnTheFirstStep) {
  RegisterScenes(1);
  platform::RoutineRunner::Start(Init::LoadScenes());
  // There is no world step before this check: with scene 0 alone the routine has nothing to wait
  // for, and starting it already reaches the launch.
  EXPECT_EQ(events, std::vector<std::string>{"launch"});
}

}  // namespace
}  // namespace kestrova::player
