#pragma once
// CanvasScaler: sets its canvas's scale factor each layout pass.
//
//   ConstantPixelSize     scaleFactor as given
//   ScaleWithScreenSize   screen size against referenceResolution; matchWidthOrHeight
//                         0 follows the width, 1 the height, between blends them
//                         logarithmically; keepReferenceOnScreen instead takes
//                         the smaller of the two, so the whole reference shows
//   ConstantPhysicalSize  screen dpi (fallbackScreenDPI when unknown) over
//                         defaultSpriteDPI

#include <glm/vec2.hpp>

#include "platform/core/behaviour.h"

namespace platform {

class Canvas;

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };

class CanvasScaler : public Behaviour {
 public:
  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1.0f;
  glm::vec2 referenceResolution{800.0f, 600.0f};
  float matchWidthOrHeight = 0.0f;
  bool keepReferenceOnScreen = false;
  float fallbackScreenDPI = 96.0f;
  float defaultSpriteDPI = 96.0f;
  // The screen's dots per inch; 0 = unknown.
  static inline float screenDpi = 0.0f;

  // The factor for a canvas covering `pixels`.
  float ComputeScaleFactor(glm::vec2 pixels) const;
  // Sets the canvas's factor now.
  void Apply(Canvas& canvas) const;
};

}  // namespace platform
