// The engine backend over our FFmpeg player, on small clips made at test time:
// frames reach the texture (read back from the GPU), pause, stop, seek and
// loop, errors for missing and broken files, decoding off the main thread.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "media/engine_video_backend.h"
#include "media/native_video_player.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/null_device.h"
#include "platform/core/paths.h"
#include "platform/core/scene_object.h"
#include "tests/platform/http_test_server.h"
#include "video_fixture.h"

namespace kestrova::player {
namespace {

using platform::Color32;
using platform::LogCapture;
using testing::Clips;

// The split clip is told apart by these three colours. Early frames are red at the top and green
// at the bottom, while frames from 0.7 s on have a blue bottom. The top colour therefore shows
// that the picture is upright, and the bottom colour shows roughly which moment is on screen.
constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kGreen{0, 255, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};

::testing::AssertionResult Near(Color32 a, Color32 e, int tolerance = 24) {
  auto d = [](uint8_t x, uint8_t y) { return std::abs(int(x) - int(y)); };
  // Channels are compared one by one because video coding and colour conversion shift them a
  // little. For example, (240, 12, 9) passes as red with differences of 15, 12 and 9, while a
  // single channel off by 25 fails. Alpha is not compared.
  if (d(a.r, e.r) <= tolerance && d(a.g, e.g) <= tolerance && d(a.b, e.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got (" << int(a.r) << "," << int(a.g) << "," << int(a.b) << ") expected ("
                                       << int(e.r) << "," << int(e.g) << "," << int(e.b) << ")";
}

class EngineVideo : public testing::VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be checked here
    // before a device is created.
    if (IsSkipped()) return;
    platform::GlDeviceOptions options;
    // The device's own size doesn't matter to the checks, which read the video texture back and
    // not the screen.
    options.width = 16;
    options.height = 16;
    auto device = platform::GlDevice::Create(options);
    // GTEST_SKIP returns from SetUp, so the value is taken only from a successful result.
    if (!device) GTEST_SKIP() << "No headless GL: " << device.error();
    device_ = std::move(device.value());
  }
  void TearDown() override {
    // Release comes first, and the step then lets the world drop the hidden host object at the end
    // of its frame. The GL device goes last, so it outlives the player and the base fixture's
    // teardown.
    backend_.Release();
    world_->Step();
    VideoTest::TearDown();
    device_.reset();
  }

  // Loads and waits for readiness; the player then waits for each due frame.
  void LoadReady(const std::string& path, bool loop) {
    // The ASSERT macros return from this helper only; a calling test goes on with its next line.
    ASSERT_TRUE(backend_.LoadLocal(path, loop));
    ASSERT_NE(backend_.videoPlayer(), nullptr);
    // The player exists only once a load has been accepted, so this can't be set earlier. Waiting
    // for due frames ties a number of steps to a definite picture, even when decoding is slow.
    backend_.videoPlayer()->skipOnDrop = false;
    ASSERT_TRUE(StepUntil([&] { return backend_.IsReady(); }));
  }

  // Bottom row (texture rows start at the bottom) and top row of the texture on the GPU.
  std::pair<Color32, Color32> BottomAndTop() {
    auto texture = backend_.GetTexture();
    EXPECT_NE(texture, nullptr);
    // ASSERT macros can't be used in a function that returns a value, hence an EXPECT followed by
    // an early return.
    if (!texture) return {};
    auto image = device_->ReadTexturePixels(*texture);
    EXPECT_TRUE(image.ok());
    if (!image) return {};
    // Samples the middle column of the 64 pixel wide clip, two rows in from each edge: rows 2 and
    // 45 when the height is 48.
    return {image->At(32, 2), image->At(32, image->height - 3)};
  }

  // May be null: the threading test drops it early to put its own device in place.
  std::unique_ptr<platform::GlDevice> device_;
  EngineVideoBackend backend_;
};

TEST_F(EngineVideo, PlaysFramesIntoItsTextureAndFollowsTheControls) {
  LoadReady(Clips::Split(), false);
  auto texture = backend_.GetTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width(), 64);
  EXPECT_EQ(texture->height(), 48);
  auto [bottom, top] = BottomAndTop();
  EXPECT_TRUE(Near(top, kRed)) << "first frame, upright";
  EXPECT_TRUE(Near(bottom, kGreen));

  // The reference stays usable through Pause, SetTime and Stop, since the backend keeps the same
  // player until it is released.
  platform::VideoPlayer& player = *backend_.videoPlayer();
  EXPECT_FALSE(player.isPlaying()) << "nothing plays on creation";
  backend_.Play();
  Steps(21);  // 0.7 s at 30 frames a second
  // The tolerance is a little over one frame, which lasts 0.033 s.
  EXPECT_NEAR(player.time(), 0.7, 0.04);
  EXPECT_TRUE(Near(BottomAndTop().first, kBlue));

  backend_.Pause();
  const double pausedAt = player.time();
  const auto shown = player.framesShown();
  // Ten steps would move a running clip on by a third of a second, so both the clock and the frame
  // count must have stood still.
  Steps(10);
  EXPECT_EQ(player.time(), pausedAt);
  EXPECT_EQ(player.framesShown(), shown);

  // The player is still paused here. The new frame reaches the texture during the step that
  // follows the seek, not inside SetTime.
  player.SetTime(0.2);
  world_->Step();
  EXPECT_TRUE(Near(BottomAndTop().second, kRed)) << "a seek shows its frame while paused";
  player.SetTime(0.9);
  world_->Step();
  EXPECT_TRUE(Near(BottomAndTop().first, kBlue));

  backend_.Stop();
  world_->Step();
  EXPECT_EQ(player.time(), 0.0);
  EXPECT_FALSE(player.isPlaying());
  EXPECT_TRUE(Near(BottomAndTop().second, kRed)) << "stop rewinds";
  backend_.Play();
  Steps(6);
  EXPECT_NEAR(player.time(), 0.2, 0.04) << "play after stop starts from the beginning";
  EXPECT_TRUE(Near(BottomAndTop().first, kGreen));

  // Six steps have already played 0.2 s, so thirty more bring the total to 1.2 s, beyond the
  // one-second clip.
  Steps(30);  // past the end
  EXPECT_FALSE(player.isPlaying()) << "without looping the video ends";
  EXPECT_TRUE(Near(BottomAndTop().first, kBlue)) << "the last frame stays";
}

TEST_F(EngineVideo, LoopingStartsOverAtTheEnd) {
  LoadReady(Clips::Split(), true);
  platform::VideoPlayer& player = *backend_.videoPlayer();
  backend_.Play();
  Steps(36);  // 1.2 s: 0.2 s into the second pass
  EXPECT_TRUE(player.isPlaying());
  EXPECT_NEAR(player.time(), 0.2, 0.05);
  auto [bottom, top] = BottomAndTop();
  EXPECT_TRUE(Near(top, kRed));
  EXPECT_TRUE(Near(bottom, kGreen));
  // Fifteen more steps reach 0.7 s of the second pass, where the bottom is blue again.
  Steps(15);
  EXPECT_TRUE(Near(BottomAndTop().first, kBlue));
}

// A broken .mp4 is accepted by LoadLocal and fails only during preparation. Being ready with a
// null texture is how the backend then signals failure, so a caller polling IsReady doesn't wait
// for good.
TEST_F(EngineVideo, UnplayableFilesReportAnErrorAndTurnReadyWithoutTexture) {
  struct Case {
    const char* name;
    std::string path;
  };
  const Case cases[] = {
      {"missing", cache_ + "/missing.mp4"},
      {"not a video", Clips::Garbage()},
      {"cut short", Clips::Truncated()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case starts the count of error lines at zero.
    LogCapture logs;
    EngineVideoBackend backend;
    ASSERT_TRUE(backend.LoadLocal(c.path, false)) << "the facade checked the file; the player finds out";
    EXPECT_FALSE(backend.IsReady());
    ASSERT_TRUE(StepUntil([&] { return backend.IsReady(); }));
    EXPECT_EQ(backend.GetTexture(), nullptr);
    ASSERT_EQ(logs.Count("WaitForPrepare "), 1u);
    EXPECT_EQ(logs.entries().back().level, platform::LogLevel::Error);
    EXPECT_NE(logs.entries().back().text.find(platform::FileName(c.path)), std::string::npos)
        << logs.entries().back().text;
    backend.Play();  // harmless on a failed player
    Steps(3);
    EXPECT_EQ(logs.Count("WaitForPrepare "), 1u) << "reported once";
    backend.Release();
  }
}

TEST_F(EngineVideo, NamesOtherThanMp4AreCopiedToACachedMp4) {
  // Upper-case MP4 is not ".mp4": copied under its digest and played from there.
  const std::string upper = Clips::folder() + "/UPPER.MP4";
  std::filesystem::copy_file(Clips::Split(), upper, std::filesystem::copy_options::overwrite_existing);
  auto bytes = platform::Files::ReadAllBytes(upper);
  // The expected file name is worked out from the content, with the same hash the player uses for
  // its cache.
  const std::string copy = platform::Join(cache_, NativeVideoPlayer::HashHex(bytes.value()) + ".mp4");
  LoadReady(upper, false);
  EXPECT_EQ(backend_.videoPlayer()->url, copy);
  EXPECT_EQ(platform::Files::ReadAllBytes(copy).value(), bytes.value());
  EXPECT_TRUE(Near(BottomAndTop().second, kRed));

  // Setting the time an hour back makes a rewrite visible, because writing the file again would
  // give it a current time.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(copy, old);
  EngineVideoBackend second;
  ASSERT_TRUE(second.LoadLocal(upper, false));
  EXPECT_EQ(std::filesystem::last_write_time(copy), old) << "the matching copy is reused";
  second.Release();

  EngineVideoBackend empty;
  const std::string nothing = Clips::folder() + "/empty.mov";
  ASSERT_TRUE(platform::Files::WriteAllText(nothing, "").ok());
  // Files that need copying are read during the load, so empty or absent ones are refused at once,
  // unlike a missing .mp4, which is accepted first.
  EXPECT_FALSE(empty.LoadLocal(nothing, false));
  EXPECT_FALSE(empty.LoadLocal(Clips::folder() + "/absent.mov", false));
}

TEST_F(EngineVideo, UrlsMustEndInMp4Exactly) {
  const struct {
    const char* url;
    bool accepted;
  } cases[] = {
      {"https://127.0.0.1:9/video.mp4", true},
      {"https://127.0.0.1:9/video.mp4?token=1", false},
      {"http://127.0.0.1:9/video.MP4", false},
      {"http://127.0.0.1:9/video.webm", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EngineVideoBackend backend;
    // Only the immediate answer counts, so no case waits for a download. The ending is compared
    // with case, and a query string after it also rules a URL out.
    EXPECT_EQ(backend.LoadUrl(c.url, false), c.accepted);
    EXPECT_EQ(backend.host() != nullptr, c.accepted);
    backend.Release();
  }
}

TEST_F(EngineVideo, ReleaseWhilePreparingNeverCompletes) {
  ASSERT_TRUE(backend_.LoadLocal(Clips::Split(), false));
  platform::SceneObject* host = backend_.host();
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->hideInHierarchy);
  EXPECT_EQ(host->name, "VideoPlayer");
  backend_.Release();
  // Leaves time for background preparation to finish, so that the steps below would deliver a late
  // completion if one still got through.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Steps(3);
  EXPECT_FALSE(backend_.IsReady());
  EXPECT_EQ(backend_.GetTexture(), nullptr);
  EXPECT_EQ(world_->objectCount(), 0u);
}

TEST_F(EngineVideo, FacadePlaysAClipFromBytesThroughTheCachedFile) {
  // The backend choice is static and outlasts a test, so it is cleared before the override and
  // again at the end.
  NativeVideoPlayer::ResetForTests();
  NativeVideoPlayer::OverrideBackend([] { return std::make_unique<EngineVideoBackend>(); });
  auto bytes = platform::Files::ReadAllBytes(Clips::Split());
  LogCapture logs;
  NativeVideoPlayer player;
  bool done = false;
  ASSERT_TRUE(player.Load(std::span<const uint8_t>(bytes.value()), false, [&] { done = true; }));
  EXPECT_TRUE(logs.Contains("NativeVideoPlayer: LoadData is not implemented by EngineVideoBackend, using fallback"));
  player.Play();
  ASSERT_TRUE(StepUntil([&] { return done; }));
  EXPECT_EQ(player.GetWidth(), 64);
  EXPECT_EQ(player.GetHeight(), 48);
  // The cast holds because the factory above makes no other type of backend.
  auto* engine = static_cast<EngineVideoBackend*>(player.backend());
  EXPECT_TRUE(engine->videoPlayer()->isPlaying()) << "the held Play went out at readiness";
  player.Release();
  NativeVideoPlayer::ResetForTests();
}

TEST_F(EngineVideo, PlaysAnMp4UrlFromALoopbackServer) {
  platform::testing::TestServer server;
  const std::string clip = platform::Files::ReadAllText(Clips::Split()).value();
  server.server().Get("/clips/split.mp4", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(clip, "video/mp4");
  });
  server.server().Get("/clips/stalled.mp4", [&](const httplib::Request&, httplib::Response& res) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The handler stops early when the server shuts down. Its five-second limit is longer than the
    // two seconds allowed below, so a release that waited for the answer would fail the test.
    while (!server.stopping() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    res.status = 503;
  });
  server.Start();

  ASSERT_TRUE(backend_.LoadUrl(server.Url("/clips/split.mp4"), false));
  backend_.videoPlayer()->skipOnDrop = false;
  ASSERT_TRUE(StepUntil([&] { return backend_.IsReady(); }));
  ASSERT_NE(backend_.GetTexture(), nullptr);
  EXPECT_TRUE(Near(BottomAndTop().second, kRed));

  // A download that never answers: releasing does not wait for it.
  EngineVideoBackend stalled;
  ASSERT_TRUE(stalled.LoadUrl(server.Url("/clips/stalled.mp4"), false));
  Steps(2);
  // Gives the request time to get under way, so the release meets a download in progress.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto before = std::chrono::steady_clock::now();
  stalled.Release();
  world_->Step();  // the hidden object and its player go at the end of this frame
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
}

// Uploads made by the player, with the thread each came from.
class ThreadRecordingDevice : public platform::NullDevice {
 public:
  // Notes the calling thread, then passes on the null device's own status.
  platform::Status UploadTexture(platform::Texture2D& texture) override {
    threads.push_back(std::this_thread::get_id());
    return NullDevice::UploadTexture(texture);
  }
  std::vector<std::thread::id> threads;
};

TEST_F(EngineVideo, DecodesOnItsOwnThreadAndUploadsOnTheMainThread) {
  // The GL device goes before the recording one is built. Nothing hands the new device to the
  // backend; the uploads counted below show that it is the one in use.
  device_.reset();
  ThreadRecordingDevice device;
  // LoadReady isn't used because it steps the world while waiting, which would hide whether
  // decoding needs the main thread.
  ASSERT_TRUE(backend_.LoadLocal(Clips::Split(), false));
  platform::VideoPlayer& player = *backend_.videoPlayer();
  // Prepare returned at once; the first frame decodes meanwhile, with no main-thread help.
  EXPECT_FALSE(player.isPrepared());
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  // The finished frame is taken over on the main thread, so the player turns prepared only after
  // the world has stepped.
  world_->Step();
  world_->Step();
  EXPECT_TRUE(player.isPrepared()) << "decoded in the background";
  backend_.Play();
  player.skipOnDrop = false;
  Steps(20);
  // Without a minimum, the loop below would pass on an empty list.
  ASSERT_GE(device.threads.size(), 5u);
  for (auto id : device.threads) EXPECT_EQ(id, std::this_thread::get_id());
  // The recording device is a local that ends before TearDown runs, so the player must be gone by
  // then.
  backend_.Release();
  world_->Step();
}

}  // namespace
}  // namespace kestrova::player
