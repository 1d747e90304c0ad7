#pragma once
// MenuActions: what the menus' buttons do beyond the menus themselves,
// installed anew on every run of the start sequence: the maker's links and
// the house-ad banners from the server, a house ad when the reader closes the
// menu, the offer wall, the rewarded video that earns points, and the
// minigame with its server rounds, its availability timer and the ad that
// multiplies a round's prize. Nothing runs during Install but the two server
// requests; every action runs later, from a button or a callback.
//
// Its neighbours come in as Services, so tests drive it with the platform's
// scriptable ad SDKs and a recording server.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/game_service.h"
#include "app/menu_services.h"
#include "data/local_user_settings.h"
#include "platform/core/routine.h"

namespace kestrova::player {

class Ads;
namespace ui {
class MenuController;
}
namespace lisquet {
class Jackpot;
}

// The game-service calls behind the menus' actions.
class MenuActionsServer {
 public:
  using GS = api::GameService;
  using OnFailure = std::function<void(const std::string& error)>;
  virtual ~MenuActionsServer() = default;
  virtual void GetUserStatus(std::function<void(GS::OptionalStatus)> done, OnFailure failure) = 0;
  // The balances once no spend left without an answer can still land.
  virtual void GetUserStatusAfterSpends(std::function<void(GS::OptionalStatus)> done, OnFailure failure) = 0;
  virtual void GetSocialUrls(std::function<void(GS::SocialUrls)> done, OnFailure failure) = 0;
  virtual void GetAdBanners(std::function<void(std::optional<std::vector<GS::Banner>>)> done, OnFailure failure) = 0;
  virtual void RequestVideoBonus(std::function<void(bool, GS::OptionalStatus)> done, OnFailure failure) = 0;
  virtual void RequestMinigameStart(std::function<void(GS::MinigameResult, GS::OptionalStatus)> done,
                                    OnFailure failure) = 0;
  virtual void RequestMinigameAdBonus(std::function<void(GS::OptionalStatus)> done, OnFailure failure) = 0;
};

class GameServiceMenuServer : public MenuActionsServer {
 public:
  explicit GameServiceMenuServer(std::shared_ptr<GS> service) : service_(std::move(service)) {}
  void GetUserStatus(std::function<void(GS::OptionalStatus)> done, OnFailure failure) override {
    service_->GetUserStatus(std::move(done), std::move(failure));
  }
  void GetUserStatusAfterSpends(std::function<void(GS::OptionalStatus)> done, OnFailure failure) override {
    service_->GetUserStatusAfterSpends(std::move(done), std::move(failure));
  }
  void GetSocialUrls(std::function<void(GS::SocialUrls)> done, OnFailure failure) override {
    service_->GetSocialUrls(std::move(done), std::move(failure));
  }
  void GetAdBanners(std::function<void(std::optional<std::vector<GS::Banner>>)> done, OnFailure failure) override {
    service_->GetAdBanners(std::move(done), std::move(failure));
  }
  void RequestVideoBonus(std::function<void(bool, GS::OptionalStatus)> done, OnFailure failure) override {
    service_->RequestVideoBonus(std::move(done), std::move(failure));
  }
  void RequestMinigameStart(std::function<void(GS::MinigameResult, GS::OptionalStatus)> done,
                            OnFailure failure) override {
    service_->RequestMinigameStart(std::move(done), std::move(failure));
  }
  void RequestMinigameAdBonus(std::function<void(GS::OptionalStatus)> done, OnFailure failure) override {
    service_->RequestMinigameAdBonus(std::move(done), std::move(failure));
  }

 private:
  std::shared_ptr<GS> service_;
};

class MenuActions {
 public:
  using GS = api::GameService;
  using Action = std::function<void()>;

  struct Services {
    MenuActionsServer* server = nullptr;
    ui::MenuController* menus = nullptr;
    Ads* ads = nullptr;  // none: no ad network is ever ready
    // The app controller's status spread (balances, minigames, refill timer;
    // with an action the menus report gained points first) and error prompt.
    std::function<void(const GS::OptionalStatus&, Action done)> updateStatus;
    std::function<void(const std::string& keyOrText, Action onOk)> showError;
    std::function<void(bool)> setHudVisible;  // the loading screen's busy indicator
    std::function<int32_t()> nowUnixSeconds;
    // Seconds on the clock an ad's length is measured by.
    std::function<double()> clock;
    std::function<void()> onAdTooShort;  // analytics
    // The minigame's own player settings (its volume); may be none.
    lisquet::Jackpot* jackpot = nullptr;
  };
  static constexpr double kShortestAdSeconds = 3.0;
  static constexpr int kAdMenuClosed = 2;
  static constexpr int kAdMinigameClosed = 4;

  explicit MenuActions(Services services);
  ~MenuActions();
  MenuActions(const MenuActions&) = delete;
  MenuActions& operator=(const MenuActions&) = delete;

  // One run of the start sequence's menu step: replaces the actions of the
  // run before. `settings` is the run's settings record.
  void Install(const GS::Bonus& bonus, const std::shared_ptr<lisquet::LocalUserSettings>& settings);

  // The rewarded video for points, as the video button runs it.
  void WatchVideoForPoints();
  void EarnPoints();
  void StartMinigame();
  void StartAvailableTimer(int32_t nextTime);

  struct Round {
    GS::OptionalStatus lastStatus;
    bool unavailableAfterRound = false;
    int32_t nextAvailableTime = 0;
    int32_t adMultiplier = 0;
  };
  const Round& round() const { return run_->round; }
  bool availabilityTimerRunning() const { return run_ && run_->availability.has_value(); }

 private:
  // The state of one Install; actions of an earlier run hold their own.
  struct Run {
    GS::Bonus bonus;
    Round round;
    std::optional<platform::RoutineHandle> availability;
  };
  void RoundEnd(const std::shared_ptr<Run>& run);
  void Finish(const GS::OptionalStatus& status);
  void ExitMinigame();
  void SetHud(bool visible);

  Services services_;
  std::shared_ptr<Run> run_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrova::player
