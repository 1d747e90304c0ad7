// The libvlc backend: a missing library and a missing function are told apart,
// the options follow the loop flag, and with the real libvlc a clip made at
// test time plays into the RGB24 texture (skipped without VLC's plugins).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "media/vlc_video_backend.h"
#include "platform/core/dynamic_library.h"
#include "video_fixture.h"

namespace kestrova::player {
namespace {

using platform::LogCapture;
using testing::Clips;

// Tests that use library names found by the system loader rather than the recording library. The
// list of names is set through a static call, so it belongs to the backend class and outlives each
// backend object. A test may therefore change it freely as long as TearDown puts the usual pair
// back.
class VlcVideo : public ::testing::Test {
 protected:
  void SetUp() override { platform::Log::SetConsoleEnabled(false); }
  void TearDown() override {
    // Without this, a test that runs later in the same process would still look for the absent
    // library named by an earlier one.
    VlcVideoBackend::SetLibraryNames({"libvlc.so.5", "libvlc.so"});
    platform::Log::SetConsoleEnabled(true);
  }

  // Updates (as the facade does every frame) until the first frame is held.
  static bool UpdateUntilReady(VlcVideoBackend& backend) {
    // Ten seconds bounds the wait, so a libvlc that delivers no picture fails the test instead of
    // hanging it. The steady clock keeps the limit correct if the system time is changed
    // meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      backend.Update();
      if (backend.IsReady()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

TEST_F(VlcVideo, TellsAMissingLibraryFromAMissingFunction) {
  struct Case {
    const char* name;
    std::vector<std::string> libraries;
    const char* warning;
  };
  // The second library opens on a glibc system but does not export libvlc_new, so the load gets
  // past opening and stops at the function lookup. The two cases must give different warnings.
  const Case cases[] = {
      {"no library", {"libkestrova-absent-media-library.so"}, "NativeVideoPlayer_VLC Library not found: "},
      {"a library without libvlc_new", {"libm.so.6"},
       "NativeVideoPlayer_VLC: required function not found in NativeVideoPlayer library: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VlcVideoBackend::SetLibraryNames(c.libraries);
    // Created anew for each case and before the backend, so the count of exactly one entry below
    // covers this load alone.
    LogCapture logs;
    VlcVideoBackend backend;
    EXPECT_FALSE(backend.LoadLocal("/clips/a.mp4", false));
    ASSERT_EQ(logs.entries().size(), 1u);
    EXPECT_EQ(logs.entries()[0].level, platform::LogLevel::Warning);
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means
    // that the text starts with the warning. A warning found further in would give npos.
    EXPECT_EQ(logs.entries()[0].text.rfind(c.warning, 0), 0u) << logs.entries()[0].text;
    EXPECT_GT(logs.entries()[0].text.size(), std::string(c.warning).size()) << "the loader's message follows";
    EXPECT_FALSE(backend.IsReady());
    backend.Play();  // nothing loaded: no call reaches a library
    backend.Release();
  }
}

TEST_F(VlcVideo, OptionsFollowTheLoopFlag) {
  // No libvlc is needed here: lastOptions() is filled even when the load fails at opening the
  // library. It is read through the class and reflects the latest load.
  VlcVideoBackend::SetLibraryNames({"libkestrova-absent-media-library.so"});
  VlcVideoBackend backend;
  (void)backend.LoadLocal("/a.mp4", false);
  EXPECT_EQ(VlcVideoBackend::lastOptions(),
            (std::vector<std::string>{"--no-xlib", "--no-video-title-show", "--video-filter=transform{type=vflip}"}));
  (void)backend.LoadLocal("/a.mp4", true);
  // The loop flag adds a fourth entry after the three fixed ones. The size is asserted first
  // because index 3 would be out of range if the entry were absent.
  ASSERT_EQ(VlcVideoBackend::lastOptions().size(), 4u);
  EXPECT_EQ(VlcVideoBackend::lastOptions()[3], "--input-repeat=65545");
}

TEST_F(VlcVideo, IsNeverChosenAndTakesNoUrlsOrBytes) {
  EXPECT_FALSE(VlcVideoBackend::IsAvailable());
  EXPECT_EQ(VlcVideoBackend::availability(), 0);
  VlcVideoBackend backend;
  const std::vector<uint8_t> bytes{1, 2, 3};
  // URL and in-memory sources are refused by their return value, whatever they hold; only
  // LoadLocal succeeds in these tests.
  EXPECT_FALSE(backend.LoadUrl("http://127.0.0.1/a.mp4", false));
  EXPECT_FALSE(backend.LoadData(bytes, false));
  // Release has to accept a backend that holds no player, no instance and no texture.
  backend.Release();  // never loaded
  EXPECT_EQ(backend.GetTexture(), nullptr);
}

TEST_F(VlcVideo, RealLibraryPlaysAClipIntoTheTexture) {
  if (!Clips::available()) GTEST_SKIP() << "ffmpeg could not make the test clips";
  const char* pluginPath = std::getenv("VLC_PLUGIN_PATH");
  // The environment variable wins, as it does for libvlc itself; the fallback is the Debian-style
  // path for x86-64.
  const std::filesystem::path plugins = pluginPath ? pluginPath : "/usr/lib/x86_64-linux-gnu/vlc/plugins";
  // Both folders are required: one lets libvlc decode the clip, the other lets it hand pictures
  // out. With either missing the load could start and then never show a picture, which would look
  // like a backend failure.
  if (!std::filesystem::exists(plugins / "codec") || !std::filesystem::exists(plugins / "video_output")) {
    GTEST_SKIP() << "VLC's plugins are not installed";
  }
  VlcVideoBackend backend;
  backend.SetVolume(0.5f);
  ASSERT_TRUE(backend.LoadLocal(Clips::Split(), false));
  // A successful load only means that playback was started. The texture appears in a later Update,
  // so it must not be read before this wait succeeds.
  ASSERT_TRUE(UpdateUntilReady(backend)) << "no picture from libvlc";
  auto texture = backend.GetTexture();
  ASSERT_EQ(texture->format(), platform::TextureFormat::RGB24);
  // libvlc picks the picture size (it may scale the 64x48 clip); the whole picture is there.
  const int w = texture->width();
  const int h = texture->height();
  // Half the clip's 64x48 is the least accepted. The bound also keeps the sampled rows 2 and h - 3
  // inside the picture and well apart.
  ASSERT_GE(w, 32);
  ASSERT_GE(h, 24);
  // Three bytes per pixel with no padding at the row ends: a 64x48 picture has 9216 bytes. The
  // offsets computed in the pixel helper rely on this.
  ASSERT_EQ(texture->data().size(), size_t(w) * size_t(h) * 3);
  // Rows bottom first: the flip filter makes the bottom row the picture's bottom (green).
  auto pixel = [&](int x, int y) {
    // Row first, then column: at a width of 64, pixel (32, 2) starts at byte (2 * 64 + 32) * 3 =
    // 480. The data is fetched again at each call, so the loop further down sees newer pictures.
    const uint8_t* p = texture->data().data() + (size_t(y) * size_t(w) + size_t(x)) * 3;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // Each channel may be off by up to 39, since lossy coding and scaling shift pure colours: 255 is
  // matched by 216 and up, 0 by 39 and below.
  auto near = [](std::array<int, 3> a, std::array<int, 3> e) {
    return std::abs(a[0] - e[0]) < 40 && std::abs(a[1] - e[1]) < 40 && std::abs(a[2] - e[2]) < 40;
  };
  EXPECT_TRUE(near(pixel(w / 2, 2), {0, 255, 0}));
  EXPECT_TRUE(near(pixel(w / 2, h - 3), {255, 0, 0}));

  // Held on the first frame until Play; then the blue half arrives.
  backend.Play();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool blue = false;
  // Update has to be called in the loop because it is what brings a new picture into the texture.
  // The spot watched is the one that was green on the first frame, so blue there proves that
  // playback moved on.
  while (!blue && std::chrono::steady_clock::now() < deadline) {
    backend.Update();
    blue = near(pixel(w / 2, 2), {0, 0, 255});
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(blue);
  backend.Stop();
  backend.Release();
  EXPECT_EQ(backend.GetTexture(), nullptr);
}

}  // namespace
}  // namespace kestrova::player

namespace kestrova::player {
namespace {

// The backend against the recording libvlc stand-in, whose controls the test
// reaches through the same loaded library.
class VlcCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetConsoleEnabled(false);
    VlcVideoBackend::SetLibraryNames({KESTROVA_FAKE_LIBVLC});
    platform::LibraryError error;
    library_ = platform::DynamicLibrary::Open({KESTROVA_FAKE_LIBVLC}, &error);
    // A fatal failure here ends SetUp and skips the test body, but TearDown still runs. That is
    // why TearDown checks fail_ before calling it.
    ASSERT_NE(library_, nullptr) << error.message;
    Bind("fake_vlc_take_calls", takeCalls_);
    Bind("fake_vlc_live_handles", liveHandles_);
    Bind("fake_vlc_fail", fail_);
    Bind("fake_vlc_last_player", lastPlayer_);
    Bind("fake_vlc_negotiate", negotiate_);
    Bind("fake_vlc_chroma", chroma_);
    Bind("fake_vlc_pitch", pitch_);
    Bind("fake_vlc_picture", picture_);
    // Clears both failure switches and then empties the call record, so that a test compares only
    // the calls it causes itself.
    fail_(0, 0);
    (void)Calls();
  }
  void TearDown() override {
    if (fail_) fail_(0, 0);
    VlcVideoBackend::SetLibraryNames({"libvlc.so.5", "libvlc.so"});
    platform::Log::SetConsoleEnabled(true);
  }
  template <typename F>
  void Bind(const char* name, F& slot) {
    // The signature comes from the type of the field passed in, and the cast checks nothing. A
    // field's declaration must therefore match the function that the library exports under that
    // name.
    slot = reinterpret_cast<F>(library_->Find(name, nullptr));
    ASSERT_NE(slot, nullptr) << name;
  }
  // Returns the calls recorded since the previous take and leaves the record empty, so successive
  // checks see separate stretches. An entry ends at its newline: "play\npause\n" gives two
  // entries.
  std::vector<std::string> Calls() {
    char text[4096];
    takeCalls_(text, sizeof text);
    std::vector<std::string> calls;
    std::string line;
    for (const char* c = text; *c; ++c) {
      if (*c == '\n') {
        calls.push_back(line);
        line.clear();
      } else {
        line += *c;
      }
    }
    return calls;
  }
  // Every byte of the texture equals value.
  static bool Filled(const platform::Texture2D& t, uint8_t value) {
    // all_of is true for an empty range, so a texture without data has to be ruled out first.
    return !t.data().empty() && std::all_of(t.data().begin(), t.data().end(), [&](uint8_t b) { return b == value; });
  }

  // The function pointers below lead into this library, so it must stay open for as long as they
  // may be called, including the call in TearDown.
  std::shared_ptr<platform::DynamicLibrary> library_;
  int (*takeCalls_)(char*, int) = nullptr;
  int (*liveHandles_)() = nullptr;
  void (*fail_)(int, int) = nullptr;
  void* (*lastPlayer_)() = nullptr;
  unsigned (*negotiate_)(void*, unsigned, unsigned) = nullptr;
  const char* (*chroma_)(void*) = nullptr;
  unsigned (*pitch_)(void*) = nullptr;
  void (*picture_)(void*, int) = nullptr;
};

TEST_F(VlcCalls, LoadCallsTheLibraryInOrder) {
  const std::string base = "new --no-xlib --no-video-title-show --video-filter=transform{type=vflip}";
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop);
    VlcVideoBackend backend;
    ASSERT_TRUE(backend.LoadLocal("/clips/a b.mp4", loop));
    // The order matters: the callbacks are in place before play, so no picture can arrive without
    // a receiver. The media can be released as soon as the player exists because a libvlc player
    // keeps its own reference to it.
    EXPECT_EQ(Calls(), (std::vector<std::string>{loop ? base + " --input-repeat=65545" : base,
                                                 "media_new_path /clips/a b.mp4", "media_player_new_from_media",
                                                 "media_release", "video_set_callbacks", "video_set_format_callbacks",
                                                 "audio_set_volume 100", "play"}));
    backend.Release();
    // Only the calls made since the previous check are listed. The player goes before the instance
    // it was created from, and the media is absent because the load already released it.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"media_player_release", "release"}));
    EXPECT_EQ(liveHandles_(), 0);
  }
}

TEST_F(VlcCalls, VolumeIsAPercentTruncated) {
  VlcVideoBackend backend;
  backend.SetVolume(0.5f);  // before a load: kept for it
  EXPECT_TRUE(Calls().empty());
  ASSERT_TRUE(backend.LoadLocal("/a.mp4", false));
  auto calls = Calls();
  // The load makes several calls, so the volume is searched for among them. It is 50 here, where a
  // backend whose volume was never set sends 100.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "audio_set_volume 50"), calls.end());
  // 0.999 * 100 is 99.9, which is cut to 99; rounding would give 100.
  backend.SetVolume(0.999f);
  EXPECT_EQ(Calls(), std::vector<std::string>{"audio_set_volume 99"});
  backend.Release();
}

TEST_F(VlcCalls, FirstPictureIsShownAndHeldUntilPlay) {
  VlcVideoBackend backend;
  ASSERT_TRUE(backend.LoadLocal("/a.mp4", false));
  // The backend does not expose its player, so the test asks the library for the latest one and
  // then plays libvlc's part: it negotiates a size and delivers pictures.
  void* player = lastPlayer_();
  (void)Calls();
  backend.Play();
  backend.Pause();
  backend.Stop();
  backend.Update();
  EXPECT_TRUE(Calls().empty()) << "no picture yet: nothing reaches the player";
  EXPECT_FALSE(backend.IsReady());

  EXPECT_EQ(negotiate_(player, 4, 2), 1u);
  EXPECT_STREQ(chroma_(player), "RV24");
  // A row of four pixels at three bytes each, with no padding.
  EXPECT_EQ(pitch_(player), 12u);
  picture_(player, 0x40);
  // Delivering a picture does not make the texture; the next Update does.
  backend.Update();
  ASSERT_TRUE(backend.IsReady()) << "ready in the frame that made the texture";
  auto texture = backend.GetTexture();
  EXPECT_EQ(texture->format(), platform::TextureFormat::RGB24);
  EXPECT_EQ(texture->width(), 4);
  EXPECT_EQ(texture->height(), 2);
  EXPECT_TRUE(Filled(*texture, 0x40));
  // The backend itself pauses on the first picture. The Play made before the picture was not
  // remembered, or a "play" would show up here.
  EXPECT_EQ(Calls(), std::vector<std::string>{"pause"});

  // Two pictures between updates: the later one is shown, once.
  picture_(player, 0x50);
  picture_(player, 0x60);
  backend.Update();
  EXPECT_TRUE(Filled(*texture, 0x60));
  // An unchanged version after an Update without a new picture shows that the texture was not
  // written again.
  const auto version = texture->version();
  backend.Update();
  EXPECT_EQ(texture->version(), version) << "no new picture, no copy";

  backend.Play();
  backend.Pause();
  backend.Stop();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"play", "pause", "stop"}));

