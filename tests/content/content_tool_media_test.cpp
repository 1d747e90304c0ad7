// The content tool's `texture` and `clip` commands on small files written
// here: what they print, the pixels read back from the device, and refusals.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/gfx/image.h"
#include "tests/content/test_util.h"

namespace kestrova::player {
namespace {

using testing::RunTool;

void Put16(std::string& b, unsigned v) {
  b.push_back(char(v & 0xFF));
  b.push_back(char((v >> 8) & 0xFF));
}
void Put32(std::string& b, unsigned v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// 8x8 raw 32-bit TGA, top-left origin, each pixel's colour from its place.
std::string Tga8x8() {
  std::string f = {0, 0, 2, 0, 0, 0, 0, 0};
  Put16(f, 0);
  Put16(f, 0);
  Put16(f, 8);
  Put16(f, 8);
  f.push_back(32);
  f.push_back(0x28);  // top origin, 8 alpha bits
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      f.push_back(char(x * 30));        // blue
      f.push_back(char(y * 30));        // green
      f.push_back(char(200));           // red
      f.push_back(char(255 - x * y));   // alpha
    }
  }
  return f;
}

// Mono 16-bit PCM: a square wave at half scale, so its RMS is exactly 0.5.
std::string SquareWav(int frames) {
  std::string data;
  for (int i = 0; i < frames; ++i) Put16(data, (i / 10) % 2 ? 0xC000 : 0x4000);
  std::string f = "RIFF";
  Put32(f, unsigned(36 + data.size()));
  f += "WAVEfmt ";
  Put32(f, 16);
  Put16(f, 1);
  Put16(f, 1);
  Put32(f, 8000);
  Put32(f, 16000);
  Put16(f, 2);
  Put16(f, 16);
  f += "data";
  Put32(f, unsigned(data.size()));
  return f + data;
}

TEST(ContentToolMedia, TextureDecodesUploadsAndReadsBack) {
  testing::ScratchDir dir("tool_texture");
  const std::string tga = Tga8x8();
  const std::string file = dir.Write("pic.tga", tga);
  const std::string png = dir.str() + "/out.png";
  auto run = RunTool("texture " + file + " --out " + png);
  if (run.text.rfind("no device: ", 0) == 0) GTEST_SKIP() << run.text;
  ASSERT_EQ(run.status, 0) << run.text;
  EXPECT_NE(run.text.find("format BGRA32\nsize 8x8\nmips 1\n"), std::string::npos) << run.text;
  auto image = platform::LoadPng(png);
  ASSERT_TRUE(image.ok()) << image.error();
  ASSERT_EQ(image->width, 8);
  ASSERT_EQ(image->height, 8);
  // Image rows are bottom first; the file's first row is the top one.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      platform::Color32 c = image->At(x, 7 - y);
      EXPECT_EQ(c.r, 200);
      EXPECT_EQ(c.g, y * 30);
      EXPECT_EQ(c.b, x * 30);
      EXPECT_EQ(c.a, 255 - x * y) << x << "," << y;
    }
  }

  const std::string cut = dir.Write("cut.tga", tga.substr(0, tga.size() / 2));
  auto refused = RunTool("texture " + cut + " --out " + dir.str() + "/cut.png");
  EXPECT_NE(refused.status, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "cut.png"));
  EXPECT_NE(RunTool("texture " + dir.str() + "/missing.tga --out " + png).status, 0);
}

// Block formats the driver keeps compressed are read back by drawing them.
TEST(ContentToolMedia, CompressedTextureReadsBackThroughADraw) {
  testing::ScratchDir dir("tool_etc2");
  // KTX 1.1, 4x4 ETC2 RGB: one individual-mode block, red 15 in both halves,
  // table 0, every index 0 (+2): (255, 2, 2) everywhere.
  std::string ktx = {char(0xAB), 'K', 'T', 'X', ' ', '1', '1', char(0xBB), '\r', '\n', char(0x1A), '\n'};
  for (unsigned v : {0x04030201u, 0u, 1u, 0u, 0x9274u, 0x1907u, 4u, 4u, 0u, 0u, 1u, 1u, 0u}) Put32(ktx, v);
  Put32(ktx, 8);
  ktx += std::string("\xFF\x00\x00\x00\x00\x00\x00\x00", 8);
  const std::string file = dir.Write("block.ktx", ktx);
  const std::string png = dir.str() + "/block.png";
  auto run = RunTool("texture " + file + " --out " + png);
  if (run.text.rfind("no device: ", 0) == 0) GTEST_SKIP() << run.text;
  ASSERT_EQ(run.status, 0) << run.text;
  EXPECT_NE(run.text.find("format ETC2_RGB\nsize 4x4\nmips 1\n"), std::string::npos) << run.text;
  auto image = platform::LoadPng(png);
  ASSERT_TRUE(image.ok()) << image.error();
  ASSERT_EQ(image->width, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const platform::Color32 c = image->At(x, y);
      EXPECT_TRUE(c.r == 255 && c.g == 2 && c.b == 2 && c.a == 255) << x << "," << y;
    }
  }
}

TEST(ContentToolMedia, ClipPrintsShapeAndRms) {
  testing::ScratchDir dir("tool_clip");
  const std::string wav = dir.Write("tone.wav", SquareWav(800));
  auto run = RunTool("clip " + wav);
  ASSERT_EQ(run.status, 0) << run.text;
  EXPECT_EQ(run.text, "format WAV\nrate 8000\nchannels 1\nframes 800\nrms 0.500000\n");

  const std::string wavBytes = SquareWav(800);
  const std::string cut = dir.Write("cut.wav", wavBytes.substr(0, 30));
  EXPECT_NE(RunTool("clip " + cut).status, 0);
  EXPECT_NE(RunTool("clip " + dir.Write("noise.bin", std::string(64, '\x5a'))).status, 0);
}

}  // namespace
}  // namespace kestrova::player
