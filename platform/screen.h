#pragma once
// Screen size in pixels (the window's drawable size, or the headless size).
//
//   Screen::width() / height()   ints
//   Screen::SetSize(w, h)        the window layer (or a test) sets it

namespace platform {

class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  static void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
  }

 private:
  static inline int width_ = 1080;
  static inline int height_ = 1920;
};

}  // namespace platform
