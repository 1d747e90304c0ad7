// The libvlc backend: a missing library and a missing function are told apart,
// the options follow the loop flag, and with the real libvlc a clip made at
// test time plays into the RGB24 texture (skipped without VLC's plugins).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "media/vlc_video_backend.h"
#include "video_fixture.h"

namespace kestrova::player {
namespace {

using platform::LogCapture;
using testing::Clips;

class VlcVideo : public testing::VideoTest {
 protected:
  void TearDown() override {
    VlcVideoBackend::SetLibraryNames({"libvlc.so.5", "libvlc.so"});
    VideoTest::TearDown();
  }

  // Updates (as the facade does every frame) until the first frame is held.
  static bool UpdateUntilReady(VlcVideoBackend& backend) {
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
  const Case cases[] = {
      {"no library", {"libkestrova-absent-media-library.so"}, "NativeVideoPlayer_VLC Library not found: "},
      {"a library without libvlc_new", {"libm.so.6"},
       "NativeVideoPlayer_VLC: required function not found in NativeVideoPlayer library: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VlcVideoBackend::SetLibraryNames(c.libraries);
    LogCapture logs;
    VlcVideoBackend backend;
    EXPECT_FALSE(backend.LoadLocal(Clips::Split(), false));
    ASSERT_EQ(logs.entries().size(), 1u);
    EXPECT_EQ(logs.entries()[0].level, platform::LogLevel::Warning);
    EXPECT_EQ(logs.entries()[0].text.rfind(c.warning, 0), 0u) << logs.entries()[0].text;
    EXPECT_GT(logs.entries()[0].text.size(), std::string(c.warning).size()) << "the loader's message follows";
    EXPECT_FALSE(backend.IsReady());
    backend.Play();  // nothing loaded: no call reaches a library
    backend.Release();
  }
}

TEST_F(VlcVideo, OptionsFollowTheLoopFlag) {
  VlcVideoBackend::SetLibraryNames({"libkestrova-absent-media-library.so"});
  VlcVideoBackend backend;
  (void)backend.LoadLocal("/a.mp4", false);
  EXPECT_EQ(VlcVideoBackend::lastOptions(),
            (std::vector<std::string>{"--no-xlib", "--no-video-title-show", "--video-filter=transform{type=vflip}"}));
  (void)backend.LoadLocal("/a.mp4", true);
  ASSERT_EQ(VlcVideoBackend::lastOptions().size(), 4u);
  EXPECT_EQ(VlcVideoBackend::lastOptions()[3], "--input-repeat=65545");
}

TEST_F(VlcVideo, IsNeverChosenAndTakesNoUrlsOrBytes) {
  EXPECT_FALSE(VlcVideoBackend::IsAvailable());
  EXPECT_EQ(VlcVideoBackend::availability(), 0);
  VlcVideoBackend backend;
  const std::vector<uint8_t> bytes{1, 2, 3};
  EXPECT_FALSE(backend.LoadUrl("http://127.0.0.1/a.mp4", false));
  EXPECT_FALSE(backend.LoadData(bytes, false));
  backend.Release();  // never loaded
  EXPECT_EQ(backend.GetTexture(), nullptr);
}

TEST_F(VlcVideo, RealLibraryPlaysAClipIntoTheTexture) {
  const char* pluginPath = std::getenv("VLC_PLUGIN_PATH");
  const std::filesystem::path plugins = pluginPath ? pluginPath : "/usr/lib/x86_64-linux-gnu/vlc/plugins";
  if (!std::filesystem::exists(plugins / "codec") || !std::filesystem::exists(plugins / "video_output")) {
    GTEST_SKIP() << "VLC's plugins are not installed";
  }
  VlcVideoBackend backend;
  backend.SetVolume(0.5f);
  ASSERT_TRUE(backend.LoadLocal(Clips::Split(), false));
  ASSERT_TRUE(UpdateUntilReady(backend)) << "no picture from libvlc";
  auto texture = backend.GetTexture();
  ASSERT_EQ(texture->format(), platform::TextureFormat::RGB24);
  // libvlc picks the picture size (it may scale the 64x48 clip); the whole picture is there.
  const int w = texture->width();
  const int h = texture->height();
  ASSERT_GE(w, 32);
  ASSERT_GE(h, 24);
  ASSERT_EQ(texture->data().size(), size_t(w) * size_t(h) * 3);
  // Rows bottom first: the flip filter makes the bottom row the picture's bottom (green).
  auto pixel = [&](int x, int y) {
    const uint8_t* p = texture->data().data() + (size_t(y) * size_t(w) + size_t(x)) * 3;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  auto near = [](std::array<int, 3> a, std::array<int, 3> e) {
    return std::abs(a[0] - e[0]) < 40 && std::abs(a[1] - e[1]) < 40 && std::abs(a[2] - e[2]) < 40;
  };
  EXPECT_TRUE(near(pixel(w / 2, 2), {0, 255, 0}));
  EXPECT_TRUE(near(pixel(w / 2, h - 3), {255, 0, 0}));

  // Held on the first frame until Play; then the blue half arrives.
  backend.Play();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool blue = false;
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
