// The video player facade over a recording backend: backend choice, the Play
// request held until readiness, the completion callback, the cached-file
// fallback for bytes, and the shared volume.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/digest.h"
#include "media/native_video_player.h"
#include "media/stub_video_backend.h"
#include "media/vlc_video_backend.h"
#include "media/android_video_backend.h"
#include "platform/core/application.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/reset.h"
#include "platform/native/scripted_java_class.h"
#include "platform/gfx/system_info.h"
#include "platform/core/world.h"

namespace kestrova::player {
namespace {

using platform::LogCapture;

// Holds the answers the fake backend gives. The fixture owns one Script and each RecordingBackend
// refers to it, so a test can change `ready` or `texture` after a load and the facade meets the
// new answer on the next world step. Calls from all backends go into one list, which lets a test
// compare their order across two backends.
struct Script {
  bool acceptLocal = true;
  bool acceptUrl = true;
  // Off by default, so loads from bytes take the cached-file path unless a test turns this on.
  bool acceptData = false;
  bool ready = false;
  // Width and height differ so that swapping them would show.
  std::shared_ptr<platform::Texture2D> texture = platform::Texture2D::Create(8, 4);
};

// Records every call as "<backend number>:<call>" in one shared list.
class RecordingBackend : public NativeVideoPlayer::VideoBackend {
 public:
  // Keeps references to the script and the log, which must both outlive the backend; the fixture
  // owns them.
  RecordingBackend(int number, Script& script, std::vector<std::string>& log)
      : number_(number), script_(script), log_(log) {}
  std::shared_ptr<platform::Texture2D> GetTexture() override {
    // Recorded although Calls() leaves it out, because one test counts these polls in the raw
    // list.
    Note("GetTexture");
    return script_.texture;
  }
  bool LoadLocal(const std::string& path, bool loop) override {
    // The loop flag shows up only here, and only when set. LoadUrl and LoadData leave it out of
    // their entries.
    Note("LoadLocal " + platform::FileName(path) + (loop ? " loop" : ""));
    return script_.acceptLocal;
  }
  bool LoadUrl(const std::string& url, bool) override {
    Note("LoadUrl " + url);
    return script_.acceptUrl;
  }
  bool LoadData(std::span<const uint8_t> data, bool) override {
    Note("LoadData " + std::to_string(data.size()));
    return script_.acceptData;
  }
  // Not recorded, and neither is Update, so polling doesn't fill the expected call lists.
  bool IsReady() override { return script_.ready; }
  // std::to_string gives six decimals and the first four characters are kept: 0.25 becomes
  // "0.250000" and then "0.25". Digits beyond that are cut off, not rounded.
  void SetVolume(float v) override { Note("SetVolume " + std::to_string(v).substr(0, 4)); }
  void Play() override { Note("Play"); }
  void Pause() override { Note("Pause"); }
  void Stop() override { Note("Stop"); }
  void Update() override {}
  void Release() override { Note("Release"); }
  // The facade puts this name into its "not implemented by" log line.
  std::string_view typeName() const override { return "RecordingBackend"; }

