#pragma once
// JackpotArt: the machine's pictures drawn in code, so the app needs no art
// files for it: one symbol per icon the server's results may name, the soft
// round glow that turns behind a win, and the chest the win comes out of.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/gfx/texture.h"

namespace kestrova::player::lisquet {

class JackpotArt {
 public:
  // The icons in the order their symbols come.
  static const std::vector<std::string>& IconNames();
  // One symbol texture per icon name, `size` pixels square, named after its icon.
  static std::vector<std::shared_ptr<platform::Texture>> Symbols(int size = 128);
  // White, opaque in the middle and fading to nothing at the rim, with faint
  // rays so its turn shows; the machine tints it.
  static std::shared_ptr<platform::Texture2D> Glow(int size = 256);
  // A wooden chest with gold bands and lock, shut or with its lid up and gold
  // inside; clear around it. Named "ChestClosed" / "ChestOpened".
  static std::shared_ptr<platform::Texture> Chest(bool open, platform::Color wood, int size = 128);
};

}  // namespace kestrova::player::lisquet
