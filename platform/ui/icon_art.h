#pragma once
// IconArt: the app's built-in icons drawn in code as shapes, so no screen
// needs an art file for a mark or a button glyph. Shapes are white (facets in
// lighter and darker greys) times `tint`, with smooth edges from 4x4 samples
// per pixel; the image's own colour tints them further.

#include <memory>

#include "platform/core/color.h"
#include "platform/gfx/sprite.h"

namespace platform {

enum class Icon {
  Continue,    // the "tap to go on" mark: a triangle pointing down
  Gem,         // a cut ruby
  Ticket,      // a ticket with notched ends and a tear line
  Coin,        // a points coin with a star
  Speaker,     // sound on
  SpeakerOff,  // sound off
  Close,       // a cross
  Back,        // an arrow to the left
  Menu,        // three bars
};

class IconArt {
 public:
  // `size` pixels square; the shape keeps a small margin inside.
  static std::shared_ptr<Sprite> Draw(Icon icon, int size = 64, Color tint = Color::White());
  // The shape's brightness at (x, y) in [-1, 1], y up: 0 outside, else (0, 1].
  static float Shade(Icon icon, float x, float y);
};

}  // namespace platform
