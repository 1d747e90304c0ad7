#pragma once
// SdlInputSource: SDL2 events as input for windowed runs. The mouse is the
// primary pointer (finger 0); touch fingers follow from id 1 in arrival order.
// Minimise or focus loss pauses the application, restore or focus resumes it;
// closing the window asks the World to quit. y is flipped to bottom-left pixels.

#include <SDL.h>

#include <map>
#include <vector>

#include "platform/core/input.h"

namespace platform {

class SdlInputSource : public InputSource {
 public:
  void Poll(std::vector<InputEvent>& out) override;
  // One event; also usable by a window layer that polls SDL itself.
  void Translate(const SDL_Event& event, std::vector<InputEvent>& out);

 private:
  int FingerId(SDL_FingerID finger, bool make);
  std::map<SDL_FingerID, int> fingers_;
  int nextFinger_ = 1;
  bool mouseDown_ = false;
};

}  // namespace platform