  // A new negotiation with another size is not poured into the first texture.
  EXPECT_EQ(negotiate_(player, 8, 8), 1u);
  picture_(player, 0x70);
  backend.Update();
  EXPECT_TRUE(Filled(*texture, 0x60));
  backend.Release();
  EXPECT_EQ(backend.GetTexture(), nullptr);
  EXPECT_EQ(liveHandles_(), 0);
}

TEST_F(VlcCalls, FailedMediaOrPlayerFailsTheLoadSilently) {
  struct Case {
    const char* name;
    int failMedia, failPlayer;
    std::vector<std::string> afterLoad;
    std::vector<std::string> atRelease;
  };
  const Case cases[] = {
      {"media", 1, 0, {"media_new_path /a.mp4"}, {"release"}},  // the instance waits for Release
      {"player", 0, 1, {"media_new_path /a.mp4", "media_player_new_from_media", "media_release", "release"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The switches act inside the library and stay set until changed, so each case sets both.
    fail_(c.failMedia, c.failPlayer);
    LogCapture logs;
    VlcVideoBackend backend;
    EXPECT_FALSE(backend.LoadLocal("/a.mp4", false));
    auto calls = Calls();
    ASSERT_FALSE(calls.empty());
    // The first entry carries the full option text, which is compared elsewhere. The assertion
    // before it guarantees that there is something to erase.
    calls.erase(calls.begin());  // libvlc_new
    EXPECT_EQ(calls, c.afterLoad);
    backend.Play();
    backend.Release();
    // Covers Play as well as Release: a Play that reached the library after the failed load would
    // appear in this list. In the player case the load has already released everything, so nothing
    // is left to do.
    EXPECT_EQ(Calls(), c.atRelease);
    EXPECT_EQ(liveHandles_(), 0);
    EXPECT_TRUE(logs.entries().empty());
  }
}

}  // namespace
}  // namespace kestrova::player
