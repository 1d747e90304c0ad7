// The texture resource's dispatch: signature order, names, the 8x8 rule, and
// exactly one callback with nothing for anything that cannot be shown.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "content/texture_resource.h"
#include "platform/gfx/image.h"
#include "platform/core/log.h"
#include "platform/gfx/texture.h"
#include "tests/support/peak_heap.h"

namespace kestrova::player {
namespace {

using Bytes8 = std::vector<std::uint8_t>;

// Drives TextureResource from bytes built in memory, with no files on disk. Small builders write
// PNG, TGA and run-length BMP data, MapProvider serves it by name, and LoadVia records how often
// the callback ran and what texture it got. Some tests skip the provider and call LoadBmp,
// LoadImage or GetResolution directly. The static ResourceProvider::provider is shared between
// tests, so the ones that touch it leave it empty at their end, and the fixture checks that the
// live texture count returns to its start.
class MapProvider : public ResourceProvider {
 public:
  std::map<std::string, Bytes8> files;
  int loads = 0;
  using ResourceProvider::LoadDataImplementation;
  void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override {
    ++loads;
    auto it = files.find(name);
    // Answers before returning, with null for an unknown name. The caller gets its own copy, so
    // the stored bytes can be served again.
    onLoaded(it == files.end() ? nullptr : std::make_shared<Bytes>(it->second));
  }
};

// Red follows x and green follows y, so neighbouring pixels differ. The byte casts wrap from 13
// on: 13 * 20 = 260 becomes 4.
Bytes8 Png(int w, int h) {
  platform::Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.Set(x, y, {std::uint8_t(x * 20), std::uint8_t(y * 20), 7, 255});
  return platform::EncodePng(image).value();
}

// An 18-byte header for uncompressed true colour (type 2), then 3 bytes per pixel, all 0x40. Width
// and height fill just their low bytes, so neither may exceed 255. A 2x2 image takes 18 + 12 = 30
// bytes.
Bytes8 Tga24(int w, int h) {
  Bytes8 b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, std::uint8_t(w), 0, std::uint8_t(h), 0, 24, 0};
  b.resize(b.size() + static_cast<std::size_t>(w * h * 3), 0x40);
  return b;
}

struct Loaded {
  int calls = 0;
  TexturePtr texture;
};

Loaded LoadVia(const std::shared_ptr<MapProvider>& provider, const std::string& path) {
  Loaded out;
  // The callback holds a reference to a local, which works because MapProvider calls back inside
  // Load.
  TextureResource::Load(path, [&out](TexturePtr t) {
    ++out.calls;
    out.texture = std::move(t);
  }, provider);
  return out;
}

class TextureResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)platform::Texture::White();
    (void)platform::Texture::Black();
    (void)platform::Texture::ClearTexture();
    // Read after the built-ins exist, so their creation is not mistaken for a leak in TearDown.
    live_ = platform::Texture::LiveCount();
    provider_ = std::make_shared<MapProvider>();
  }
  void TearDown() override { EXPECT_EQ(platform::Texture::LiveCount(), live_) << "textures leaked"; }
  std::shared_ptr<MapProvider> provider_;
  int live_ = 0;
};

TEST_F(TextureResourceTest, PicksDecoderBySignatureAndNamesAfterPath) {
  provider_->files["a.jpg"] = Png(3, 2);  // a PNG under a JPEG name is still PNG
  provider_->files["pics/b.tga"] = Tga24(2, 2);
  Loaded png = LoadVia(provider_, "a.jpg");
  ASSERT_EQ(png.calls, 1);
  ASSERT_TRUE(png.texture);
  EXPECT_EQ(png.texture->name, "a.jpg");
  EXPECT_EQ(png.texture->width(), 3);
  EXPECT_FALSE(png.texture->isReadable());
  Loaded tga = LoadVia(provider_, "pics/b.tga");
  ASSERT_TRUE(tga.texture);
  EXPECT_EQ(tga.texture->name, "pics/b.tga");
  EXPECT_EQ(tga.texture->format(), platform::TextureFormat::RGB24);
}

