#pragma once
// Plays one chapter through the real in-game UI (text box, choice list,
// backlog, dialogs) on a GL device. Headless, it writes a PNG of the screen
// at every tap into a folder: the first text mid-reveal and every complete
// text, each choice list (with the backlog opened at its end before the first
// choice is taken), popups and the chapter-end dialog; with a scene file, the
// chapter's 2D scene plays under the UI. In a window the reader
// taps with the mouse, Space or Enter, and picks choices by clicking them.

#include <functional>
#include <memory>
#include <string>

#include "platform/text/font.h"
#include "tools/read_chapter/chapter_reader.h"

namespace kestrova::tools {

struct RenderOptions {
  std::string dir;        // PNGs go here (headless)
  bool window = false;    // show it in a window instead
  bool japanese = false;  // the Japanese layout
  int width = 720;
  int height = 1280;
  std::string scene;  // the chapter's 2D scene file in the content, staged under the UI; empty: none
  int every = 0;      // headless, also a PNG every this many frames; 0: at taps only
  std::shared_ptr<platform::Font> font;  // null: the default font
  // Steps each frame of the chapter (those stepped to lay out a popup, the
  // backlog or the end dialog too); null: the root's Step. Benchmarks time the frames through it.
  std::function<void(platform::World& world)> stepFrame;
};

// 0 at the chapter's end; 1 when the chapter cannot be read or no GL device
// (or window) can be made; 2 when it stalls.
int RenderChapter(const ReaderOptions& options, const RenderOptions& render,
                  const std::function<void(const std::string&)>& print,
                  const std::function<void(const std::string&)>& error);

}  // namespace kestrova::tools
