#pragma once
// ResetPlatformState(): puts every injectable platform facility back to its
// default (system clock, time-seeded random, no prefs loaded, default folders
// and URL opener, a fresh crash-metadata sink, no registered scenes, default
// screen size, the default font dropped, the clipboard emptied, every SDK back to its
// default fake or Linux backend, the real memory size, the audio device closed). Tests call it between cases; facilities added later join here.

namespace platform {

void ResetPlatformState();

}  // namespace platform
