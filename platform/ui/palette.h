#pragma once
// The app's default colours in one place. Every built-in layout takes its
// colours from here, so the loading screen, menus, shop, dialogs, the in-game
// UI and the drawn icons share one evening-cafe palette: plum night surfaces,
// warm paper plates, a rose accent and gold highlights.

#include "platform/core/color.h"

namespace platform::palette {

constexpr Color Rgb(int r, int g, int b, float a = 1.0f) {
  return Color(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, a);
}
constexpr Color WithAlpha(Color c, float a) { return Color(c.r, c.g, c.b, a); }

// Dark surfaces: the loading screen, the text box, the backlog, the jackpot.
inline constexpr Color kNight = Rgb(42, 31, 61);
inline constexpr Color kNightDeep = Rgb(27, 20, 40);
inline constexpr Color kNightRaised = Rgb(66, 50, 92);  // buttons on a dark surface
// Light surfaces: menu panels, dialog plates, shop cards.
inline constexpr Color kPaper = Rgb(251, 245, 239);
inline constexpr Color kPaperShade = Rgb(240, 229, 234);  // fields, rows, tracks on paper
inline constexpr Color kCard = Rgb(255, 255, 255);
// Text.
inline constexpr Color kInk = Rgb(46, 33, 56);        // on paper
inline constexpr Color kInkMuted = Rgb(150, 134, 164);
inline constexpr Color kOnDark = Rgb(255, 255, 255);  // on night and on the accent
inline constexpr Color kOnDarkMuted = Rgb(236, 228, 242);
// Accent and highlights.
inline constexpr Color kAccent = Rgb(222, 90, 124);      // buttons, the speaker plate, the header
inline constexpr Color kAccentDeep = Rgb(176, 52, 96);   // price badges, the pressed-in state
inline constexpr Color kAccentPale = Rgb(250, 222, 231); // the premium option
inline constexpr Color kGold = Rgb(244, 185, 66);        // selection, lit stars, the continue mark
inline constexpr Color kGoldPale = Rgb(252, 230, 170);   // hot deals
inline constexpr Color kAlert = Rgb(217, 58, 69);        // news badges
inline constexpr Color kWood = Rgb(186, 116, 58);        // the jackpot's chest
// Currencies, as their icons are tinted.
inline constexpr Color kRuby = Rgb(226, 52, 92);
inline constexpr Color kTicket = Rgb(240, 170, 52);
inline constexpr Color kPoints = Rgb(92, 184, 217);
// Dimming under a dialog.
inline constexpr Color kScrim = Color(0.0f, 0.0f, 0.0f, 0.6f);

}  // namespace platform::palette
