#pragma once
// Screen size in pixels (the window's drawable size, or the headless size) and
// the orientation the app asked for.
//
//   Screen::width() / height()          ints
//   Screen::SetSize(w, h)               the window layer (or a test) sets it
//   Screen::orientation / SetOrientation  a portrait <-> landscape change swaps width and height
//   Screen::autorotateTo*               allowed autorotations, recorded for the window layer
//   Screen::SetWindowArea(x, y, w, h)   where the screen sits in a larger window (top-left
//                                       offset, window size): the window layer letterboxes

#include <cstdint>

namespace platform {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  static void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
  }

  // A window of another shape shows the screen centred with bars; pointer
  // positions in window pixels (top-left origin) map through this.
  static void SetWindowArea(int offsetX, int offsetY, int windowWidth, int windowHeight) {
    windowOffsetX_ = offsetX;
    windowOffsetY_ = offsetY;
    windowWidth_ = windowWidth;
    windowHeight_ = windowHeight;
  }
  static int windowOffsetX() { return windowOffsetX_; }
  static int windowOffsetY() { return windowOffsetY_; }
  // The window's size; the screen's own when no window area is set.
  static int windowWidth() { return windowWidth_ > 0 ? windowWidth_ : width_; }
  static int windowHeight() { return windowHeight_ > 0 ? windowHeight_ : height_; }

  // Counts the times the window system asked for the window's pixels again
  // (it was uncovered): a frame left undrawn must still be shown then.
  static uint64_t exposures() { return exposures_; }
  static void NoteExposed() { ++exposures_; }

  static ScreenOrientation orientation() { return orientation_; }
  static void SetOrientation(ScreenOrientation o) {
    const bool wasLandscape = IsLandscape(orientation_), landscape = IsLandscape(o);
    if (o != ScreenOrientation::AutoRotation && orientation_ != ScreenOrientation::AutoRotation &&
        wasLandscape != landscape) {
      SetSize(height_, width_);
    }
    orientation_ = o;
  }

  static inline bool autorotateToPortrait = true;
  static inline bool autorotateToPortraitUpsideDown = true;
  static inline bool autorotateToLandscapeLeft = true;
  static inline bool autorotateToLandscapeRight = true;

  static void Reset() {
    SetSize(1080, 1920);
    SetWindowArea(0, 0, 0, 0);
    orientation_ = ScreenOrientation::Portrait;
    autorotateToPortrait = autorotateToPortraitUpsideDown = true;
    autorotateToLandscapeLeft = autorotateToLandscapeRight = true;
  }

 private:
  static bool IsLandscape(ScreenOrientation o) {
    return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
  }
  static inline uint64_t exposures_ = 0;
  static inline int width_ = 1080;
  static inline int height_ = 1920;
  static inline int windowOffsetX_ = 0;
  static inline int windowOffsetY_ = 0;
  static inline int windowWidth_ = 0;
  static inline int windowHeight_ = 0;
  static inline ScreenOrientation orientation_ = ScreenOrientation::Portrait;
};

}  // namespace platform
