#pragma once
// The font screen goldens are drawn with: Debian 12's Noto Sans with the Droid
// fallback for Japanese, loaded by path so the pictures do not depend on the
// machine's fontconfig setup. Layout-logic tests keep platform::FixedFont.

#include <memory>

#include "platform/text/system_font.h"

namespace kestrova::test_support {

// Null when the font packages are missing (scripts/install-deps installs them).
inline std::shared_ptr<platform::Font> GoldenFont() {
  platform::FontFiles files;
  files.regular = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
  files.bold = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf";
  files.italic = "/usr/share/fonts/truetype/noto/NotoSans-Italic.ttf";
  files.boldItalic = "/usr/share/fonts/truetype/noto/NotoSans-BoldItalic.ttf";
  files.fallbacks = {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"};
  auto font = platform::SystemFont::FromFiles(files);
  if (!font) return nullptr;
  return *font;
}

}  // namespace kestrova::test_support
