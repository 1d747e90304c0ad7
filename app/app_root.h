#pragma once
// AppRoot: the composition root of the player. It builds the world once:
// configuration, the graphics device (a window, or headless), the scene's
// camera and event system, the story stage (the 2D scene with every node
// type, its transitions, the story audio and video), the in-game UI with its
// dialogs, the menus and the loading screen, the story engine and its
// modules, the user identity and the
// game service, the play session and the app controller with their adapters.
// Everything it builds lives as long as it does; it fills the process-wide
// slots the pieces read (current content provider, text table, text UI,
// story listener, input source, menus, loading screen, file store I/O,
// notification and ad SDKs) and gives each back as it found it when it goes.
//
// Start() runs the start sequence; Step() runs one frame.
//
// With a local chapter it plays one chapter of local content instead: no
// login, no server, no menus; the same engine, modules, in-game UI, stage and
// audio, with purchases that always go through and the backlog recorded.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <map>
#include <utility>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/result.h"
#include "story_ui/content.h"

namespace platform {
class World;
class GlDevice;
class Font;
class InputSource;
}  // namespace platform

namespace kestrova::player {

class AppController;
class PlaySession;
class PlaySessionClient;
class ResourceProvider;
class StoryStage;
class ReachReport;
class QTE;
struct Chapter;
namespace ui {
class GameUI;
class MenuController;
class GameModalUI;
}  // namespace ui

// One chapter of local content, played with no login, no server and no menus.
struct LocalChapter {
  std::shared_ptr<ResourceProvider> content;  // becomes the current provider
  std::map<std::string, int> prices;          // unbought purchase id -> rubies
  bool japanese = false;                      // the Japanese text layout
  // The 2D scene, its transitions and the story audio; without them the
  // story's scene, transition and sound commands are left out.
  bool stage = true;
  // No graphics device, stage or in-game UI: the story's text goes to `textUI`.
  bool textOnly = false;
  Content::ITextUI* textUI = nullptr;
};

struct AppOptions {
  std::string configFile;  // the configuration store's JSON (server addresses, SDK ids)
  std::string server;      // an origin: API at <origin>/api, OAuth at <origin>/oauth
  std::string packageName = "kestrova.player";
  bool headless = true;
  std::string title = "Kestrova player";  // a window's
  int width = 0;   // 0: the default for the mode
  int height = 0;
  double fixedStep = 1.0 / 30.0;  // headless frame time; windows measure theirs
  // Headless runs also draw from a fixed seed (particles, shakes), so that a
  // run and its pictures repeat themselves.
  // Unset: the generator is left as the caller seeded it.
  std::optional<uint64_t> headlessSeed = 1;
  std::shared_ptr<platform::Font> font;       // the in-game UI's and its dialogs'; null: the default font
  std::optional<platform::Color> background;  // the camera's clear colour; unset: the player's

  std::optional<LocalChapter> localChapter;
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
  StoryStage* stage();
  // What the run reached so far, with what the program registers.
  ReachReport& reach();
  QTE* qte();
  Content* content();
  // Installs the input source for as long as the root lives.
  void SetInput(std::unique_ptr<platform::InputSource> source);

  // With a local chapter: sets the chapter and its variables, then starts it
  // (`beforeStart` sees the variables as they are set).
  void PlayChapter(std::shared_ptr<Chapter> chapter, const std::vector<std::pair<std::string, std::string>>& variables,
                   const std::function<void()>& beforeStart = nullptr);

  // Story texts and choices as the text reader prints them ("TEXT speaker|text", "CHOICE i text"),
  // and the ads shown ("AD <placement>").
  std::function<void(const std::string& line)> onStoryLine;
  // What the app does beside the screen, a line each: "REQUEST <API id>" as a
  // request goes out, "SAVE <file>" once a save file is on disk,
  // "NOTIFICATION <id> <title>|<text>" when a notification is scheduled.
  std::function<void(const std::string& line)> onServiceLine;
  // The chapter is running.
  std::function<void()> onPlaying;
  // The story reached an episode's end (no chapter-end dialog follows it).
  std::function<void()> onStoryEnd;

 private:
  explicit AppRoot(AppOptions options);
  platform::Status Build();
  platform::Status BuildCore();
  void BuildApp();

  AppOptions options_;
  std::unique_ptr<Parts> parts_;
};

}  // namespace kestrova::player
