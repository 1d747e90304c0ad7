#pragma once
// The reader's playback preferences that the engine hands to its settings
// listeners. The user-settings record derives from it and stores it.

namespace kestrova::player {

struct GameSettings {
  virtual ~GameSettings() = default;

  float mainVolume = 1.0f;           // master volume of story audio and video, 0..1
  float textBackgroundAlpha = 0.6f;  // text box background opacity, 0..1
  float autoModeSpeed = 0.5f;        // auto-advance speed, 1 fastest
  bool textAnimation = true;         // typewriter reveal on or off
};

}  // namespace kestrova::player
