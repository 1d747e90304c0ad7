// PNG and JPEG decoding of pictures whose headers do not match their bytes:
// refused before any pixel buffer exists, and a picture cut short is an error
// rather than one filled out with black.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx/image.h"

namespace platform {
namespace {

// Reads the whole file into memory. A path that can't be opened yields an empty vector, which the
// loop below catches before decoding, so a missing fixture can't pass as a refusal.
std::vector<uint8_t> Fixture(const std::string& path) {
  std::ifstream in(std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/" + path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes its bytes by value, so the caller's copy stays whole for later cuts. `size` must not
// exceed the length, since resize would then pad with zeros.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

Result<Image> Decode(const std::vector<uint8_t>& bytes) {
  return IsJpeg(bytes.data(), bytes.size()) ? DecodeJpeg(bytes.data(), bytes.size())
                                            : DecodePng(bytes.data(), bytes.size());
}

TEST(ImageDecode, HeadersThatTheirBytesCannotFillAreRefusedAtOnce) {
  const std::vector<uint8_t> jpeg = Fixture("platform/red_blue.jpg");
  const std::vector<uint8_t> png = Fixture("platform/compressed.png");
  // The cuts at 286 and 272 are offsets into this exact file; 286 drops its last 7 bytes. A
  // replaced fixture must stop here.
  ASSERT_EQ(jpeg.size(), 293u);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;  // null: decodes
  };
  // The two sizes expect different errors: 16384 squares break a size limit, while 11000 squares
  // are refused because their bytes cannot hold the pixels.
  const std::vector<Case> cases = {
      {"whole JPEG", jpeg, nullptr},
      {"whole PNG", png, nullptr},
      {"JPEG cut inside its pixel data", Cut(jpeg, 286), "JPEG"},
      {"JPEG cut inside its scan header", Cut(jpeg, 272), "JPEG"},
      {"PNG cut inside its pixel data", Cut(png, png.size() - 20), "PNG"},
      {"JPEG claiming 16384x16384", Fixture("content/hostile/jpeg_16384_square.jpg"), "too large"},
      {"JPEG claiming 11000x11000", Fixture("content/hostile/jpeg_11000_square.jpg"), "cannot hold"},
      {"PNG claiming 16384x16384", Fixture("content/hostile/png_16384_square.png"), "budget"},
      {"PNG claiming 11000x11000", Fixture("content/hostile/png_11000_square.png"), "cannot hold"},
      {"1-bit PNG claiming 16384x16384", Fixture("content/hostile/png_1bit_16384_square.png"), "budget"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.name;
    const auto start = std::chrono::steady_clock::now();
    auto image = Decode(c.bytes);
    const auto took = std::chrono::steady_clock::now() - start;
    if (!c.error) {
      ASSERT_TRUE(image.ok()) << c.name << ": " << image.error();
      EXPECT_EQ(image->rgba.size(), size_t(image->width) * image->height * 4) << c.name;
      continue;
    }
    ASSERT_FALSE(image.ok()) << c.name << " decoded as " << image->width << "x" << image->height;
    EXPECT_NE(image.error().find(c.error), std::string::npos) << c.name << ": " << image.error();
    // At four bytes a pixel, 16384x16384 is 1 GiB, so the time limit helps catch a decoder that
    // does the work before refusing.
    EXPECT_LT(took, std::chrono::milliseconds(200)) << c.name << ": refused only after decoding";
  }
}

}  // namespace
}  // namespace platform