 private:
  void Note(const std::string& what) { log_.push_back(std::to_string(number_) + ":" + what); }
  int number_;
  Script& script_;
  std::vector<std::string>& log_;
};

class VideoFacade : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatformState();
    platform::Log::SetConsoleEnabled(false);
    // Backend choices are static, so whatever an earlier test in the same process selected has to
    // be cleared.
    NativeVideoPlayer::ResetForTests();
    AndroidVideoBackend::ResetForTests();
    // The process id keeps test processes running at the same time out of each other's directory.
    cache_ = (std::filesystem::temp_directory_path() / ("kestrova-facade-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(cache_);
    platform::Application::SetTemporaryCachePath(cache_);
    file_ = cache_ + "/clip.mp4";
    // The content needn't be a real video, since the recording backend never opens the file.
    ASSERT_TRUE(platform::Files::WriteAllText(file_, "video").ok());
    // Numbers the backends 1, 2 and so on as the facade makes them, which is how a test sees that
    // a load used a second one. The lambda captures the fixture, so TearDown resets the facade
    // before the fixture goes away.
    NativeVideoPlayer::OverrideBackend([this] { return std::make_unique<RecordingBackend>(++made_, script_, log_); });
    world_ = std::make_unique<platform::World>();
  }
  void TearDown() override {
    // The world goes first, so no host object is left to update a player while the static state is
    // cleared.
    world_.reset();
    NativeVideoPlayer::ResetForTests();
    AndroidVideoBackend::ResetForTests();
    std::filesystem::remove_all(cache_);
    platform::ResetPlatformState();
    // Console logging is switched for the whole process, so it is turned back on for later tests.
    platform::Log::SetConsoleEnabled(true);
  }
  // Backend calls other than the per-frame texture polls, in order.
  std::vector<std::string> Calls() const {
    std::vector<std::string> out;
    for (const auto& c : log_)
      if (c.find("GetTexture") == std::string::npos) out.push_back(c);
    return out;
  }

  Script script_;
  std::vector<std::string> log_;
  int made_ = 0;
  std::string cache_, file_;
  std::unique_ptr<platform::World> world_;
};

// The facade holds one wish to play, not a queue of calls. Play, Pause, Play before readiness
// gives a single Play, and Play, Pause gives nothing; the early Pause itself never reaches the
// backend.
TEST_F(VideoFacade, PlayRequestsReachTheBackendOnlyOnceItIsReady) {
  struct Case {
    const char* name;
    std::function<void(NativeVideoPlayer&)> beforeReady;
    std::vector<std::string> expected;  // calls after the load's SetVolume
  };
  const std::vector<Case> cases = {
      {"play at once", [](NativeVideoPlayer& p) { p.Play(); }, {"Play"}},
      {"play pause play", [](NativeVideoPlayer& p) { p.Play(); p.Pause(); p.Play(); }, {"Play"}},
      {"pause while loading", [](NativeVideoPlayer& p) { p.Play(); p.Pause(); }, {}},
      {"nothing asked", [](NativeVideoPlayer&) {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The player of the previous case was released at the end of its pass, so clearing here also
    // removes that Release entry.
    log_.clear();
    made_ = 0;
    script_.ready = false;
    NativeVideoPlayer player;
    int completions = 0;
    ASSERT_TRUE(player.Load(file_, false, [&] { ++completions; }));
    c.beforeReady(player);
    world_->Step();
    EXPECT_EQ(completions, 0);
    // The volume is sent right after an accepted load, before readiness: own volume 1 times shared
    // volume 1.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"1:LoadLocal clip.mp4", "1:SetVolume 1.00"}));
    // The live backend reads the same script, so the next step finds it ready.
    script_.ready = true;
    world_->Step();
    EXPECT_EQ(completions, 1);
    std::vector<std::string> expected{"1:LoadLocal clip.mp4", "1:SetVolume 1.00"};
    for (const auto& e : c.expected) expected.push_back("1:" + e);
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(player.GetWidth(), 8);
    EXPECT_EQ(player.GetHeight(), 4);
    world_->Step();
    EXPECT_EQ(completions, 1) << "the callback fires once";
  }
}

TEST_F(VideoFacade, ReadyWithoutTextureCallsBackOnceAndKeepsAsking) {
  script_.texture = nullptr;
  script_.ready = true;
  NativeVideoPlayer player;
  int completions = 0;
  ASSERT_TRUE(player.Load(file_, false, [&] { ++completions; }));
  player.Play();
  world_->Step();
  world_->Step();
  EXPECT_EQ(completions, 1);
  // Two steps give two polls: without a texture the facade asks again on each step, yet the
  // completion has already been used up. The raw list is searched because Calls() drops these
  // entries.
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "1:GetTexture"), 2);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "1:Play"), 0) << "no texture, no play";
  EXPECT_EQ(player.GetWidth(), 0);
}

