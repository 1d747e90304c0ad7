#pragma once
// The demonstration scene the player runs until the app itself is built: a
// spinning object, a component that reports taps and keys, and a routine that
// reports every half second of game time.

namespace kestrova::player {

void BuildDemoScene();

}  // namespace kestrova::player
