#pragma once
// AppRoot: the composition root of the player. It builds the world once:
// configuration, the graphics device (a window, or headless), the scene's
// camera and event system, the story stage (the 2D scene with every node
// type, its transitions, the story audio and video), the in-game UI with its
// dialogs, the menus and the loading screen, the story engine and its
// modules, the user identity and the
// game service, the play session and the app controller with their adapters.
// Everything it builds lives as long as it does; nothing else fills the
// process-wide slots the pieces read (current provider, text table, menus).
//
// Start() runs the start sequence; Step() runs one frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/result.h"

namespace platform {
class World;
class GlDevice;
}  // namespace platform

namespace kestrova::player {

class AppController;
class PlaySession;
class PlaySessionClient;
namespace ui {
class GameUI;
class MenuController;
class GameModalUI;
}  // namespace ui

struct AppOptions {
  std::string configFile;  // the configuration store's JSON (server addresses, SDK ids)
  std::string server;      // an origin: API at <origin>/api, OAuth at <origin>/oauth
  std::string packageName = "kestrova.player";
  bool headless = true;
  int width = 0;   // 0: the default for the mode
  int height = 0;
  double fixedStep = 1.0 / 30.0;  // headless frame time; windows measure theirs
  // Headless runs also draw from a fixed seed (particles, shakes), so that a
  // run and its pictures repeat themselves.
  uint64_t headlessSeed = 1;
  // Above 0: stand-in ad SDKs (a rewarded video and an offer wall that play
  // this many seconds and succeed) switched on where the configuration names none.
  double standInAds = 0;
};

class AppRoot {
 public:
  struct Parts;

  // Fails with a clear message when the configuration does not read or no
  // graphics device can be made.
  static platform::Result<std::unique_ptr<AppRoot>> Create(const AppOptions& options);
  ~AppRoot();
  AppRoot(const AppRoot&) = delete;
  AppRoot& operator=(const AppRoot&) = delete;

  void Start();
  void Step();

  platform::World& world();
  platform::GlDevice& device();
  AppController& controller();
  ui::GameUI& gameUI();
  ui::MenuController& menus();
  ui::GameModalUI* gameModal();
  const AppOptions& options() const { return options_; }

  // Story texts and choices as the text reader prints them ("TEXT speaker|text", "CHOICE i text"),
  // and the ads shown ("AD <placement>").
  std::function<void(const std::string& line)> onStoryLine;
  // What the app does beside the screen, a line each: "REQUEST <API id>" as a
  // request goes out, "SAVE <file>" when a save file is written,
  // "NOTIFICATION <id> <title>|<text>" when a notification is scheduled.
  std::function<void(const std::string& line)> onServiceLine;
  // The chapter is running.
  std::function<void()> onPlaying;
  // The story reached an episode's end (no chapter-end dialog follows it).
  std::function<void()> onStoryEnd;

 private:
  explicit AppRoot(AppOptions options);
  platform::Status Build();

  AppOptions options_;
  std::unique_ptr<Parts> parts_;
};

}  // namespace kestrova::player
