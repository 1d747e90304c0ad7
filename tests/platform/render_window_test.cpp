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

}  // namespace
}  // namespace platform
