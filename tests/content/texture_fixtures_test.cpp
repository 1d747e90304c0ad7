// Images made by outside tools (PIL, ImageMagick, cwebp, heif-enc) decoded
// through the texture resource and compared with those tools' own reading.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/local_directory_provider.h"
#include "content/texture_resource.h"
#include "platform/core/log.h"
#include "platform/gfx/texture.h"
#include "tests/content/test_util.h"

namespace kestrova::player {
namespace {

namespace fs = std::filesystem;
using platform::TextureFormat;
using Bytes8 = std::vector<std::uint8_t>;

// Runs a Python script once for the suite to fill a scratch folder, then feeds the images found
// there to TextureResource. Where a picture has a sibling .expect file, ReadExpect loads its size,
// tolerance and pixels, Level0Rgba turns the decoded texture into RGBA, and the two are compared,
// after FlipRows where the row orders differ. The other tests cover HEIC, the 8x8 header rule and
// truncated data. The count of live textures must return to its starting value after each test.
struct Expected {
  int width = 0, height = 0, tolerance = 0;
  Bytes8 rgba;  // top row first
};

// Layout: 4 bytes of width, 4 of height, one tolerance byte, then RGBA from byte 9 to the end. The
// sizes are copied in the host's byte order, and the file must hold at least those 9 bytes.
Expected ReadExpect(const fs::path& p) {
  const Bytes8 b = testing::ToBytes(testing::ReadFile(p));
  Expected e;
  std::uint32_t w = 0, h = 0;
  std::memcpy(&w, b.data(), 4);
  std::memcpy(&h, b.data() + 4, 4);
  e.width = static_cast<int>(w);
  e.height = static_cast<int>(h);
  e.tolerance = b[8];
  e.rgba.assign(b.begin() + 9, b.end());
  return e;
}

// Level 0 as RGBA rows in texture order (row 0 first).
Bytes8 Level0Rgba(const platform::Texture2D& t) {
  const int w = t.width(), h = t.height();
  Bytes8 out(static_cast<std::size_t>(w) * h * 4);
  const std::uint8_t* d = t.data().data();
  // Block-compressed formats go through the platform decoders for the whole image; the plain ones
  // are copied pixel by pixel below, with BGRA swapping bytes 0 and 2 and RGB24 gaining an alpha
  // of 255.
  switch (t.format()) {
    case TextureFormat::DXT1: platform::DecodeDxt1(d, w, h, out.data()); break;
    case TextureFormat::DXT5: platform::DecodeDxt5(d, w, h, out.data()); break;
    default:
      for (std::size_t i = 0; i < out.size() / 4; ++i) {
        std::uint8_t* o = &out[i * 4];
        switch (t.format()) {
          case TextureFormat::RGB24: o[0] = d[i * 3], o[1] = d[i * 3 + 1], o[2] = d[i * 3 + 2], o[3] = 255; break;
          case TextureFormat::RGBA32: std::memcpy(o, d + i * 4, 4); break;
          case TextureFormat::BGRA32: o[0] = d[i * 4 + 2], o[1] = d[i * 4 + 1], o[2] = d[i * 4], o[3] = d[i * 4 + 3]; break;
          default: ADD_FAILURE() << "no reader for " << platform::TextureFormatName(t.format()); return out;
        }
      }
  }
  return out;
}

Bytes8 FlipRows(const Bytes8& rgba, int w, int h) {
  Bytes8 out(rgba.size());
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  // Output row 0 comes from input row h - 1, so with h = 3 the rows 0, 1, 2 are read as 2, 1, 0.
  for (int y = 0; y < h; ++y) std::memcpy(&out[y * row], &rgba[(h - 1 - y) * row], row);
  return out;
}

// Signal-to-noise ratio in decibels over red, green and blue; alpha is skipped. Identical colours
// would divide by zero, so they score a fixed 99. A mean squared error of about 20.6 gives 35 dB.
double Psnr(const Bytes8& a, const Bytes8& b) {
  double se = 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i % 4 == 3) continue;
    const double d = double(a[i]) - double(b[i]);
    se += d * d;
    ++n;
  }
  return se == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / (se / double(n)));
}

class TextureFixturesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<testing::ScratchDir>("image_fixtures");
    const std::string script = std::string(KESTROVA_SOURCE_DIR) + "/tests/content/make_image_fixtures.py";
    made_ = testing::RunPython(script, {dir_->str()}) == 0;
  }
  static void TearDownTestSuite() { dir_.reset(); }
  void SetUp() override {
    ASSERT_TRUE(made_) << "fixture script failed";
    (void)platform::Texture::White();
    (void)platform::Texture::Black();
    (void)platform::Texture::ClearTexture();
    // Taken after the built-in textures have been asked for, so that creating them during a test
    // does not count as a leak.
    live_ = platform::Texture::LiveCount();
  }
  void TearDown() override { EXPECT_EQ(platform::Texture::LiveCount(), live_) << "textures leaked"; }

  static std::vector<fs::path> Fixtures() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir_->path())) {
      const std::string ext = entry.path().extension().string();
      // The .expect files and the PNG and JPEG fixtures stay out of this list; the latter are
      // loaded by name in the 8x8 test.
      if (ext == ".tga" || ext == ".bmp" || ext == ".dds" || ext == ".ktx" || ext == ".webp" || ext == ".heic") {
        files.push_back(entry.path());
      }
    }
    // Directory iteration has no defined order; sorting keeps runs and their failure traces
    // comparable.
    std::sort(files.begin(), files.end());
    return files;
  }

  static inline std::unique_ptr<testing::ScratchDir> dir_;
  static inline bool made_ = false;
  int live_ = 0;
};

