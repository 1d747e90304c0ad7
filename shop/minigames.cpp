/*
 * Keeps one process-wide list of games, the one now playing and the last points count. Starting a
 * game marks it current and wraps its exit callback so that closing clears the mark; availability
 * and points go out to every registered game.
 */
#include "shop/minigames.h"

#include <utility>

#include "platform/core/log.h"

namespace kestrova::player {

namespace {

struct Registry {
  std::vector<std::pair<std::string, IMinigame*>> games;  // registration order
  IMinigame* current = nullptr;
  int lastPoints = 0;
};

Registry& State() {
  static Registry registry;
  return registry;
}

IMinigame* Find(const std::string& name) {
  for (const auto& [key, game] : State().games) {
    if (key == name) return game;
  }
  return nullptr;
}

}  // namespace

void Minigames::Register(IMinigame* game) {
  if (!game) return;
  std::string name = game->Name();
  // The name read here stays the lookup key, so names must be unique for Find to reach each game.
  if (Find(name)) {
    platform::Log::Error("Error: minigame " + name + " is already registered at Minigames");
    return;
  }
  State().games.emplace_back(std::move(name), game);
}

void Minigames::StartGame(const std::string& name, IMinigame::ResultRequest resultRequest,
                          IMinigame::Action onRoundEnd, IMinigame::Action onExit) {
  if (name.empty()) return;
  IMinigame* game = Find(name);
  if (!game) return;
  // Set before the game starts, so an exit during its own StartGame still leaves nothing marked as
  // playing.
  State().current = game;
  game->StartGame(std::move(resultRequest), std::move(onRoundEnd), [onExit = std::move(onExit)] {
    // Cleared before onExit runs, so that callback sees no game playing and may start another
    // without its mark being wiped.
    State().current = nullptr;
    if (onExit) onExit();
  });
  // Brings a game registered after the last SetPoints up to date: if 50 was sent before it joined,
  // it gets 50 here.
  game->SetPoints(State().lastPoints);
}

bool Minigames::IsPlaying() { return State().current != nullptr; }

void Minigames::ExitGame() {
  IMinigame* current = State().current;
  if (!current) return;
  current->ExitGame();
  State().current = nullptr;
}

std::vector<std::string> Minigames::GetNames() {
  std::vector<std::string> names;
  for (const auto& entry : State().games) names.push_back(entry.first);
  return names;
}

void Minigames::SetAvailable(bool available) {
  // A copy: a game may register another while it is told.
  const auto games = State().games;
  for (const auto& entry : games) entry.second->SetAvailable(available);
}

void Minigames::SetPoints(int points) {
  const auto games = State().games;
  for (const auto& entry : games) entry.second->SetPoints(points);
  State().lastPoints = points;
}

void Minigames::Reset() { State() = Registry{}; }

}  // namespace kestrova::player