// The script never turns ready here, so no completion comes from loading. Releasing a load that is
// still pending fires its callback, whether a new Load or Release causes it.
TEST_F(VideoFacade, ASecondLoadReleasesTheFirstAndItsCallbackFiresFirst) {
  NativeVideoPlayer player;
  std::vector<std::string> events;
  ASSERT_TRUE(player.Load(file_, false, [&] { events.push_back("first done"); }));
  player.Play();
  ASSERT_TRUE(player.Load(file_, true, [&] { events.push_back("second done"); }));
  EXPECT_EQ(events, std::vector<std::string>{"first done"});
  EXPECT_EQ(Calls(), (std::vector<std::string>{"1:LoadLocal clip.mp4", "1:SetVolume 1.00", "1:Stop", "1:Release",
                                               "2:LoadLocal clip.mp4 loop", "2:SetVolume 1.00"}));
  // The player is listed once even after two loads.
  EXPECT_EQ(NativeVideoPlayer::players().size(), 1u);
  player.Release();
  EXPECT_EQ(events, (std::vector<std::string>{"first done", "second done"}));
  EXPECT_TRUE(NativeVideoPlayer::players().empty());
  EXPECT_FALSE(player.IsLoaded());
}

TEST_F(VideoFacade, FailedLoadsReportAsTheyShould) {
  struct Case {
    const char* name;
    std::function<void(Script&)> script;
    std::string path;
    // An empty path is the one case that fails without calling back. The other failures call back
    // from inside Load, with no world step needed.
    bool callsBack;
    std::vector<std::string> calls;
    const char* logLine;  // null: none
  };
  const std::string missing = cache_ + "/missing.mp4";
  const std::vector<Case> cases = {
      {"empty path", [](Script&) {}, "", false, {}, nullptr},
      {"missing file", [](Script&) {}, missing, true, {}, nullptr},
      {"refused file", [](Script& s) { s.acceptLocal = false; }, file_, true, {"1:LoadLocal clip.mp4"}, nullptr},
      {"https without url support", [](Script& s) { s.acceptUrl = false; }, "https://example.test/a.mp4", true,
       {"1:LoadUrl https://example.test/a.mp4"},
       "NativeVideoPlayer: LoadUrl is not implemented by RecordingBackend, using fallback"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning in place undoes the changes of the previous case.
    script_ = Script{};
    c.script(script_);
    log_.clear();
    made_ = 0;
    LogCapture logs;
    NativeVideoPlayer player;
    int completions = 0;
    EXPECT_FALSE(player.Load(c.path, false, [&] { ++completions; }));
    EXPECT_EQ(completions, c.callsBack ? 1 : 0);
    EXPECT_EQ(Calls(), c.calls) << "a refused backend is dropped without Release";
    EXPECT_FALSE(player.IsLoaded());
    EXPECT_EQ(logs.Contains("LoadUrl is not implemented"), c.logLine != nullptr);
    if (c.logLine) {
      EXPECT_TRUE(logs.Contains(c.logLine));
    }
    EXPECT_EQ(world_->objectCount(), 0u) << "no host object for a failed load";
    // Releasing after a failed load must not fire the callback a second time.
    player.Release();
    EXPECT_EQ(completions, c.callsBack ? 1 : 0);
  }
}

TEST_F(VideoFacade, BytesWithoutMemorySupportGoThroughOneCachedFile) {
  // Nine bytes with a zero in the middle, so handling them as a C string would shorten the cached
  // file and fail the comparison.
  const std::vector<uint8_t> bytes{'m', 'o', 'v', 'i', 'e', 0, 1, 2, 3};
  const std::string cached = platform::Join(cache_, digest::Md5Hex(bytes) + ".mp4");
  LogCapture logs;
  NativeVideoPlayer player;
  ASSERT_TRUE(player.Load(std::span<const uint8_t>(bytes), false, nullptr));
  EXPECT_TRUE(logs.Contains("NativeVideoPlayer: LoadData is not implemented by RecordingBackend, using fallback"));
  EXPECT_EQ(platform::Files::ReadAllBytes(cached).value(), bytes);
  const std::string name = platform::FileName(cached);
  // The backend that refused the bytes is released, and a second one is made to load the cached
  // file, hence the number 2.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"1:LoadData 9", "1:Release", "2:LoadLocal " + name,
                                               "2:SetVolume 1.00"}));

  // The same bytes again: the copy with the matching digest is reused, not rewritten.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  // A rewrite would give the file a current time, so an unchanged old time proves the reuse.
  std::filesystem::last_write_time(cached, old);
  ASSERT_TRUE(player.Load(std::span<const uint8_t>(bytes), false, nullptr));
  EXPECT_EQ(std::filesystem::last_write_time(cached), old);

  // A damaged copy under that name is replaced.
  ASSERT_TRUE(platform::Files::WriteAllText(cached, "damaged").ok());
  // A matching name isn't enough. The content is checked against the digest too, so "damaged"
  // gives way to the original bytes.
  ASSERT_TRUE(player.Load(std::span<const uint8_t>(bytes), false, nullptr));
  EXPECT_EQ(platform::Files::ReadAllBytes(cached).value(), bytes);
}