TEST_F(TextureResourceTest, EveryFailureCallsBackOnceWithNothing) {
  Bytes8 fifteen = Tga24(2, 2);
  // One byte below the 16-byte case that follows. The shorter input is refused silently, while 16
  // unknown bytes leave a log entry.
  fifteen.resize(15);
  Bytes8 sixteenJunk(16, 0x55);
  Bytes8 bmpRefused = {'B', 'M'};
  bmpRefused.resize(40, 0);
  Bytes8 ddsRefused = {'D', 'D', 'S', ' ', 99};
  ddsRefused.resize(128, 0);
  // The header promises 8 * 8 * 3 = 192 pixel bytes after its 18, but just 22 remain once the data
  // is cut to 40.
  Bytes8 tgaShort = Tga24(8, 8);
  tgaShort.resize(40);
  Bytes8 pngShort = Png(16, 16);
  pngShort.resize(pngShort.size() / 2);
  struct Case {
    const char* name;
    Bytes8 bytes;
    bool logged;
  };
  const std::vector<Case> cases = {
      {"15 bytes", fifteen, false},     {"16 unknown bytes", sixteenJunk, true},
      {"refused bmp", bmpRefused, false}, {"refused dds", ddsRefused, false},
      {"tga cut short", tgaShort, true},  {"png cut short", pngShort, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    provider_->files["f"] = c.bytes;
    platform::LogCapture log;
    Loaded loaded = LoadVia(provider_, "f");
    EXPECT_EQ(loaded.calls, 1);
    EXPECT_FALSE(loaded.texture);
    // Checks both directions: a case marked false must leave the log empty, not merely fail.
    EXPECT_EQ(!log.entries().empty(), c.logged);
  }
  Loaded missing = LoadVia(provider_, "missing");
  EXPECT_EQ(missing.calls, 1);
  EXPECT_FALSE(missing.texture);

  // No provider at all.
  ResourceProvider::provider.reset();
  Loaded none;
  // With no provider argument and the shared one cleared, there is nothing to read from, yet the
  // caller must still hear back once.
  TextureResource::Load("x", [&none](TexturePtr t) {
    ++none.calls;
    none.texture = t;
  });
  EXPECT_EQ(none.calls, 1);
  EXPECT_FALSE(none.texture);
}

TEST_F(TextureResourceTest, EightByEightNeedsAHeaderThatSaysSo) {
  auto eight = TextureResource::LoadImage(Png(8, 8));
  ASSERT_TRUE(eight);
  EXPECT_EQ(eight->width(), 8);
  // An IHDR claiming 16x16 over an 8x8 picture is refused.
  Bytes8 forged = Png(8, 8);
  // PNG stores width in bytes 16 to 19 and height in 20 to 23, high byte first, so these are the
  // low bytes. The chunk's checksum is left as it was, and GetResolution is still expected to
  // report 16.
  forged[19] = 16;
  forged[23] = 16;
  int w = 0, h = 0;
  ASSERT_TRUE(TextureResource::GetResolution(forged, w, h));
  EXPECT_EQ(w, 16);
  // One byte short of the 24 needed to reach the end of the height.
  EXPECT_FALSE(TextureResource::GetResolution(Bytes8(23, 0x89), w, h));
}

TEST_F(TextureResourceTest, JpegResolutionWalksSegments) {
  // A segment length counts its own two bytes but not the marker. The first segment starts at 2
  // with length 16, so the next marker is at 4 + 16 = 20; that one has length 67, which leads to
  // 22 + 67 = 89, where the frame header sits.
  Bytes8 jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
  jpeg.resize(20, 0);
  jpeg.insert(jpeg.end(), {0xFF, 0xDB, 0x00, 67});
  jpeg.resize(89, 0);
  // After the length and the precision byte come height 0x012C = 300 and then width 0x0190 = 400.
  jpeg.insert(jpeg.end(), {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x01, 0x2C, 0x01, 0x90});
  jpeg.resize(120, 0);
  int w = 0, h = 0;
  ASSERT_TRUE(TextureResource::GetResolution(jpeg, w, h));
  EXPECT_EQ(h, 300);
  EXPECT_EQ(w, 400);
  // A length of 0 cannot cover even its own two bytes, so the walk has to give up rather than find
  // the frame header.
  jpeg[4] = jpeg[5] = 0;
  EXPECT_FALSE(TextureResource::GetResolution(jpeg, w, h));
}

TEST_F(TextureResourceTest, BmpIsReadableWithMips) {
  // 2x2 24-bit, rows bottom first, padded to 8 bytes.
  Bytes8 bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
  bmp.resize(54, 0);
  bmp.insert(bmp.end(), {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 10, 20, 30, 0, 0});
  auto t = TextureResource::LoadBmp(bmp);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->format(), platform::TextureFormat::RGBA32);
  EXPECT_EQ(t->mipmapCount(), 2);
  EXPECT_TRUE(t->isReadable());
  const Bytes8 level0(t->data().begin(), t->data().begin() + 16);
  // Stored blue-green-red becomes RGBA with alpha 255, and the rows keep their bottom-first order:
  // the last pixel 10, 20, 30 reads as 30, 20, 10.
  EXPECT_EQ(level0, (Bytes8{0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 30, 20, 10, 255}));
}

