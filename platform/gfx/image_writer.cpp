/*
 * Encodes and decodes PNG through libspng, and compares two images pixel by pixel. Image keeps its
 * bottom row first while PNG stores the top row first, so rows are flipped once on each way
 * through. Decoding checks the header's size against fixed limits and against the file's length
 * before it reserves pixels. Failures come back as Status or Result messages.
 */
#include <spng.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include <fmt/format.h>

#include "platform/gfx/image.h"

namespace platform {
namespace {

// Frees the context on every return path, including the early error ones.
struct SpngDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using SpngPtr = std::unique_ptr<spng_ctx, SpngDeleter>;

// Works on a copy because the image is const. It relies on rgba holding exactly width * height * 4
// bytes, which EncodePng checks first.
std::vector<uint8_t> FlipRows(const Image& image) {
  std::vector<uint8_t> out(image.rgba.size());
  const size_t stride = static_cast<size_t>(image.width) * 4;
  for (int y = 0; y < image.height; ++y) {
    std::copy_n(&image.rgba[static_cast<size_t>(y) * stride], stride,
                &out[static_cast<size_t>(image.height - 1 - y) * stride]);
  }
  return out;
}

// Deflate's output is at most about 1032 times its input.
constexpr uint64_t kDeflateMaxRatio = 1040;

}  // namespace

void FlipRowsInPlace(std::span<uint8_t> pixels, size_t rowBytes) {
  const size_t rows = rowBytes > 0 ? pixels.size() / rowBytes : 0;
  if (rows < 2) return;
  // Swaps from both ends towards the middle. With 5 rows it swaps 0 with 4 and 1 with 3, and row 2
  // stays in place.
  for (size_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(top * rowBytes),
                     pixels.begin() + static_cast<std::ptrdiff_t>((top + 1) * rowBytes),
                     pixels.begin() + static_cast<std::ptrdiff_t>(bottom * rowBytes));
  }
}

Result<std::vector<uint8_t>> EncodePng(const Image& image) {
  if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
    return Result<std::vector<uint8_t>>::Fail("Cannot encode an empty or malformed image as PNG");
  }
  SpngPtr ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  // Makes libspng collect the output in its own memory, fetched below with spng_get_png_buffer.
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = static_cast<uint32_t>(image.width);
  ihdr.height = static_cast<uint32_t>(image.height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  spng_set_ihdr(ctx.get(), &ihdr);
  std::vector<uint8_t> rows = FlipRows(image);
  int err = spng_encode_image(ctx.get(), rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  if (err != 0) {
    return Result<std::vector<uint8_t>>::Fail(fmt::format("PNG encoding failed: {}", spng_strerror(err)));
  }
  size_t size = 0;
  void* buffer = spng_get_png_buffer(ctx.get(), &size, &err);
  if (buffer == nullptr) {
    return Result<std::vector<uint8_t>>::Fail(fmt::format("PNG encoding failed: {}", spng_strerror(err)));
  }
  // The buffer now belongs to the caller and was allocated with malloc, so it is copied out and
  // released with free.
  std::vector<uint8_t> out(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  std::free(buffer);
  return out;
}

Status SavePng(const std::string& path, const Image& image) {
  auto png = EncodePng(image);
  if (!png) return Status::Fail(png.error());
  // Written aside and renamed, so a failed save never leaves a truncated file behind.
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    out.flush();
    // One check covers a failed open, write or flush, because a stream that has failed stays
    // failed. The flush before it brings out errors that buffering would hide.
    if (!out) {
      std::remove(temp.c_str());
      return Status::Fail(fmt::format("Cannot write PNG file {}", path));
    }
  }
  // The stream's scope has ended by now, so the temporary file is closed before it takes the final
  // name.
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return Status::Fail(fmt::format("Cannot write PNG file {}", path));
  }
  return Status::Ok();
}

