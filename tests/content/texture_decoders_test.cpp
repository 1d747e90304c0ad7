// Byte-level checks of the hand-written decoders: layouts, orientation, and
// that bad headers give nothing or an error, never a crash.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "content/dds_decoder.h"
#include "content/heic_decoder.h"
#include "content/ktx_decoder.h"
#include "content/tga_decoder.h"
#include "content/webp_decoder.h"
#include "platform/gfx/null_device.h"
#include "platform/gfx/texture.h"

namespace kestrova::player {
namespace {

using platform::TextureFormat;
using Bytes8 = std::vector<std::uint8_t>;

void Put16(Bytes8& b, std::uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Put32(Bytes8& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutBE32(Bytes8& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back((v >> s) & 0xFF);
}
void Append(Bytes8& b, const Bytes8& tail) { b.insert(b.end(), tail.begin(), tail.end()); }
void AppendText(Bytes8& b, const char* s) { b.insert(b.end(), s, s + std::strlen(s)); }

Bytes8 TgaHeader(int type, int w, int h, int depth, int descriptor, int idLength = 0) {
  Bytes8 b = {std::uint8_t(idLength), 0, std::uint8_t(type), 0, 0, 0, 0, 0};
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, w);
  Put16(b, h);
  b.push_back(depth);
  b.push_back(descriptor);
  b.resize(b.size() + idLength, 'i');
  return b;
}

struct TgaCase {
  const char* name;
  Bytes8 file;
  TextureFormat format;
  Bytes8 expected;  // raw texture data; empty = expect an error
};

TEST(TgaDecoderTest, DecodesLayoutsAndOrientations) {
  std::vector<TgaCase> cases;
  {
    Bytes8 f = TgaHeader(2, 2, 2, 24, 0);
    Append(f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    cases.push_back({"raw 24-bit bottom origin", f, TextureFormat::RGB24, {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}});
  }
  {
    Bytes8 f = TgaHeader(2, 2, 2, 24, 0x20);
    Append(f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    cases.push_back({"raw 24-bit top origin", f, TextureFormat::RGB24, {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}});
  }
  {
    Bytes8 f = TgaHeader(2, 1, 3, 32, 0x28);
    Append(f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    cases.push_back({"32-bit three rows top origin", f, TextureFormat::BGRA32, {9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4}});
  }
  {
    Bytes8 f = TgaHeader(10, 4, 1, 24, 0);
    Append(f, {0x83, 10, 20, 30});
    cases.push_back({"run packet", f, TextureFormat::RGB24, {30, 20, 10, 30, 20, 10, 30, 20, 10, 30, 20, 10}});
  }
  {
    // A raw packet of three pixels crossing the row end, then a run.
    Bytes8 f = TgaHeader(10, 2, 2, 24, 0);
    Append(f, {0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x80, 11, 12, 13});
    cases.push_back({"raw packet across rows", f, TextureFormat::RGB24, {3, 2, 1, 6, 5, 4, 9, 8, 7, 13, 12, 11}});
  }
  {
    Bytes8 f = TgaHeader(2, 1, 1, 24, 0, 8);
    Append(f, {1, 2, 3});
    cases.push_back({"image id of 8 bytes", f, TextureFormat::RGB24, {3, 2, 1}});
  }
  {
    Bytes8 f = TgaHeader(10, 2, 1, 24, 0);
    Append(f, {0x82, 1, 2, 3});
    cases.push_back({"run past the last pixel", f, TextureFormat::RGB24, {}});
  }
  {
    Bytes8 f = TgaHeader(10, 4, 1, 24, 0);
    Append(f, {0x01, 1, 2, 3});
    cases.push_back({"run-length data cut short", f, TextureFormat::RGB24, {}});
  }
  {
    Bytes8 f = TgaHeader(2, 4, 4, 32, 0);
    Append(f, {1, 2, 3});
    cases.push_back({"raw data cut short", f, TextureFormat::RGB24, {}});
  }
  cases.push_back({"no image type", TgaHeader(0, 1, 1, 24, 0), TextureFormat::RGB24, {}});
  cases.push_back({"zero width", TgaHeader(2, 0, 1, 24, 0), TextureFormat::RGB24, {}});
  cases.push_back({"huge size", TgaHeader(2, 65535, 65535, 32, 0), TextureFormat::RGB24, {}});

  for (const TgaCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(TgaDecoder::IsTga(c.file));
    TextureResult result = TgaDecoder::Load(c.file);
    if (c.expected.empty()) {
      EXPECT_FALSE(result.ok());
      continue;
    }
    ASSERT_TRUE(result.ok()) << result.error();
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->format(), c.format);
    EXPECT_EQ((*result)->mipmapCount(), 1);
    EXPECT_FALSE((*result)->isReadable());
    EXPECT_EQ((*result)->data(), c.expected);
  }
}

TEST(TgaDecoderTest, RefusesColourMapsAndOddDepthsAndGreyscale) {
  Bytes8 mapped = TgaHeader(1, 1, 1, 8, 0);
  mapped[1] = 1;
  EXPECT_FALSE(TgaDecoder::IsTga(mapped));
  EXPECT_FALSE(TgaDecoder::IsTga(TgaHeader(2, 1, 1, 16, 0)));
  EXPECT_FALSE(TgaDecoder::IsTga(Bytes8(17, 0)));

  Bytes8 grey = TgaHeader(3, 2, 1, 8, 0);
  Append(grey, {1, 2});
  ASSERT_TRUE(TgaDecoder::IsTga(grey));
  TextureResult result = TgaDecoder::Load(grey);
  ASSERT_TRUE(result.ok());
  EXPECT_FALSE(*result);
}

struct DdsFields {
  std::uint32_t flags = 0x1007;
  std::uint32_t width = 4, height = 4, mips = 1;
  std::uint32_t pfFlags = 0x4;
  const char* fourCC = "DXT1";
  std::uint32_t bitCount = 0, r = 0, g = 0, b = 0, a = 0;
};

Bytes8 DdsHeader(const DdsFields& f) {
  Bytes8 b;
  AppendText(b, "DDS ");
  Put32(b, 124);
  Put32(b, f.flags);
  Put32(b, f.height);
  Put32(b, f.width);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, f.mips);
  b.resize(b.size() + 44, 0);
  Put32(b, 32);
  Put32(b, f.pfFlags);
  b.insert(b.end(), f.fourCC, f.fourCC + 4);
  Put32(b, f.bitCount);
  Put32(b, f.r);
  Put32(b, f.g);
  Put32(b, f.b);
  Put32(b, f.a);
  b.resize(128, 0);
  return b;
}

Bytes8 Counting(std::size_t n, std::uint8_t start = 0) {
  Bytes8 b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(start + i * 7);
  return b;
}

TEST(DdsDecoderTest, BlockFormatsMipChainsAndSkips) {
  DdsFields f;
  f.width = f.height = 256;
  f.flags |= 0x20000;
  f.mips = 9;
  Bytes8 file = DdsHeader(f);
  const std::size_t chain = platform::Texture2D::Create(256, 256, TextureFormat::DXT1, true)->data().size();
  Bytes8 levels = Counting(chain);
  Append(file, levels);
  TextureResult t = DdsDecoder::Load(file, -1);
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(*t);
  EXPECT_EQ((*t)->format(), TextureFormat::DXT1);
  EXPECT_EQ((*t)->mipmapCount(), 9);
  EXPECT_EQ((*t)->data(), levels);

  // Without the mip count flag the count field is ignored.
  f.flags = 0x1007;
  Bytes8 single = DdsHeader(f);
  Append(single, levels);
  t = DdsDecoder::Load(single, -1);
  ASSERT_TRUE(t.ok() && *t);
  EXPECT_EQ((*t)->mipmapCount(), 1);

  // DXT5 skipping two levels starts at 128 + 65536 + 16384.
  f.flags |= 0x20000;
  f.fourCC = "DXT5";
  Bytes8 dxt5 = DdsHeader(f);
  Bytes8 data5 = Counting(platform::Texture2D::Create(256, 256, TextureFormat::DXT5, true)->data().size());
  Append(dxt5, data5);
  t = DdsDecoder::Load(dxt5, 2);
  ASSERT_TRUE(t.ok()) << t.error();
  EXPECT_EQ((*t)->width(), 64);
  EXPECT_EQ((*t)->height(), 64);
  EXPECT_EQ((*t)->mipmapCount(), 7);
  EXPECT_EQ((*t)->data().front(), dxt5[82048]);
  EXPECT_EQ((*t)->data().front(), data5[82048 - 128]);

  // A skip past the level count keeps the last level.
  t = DdsDecoder::Load(dxt5, 100);
  ASSERT_TRUE(t.ok()) << t.error();
  EXPECT_EQ((*t)->width(), 1);
}

TEST(DdsDecoderTest, PlainLayouts) {
  struct Case {
    const char* name;
    DdsFields fields;
    Bytes8 data;
    bool texture;
    TextureFormat format;
    Bytes8 expected;
  };
  auto plain = [](std::uint32_t flags, std::uint32_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                  std::uint32_t a) {
    DdsFields f;
    f.width = 2;
    f.height = 1;
    f.pfFlags = flags;
    f.fourCC = "\0\0\0\0";
    f.bitCount = bits;
    f.r = r, f.g = g, f.b = b, f.a = a;
    return f;
  };
  const Bytes8 eight = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<Case> cases = {
      {"BGRA swapped", plain(0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), eight, true, TextureFormat::RGBA32,
       {3, 2, 1, 4, 7, 6, 5, 8}},
      {"RGBA as stored", plain(0x41, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000), eight, true, TextureFormat::RGBA32,
       eight},
      {"BGR swapped", plain(0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0), {1, 2, 3, 4, 5, 6}, true, TextureFormat::RGB24,
       {3, 2, 1, 6, 5, 4}},
      {"565", plain(0x40, 16, 0xF800, 0x7E0, 0x1F, 0), {1, 2, 3, 4}, true, TextureFormat::RGB565, {1, 2, 3, 4}},
      {"4444 argb", plain(0x41, 16, 0xF00, 0xF0, 0xF, 0xF000), {1, 2, 3, 4}, true, TextureFormat::ARGB4444,
       {1, 2, 3, 4}},
      {"4444 rgba", plain(0x41, 16, 0xF000, 0xF0, 0xF00, 0xF), {1, 2, 3, 4}, true, TextureFormat::RGBA4444,
       {1, 2, 3, 4}},
      {"4444 other masks", plain(0x41, 16, 0xF000, 0xF00, 0xF0, 0xF), {1, 2, 3, 4}, false, {}, {}},
      {"luminance", plain(0x20000, 8, 0xFF, 0, 0, 0), {9, 8}, true, TextureFormat::Alpha8, {9, 8}},
      {"alpha and luminance", plain(0x20002, 8, 0xFF, 0, 0, 0), {9, 8}, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes8 file = DdsHeader(c.fields);
    Append(file, c.data);
    TextureResult t = DdsDecoder::Load(file, -1);
    ASSERT_TRUE(t.ok()) << t.error();
    if (!c.texture) {
      EXPECT_FALSE(*t);
      continue;
    }
    ASSERT_TRUE(*t);
    EXPECT_EQ((*t)->format(), c.format);
    EXPECT_EQ((*t)->data(), c.expected);
  }
}

TEST(DdsDecoderTest, RefusesBadFiles) {
  DdsFields unknown;
  unknown.fourCC = "ATI2";
  Bytes8 f = DdsHeader(unknown);
  Append(f, Counting(64));
  TextureResult t = DdsDecoder::Load(f, -1);
  ASSERT_FALSE(t.ok());
  EXPECT_NE(t.error().find("ATI2"), std::string::npos);

  Bytes8 whole = DdsHeader(DdsFields{});
  Append(whole, Counting(8));
  ASSERT_TRUE(DdsDecoder::Load(whole, -1).ok());
  for (std::size_t cut : {std::size_t{8}, std::size_t{100}, std::size_t{130}}) {
    SCOPED_TRACE(cut);
    EXPECT_FALSE(DdsDecoder::Load(Bytes8(whole.begin(), whole.begin() + cut), -1).ok());
  }
  DdsFields huge;
  huge.width = huge.height = 0x40000000;
  EXPECT_FALSE(DdsDecoder::Load(DdsHeader(huge), -1).ok());

  Bytes8 wrongSize = whole;
  wrongSize[4] = 100;
  t = DdsDecoder::Load(wrongSize, -1);
  ASSERT_TRUE(t.ok());
  EXPECT_FALSE(*t);
}

// Records the master texture limit each upload sees; can refuse uploads.
class LimitRecordingDevice : public platform::NullDevice {
 public:
  std::vector<int> limits;
  bool refuse = false;
  platform::Status UploadTexture(platform::Texture2D& texture) override {
    limits.push_back(platform::Texture2D::masterTextureLimit());
    if (refuse) return platform::Status::Fail("upload refused");
    return NullDevice::UploadTexture(texture);
  }
};

// Block levels off the 4-pixel grid cannot be dropped to, so those files are
// uploaded whole; the shared limit must come back on every path.
TEST(DdsDecoderTest, MasterLimitForcedOffForOffGridBlocksAndAlwaysRestored) {
  struct Case {
    const char* name;
    std::uint32_t size;
    bool refuse, cut, ok;
    std::vector<int> seen;
  };
  const std::vector<Case> cases = {
      {"100x100: 50 is off the grid", 100, false, false, true, {0}},
      {"64x64 keeps the limit", 64, false, false, true, {1}},
      {"refused upload", 100, true, false, false, {0}},
      {"levels cut short", 100, false, true, false, {}},
  };
  const int saved = platform::Texture2D::masterTextureLimit();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LimitRecordingDevice device;
    device.refuse = c.refuse;
    DdsFields f;
    f.flags |= 0x20000;
    f.width = f.height = c.size;
    f.mips = static_cast<std::uint32_t>(platform::FullMipCount(int(c.size), int(c.size)));
    Bytes8 file = DdsHeader(f);
    const std::size_t chain =
        platform::Texture2D::Create(int(c.size), int(c.size), TextureFormat::DXT1, true)->data().size();
    Append(file, Counting(c.cut ? chain / 2 : chain));
    platform::Texture2D::SetMasterTextureLimit(1);
    TextureResult t = DdsDecoder::Load(file, -1);
    EXPECT_EQ(t.ok(), c.ok) << (t.ok() ? "" : t.error());
    EXPECT_EQ(device.limits, c.seen);
    EXPECT_EQ(platform::Texture2D::masterTextureLimit(), 1);
  }
  platform::Texture2D::SetMasterTextureLimit(saved);
}

struct KtxFields {
  std::uint32_t endianness = 0x04030201;
  std::uint32_t internalFormat = 0x1907;
  std::int32_t width = 1, height = 1;
  std::uint32_t levels = 1;
  std::int32_t keyValueBytes = 0;
};

Bytes8 KtxHeader(const KtxFields& f) {
  Bytes8 b = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
  Put32(b, f.endianness);
  for (int i = 0; i < 3; ++i) Put32(b, 0);
  Put32(b, f.internalFormat);
  Put32(b, 0);
  Put32(b, static_cast<std::uint32_t>(f.width));
  Put32(b, static_cast<std::uint32_t>(f.height));
  for (int i = 0; i < 3; ++i) Put32(b, 0);
  Put32(b, f.levels);
  Put32(b, static_cast<std::uint32_t>(f.keyValueBytes));
  b.resize(b.size() + std::max(f.keyValueBytes, 0), 0xEE);
  return b;
}

void PutLevel(Bytes8& file, const Bytes8& level) {
  Put32(file, static_cast<std::uint32_t>(level.size()));
  Append(file, level);
}

TEST(KtxDecoderTest, CompactsPaddedRowsOfEveryLevel) {
  // 5x3 RGB: 15-byte rows padded to 16; then 2x1 (6 padded to 8) and 1x1 (3 to 4).
  KtxFields f;
  f.width = 5;
  f.height = 3;
  f.levels = 3;
  f.keyValueBytes = 16;
  Bytes8 file = KtxHeader(f);
  Bytes8 expected;
  Bytes8 level0;
  for (int row = 0; row < 3; ++row) {
    Bytes8 r = Counting(15, static_cast<std::uint8_t>(row * 50));
    Append(level0, r);
    Append(expected, r);
    level0.push_back(0xFF);
  }
  PutLevel(file, level0);
  PutLevel(file, {1, 2, 3, 4, 5, 6, 0xFF, 0xFF});
  Append(expected, {1, 2, 3, 4, 5, 6});
  PutLevel(file, {7, 8, 9, 0xFF});
  Append(expected, {7, 8, 9});

  TextureResult t = KtxDecoder::Load(file);
  ASSERT_TRUE(t.ok()) << t.error();
  ASSERT_TRUE(*t);
  EXPECT_EQ((*t)->format(), TextureFormat::RGB24);
  EXPECT_EQ((*t)->mipmapCount(), 3);
  EXPECT_EQ((*t)->data(), expected);
}

TEST(KtxDecoderTest, FormatsAndLevelCounts) {
  KtxFields etc;
  etc.internalFormat = 0x9278;
  etc.width = etc.height = 8;
  Bytes8 file = KtxHeader(etc);
  const Bytes8 blocks = Counting(64);
  PutLevel(file, blocks);
  TextureResult t = KtxDecoder::Load(file);
  ASSERT_TRUE(t.ok()) << t.error();
  EXPECT_EQ((*t)->format(), TextureFormat::ETC2_RGBA8);
  EXPECT_EQ((*t)->mipmapCount(), 1);
  EXPECT_EQ((*t)->data(), blocks);

  // A level count of 0 stores one level.
  etc.levels = 0;
  Bytes8 zero = KtxHeader(etc);
  PutLevel(zero, blocks);
  t = KtxDecoder::Load(zero);
  ASSERT_TRUE(t.ok()) << t.error();
  EXPECT_EQ((*t)->data(), blocks);

  KtxFields sized = etc;
  sized.internalFormat = 0x8058;
  Bytes8 rgba8 = KtxHeader(sized);
  PutLevel(rgba8, Counting(256));
  t = KtxDecoder::Load(rgba8);
  ASSERT_TRUE(t.ok());
  EXPECT_FALSE(*t);

  KtxFields big = etc;
  big.endianness = 0x01020304;
  Bytes8 bigEndian = KtxHeader(big);
  PutLevel(bigEndian, blocks);
  t = KtxDecoder::Load(bigEndian);
  ASSERT_TRUE(t.ok());
  EXPECT_FALSE(*t);
}

TEST(KtxDecoderTest, RefusesBadFiles) {
  KtxFields f;
  f.internalFormat = 0x1908;
  f.width = f.height = 2;
  Bytes8 good = KtxHeader(f);
  PutLevel(good, Counting(16));
  ASSERT_TRUE(KtxDecoder::Load(good).ok());
  for (std::size_t cut = 12; cut < good.size(); cut += 5) {
    SCOPED_TRACE(cut);
    EXPECT_FALSE(KtxDecoder::Load(Bytes8(good.begin(), good.begin() + cut)).ok());
  }
  struct Case {
    const char* name;
    KtxFields fields;
  };
  KtxFields negative = f, zero = f, huge = f, manyLevels = f;
  negative.width = -4;
  zero.height = 0;
  huge.width = huge.height = 1 << 30;
  manyLevels.levels = 40;
  for (const Case& c : {Case{"negative width", negative}, Case{"zero height", zero}, Case{"huge", huge},
                        Case{"too many levels", manyLevels}}) {
    SCOPED_TRACE(c.name);
    Bytes8 file = KtxHeader(c.fields);
    PutLevel(file, Counting(16));
    EXPECT_FALSE(KtxDecoder::Load(file).ok());
  }
  // Key/value data longer than the file, and a level size past the end.
  Bytes8 kv = KtxHeader(KtxFields{});
  Put32(kv, 0);
  kv[60] = 0xF0, kv[61] = 0xFF, kv[62] = 0xFF, kv[63] = 0x7F;
  EXPECT_FALSE(KtxDecoder::Load(kv).ok());
  Bytes8 longLevel = KtxHeader(f);
  Put32(longLevel, 0xFFFFFFF0u);
  Append(longLevel, Counting(16));
  EXPECT_FALSE(KtxDecoder::Load(longLevel).ok());
}

Bytes8 Box(const char* type, const Bytes8& payload) {
  Bytes8 b;
  PutBE32(b, static_cast<std::uint32_t>(payload.size() + 8));
  AppendText(b, type);
  Append(b, payload);
  return b;
}

Bytes8 Heic(const char* brand, std::uint32_t width, std::uint32_t height, bool withIprp = true) {
  Bytes8 ftypBody;
  AppendText(ftypBody, brand);
  Put32(ftypBody, 0);
  AppendText(ftypBody, "mif1");
  Bytes8 ispe = {0, 0, 0, 0};
  PutBE32(ispe, width);
  PutBE32(ispe, height);
  Bytes8 metaBody = {0, 0, 0, 0};
  Append(metaBody, Box("hdlr", Bytes8(12, 0)));
  if (withIprp) Append(metaBody, Box("iprp", Box("ipco", Box("ispe", ispe))));
  Bytes8 file = Box("ftyp", ftypBody);
  Append(file, Box("meta", metaBody));
  return file;
}

TEST(HeicDecoderTest, ReadsSizeOfRecognisedFiles) {
  struct Case {
    const char* name;
    Bytes8 file;
    bool heic;
    bool size;
    int width, height;
  };
  Bytes8 zeroBox = Heic("heic", 10, 10);
  Bytes8 zeroFirst = Bytes8(zeroBox.begin(), zeroBox.begin() + 20);
  zeroFirst.insert(zeroFirst.begin() + 20, {0, 0, 0, 0, 'f', 'r', 'e', 'e'});
  zeroFirst.insert(zeroFirst.end(), zeroBox.begin() + 20, zeroBox.end());
  const std::vector<Case> cases = {
      {"heic photo", Heic("heic", 4032, 3024), true, true, 4032, 3024},
      {"mif1", Heic("mif1", 640, 480), true, true, 640, 480},
      {"avif", Heic("avif", 640, 480), false, true, 640, 480},
      {"no iprp", Heic("heic", 640, 480, false), true, false, 0, 0},
      {"16-bit width of 0", Heic("heic", 65536, 480), true, false, 0, 480},
      {"box of size 0 before meta", zeroFirst, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HeicDecoder::IsHeic(c.file), c.heic);
    int w = -1, h = -1;
    EXPECT_EQ(HeicDecoder::ReadSize(c.file, w, h), c.size);
    if (c.size) {
      EXPECT_EQ(w, c.width);
      EXPECT_EQ(h, c.height);
    }
  }
  // Cut anywhere, the probe never reads past the end.
  const Bytes8 whole = Heic("heic", 4032, 3024);
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    int w = 0, h = 0;
    (void)HeicDecoder::ReadSize(Bytes8(whole.begin(), whole.begin() + cut), w, h);
  }
}

TEST(WebpDecoderTest, ReadsSizeFromChunks) {
  auto riff = [](const Bytes8& chunks) {
    Bytes8 b;
    AppendText(b, "RIFF");
    Put32(b, static_cast<std::uint32_t>(chunks.size() + 4));
    AppendText(b, "WEBP");
    Append(b, chunks);
    return b;
  };
  auto chunk = [](const char* code, const Bytes8& payload) {
    Bytes8 b;
    AppendText(b, code);
    Put32(b, static_cast<std::uint32_t>(payload.size()));
    Append(b, payload);
    if (payload.size() & 1) b.push_back(0);
    return b;
  };
  // Lossless 300x200: 14-bit fields 299 and 199.
  const std::uint32_t bits = 299 | (199u << 14);
  Bytes8 lossless = riff(chunk("VP8L", {0x2F, std::uint8_t(bits), std::uint8_t(bits >> 8), std::uint8_t(bits >> 16),
                                        std::uint8_t(bits >> 24), 0, 0, 0}));
  // Lossy 400 wide with scale bits 01 (0x4190), 300 high, behind VP8X and an odd ICCP chunk.
  Bytes8 lossyChunks = chunk("VP8X", Bytes8(10, 0));
  Append(lossyChunks, chunk("ICCP", Bytes8(5, 1)));
  Append(lossyChunks, chunk("VP8 ", {0, 0, 0, 0x9D, 0x01, 0x2A, 0x90, 0x41, 0x2C, 0x01, 0, 0}));
  Bytes8 lossy = riff(lossyChunks);
  Bytes8 animated = riff(chunk("VP8X", Bytes8(10, 0)));
  Append(animated, chunk("ANMF", Bytes8(40, 0)));
  Bytes8 looping = riff(chunk("JUNK", {}));
  looping[16] = 0xF8, looping[17] = 0xFF, looping[18] = 0xFF, looping[19] = 0xFF;

  int w = 0, h = 0;
  ASSERT_TRUE(WebpDecoder::ReadSize(lossless, w, h));
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 200);
  ASSERT_TRUE(WebpDecoder::ReadSize(lossy, w, h));
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 300);
  EXPECT_FALSE(WebpDecoder::ReadSize(animated, w, h));
  EXPECT_FALSE(WebpDecoder::ReadSize(looping, w, h));
  EXPECT_EQ(w, 0);
  Bytes8 bare = riff({0, 0, 0, 0});
  EXPECT_TRUE(WebpDecoder::IsWebp(bare));
  TextureResult t = WebpDecoder::Load(bare);
  ASSERT_TRUE(t.ok());
  EXPECT_FALSE(*t);
  // A size chunk whose bitstream libwebp refuses gives nothing.
  t = WebpDecoder::Load(lossless);
  ASSERT_TRUE(t.ok());
  EXPECT_FALSE(*t);
}

}  // namespace
}  // namespace kestrova::player