TEST_F(VideoFacade, BytesThatCannotBeCachedFailWithOneCallback) {
  // The cache path leads through clip.mp4, which is a regular file, so no directory can be created
  // below it, whatever rights the test runs with.
  platform::Application::SetTemporaryCachePath(cache_ + "/clip.mp4/inside-a-file");
  const std::vector<uint8_t> bytes{1, 2, 3};
  NativeVideoPlayer player;
  int completions = 0;
  EXPECT_FALSE(player.Load(std::span<const uint8_t>(bytes), false, [&] { ++completions; }));
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(player.Load(std::span<const uint8_t>(), false, [&] { ++completions; }));
  EXPECT_EQ(completions, 2) << "no data: called back, nothing loaded";
}

TEST_F(VideoFacade, MemorySupportSkipsTheCache) {
  script_.acceptData = true;
  const std::vector<uint8_t> bytes{9, 9, 9};
  NativeVideoPlayer player;
  ASSERT_TRUE(player.Load(std::span<const uint8_t>(bytes), true, nullptr));
  // One backend does the whole load: no release, no second backend and no file.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"1:LoadData 3", "1:SetVolume 1.00"}));
  EXPECT_FALSE(platform::Files::FileExists(platform::Join(cache_, digest::Md5Hex(bytes) + ".mp4")));
}

TEST_F(VideoFacade, SharedVolumeReachesEveryLoadedPlayer) {
  NativeVideoPlayer a, b, c;
  ASSERT_TRUE(a.Load(file_, false, nullptr));
  ASSERT_TRUE(b.Load(file_, false, nullptr));
  b.SetVolume(0.5f);
  log_.clear();
  NativeVideoPlayer::SetGlobalVolume(0.5f);
  // Each player gets its own volume times the shared one: 1 × 0.5 = 0.50 for the first and 0.5 ×
  // 0.5 = 0.25 for the second.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"1:SetVolume 0.50", "2:SetVolume 0.25"}));
  log_.clear();
  ASSERT_TRUE(c.Load(file_, false, nullptr));
  // A player loaded later starts with the shared volume already applied.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"3:LoadLocal clip.mp4", "3:SetVolume 0.50"}));
  log_.clear();
  a.Release();
  // The released player no longer hears of changes. The other two get 0.5 × 2 = 1.00 and 1 × 2 =
  // 2.00.
  NativeVideoPlayer::SetGlobalVolume(2.0f);  // passed on unclamped
  EXPECT_EQ(Calls(), (std::vector<std::string>{"1:Release", "2:SetVolume 1.00", "3:SetVolume 2.00"}));
}

