#pragma once
// Screen size in pixels (the window's drawable size, or the headless size) and
// the orientation the app asked for.
//
//   Screen::width() / height()          ints
//   Screen::SetSize(w, h)               the window layer (or a test) sets it
//   Screen::orientation / SetOrientation  a portrait <-> landscape change swaps width and height
//   Screen::autorotateTo*               allowed autorotations, recorded for the window layer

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
    orientation_ = ScreenOrientation::Portrait;
    autorotateToPortrait = autorotateToPortraitUpsideDown = true;
    autorotateToLandscapeLeft = autorotateToLandscapeRight = true;
  }

 private:
  static bool IsLandscape(ScreenOrientation o) {
    return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
  }
  static inline int width_ = 1080;
  static inline int height_ = 1920;
  static inline ScreenOrientation orientation_ = ScreenOrientation::Portrait;
};

}  // namespace platform
