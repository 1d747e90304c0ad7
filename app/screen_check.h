#pragma once
// ScreenCheck: what a reader would call broken on the screen as it stands,
// looked for over every enabled canvas:
//   - a drawn text that is a key of the text table or shaped like one
//     (capitals and digits with an underscore)
//   - a text cut by its rect, by a clip or by the screen's edge
//   - a tappable control partly off the screen, or covered by a widget of
//     another canvas (a full-screen panel or a dialog's backdrop over it is
//     meant to take its taps)
//   - a dialog's panel showing through the backdrop of a dialog above it
//   - something of a higher canvas drawn over a dialog's backdrop
// Each problem names the screen, the widget's path and what is wrong.

#include <string>
#include <vector>

namespace kestrova::player {

std::vector<std::string> CheckScreen(const std::string& screen);

// Capitals and digits with at least one underscore: how a text key looks.
bool KeyShaped(const std::string& text);

}  // namespace kestrova::player
