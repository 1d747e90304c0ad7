#pragma once
// MinigameRound: plays a registered minigame against the game server. Each
// round's outcome is asked of the minigame service; the balances it answers
// are applied when the round ends, so the points counter moves after the
// win is shown. A failed request reports its text and gives the game no
// outcome: the round stays waiting until the reader leaves the game.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shop/shop_services.h"

namespace kestrova::player::shop {

class MinigameRound {
 public:
  MinigameRound(IMinigameService& service, IBalances& balances, std::function<void(const std::string&)> onError);
  ~MinigameRound();
  MinigameRound(const MinigameRound&) = delete;
  MinigameRound& operator=(const MinigameRound&) = delete;

  // False when no game of that name is registered.
  bool Start(const std::string& name, std::function<void()> onExit);

  const std::optional<UserStatus>& lastStatus() const { return state_->lastStatus; }

 private:
  struct State {
    IMinigameService* service;
    IBalances* balances;
    std::function<void(const std::string&)> onError;
    std::optional<UserStatus> lastStatus;
  };
  std::shared_ptr<State> state_;
};

}  // namespace kestrova::player::shop
