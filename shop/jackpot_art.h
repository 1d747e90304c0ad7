#pragma once
// JackpotArt: the machine's pictures drawn in code, so the app needs no art
// files for it: one symbol per icon the server's results may name, and the
// soft round glow that turns behind a win.

#include <memory>
#include <string>
#include <vector>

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
};

}  // namespace kestrova::player::lisquet
