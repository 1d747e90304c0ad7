// The windowed device path, run through SDL's offscreen video driver so it
// needs no display.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gfx/gl_device.h"
#include "platform/gfx/material.h"
#include "platform/gfx/texture.h"

namespace platform {
namespace {

TEST(WindowedDeviceTest, DrawsReadsBackAndPresents) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  GlDeviceOptions options;
  options.headless = false;
  options.width = 32;
  options.height = 24;
  options.swapInterval = -1;
  auto device = GlDevice::Create(options);
  if (!device) GTEST_SKIP() << "No SDL GL window: " << device.error();
  GlDevice& d = **device;
  EXPECT_FALSE(d.headless());
  EXPECT_EQ(d.screenWidth(), 32);
  EXPECT_EQ(d.screenHeight(), 24);
  d.SetRenderTarget(nullptr);
  d.Clear(true, true, Color(0, 1, 0, 1));
  Image frame = d.ReadTarget();
  ASSERT_EQ(frame.width, 32);
  EXPECT_EQ(frame.At(31, 23), (Color32{0, 255, 0, 255}));
  d.Present();
}

// A landscape drama turns the screen: width and height swap, the target read
// back is the new shape all over, and portrait turns it back.
TEST(DeviceOrientationTest, ScreenTurnsToLandscapeAndBack) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  for (const bool headless : {true, false}) {
    SCOPED_TRACE(headless ? "headless" : "window");
    GlDeviceOptions options;
    options.headless = headless;
    options.width = 36;
    options.height = 64;
    auto device = GlDevice::Create(options);
    if (!device) {
      if (headless) GTEST_SKIP() << "No headless GL: " << device.error();
      continue;  // no SDL window here: the headless half stands
    }
    GlDevice& d = **device;
    EXPECT_FALSE(d.SetLandscape(false)) << "already portrait";
    struct Step {
      bool landscape;
      int width, height;
      Color color;
      Color32 read;
    };
    for (const Step& step : {Step{true, 64, 36, Color(1, 0, 0, 1), Color32{255, 0, 0, 255}},
                             Step{false, 36, 64, Color(0, 0, 1, 1), Color32{0, 0, 255, 255}}}) {
      EXPECT_TRUE(d.SetLandscape(step.landscape));
      EXPECT_FALSE(d.SetLandscape(step.landscape)) << "a second call changes nothing";
      ASSERT_EQ(d.screenWidth(), step.width);
      ASSERT_EQ(d.screenHeight(), step.height);
      d.SetRenderTarget(nullptr);
      d.Clear(true, true, step.color);
      Image frame = d.ReadTarget();
      ASSERT_EQ(frame.width, step.width);
      ASSERT_EQ(frame.height, step.height);
      EXPECT_EQ(frame.At(step.width - 1, step.height - 1), step.read);
      d.Present();
    }
  }
}

}  // namespace
}  // namespace platform