// An 8-bit run-length bitmap: a few bytes a row of full runs paint a whole picture.
Bytes8 Rle8Bmp(int w, int h) {
  Bytes8 runs;
  for (int y = 0; y < h; ++y) {
    // A run is a count and a palette index, and a count fits one byte. A row of 16384 takes 64
    // runs of 255 and one of 64, so 130 bytes.
    for (int left = w; left > 0; left -= 255) runs.insert(runs.end(), {std::uint8_t(std::min(left, 255)), 7});
    // The pair 0, 0 ends a row; 0, 1 after the loop ends the bitmap.
    runs.insert(runs.end(), {0, 0});
  }
  runs.insert(runs.end(), {0, 1});
  auto u32 = [](Bytes8& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
  };
  // Pixel data starts after the file header, the info header and 256 palette entries of 4 bytes:
  // 14 + 40 + 1024 = 1078.
  const std::uint32_t offset = 14 + 40 + 256 * 4;
  Bytes8 bmp = {'B', 'M'};
  u32(bmp, offset + std::uint32_t(runs.size()));
  u32(bmp, 0);
  u32(bmp, offset);
  for (std::uint32_t v : {40u, std::uint32_t(w), std::uint32_t(h)}) u32(bmp, v);
  bmp.insert(bmp.end(), {1, 0, 8, 0});
  // The leading 1 selects 8-bit run-length compression, and 256 is the palette size.
  for (std::uint32_t v : {1u, std::uint32_t(runs.size()), 2835u, 2835u, 256u, 0u}) u32(bmp, v);
  // A grey ramp maps index i to colour i, which is why the budget test can expect 7 in the first
  // texture byte.
  for (int i = 0; i < 256; ++i) bmp.insert(bmp.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0});
  bmp.insert(bmp.end(), runs.begin(), runs.end());
  return bmp;
}

// A bitmap's texture keeps a mip chain, a third more than its pixels: the
// budget counts the texture, and the reader's own copies go before it grows.
// Before, a 1 MB file of runs made a 16384x8192 texture of 683 MiB at a peak
// of 1.3 GB, with the upload's copy still to come.
TEST_F(TextureResourceTest, RunLengthBitmapsStayWithinTheDecodeBudget) {
  constexpr std::uint64_t kMiB = 1u << 20;
  struct Case {
    int w, h;
    bool read;
    // For 8192x8192, the RGBA pixels take 256 MiB and the full mip chain about a third more,
    // rounded up to 342; the further 16 is headroom.
    std::uint64_t peakMiB;  // at most
  } cases[] = {
      {16384, 8192, false, kDecodeByteBudget / kMiB + 16},  // the reader's pixels, then refused
      {8192, 8192, true, 256 + 342 + 16},                   // pixels beside the texture's chain
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const Bytes8 bmp = Rle8Bmp(c.w, c.h);
    ASSERT_LT(bmp.size(), 2 * kMiB);
    platform::LogCapture log;
    // Created after the file's bytes are built and read right after LoadBmp, so the span measured
    // is the decode.
    testing::PeakHeap heap;
    TexturePtr t = TextureResource::LoadBmp(bmp);
    const std::uint64_t peak = heap.peakBytes();
    EXPECT_LE(peak, c.peakMiB * kMiB) << (peak / kMiB) << " MiB";
    ASSERT_EQ(t != nullptr, c.read);
    if (t) {
      EXPECT_EQ(t->mipmapCount(), platform::FullMipCount(c.w, c.h));
      EXPECT_EQ(t->data()[0], 7);
      TextureResource::Unload(t);
    } else {
      EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "above the budget"));
    }
  }
}

TEST_F(TextureResourceTest, UnloadLeavesBuiltInsAlone) {
  platform::LogCapture log;
  // Null is accepted quietly, whereas a built-in logs an error. TearDown's count would also show
  // if White had been destroyed.
  TextureResource::Unload(nullptr);
  EXPECT_TRUE(log.entries().empty());
  TextureResource::Unload(platform::Texture::White());
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Tried to destroy built-in texture"));
}

TEST_F(TextureResourceTest, ResourceLoadUsesFirstKeyPart) {
  provider_->files["t.tga"] = Tga24(2, 2);
  // This Load takes no provider argument, so the bytes have to come from the shared one.
  ResourceProvider::provider = provider_;
  TextureResource resource;
  int done = 0;
  resource.Load({"t.tga", "variant"}, [&done] { ++done; });
  EXPECT_EQ(done, 1);
  ASSERT_TRUE(resource.value);
  EXPECT_EQ(resource.value->name, "t.tga");
  resource.Unload();
  EXPECT_FALSE(resource.value);
  // A name that is not found still runs the completion callback, taking done from 1 to 2, and
  // leaves value empty.
  resource.Load({"nothing"}, [&done] { ++done; });
  EXPECT_EQ(done, 2);
  EXPECT_FALSE(resource.value);
  // The static pointer outlives the fixture, so it is cleared to keep this test's files from
  // reaching later ones.
  ResourceProvider::provider.reset();
}

}  // namespace
}  // namespace kestrova::player