TEST_F(TextureFixturesTest, DecodesWhatTheToolsWrote) {
  int checked = 0;
  for (const fs::path& file : Fixtures()) {
    fs::path expectPath = file;
    expectPath.replace_extension(".expect");
    // A picture without recorded pixels is passed over here, but the cut-short test still uses it.
    if (!fs::exists(expectPath)) continue;
    const std::string name = file.filename().string();
    SCOPED_TRACE(name);
    const Expected e = ReadExpect(expectPath);
    platform::LogCapture log;
    TexturePtr t = TextureResource::Decode(testing::ToBytes(testing::ReadFile(file)), name);
    ASSERT_TRUE(t) << (log.entries().empty() ? "" : log.entries().back().text);
    EXPECT_EQ(t->name, name);
    ASSERT_EQ(t->width(), e.width);
    ASSERT_EQ(t->height(), e.height);
    // A file with "mips" in its name must arrive with the full chain down to 1x1, not just level
    // 0.
    if (name.find("mips") != std::string::npos) {
      EXPECT_EQ(t->mipmapCount(), platform::FullMipCount(e.width, e.height));
    }
    // DDS and KTX keep the stored row order; the others turn rows bottom first.
    const bool stored = file.extension() == ".dds" || file.extension() == ".ktx";
    Bytes8 got = Level0Rgba(*t);
    if (!stored) got = FlipRows(got, e.width, e.height);
    ASSERT_EQ(got.size(), e.rgba.size());
    // A tolerance of 255 would accept any byte, so it serves as a marker for comparing by PSNR
    // instead. Other values bound the worst difference of a single byte, alpha included.
    if (e.tolerance == 255) {
      EXPECT_GE(Psnr(got, e.rgba), 35.0);
    } else {
      int worst = 0;
      for (std::size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(int(got[i]) - int(e.rgba[i])));
      EXPECT_LE(worst, e.tolerance);
    }
    ++checked;
  }
  // Guards against passing with nothing compared, since an empty folder or absent .expect files
  // would just skip the loop body.
  EXPECT_GE(checked, 20);
}

TEST_F(TextureFixturesTest, HeicIsLoggedAndRefused) {
  platform::LogCapture log;
  TexturePtr t = TextureResource::Decode(testing::ToBytes(testing::ReadFile(dir_->path() / "heic_photo.heic")), "p");
  EXPECT_FALSE(t);
  EXPECT_EQ(log.Count("HEIC is not supported on this platform"), 1u);
}

// Real 8x8 files read from a folder: kept when the header's size agrees, else
// one callback with nothing and a log line naming the file.
TEST_F(TextureFixturesTest, EightByEightKeptOnlyWhenTheHeaderAgrees) {
  auto provider = std::make_shared<LocalDirectoryProvider>(dir_->str());
  struct Case {
    const char* file;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"eight.png", true}, {"eight.jpg", true}, {"eight_progressive.jpg", true}, {"eight_fill.jpg", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    platform::LogCapture log;
    int calls = 0;
    TexturePtr texture;
    // The callback writes to locals by reference, and they are checked straight after the call, so
    // Load has to finish before it returns with this provider.
    TextureResource::Load(c.file, [&](TexturePtr t) {
      ++calls;
      texture = std::move(t);
    }, provider);
    EXPECT_EQ(calls, 1);
    if (c.shown) {
      ASSERT_TRUE(texture) << (log.entries().empty() ? "" : log.entries().back().text);
      EXPECT_EQ(texture->width(), 8);
      EXPECT_EQ(texture->name, c.file);
      EXPECT_TRUE(log.entries().empty());
    } else {
      EXPECT_FALSE(texture);
      // Here the pixels decode to 8x8 but no size could be confirmed from the header, so the
      // picture is dropped and the log says why.
      EXPECT_EQ(log.Count(std::string("Texture ") + c.file + ": decoded as 8x8, but no PNG or JPEG header says so"), 1u);
    }
  }
}

TEST_F(TextureFixturesTest, FilesCutShortGiveNothing) {
  for (const fs::path& file : Fixtures()) {
    const Bytes8 whole = testing::ToBytes(testing::ReadFile(file));
    // Cuts fall inside or just after the header, at a third and at two thirds: a 300-byte file is
    // tried at 16, 100 and 200 bytes. The file must be at least 16 bytes long for the first slice
    // to be valid.
    for (std::size_t cut : {std::size_t{16}, whole.size() / 3, whole.size() * 2 / 3}) {
      SCOPED_TRACE(file.filename().string() + " cut at " + std::to_string(cut));
      platform::LogCapture log;
      EXPECT_FALSE(TextureResource::Decode(Bytes8(whole.begin(), whole.begin() + cut), "cut"));
    }
  }
}

}  // namespace
}  // namespace kestrova::player
