#pragma once
// Minigames: the registry of the minigames that live in the loaded scenes,
// by name. The app starts a game by the name the server's bonus state
// carries and tells every game whether a round may start and what the
// user's points are; the play session leaves a running game on the back key.
//
// The registry holds references only: games belong to their scenes and stay
// registered for the run. One registry for the run; Reset() empties it for tests.

#include <functional>
#include <string>
#include <vector>

#include "story_ui/play_session_services.h"

namespace kestrova::player {

class IMinigame {
 public:
  using ResultCallback = std::function<void(int points, const std::string& icon)>;
  using ResultRequest = std::function<void(ResultCallback)>;
  using Action = std::function<void()>;

  virtual ~IMinigame() = default;
  virtual std::string Name() = 0;  // read once, at registration
  // Shows the game. Each round asks resultRequest for its outcome, calls
  // onRoundEnd after it, and onExit once the game has closed itself.
  virtual void StartGame(ResultRequest resultRequest, Action onRoundEnd, Action onExit) = 0;
  virtual void ExitGame() = 0;  // may be ignored while the game is busy
  virtual void SetAvailable(bool available) = 0;
  virtual void SetPoints(int points) = 0;
};

class Minigames {
 public:
  // A name already taken is logged and the first registration kept.
  static void Register(IMinigame* game);
  // Unknown or empty names start nothing and call nothing.
  static void StartGame(const std::string& name, IMinigame::ResultRequest resultRequest,
                        IMinigame::Action onRoundEnd, IMinigame::Action onExit);
  static bool IsPlaying();
  static void ExitGame();
  static std::vector<std::string> GetNames();
  static void SetAvailable(bool available);
  static void SetPoints(int points);

  static void Reset();
};

// The registry as the play session sees it.
class RegisteredMinigames : public IMinigames {
 public:
  bool IsPlaying() override { return Minigames::IsPlaying(); }
  void ExitGame() override { Minigames::ExitGame(); }
};

}  // namespace kestrova::player
