#pragma once
// Golden-image checks for headless runs: step a World, read the screen back,
// compare with a committed PNG within a tolerance. A missing PNG (or
// KESTROVA_UPDATE_GOLDEN=1 in the environment) writes the picture for review.

#include <string>

#include "platform/gfx/image.h"
#include "platform/core/result.h"

namespace platform {

class World;

// Steps the world `frames` times and reads back the whole screen of the current device.
Image CaptureFrames(World& world, int frames);

struct GoldenOptions {
  int tolerance = 2;          // per channel
  size_t allowedPixels = 0;   // pixels allowed beyond the tolerance
};

// Ok when the image matches. On a mismatch the actual picture is written
// beside the temporary directory's copy and the error names both files.
Status MatchGolden(const Image& actual, const std::string& pngPath, GoldenOptions options = {});

}  // namespace platform
