// JPEG decoding through libjpeg; its fatal errors come back by longjmp, so
// nothing with a destructor lives across the setjmp.

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include <fmt/format.h>

#include "platform/gfx/image.h"

namespace platform {
namespace {

struct JpegError {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

void OnJpegMessage(j_common_ptr) {}

// Fills rows top first into `out` (already sized); returns false with `message` set.
bool DecodeInto(const uint8_t* data, size_t size, std::vector<uint8_t>& out, int& width, int& height,
                char* message) {
  jpeg_decompress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnJpegError;
  err.base.output_message = OnJpegMessage;
  if (setjmp(err.jump)) {
    std::memcpy(message, err.message, sizeof err.message);
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_RGBA;
  if (info.image_width > 16384 || info.image_height > 16384) {
    std::snprintf(message, JMSG_LENGTH_MAX, "JPEG image %ux%u is too large", info.image_width, info.image_height);
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  out.resize(static_cast<size_t>(width) * height * 4);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &out[static_cast<size_t>(info.output_scanline) * width * 4];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool IsJpeg(const uint8_t* data, size_t size) { return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF; }

Result<Image> DecodeJpeg(const uint8_t* data, size_t size) {
  if (!IsJpeg(data, size)) return Result<Image>::Fail("Not a JPEG image");
  std::vector<uint8_t> rows;
  int width = 0, height = 0;
  char message[JMSG_LENGTH_MAX] = {};
  if (!DecodeInto(data, size, rows, width, height, message)) {
    return Result<Image>::Fail(fmt::format("Bad JPEG image: {}", message));
  }
  Image image(width, height);
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    std::memcpy(&image.rgba[static_cast<size_t>(height - 1 - y) * stride], &rows[static_cast<size_t>(y) * stride], stride);
  }
  return image;
}

}  // namespace platform
