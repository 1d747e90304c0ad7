/*
 * Turns a canvas's pixel size into one scale factor according to the chosen mode and hands it to
 * the canvas, falling back to 1 when the sizes, dpi or factor it needs are not positive.
 */
#include "platform/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/canvas.h"

namespace platform {

float CanvasScaler::ComputeScaleFactor(glm::vec2 pixels) const {
  switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize: return scaleFactor > 0.0f ? scaleFactor : 1.0f;
    case ScaleMode::ScaleWithScreenSize: {
      if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || pixels.x <= 0.0f || pixels.y <= 0.0f)
        return 1.0f;
      if (keepReferenceOnScreen) return std::min(pixels.x / referenceResolution.x, pixels.y / referenceResolution.y);
      const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
      // Blending the logarithms treats doubling and halving alike: 1600x600 against 800x600 gives
      // logW 1 and logH 0, so a match of 0.5 yields 2^0.5, about 1.41.
      const float logW = std::log2(pixels.x / referenceResolution.x);
      const float logH = std::log2(pixels.y / referenceResolution.y);
      return std::exp2(logW + (logH - logW) * match);
    }
    case ScaleMode::ConstantPhysicalSize: {
      const float dpi = screenDpi > 0.0f ? screenDpi : fallbackScreenDPI;
      return defaultSpriteDPI > 0.0f && dpi > 0.0f ? dpi / defaultSpriteDPI : 1.0f;
    }
  }
  return 1.0f;
}

void CanvasScaler::Apply(Canvas& canvas) const {
  canvas.SetScaleFactor(ComputeScaleFactor(glm::vec2(canvas.pixelSize())));
}

}  // namespace platform
