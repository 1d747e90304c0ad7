#pragma once
// Clipboard: text copied for the user. With a window open (SDL video
// started) it is the system clipboard; headless it is kept in memory, and
// every text set is recorded so tests can see what was copied.
//
//   Clipboard::SetText("ABC-123");   Clipboard::GetText() == "ABC-123"
//   Clipboard::history()             texts set, oldest first
//   Clipboard::Reset()               empties it (between tests)

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Clipboard {
 public:
  static void SetText(std::string_view text);
  static std::string GetText();
  static bool HasText();

  static const std::vector<std::string>& history();
  static void Reset();
  // Forces the in-memory clipboard even with a window (tests of windowed code).
  static void SetSystemEnabled(bool enabled);
};

}  // namespace platform
