// JPEG decoding through libjpeg; its fatal errors come back by longjmp, so
// nothing with a destructor lives across the setjmp.

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include <fmt/format.h>

#include "platform/gfx/image.h"

namespace platform {
namespace {

struct JpegError {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool pixelsPending = true;
};

void OnJpegError(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings that the data ran out before the last pixel row: libjpeg would go
// on with grey or black blocks, so they end the decode instead. A file cut
// short only after its pixels (no end marker) still reads.
void OnJpegMessage(j_common_ptr info, int level) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  const int code = info->err->msg_code;
  if (level < 0 && err->pixelsPending && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) OnJpegError(info);
}

// A Huffman-coded block costs at least one bit, so a byte can hold at most 512
// pixels of a one-component picture; a header claiming more than that is forged.
constexpr uint64_t kMaxPixelsPerByte = 512;

// Fills `image` (rows bottom first); returns false with `message` set.
bool DecodeInto(const uint8_t* data, size_t size, Image& image, char* message) {
  jpeg_decompress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnJpegError;
  err.base.emit_message = OnJpegMessage;
  if (setjmp(err.jump)) {
    std::memcpy(message, err.message, sizeof err.message);
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_RGBA;
  {
    const uint64_t pixels = uint64_t{info.image_width} * info.image_height;
    if (info.image_width > kImageMaxSide || info.image_height > kImageMaxSide || pixels * 4 > kImageByteBudget) {
      std::snprintf(message, JMSG_LENGTH_MAX, "JPEG image %ux%u is too large", info.image_width, info.image_height);
      jpeg_destroy_decompress(&info);
      return false;
    }
    if (pixels > uint64_t{size} * kMaxPixelsPerByte) {
      std::snprintf(message, JMSG_LENGTH_MAX, "%zu bytes cannot hold a %ux%u JPEG image", size, info.image_width,
                    info.image_height);
      jpeg_destroy_decompress(&info);
      return false;
    }
  }
  // Progressive pictures keep every coefficient: the same budget bounds them.
  info.mem->max_memory_to_use = static_cast<long>(kImageByteBudget);
  jpeg_start_decompress(&info);
  image.width = static_cast<int>(info.output_width);
  image.height = static_cast<int>(info.output_height);
  image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  const size_t stride = static_cast<size_t>(image.width) * 4;
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &image.rgba[static_cast<size_t>(image.height - 1 - static_cast<int>(info.output_scanline)) * stride];
    jpeg_read_scanlines(&info, &row, 1);
  }
  err.pixelsPending = false;
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool IsJpeg(const uint8_t* data, size_t size) { return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF; }

Result<Image> DecodeJpeg(const uint8_t* data, size_t size) {
  if (!IsJpeg(data, size)) return Result<Image>::Fail("Not a JPEG image");
  Image image;
  char message[JMSG_LENGTH_MAX] = {};
  if (!DecodeInto(data, size, image, message)) {
    return Result<Image>::Fail(fmt::format("Bad JPEG image: {}", message));
  }
  return image;
}

}  // namespace platform
