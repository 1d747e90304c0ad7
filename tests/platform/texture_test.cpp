/*
 * Checks textures from CPU bytes to drawn pixels: raw data, pixels or an encoded image go in,
 * Apply uploads them, and the result is read from a rendered frame or straight from the device.
 * The fixture's Texel helper does the drawing, so most tests need a successful Apply before they
 * sample. Parameterized suites repeat the same checks for plain and block-compressed formats.
 * Other tests cover size limits, mip levels, alpha bounds, lifetime and decoding failures.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "platform/gfx/material.h"
#include "platform/gfx/null_device.h"
#include "tests/platform/render_fixture.h"

namespace platform {
namespace {

using testing::Near;
using testing::RenderTest;

// Adds texel sampling to the shared render fixture, whose device and frame size it uses.
class TextureTest : public RenderTest {
 protected:
  // Draws the texture over the whole frame, point-sampled, and reads texel (x, y) of a w x h grid.
  Color32 Texel(const std::shared_ptr<Texture2D>& texture, int x, int y) {
    // Point sampling keeps neighbouring texels from mixing into the one being read. The setting
    // stays on the texture afterwards.
    texture->SetFilterMode(FilterMode::Point);
    device_->Clear(true, true, Color(0, 0, 0, 0));
    auto material = Material::Create("Sprites/Default");
    // The cases with partial alpha expect the texel itself back, so the rectangle must replace the
    // cleared frame instead of blending with it.
    material->SetInt("_SrcBlend", 1);
    material->SetInt("_DstBlend", 0);
    material->SetMainTexture(texture);
    DrawRect(*material, 0, 0, kWidth, kHeight);
    // Aims at the centre of the texel's area, as far from its edges as possible. In a texture two
    // texels wide, x = 0 reads at a quarter of the frame width and x = 1 at three quarters.
    const int px = (2 * x + 1) * kWidth / (2 * texture->width());
    const int py = (2 * y + 1) * kHeight / (2 * texture->height());
    return Pixel(px, py);
  }
};

// Holds two texels in the format's own byte order together with the colours that sampling must
// give. Channels a format lacks are filled in: Alpha8 reads as white with that alpha, and R8 as
// red with full alpha.
struct FormatCase {
  TextureFormat format;
  std::vector<uint8_t> bytes;       // 2x1 texture
  // Narrow channels are stretched to the full range, so a 4-bit alpha of 8 is expected as 8 * 17 =
  // 136.
  Color32 left, right;
  friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << TextureFormatName(c.format); }
};

class TextureFormatTest : public TextureTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(TextureFormatTest, UploadsAndSamplesInStoredChannelOrder) {
  const FormatCase& c = GetParam();
  auto texture = Texture2D::Create(2, 1, c.format);
  ASSERT_TRUE(texture->LoadRaw(c.bytes).ok());
  // False uploads the levels as loaded, without generating mipmaps.
  ASSERT_TRUE(texture->Apply(false).ok());
  // The tolerance is wider than in the read-back test below because this colour has passed through
  // sampling and drawing.
  EXPECT_TRUE(Near(Texel(texture, 0, 0), c.left, 9));
  EXPECT_TRUE(Near(Texel(texture, 1, 0), c.right, 9));
}

// Read-back must give what sampling gives, whatever order the format stores.
TEST_P(TextureFormatTest, ReadsBackInSampledChannelOrder) {
  const FormatCase& c = GetParam();
  auto texture = Texture2D::Create(2, 1, c.format);
  ASSERT_TRUE(texture->LoadRaw(c.bytes).ok());
  ASSERT_TRUE(texture->Apply(false).ok());
  auto image = device_->ReadTexturePixels(*texture);
  // The image is dereferenced next, so a failed read-back must end the test here and show its
  // error.
  ASSERT_TRUE(image.ok()) << image.error();
  ASSERT_EQ(image->width, 2);
  EXPECT_TRUE(Near(image->At(0, 0), c.left, 2));
  EXPECT_TRUE(Near(image->At(1, 0), c.right, 2));
}

// 16-bit values are little-endian in the data.
INSTANTIATE_TEST_SUITE_P(
    Formats, TextureFormatTest,
    ::testing::Values(
        FormatCase{TextureFormat::RGBA32, {255, 0, 0, 255, 0, 0, 255, 128}, {255, 0, 0, 255}, {0, 0, 255, 128}},
        FormatCase{TextureFormat::ARGB32, {255, 255, 0, 0, 128, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 128}},
        FormatCase{TextureFormat::BGRA32, {0, 0, 255, 255, 255, 0, 0, 128}, {255, 0, 0, 255}, {0, 0, 255, 128}},
        FormatCase{TextureFormat::RGB24, {255, 0, 0, 0, 255, 0}, {255, 0, 0, 255}, {0, 255, 0, 255}},
        FormatCase{TextureFormat::Alpha8, {0, 128}, {255, 255, 255, 0}, {255, 255, 255, 128}},
        FormatCase{TextureFormat::R8, {200, 0}, {200, 0, 0, 255}, {0, 0, 0, 255}},
        FormatCase{TextureFormat::RGB565, {0x00, 0xF8, 0x1F, 0x00}, {255, 0, 0, 255}, {0, 0, 255, 255}},
        FormatCase{TextureFormat::RGBA4444, {0x0F, 0xF0, 0xF8, 0x00}, {255, 0, 0, 255}, {0, 0, 255, 136}},
        FormatCase{TextureFormat::ARGB4444, {0x00, 0xFF, 0x0F, 0x80}, {255, 0, 0, 255}, {0, 0, 255, 136}},
        // Half floats: 1.0 = 0x3C00, 0.5 = 0x3800.
        FormatCase{TextureFormat::RGBAHalf,
                   {0x00, 0x3C, 0, 0, 0, 0, 0x00, 0x3C, 0, 0, 0x00, 0x38, 0, 0, 0x00, 0x3C},
                   {255, 0, 0, 255}, {0, 128, 0, 255}}));

// DXT1 block: colour 0 red, colour 1 blue, left column index 0, the rest index 1.
std::vector<uint8_t> Dxt1Block() { return {0x00, 0xF8, 0x1F, 0x00, 0x54, 0x54, 0x54, 0x54}; }
// DXT5 block: alpha 255/0 with index 0 (255) everywhere, then the DXT1 colours.
std::vector<uint8_t> Dxt5Block() {
  // Eight bytes of alpha come first: two end values, then 48 bits holding a 3-bit index for each
  // of the 16 texels. The colour block adds another eight, which makes 16 bytes.
  std::vector<uint8_t> b = {255, 0, 0, 0, 0, 0, 0, 0};
  auto c = Dxt1Block();
  b.insert(b.end(), c.begin(), c.end());
  return b;
}

// One 4x4 block and the colours expected at its first and last texel.
struct CompressedCase {
  TextureFormat format;
  std::vector<uint8_t> block;
  Color32 left, right;
  friend void PrintTo(const CompressedCase& c, std::ostream* os) { *os << TextureFormatName(c.format); }
};

// The boolean pairs each block with both settings of the S3TC switch, and the expected colours are
// the same for both.
class CompressedTest : public TextureTest, public ::testing::WithParamInterface<std::tuple<CompressedCase, bool>> {
 protected:
  void SetUp() override {
    // Has to be set before the base SetUp, so that the setup done there can take it into account.
    disableS3tc_ = std::get<1>(GetParam());
    TextureTest::SetUp();
  }
};

TEST_P(CompressedTest, UploadsNativelyOrDecodesInSoftware) {
  const CompressedCase& c = std::get<0>(GetParam());
  auto texture = Texture2D::Create(4, 4, c.format);
  ASSERT_TRUE(texture->LoadRaw(c.block).ok());
  ASSERT_TRUE(texture->Apply(false).ok());
  // Opposite corners are read, so a block decoded with its columns mirrored would fail for the
  // two-coloured cases.
  EXPECT_TRUE(Near(Texel(texture, 0, 0), c.left, 3));
  EXPECT_TRUE(Near(Texel(texture, 3, 3), c.right, 3));
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, CompressedTest,
    ::testing::Combine(
        ::testing::Values(
            CompressedCase{TextureFormat::DXT1, Dxt1Block(), {255, 0, 0, 255}, {0, 0, 255, 255}},
            CompressedCase{TextureFormat::DXT5, Dxt5Block(), {255, 0, 0, 255}, {0, 0, 255, 255}},
            // ETC1 individual mode: red 15 in both halves, table 0, index 0 (+2).
            CompressedCase{TextureFormat::ETC_RGB4, {0xFF, 0x00, 0x00, 0x00, 0, 0, 0, 0}, {255, 2, 2, 255},
                           {255, 2, 2, 255}},
            CompressedCase{TextureFormat::ETC2_RGB, {0xFF, 0x00, 0x00, 0x00, 0, 0, 0, 0}, {255, 2, 2, 255},
                           {255, 2, 2, 255}},
            // EAC alpha 128 with multiplier 0, then the same colour block.
            CompressedCase{TextureFormat::ETC2_RGBA8,
                           {128, 0x00, 0, 0, 0, 0, 0, 0, 0xFF, 0x00, 0x00, 0x00, 0, 0, 0, 0},
                           {255, 2, 2, 128}, {255, 2, 2, 128}}),
        ::testing::Bool()),
    [](const auto& info) {
      // Each format occurs twice, once per boolean, and test names must be unique; DXT1 gives
      // DXT1_software and DXT1_driver.
      return std::string(TextureFormatName(std::get<0>(info.param).format)) +
             (std::get<1>(info.param) ? "_software" : "_driver");
    });

TEST_F(TextureTest, FormatWithoutDecoderIsRefusedWithClearError) {
  LogCapture log;
  auto texture = Texture2D::Create(8, 8, TextureFormat::PVRTC_RGB4);
  texture->name = "pvr";
  // The data has the right size, so LoadRaw accepts it and the refusal comes from Apply, where the
  // device's support matters.
  ASSERT_TRUE(texture->LoadRaw(std::vector<uint8_t>(LevelSize(TextureFormat::PVRTC_RGB4, 8, 8), 0)).ok());
  Status s = texture->Apply(false);
  ASSERT_FALSE(s.ok());
  // The texture's name is part of the message, which lets a log line be traced back to its asset.
  EXPECT_EQ(s.error(), "Texture pvr: format PVRTC_RGB4 is not supported on this device");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "PVRTC_RGB4 is not supported"));
  // Drawing it falls back to white rather than garbage.
  EXPECT_TRUE(Near(Texel(texture, 0, 0), {255, 255, 255, 255}));
}

TEST_F(TextureTest, RefusesTexturesAboveTheMaximumSize) {
  const int max = Texture2D::MaxSize();
  EXPECT_EQ(max, device_->caps().maxTextureSize);
  LogCapture log;
  // Creating an oversized texture succeeds; the limit is enforced at upload. One byte per texel in
  // a single row keeps the test's memory small.
  auto texture = Texture2D::Create(max + 1, 1, TextureFormat::Alpha8);
  texture->name = "wide";
  Status s = texture->Apply(false);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error().find("above the device's maximum size"), std::string::npos);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "wide"));
  // Sizes read from a hostile header allocate nothing and fail cleanly.
  auto huge = Texture2D::Create(1 << 20, 1 << 20);
  // The size asks for 2^40 texels, which overflows 32-bit arithmetic. Each call must notice that
  // its data falls short instead of trusting a wrapped product.
  EXPECT_FALSE(huge->LoadRaw(std::vector<uint8_t>(16)).ok());
  EXPECT_FALSE(huge->SetPixels32({}).ok());
  EXPECT_FALSE(huge->Apply().ok());
}

TEST_F(TextureTest, RawDataMustCoverTheWholeMipChain) {
  auto texture = Texture2D::Create(4, 4, TextureFormat::RGBA32, true);
  EXPECT_EQ(texture->mipmapCount(), 3);
  // The levels are 4x4, 2x2 and 1x1, so 16 + 4 + 1 = 21 texels of 4 bytes, or 84 bytes. One byte
  // less is refused.
  const size_t whole = (16 + 4 + 1) * 4;
  Status shortData = texture->LoadRaw(std::vector<uint8_t>(whole - 1, 0));
  ASSERT_FALSE(shortData.ok());
  EXPECT_NE(shortData.error().find("needs 84 bytes"), std::string::npos);
  EXPECT_TRUE(texture->LoadRaw(std::vector<uint8_t>(whole + 10, 0)).ok()) << "longer data is accepted";
  // Block formats store whole blocks, so a single texel still takes the full 8 bytes of a DXT1
  // block.
  EXPECT_EQ(LevelSize(TextureFormat::DXT1, 1, 1), 8u);
  // 5x5 rounds up to two blocks each way: 4 blocks of 16 bytes make 64.
  EXPECT_EQ(LevelSize(TextureFormat::DXT5, 5, 5), 64u);
  // PVRTC has a minimum level size, so even one texel needs 32 bytes.
  EXPECT_EQ(LevelSize(TextureFormat::PVRTC_RGB2, 1, 1), 32u);
}

TEST_F(TextureTest, MasterTextureLimitDropsTopLevels) {
  auto texture = Texture2D::Create(2, 2, TextureFormat::RGBA32, true);
  // Level 0 red, level 1 green.
  std::vector<uint8_t> bytes = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255};
  ASSERT_TRUE(texture->LoadRaw(bytes).ok());
  const int saved = Texture2D::masterTextureLimit();
  // The limit is a static setting shared by all textures, so the old value is saved first and put
  // back after the upload.
  Texture2D::SetMasterTextureLimit(1);
  ASSERT_TRUE(texture->Apply(false).ok());
  Texture2D::SetMasterTextureLimit(saved);
  // With the limit at 1 the upload starts at level 1, so the green 1x1 level is what gets drawn.
  EXPECT_TRUE(Near(Texel(texture, 0, 0), {0, 255, 0, 255}));
  // The limit is read at each Apply and the CPU data still holds both levels, so a second upload
  // brings the red top level back.
  ASSERT_TRUE(texture->Apply(false).ok());
  EXPECT_TRUE(Near(Texel(texture, 0, 0), {255, 0, 0, 255}));
}

TEST_F(TextureTest, GeneratedMipmapsAverageTheLevelAbove) {
  auto texture = Texture2D::Create(2, 2, TextureFormat::RGBA32, true);
  ASSERT_TRUE(texture->SetPixels32({{255, 0, 0, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}}).ok());
  ASSERT_TRUE(texture->Apply(true).ok());
  // Level 1 starts after the four texels of level 0, 16 bytes in.
  const uint8_t* level1 = texture->data().data() + texture->LevelOffset(1);
  // Two red and two blue texels average to 510 / 4 = 127.5 in both channels, rounded up to 128.
  EXPECT_EQ(level1[0], 128);
  EXPECT_EQ(level1[2], 128);
}

TEST_F(TextureTest, NoLongerReadableDropsTheCpuCopyAfterUpload) {
  auto texture = Texture2D::Create(2, 2);
  ASSERT_TRUE(texture->SetPixels32(std::vector<Color32>(4, {0, 255, 0, 255})).ok());
  // The second argument gives up the CPU copy once the upload is done. Drawing still works from
  // the device's copy, but later pixel writes are refused.
  ASSERT_TRUE(texture->Apply(false, true).ok());
  EXPECT_FALSE(texture->isReadable());
  EXPECT_TRUE(texture->data().empty());
  EXPECT_TRUE(Near(Texel(texture, 1, 1), {0, 255, 0, 255}));
  EXPECT_FALSE(texture->SetPixels32(std::vector<Color32>(4)).ok());
}

// The see-through rectangle bounds the texels whose alpha is below 255,
// whatever the format keeps alpha in; it follows new pixels and outlives
// the data dropped after upload.
TEST_F(TextureTest, SeeThroughTexelsAreBoundedByOneRectangle) {
  struct Case {
    const char* name;
    TextureFormat format;
    std::vector<std::pair<int, int>> clearTexels;  // of a 5x4 texture, the rest opaque
    // The right and bottom edges are exclusive: texel (2, 1) alone gives {2, 1, 3, 2}. An empty
    // rectangle means known to be opaque, while nullopt means not known.
    std::optional<TexelRect> expected;
  };
  const Case cases[] = {
      {"every texel opaque", TextureFormat::RGBA32, {}, TexelRect{}},
      {"one texel", TextureFormat::RGBA32, {{2, 1}}, TexelRect{2, 1, 3, 2}},
      {"two corners", TextureFormat::RGBA32, {{0, 3}, {4, 0}}, TexelRect{0, 0, 5, 4}},
      {"a window", TextureFormat::RGBA32, {{1, 1}, {3, 1}, {2, 2}}, TexelRect{1, 1, 4, 3}},
      {"alpha first", TextureFormat::ARGB32, {{3, 2}}, TexelRect{3, 2, 4, 3}},
      {"blue first", TextureFormat::BGRA32, {{0, 0}}, TexelRect{0, 0, 1, 1}},
      {"four bits of alpha", TextureFormat::RGBA4444, {{4, 3}}, TexelRect{4, 3, 5, 4}},
      {"no alpha kept", TextureFormat::RGB24, {{2, 1}}, TexelRect{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto texture = Texture2D::Create(5, 4, c.format, false);
    std::vector<Color32> pixels(20, {10, 20, 30, 255});
    // Texels are stored row by row, so (2, 1) is index 1 * 5 + 2 = 7. An alpha of 200 stays below
    // full even when cut to four bits, so the RGBA4444 case still counts it as see-through.
    for (auto [x, y] : c.clearTexels) pixels[static_cast<size_t>(y * 5 + x)].a = 200;
    ASSERT_TRUE(texture->SetPixels32(pixels).ok());
    // Drops the CPU data, so the rectangle checked below can't be found by scanning the pixels at
    // that point.
    ASSERT_TRUE(texture->Apply(false, true).ok());
    EXPECT_TRUE(texture->data().empty());
    EXPECT_EQ(texture->seeThrough(), c.expected);
  }

  auto texture = Texture2D::Create(4, 4);
  ASSERT_TRUE(texture->SetPixels32(std::vector<Color32>(16, {0, 0, 0, 255})).ok());
  EXPECT_EQ(texture->seeThrough(), TexelRect{});
  std::vector<Color32> pixels(16, {0, 0, 0, 255});
  // Index 5 in a texture four texels wide is column 1 of row 1.
  pixels[5].a = 0;
  ASSERT_TRUE(texture->SetPixels32(pixels).ok());
  EXPECT_EQ(texture->seeThrough(), (TexelRect{1, 1, 2, 2})) << "new pixels, found again";
  EXPECT_EQ(Texture2D::White()->seeThrough(), TexelRect{});
  EXPECT_EQ(Texture2D::ClearTexture()->seeThrough(), (TexelRect{0, 0, 4, 4}));

  auto compressed = Texture2D::Create(4, 4, TextureFormat::DXT5, false);
  ASSERT_TRUE(compressed->LoadRaw(std::vector<uint8_t>(16, 0)).ok());
  EXPECT_EQ(compressed->seeThrough(), std::nullopt) << "not known for block formats";
  texture->Destroy();
  // Destroying the texture forgets the rectangle as well, so the answer turns to not known rather
  // than opaque.
  EXPECT_EQ(texture->seeThrough(), std::nullopt);
}

TEST_F(TextureTest, LoadImageReadsPngAndReplacesSize) {
  Image image(3, 2);
  image.Set(0, 0, {255, 0, 0, 255});
  image.Set(2, 1, {0, 0, 255, 255});
  auto png = EncodePng(image);
  ASSERT_TRUE(png.ok());
  // Starts with another size and another format, so the checks below show that the loaded image
  // replaces all of it.
  auto texture = Texture2D::Create(1, 1, TextureFormat::Alpha8);
  ASSERT_TRUE(texture->LoadImage(*png));
  EXPECT_EQ(texture->width(), 3);
  EXPECT_EQ(texture->height(), 2);
  EXPECT_EQ(texture->format(), TextureFormat::RGBA32);
  EXPECT_TRUE(Near(Texel(texture, 0, 0), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(Texel(texture, 2, 1), {0, 0, 255, 255}));
  // Captures the log for the failing load that follows.
  LogCapture log;
  const uint8_t junk[] = {1, 2, 3};
  EXPECT_FALSE(texture->LoadImage(junk));
  EXPECT_EQ(texture->width(), 3) << "a failed load keeps the old image";
}

TEST_F(TextureTest, LoadImageReadsJpegAsRgb) {
  std::ifstream in(std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/platform/red_blue.jpg", std::ios::binary);
  // The extra parentheses around the first argument keep the line from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A missing fixture file gives an empty vector, which is reported here rather than as a decoding
  // failure.
  ASSERT_FALSE(bytes.empty());
  auto texture = Texture2D::Create(1, 1);
  ASSERT_TRUE(texture->LoadImage(bytes));
  EXPECT_EQ(texture->width(), 16);
  EXPECT_EQ(texture->height(), 8);
  EXPECT_EQ(texture->format(), TextureFormat::RGB24);
  // JPEG is lossy, so the tolerance is 6 and the samples at columns 2 and 13 keep well away from
  // the middle of the image.
  EXPECT_TRUE(Near(Texel(texture, 2, 4), {255, 0, 0, 255}, 6));
  EXPECT_TRUE(Near(Texel(texture, 13, 4), {0, 0, 255, 255}, 6));
  LogCapture log;
  // Half the file keeps a valid header but cuts the image data short, which takes the decoder
  // further than plain junk would.
  bytes.resize(bytes.size() / 2);
  EXPECT_FALSE(texture->LoadImage(bytes)) << "a cut JPEG is an error, not a crash";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "JPEG"));
}

TEST_F(TextureTest, TexturesLiveWhileAMaterialHoldsThem) {
  // Other textures may already be alive, so the test compares against this count instead of zero.
  const int before = Texture::LiveCount();
  auto material = Material::Create("Sprites/Default");
  {
    auto texture = Texture2D::Create(2, 2);
    material->SetMainTexture(texture);
  }
  // The local pointer is gone, leaving the material's reference as the one that keeps the texture
  // alive. Clearing it below frees the texture at once.
  EXPECT_EQ(Texture::LiveCount(), before + 1);
  EXPECT_EQ(material->mainTexture()->width(), 2);
  material->SetMainTexture(nullptr);
  EXPECT_EQ(Texture::LiveCount(), before);
}

TEST_F(TextureTest, BuiltinTexturesAreSingletons) {
  // Compares addresses, since two separate textures with equal pixels would pass a colour check.
  EXPECT_EQ(Texture2D::White().get(), Texture2D::White().get());
  EXPECT_NE(Texture2D::White().get(), Texture2D::Black().get());
  // Black and clear differ in alpha alone: 255 for the first, 0 for the second.
  EXPECT_TRUE(Near(Texel(Texture2D::Black(), 0, 0), {0, 0, 0, 255}));
  EXPECT_TRUE(Near(Texel(Texture2D::ClearTexture(), 0, 0), {0, 0, 0, 0}));
}

TEST(SoftwareDxt, PunchThroughAlphaInDxt1) {
  // colour 0 <= colour 1 selects the three-colour mode; index 3 is transparent black.
  const uint8_t block[] = {0x1F, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
  uint8_t rgba[4 * 4 * 4];
  DecodeDxt1(block, 4, 4, rgba);
  // Byte 3 is the alpha of the first texel.
  EXPECT_EQ(rgba[3], 0);
  // Partial blocks at the edge decode only the pixels inside.
  uint8_t small[2 * 3 * 4];
  // Filled with a non-zero value so that a zero in the last byte must have been written by the
  // decoder. The 2x3 output is 24 bytes, and byte 23 is the alpha of its last texel.
  std::memset(small, 7, sizeof small);
  DecodeDxt1(block, 2, 3, small);
  EXPECT_EQ(small[sizeof small - 1], 0);
}

}  // namespace
}  // namespace platform
