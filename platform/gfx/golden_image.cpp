/*
 * Steps a world and reads its screen back, then holds that picture against a reference PNG on
 * disk. A run either compares with the reference or writes it, and a mismatch leaves the actual
 * picture in the temporary directory for inspection.
 */
#include "platform/gfx/golden_image.h"

#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "platform/gfx/graphics_device.h"
#include "platform/core/world.h"

namespace platform {

Image CaptureFrames(World& world, int frames) {
  for (int i = 0; i < frames; ++i) world.Step();
  GraphicsDevice* device = GraphicsDevice::Current();
  if (!device) return {};
  // The last step may leave an offscreen target bound, and ReadTarget reads whatever is bound at
  // its size. The screen stays bound afterwards.
  device->SetRenderTarget(nullptr);
  return device->ReadTarget();
}

Status MatchGolden(const Image& actual, const std::string& pngPath, GoldenOptions options) {
  namespace fs = std::filesystem;
  const char* update = std::getenv("KESTROVA_UPDATE_GOLDEN");
  const bool rewrite = update && std::string(update) == "1";
  std::error_code ec;
  // A missing reference is written but still reported as a failure, so a first run cannot pass
  // unnoticed; only an explicit rewrite returns Ok here.
  if (rewrite || !fs::exists(pngPath, ec)) {
    fs::create_directories(fs::path(pngPath).parent_path(), ec);
    if (Status s = SavePng(pngPath, actual); !s) return s;
    if (rewrite) return Status::Ok();
    return Status::Fail(fmt::format("Golden image {} was missing; wrote it for review", pngPath));
  }
  auto expected = LoadPng(pngPath);
  if (!expected) return Status::Fail(expected.error());
  const ImageDiff diff = CompareImages(actual, *expected, options.tolerance);
  // CompareImages leaves pixelsOver at 0 when sizes differ, so the count alone would let a
  // wrong-sized picture match.
  if (diff.sameSize && diff.pixelsOver <= options.allowedPixels) return Status::Ok();
  const fs::path out = fs::temp_directory_path(ec) / "kestrova-golden" /
                       (fs::path(pngPath).stem().string() + ".actual.png");
  fs::create_directories(out.parent_path(), ec);
  (void)SavePng(out.string(), actual);
  if (!diff.sameSize) {
    return Status::Fail(fmt::format("Image is {}x{}, golden {} is {}x{}; actual written to {}", actual.width,
                                    actual.height, pngPath, expected->width, expected->height, out.string()));
  }
  return Status::Fail(fmt::format("{} pixels differ from {} by more than {} (largest {}); actual written to {}",
                                  diff.pixelsOver, pngPath, options.tolerance, diff.maxChannelDelta, out.string()));
}

}  // namespace platform
