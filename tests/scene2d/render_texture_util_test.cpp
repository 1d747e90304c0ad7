// Off-screen textures: the size cap per device and the 16-bit formats.

#include "scene2d/render_texture_util.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/gfx/null_device.h"
#include "platform/gfx/system_info.h"

namespace kestrova::player {
namespace {

using platform::RenderTextureFormat;

// Each test describes a device through Device(), then asks RenderTextureUtil for textures. Memory
// size and the texture pool are global state, so TearDown resets both for the next test.
class RenderTextureUtilTest : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::RenderTexturePool::Clear();
    platform::SystemInfo::Reset();
  }
  // A device with this much memory and this largest texture.
  void Device(int memoryMB, int maxTexture, bool rgb565 = true, bool argb4444 = true) {
    // The memory size is set globally, while the caps are changed in place on the one device of
    // the test. Every setting is written on each call, so nothing carries over from the previous
    // case.
    platform::SystemInfo::SetSystemMemorySize(memoryMB);
    device_.mutableCaps().maxTextureSize = maxTexture;
    device_.mutableCaps().renderRGB565 = rgb565;
    device_.mutableCaps().renderARGB4444 = argb4444;
  }
  platform::NullDevice device_;
};

TEST_F(RenderTextureUtilTest, CapsTheLongSideKeepingTheAspect) {
  struct Case {
    const char* what;
    int memoryMB, maxTexture, width, height, wantWidth, wantHeight;
  };
  // The limit is 1024 below 1900 MB and 2048 from there on, or the device's own maximum if that is
  // smaller. The long side becomes the limit and the short side is scaled and cut down, not
  // rounded: 1080 * 1024 / 2340 = 472.6 gives 472.
  const Case cases[] = {
      {"tall screen, 4 GB", 4096, 8192, 1080, 2340, 945, 2048},
      {"tall screen, 1.5 GB", 1536, 8192, 1080, 2340, 472, 1024},
      {"low memory caps whatever the device takes", 1899, 16384, 4000, 1000, 1024, 256},
      {"1900 MB is not low", 1900, 16384, 4000, 1000, 2048, 512},
      {"square takes the width branch", 4096, 8192, 3000, 3000, 2048, 2048},
      {"wide screen", 4096, 8192, 2340, 1080, 2048, 945},
      {"small device texture limit", 4096, 1000, 1080, 2340, 461, 1000},
      {"under the limit keeps its size", 4096, 8192, 720, 1280, 720, 1280},
      {"exactly the limit keeps its size", 4096, 8192, 2048, 1024, 2048, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Device(c.memoryMB, c.maxTexture);
    auto texture = RenderTextureUtil::Create(c.width, c.height, true, false, false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), c.wantWidth);
    EXPECT_EQ(texture->height(), c.wantHeight);
    EXPECT_EQ(texture->depthBits(), 0);
    RenderTextureUtil::Release(texture);
  }
}

TEST_F(RenderTextureUtilTest, HugeRequestsDoNotOverflowTheFit) {
  // 2048 * 2000000 does not fit in 32 bits; the fitted side must still be right.
  EXPECT_EQ(RenderTextureUtil::Fit(2000000, 3000000, 2048), (RenderTextureUtil::Size{1365, 2048}));
  // The product 4,096,000,000 is above the signed 32-bit maximum of 2,147,483,647. Divided by
  // 3,000,000 it is 1365.3, cut to 1365 whichever side is the long one.
  EXPECT_EQ(RenderTextureUtil::Fit(3000000, 2000000, 2048), (RenderTextureUtil::Size{2048, 1365}));
}

TEST_F(RenderTextureUtilTest, PicksTheFormatForTheCallerAndDevice) {
  struct Case {
    const char* what;
    int memoryMB;
    bool rgb565, argb4444;
    bool lowPrecision, keepPrecision, withAlpha;
    RenderTextureFormat want;
  };
  // A 16-bit format is used if the caller asks for low precision, or if memory is low and the
  // caller does not insist on keeping precision. Alpha then decides between ARGB4444 and RGB565.
  // If the device can't render to the chosen one, the result is Default, not the other 16-bit
  // format.
  const Case cases[] = {
      {"capture on a big device", 4096, true, true, true, false, false, RenderTextureFormat::RGB565},
      {"capture on a small device", 1024, true, true, true, false, false, RenderTextureFormat::RGB565},
      {"capture, no 5-6-5 target", 4096, false, true, true, false, false, RenderTextureFormat::Default},
      {"imposter on a big device", 4096, true, true, false, false, true, RenderTextureFormat::Default},
      {"imposter on a small device", 1024, true, true, false, false, true, RenderTextureFormat::ARGB4444},
      {"imposter, small device, no 4-4-4-4 target", 1024, true, false, false, false, true,
       RenderTextureFormat::Default},
      {"precision kept on a small device", 1024, true, true, false, true, true, RenderTextureFormat::Default},
      {"low precision wins over keeping it", 1024, true, true, true, true, true, RenderTextureFormat::ARGB4444},
      {"opaque on a small device", 1024, true, true, false, false, false, RenderTextureFormat::RGB565},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // At 256x128 the request is under every size limit, so the format is all that varies.
    Device(c.memoryMB, 8192, c.rgb565, c.argb4444);
    auto texture = RenderTextureUtil::Create(256, 128, c.lowPrecision, c.keepPrecision, c.withAlpha);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->format(), c.want);
    RenderTextureUtil::Release(texture);
  }
}

TEST_F(RenderTextureUtilTest, ReleasedTexturesGoBackToThePoolForReuse) {
  Device(4096, 8192);
  auto first = RenderTextureUtil::Create(300, 200, true, false, false);
  // The count covers textures handed out and not yet released; it has to return to 0 before the
  // second request can get the same texture.
  EXPECT_EQ(platform::RenderTexturePool::inUseCount(), 1u);
  RenderTextureUtil::Release(first);
  EXPECT_EQ(platform::RenderTexturePool::inUseCount(), 0u);
  auto second = RenderTextureUtil::Create(300, 200, true, false, false);
  EXPECT_EQ(second, first) << "same size and format: the pooled texture is reused";
  RenderTextureUtil::Release(second);

  // Starts capturing before the call, so a warning about the null texture would be recorded.
  platform::LogCapture log;
  RenderTextureUtil::Release(nullptr);
  EXPECT_TRUE(log.entries().empty()) << "an empty reference is ignored quietly";
}

}  // namespace
}  // namespace kestrova::player