TEST_F(VideoFacade, HostObjectLivesExactlyWhileLoaded) {
  NativeVideoPlayer player;
  player.Release();  // never loaded: nothing happens
  EXPECT_TRUE(log_.empty());
  ASSERT_TRUE(player.Load(file_, false, nullptr));
  ASSERT_NE(player.host(), nullptr);
  EXPECT_EQ(player.host()->name, "VideoPlayer");
  EXPECT_NE(player.host()->GetComponent<VideoPlayerUpdater>(), nullptr);
  {
    NativeVideoPlayer scoped;
    ASSERT_TRUE(scoped.Load(file_, false, nullptr));
    EXPECT_EQ(NativeVideoPlayer::players().size(), 2u);
  }  // a player going away releases, so its host never calls a dead player
  // Host objects leave the world during a step, so the object count is read only after one, while
  // the player list is already up to date.
  world_->Step();
  EXPECT_EQ(NativeVideoPlayer::players().size(), 1u);
  EXPECT_EQ(world_->objectCount(), 1u);
  player.Release();
  world_->Step();
  EXPECT_EQ(world_->objectCount(), 0u);
}

// Runs without the fixture, so it sets up and restores the static state itself.
TEST(VideoBackendChoice, IsMadeOncePerRunAndLogged) {
  struct Case {
    const char* name;
    platform::GraphicsDeviceType api;
    bool pluginAvailable;
    const char* logLine;
  };
  const Case cases[] = {
      {"android plugin on GLES3", platform::GraphicsDeviceType::OpenGLES3, true,
       "NativeVideoPlayer: using Android implementation"},
      {"plugin says no", platform::GraphicsDeviceType::OpenGLES3, false,
       "NativeVideoPlayer: using engine implementation"},
      {"Vulkan device", platform::GraphicsDeviceType::Vulkan, true, "NativeVideoPlayer: using engine implementation"},
  };
  platform::Log::SetConsoleEnabled(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NativeVideoPlayer::ResetForTests();
    AndroidVideoBackend::ResetForTests();
    // The device type has to be set before the choice, which reads it. A Vulkan device rules the
    // Android plugin out before the plugin is even asked, which is why no isAvailable call is
    // expected in that case.
    platform::SystemInfo::SetGraphicsDeviceType(c.api);
    platform::android::ScriptedJavaClass plugin(AndroidVideoBackend::s_pluginClassName);
    plugin.Returns("isAvailable", c.pluginAvailable);
    LogCapture logs;
    EXPECT_TRUE(NativeVideoPlayer::SelectBackend());
    // The second call returns the remembered choice: one log line in total and no further question
    // to the plugin.
    EXPECT_TRUE(NativeVideoPlayer::SelectBackend());
    EXPECT_EQ(logs.Count("NativeVideoPlayer: using"), 1u);
    EXPECT_TRUE(logs.Contains(c.logLine));
    EXPECT_EQ(plugin.count("isAvailable"), c.api == platform::GraphicsDeviceType::Vulkan ? 0 : 1);
    const bool android = std::string(c.logLine).find("Android") != std::string::npos;
    if (!android) {
      EXPECT_EQ(VlcVideoBackend::availability(), 0) << "libvlc is asked second and says no";
    }
  }
  NativeVideoPlayer::ResetForTests();
  AndroidVideoBackend::ResetForTests();
  platform::SystemInfo::Reset();
  platform::Log::SetConsoleEnabled(true);
}

TEST_F(VideoFacade, StubRefusesEveryLoad) {
  // Replaces the recording factory from SetUp, so log_ plays no part in this test.
  NativeVideoPlayer::OverrideBackend([] { return std::make_unique<StubVideoBackend>(); });
  LogCapture logs;
  NativeVideoPlayer player;
  int completions = 0;
  EXPECT_FALSE(player.Load(file_, false, [&] { ++completions; }));
  EXPECT_FALSE(player.Load("http://127.0.0.1/clip.mp4", false, [&] { ++completions; }));
  EXPECT_TRUE(logs.Contains("NativeVideoPlayer: LoadUrl is not implemented by StubVideoBackend, using fallback"));
  // One callback for each refused load. The stub turns the URL down at once, so nothing is
  // fetched.
  EXPECT_EQ(completions, 2);
  EXPECT_FALSE(player.IsLoaded());
  EXPECT_EQ(player.GetTexture(), nullptr);
}

}  // namespace
}  // namespace kestrova::player