Result<Image> DecodePng(const uint8_t* data, size_t size) {
  SpngPtr ctx(spng_ctx_new(0));
  // Headers with a side above the limit are refused by libspng itself, which also keeps the 64-bit
  // size product below from overflowing.
  spng_set_image_limits(ctx.get(), kImageMaxSide, kImageMaxSide);
  spng_set_chunk_limits(ctx.get(), 1 << 24, 1 << 26);
  // Chunks with a wrong checksum are used rather than rejected, critical and ancillary ones alike.
  spng_set_crc_action(ctx.get(), SPNG_CRC_USE, SPNG_CRC_USE);
  if (int err = spng_set_png_buffer(ctx.get(), data, size); err != 0) {
    return Result<Image>::Fail(fmt::format("Not a PNG image: {}", spng_strerror(err)));
  }
  spng_ihdr ihdr{};
  if (int err = spng_get_ihdr(ctx.get(), &ihdr); err != 0) {
    return Result<Image>::Fail(fmt::format("Not a PNG image: {}", spng_strerror(err)));
  }
  // Checked before any pixel buffer exists: the budget, and whether the file
  // could hold that many pixels at deflate's best ratio.
  const uint64_t outBytes = uint64_t{ihdr.width} * ihdr.height * 4;
  // Both sides can pass their own limit and still fail together: 16384x16384 needs 1 GiB, twice
  // the budget, while 16384x8192 just fits.
  if (outBytes > kImageByteBudget) {
    return Result<Image>::Fail(fmt::format("PNG image {}x{} needs {} bytes, above the budget of {}", ihdr.width,
                                           ihdr.height, outBytes, kImageByteBudget));
  }
  // Greyscale and palette pictures keep 1, as both store one sample per pixel.
  int channels = 1;
  switch (ihdr.color_type) {
    case SPNG_COLOR_TYPE_TRUECOLOR: channels = 3; break;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: channels = 2; break;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: channels = 4; break;
    default: break;
  }
  // Rounds bits up to whole bytes, and the next line adds one filter byte per row. A palette
  // picture 10 pixels wide at 1 bit takes 2 bytes, so 3 with the filter byte.
  const uint64_t rowBytes = (uint64_t{ihdr.width} * channels * ihdr.bit_depth + 7) / 8;
  const uint64_t filtered = uint64_t{ihdr.height} * (1 + rowBytes);
  // A 1000-byte file may claim at most 1,040,000 filtered bytes. The bound is loose, since size
  // counts the whole file and not just its compressed data.
  if (filtered > uint64_t{size} * kDeflateMaxRatio) {
    return Result<Image>::Fail(fmt::format("Bad PNG image: {} bytes cannot hold {}x{} pixels", size, ihdr.width,
                                           ihdr.height));
  }
  size_t outSize = 0;
  if (int err = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &outSize); err != 0) {
    return Result<Image>::Fail(fmt::format("Bad PNG image: {}", spng_strerror(err)));
  }
  if (outSize != outBytes) return Result<Image>::Fail("Bad PNG image: unexpected size");
  Image image;
  image.width = static_cast<int>(ihdr.width);
  image.height = static_cast<int>(ihdr.height);
  image.rgba.resize(outSize);
  // SPNG_DECODE_TRNS applies the file's transparency chunk, so pictures without an alpha channel
  // can still come out with transparent pixels.
  if (int err = spng_decode_image(ctx.get(), image.rgba.data(), image.rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
      err != 0) {
    return Result<Image>::Fail(fmt::format("Bad PNG image: {}", spng_strerror(err)));
  }
  // The decoder wrote the top row first; this restores the order Image promises.
  FlipRowsInPlace(image.rgba, static_cast<size_t>(image.width) * 4);
  return image;
}

Result<Image> LoadPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Result<Image>::Fail(fmt::format("Cannot open PNG file {}", path));
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodePng(bytes.data(), bytes.size());
}

// Images of different size return at once with both counts at 0, so callers must look at sameSize
// before trusting them.
ImageDiff CompareImages(const Image& a, const Image& b, int tolerance) {
  ImageDiff diff;
  diff.sameSize = a.width == b.width && a.height == b.height && a.rgba.size() == b.rgba.size();
  if (!diff.sameSize) return diff;
  for (size_t i = 0; i < a.rgba.size(); i += 4) {
    int worst = 0;
    for (size_t c = 0; c < 4; ++c) {
      worst = std::max(worst, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
    }
    diff.maxChannelDelta = std::max(diff.maxChannelDelta, worst);
    // Counts a pixel once, by its worst channel, and only above the tolerance. With tolerance 2,
    // channel differences of 0, 2, 1, 0 pass, while 0, 3, 3, 0 add one.
    if (worst > tolerance) ++diff.pixelsOver;
  }
  return diff;
}

}  // namespace platform
