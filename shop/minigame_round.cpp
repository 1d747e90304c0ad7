/*
 * Connects a registered game to the service and the balances through three callbacks: one requests
 * an outcome, one applies the stored status at round end, one reports the exit. The first two hold
 * the shared state weakly, so they do nothing once the round object is gone.
 */
#include "shop/minigame_round.h"

#include <algorithm>
#include <vector>

#include "shop/minigames.h"

namespace kestrova::player::shop {

MinigameRound::MinigameRound(IMinigameService& service, IBalances& balances,
                             std::function<void(const std::string&)> onError)
    : state_(std::make_shared<State>(State{&service, &balances, std::move(onError), std::nullopt})) {}

MinigameRound::~MinigameRound() {
  // Answers arriving later find nobody to tell.
  state_->service = nullptr;
  // A callback that has locked the state can keep it alive past this point, so the pointers are
  // cleared as well.
  state_->balances = nullptr;
}

bool MinigameRound::Start(const std::string& name, std::function<void()> onExit) {
  const std::vector<std::string> names = Minigames::GetNames();
  // The registry ignores unknown names silently, so the name is checked here to give the caller an
  // answer.
  if (std::find(names.begin(), names.end(), name) == names.end()) return false;
  const std::weak_ptr<State> weak = state_;
  Minigames::StartGame(
      name,
      [weak](IMinigame::ResultCallback result) {
        auto state = weak.lock();
        if (!state || !state->service) return;
        state->service->RequestMinigameStart(
            [weak, result](const MinigameResult& outcome, const UserStatus& status) {
              auto s = weak.lock();
              if (!s || !s->service) return;
              s->lastStatus = status;
              // The game gets no negative points, so -3 arrives as 0, and a missing icon becomes
              // an empty name.
              if (result) result(std::max(outcome.points, 0), outcome.icon.value_or(""));
            },
            [weak](const std::string& error) {
              auto s = weak.lock();
              if (s && s->onError) s->onError(error);
            });
      },
      [weak] {
        auto state = weak.lock();
        if (!state || !state->balances || !state->lastStatus) return;
        state->balances->ApplyStatus(*state->lastStatus);
        Minigames::SetPoints(state->lastStatus->points);
      },
      std::move(onExit));
  return true;
}

}  // namespace kestrova::player::shop
