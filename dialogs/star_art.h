#pragma once
// StarArt: the review dialog's stars drawn in code, so the dialog needs no art
// files: a five-pointed star as an outline (unlit) and filled (lit), white so
// the image's colour tints them.

#include <memory>

#include "platform/gfx/sprite.h"

namespace kestrova::player::ui {

class StarArt {
 public:
  // `size` pixels square, the star's points touching the edges.
  static std::shared_ptr<platform::Sprite> Outline(int size = 128);
  static std::shared_ptr<platform::Sprite> Filled(int size = 128);
};

}  // namespace kestrova::player::ui
