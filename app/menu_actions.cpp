/*
 * Wires the menu's buttons and its closing to ads, server requests and the minigame, holding the
 * engine while one of them is under way. Install hangs lambdas on the menu controller, and these
 * later run as chains of callbacks: a dialog, an ad, a server request, then a status update. The
 * chains share `alive_`, which callbacks test before touching this object, and `run_`, the state
 * of the latest Install. A step that pauses or disables the engine, or raises the busy indicator,
 * passes on the duty to undo it, so a new exit from a chain has to release whatever is still held.
 */
#include "app/menu_actions.h"

#include <algorithm>
#include <utility>

#include "app/menu_controller.h"
#include "engine/engine.h"
#include "platform/core/log.h"
#include "platform/core/routine_runner.h"
#include "services/ads.h"
#include "services/crash_context.h"
#include "services/localized_text.h"
#include "shop/jackpot.h"
#include "shop/minigames.h"

namespace kestrova::player {
namespace {

std::string Text(const char* key) { return LocalizedText(key).GetText(); }

// Copies field by field; the one name that changes is the service's `mainUrl`, which the menus
// know as `newsUrl`.
ui::SocialUrls ToMenuUrls(const api::GameService::SocialUrls& urls) {
  ui::SocialUrls menu;
  menu.appListUrl = urls.appListUrl;
  menu.newsUrl = urls.mainUrl;
  menu.facebookUrl = urls.facebookUrl;
  menu.facebookAppUrl = urls.facebookAppUrl;
  menu.instagramUrl = urls.instagramUrl;
  menu.instagramAppUrl = urls.instagramAppUrl;
  menu.twitterUrl = urls.twitterUrl;
  menu.twitterAppUrl = urls.twitterAppUrl;
  menu.vkUrl = urls.vkUrl;
  menu.storeUrl = urls.storeUrl;
  return menu;
}

std::vector<ui::AdBanner> ToMenuBanners(const std::vector<api::GameService::Banner>& banners) {
  std::vector<ui::AdBanner> menu;
  for (const auto& banner : banners) {
    ui::AdBanner entry;
    entry.url = banner.url;
    entry.image = banner.image;
    entry.packageName = banner.packageName;
    entry.weight = banner.weight;
    // A banner without a placement list gets an empty one, so MenuController::ShowAd never picks
    // it. The cast goes by number, so both placement enums must keep the same numbering.
    for (auto placement : banner.placements.value_or(std::vector<api::GameService::BannerPlacement>{}))
      entry.placements.push_back(static_cast<ui::AdPlacement>(static_cast<int>(placement)));
    menu.push_back(std::move(entry));
  }
  return menu;
}

}  // namespace

MenuActions::MenuActions(Services services) : services_(std::move(services)), run_(std::make_shared<Run>()) {}

// Callbacks still waiting on the server, an ad or a dialog hold a copy of the `alive_` pointer;
// once it reads false they return without using the destroyed object. The timer is stopped only
// while the routine runner still has a host.
MenuActions::~MenuActions() {
  *alive_ = false;
  if (run_ && run_->availability && platform::RoutineRunner::host()) platform::RoutineRunner::Stop(*run_->availability);
}

void MenuActions::SetHud(bool visible) {
  if (services_.setHudVisible) services_.setHudVisible(visible);
}

// `menus` is captured as a raw pointer and `alive` tells only of this object, so the menu
// controller has to outlive the MenuActions that uses it.
void MenuActions::Install(const GS::Bonus& bonus, const std::shared_ptr<lisquet::LocalUserSettings>& settings) {
  ui::MenuController* menus = services_.menus;
  if (!menus) return;
  // A rerun starts a fresh round state; the routines of the run before keep theirs.
  run_ = std::make_shared<Run>();
  run_->bonus = bonus;
  auto alive = alive_;

  if (services_.server) {
    services_.server->GetSocialUrls(
        [menus, alive](GS::SocialUrls urls) {
          if (*alive) menus->SetSocialUrls(ToMenuUrls(urls));
        },
        [](const std::string& error) { platform::Log::Error(error); });
    services_.server->GetAdBanners(
        [menus, alive](std::optional<std::vector<GS::Banner>> banners) {
          // An answer without a list clears the banners of an earlier run, and ShowAd then answers
          // false at once.
          if (!*alive) return;
          if (banners)
            menus->AdBanners = ToMenuBanners(*banners);
          else
            menus->AdBanners.reset();
        },
        [](const std::string& error) { platform::Log::Error(error); });
  }

  // The minigame plays at the reader's volume too.
  if (lisquet::Jackpot* jackpot = services_.jackpot) {
    if (settings) jackpot->ApplySettings(*settings);
    platform::Ref<lisquet::Jackpot> ref(jackpot);
    // The handler already in place is kept and runs first. It must therefore be assigned before
    // Install; assigning OnSettingsChanged afterwards would drop the minigame's share of the
    // change.
    auto engineSide = menus->OnSettingsChanged;
    menus->OnSettingsChanged = [engineSide, ref](lisquet::LocalUserSettings& changed) {
      if (engineSide) engineSide(changed);
      if (lisquet::Jackpot* machine = ref.get()) machine->ApplySettings(changed);
    };
  }

  // The flag separates the reader closing the menu from HideMenuNotUser closing it. Only the first
  // shows an ad; the second just lets the story go on.
  menus->SetOnMenuClosed([menus, alive](bool byUser) {
    if (!*alive) return;
    if (!byUser) {
      Engine::SetPaused(false);
      return;
    }
    // The engine resumes whether or not the ad was tapped, and also when there is no banner to
    // show, as ShowAd then answers false straight away.
    menus->ShowAd(static_cast<ui::AdPlacement>(kAdMenuClosed), [](bool) { Engine::SetPaused(false); });
  });
  menus->OnEarnPoints = [this, alive] {
    if (*alive) EarnPoints();
  };
  if (bonus.videoBonusPoints > 0) {
    menus->SetVideoAdAction([this, alive] {
      if (*alive) WatchVideoForPoints();
    });
  }

  const std::vector<std::string> names = Minigames::GetNames();
  // The name has to be one that Minigames knows; otherwise no minigame action is installed and
  // availability stays as it was.
  if (bonus.minigame && std::find(names.begin(), names.end(), *bonus.minigame) != names.end()) {
    Minigames::SetAvailable(bonus.minigameAvailable);
    // This has to follow SetAvailable(false): if the time has already come, the timer sets the
    // game available at once, and the reverse order would overwrite that.
    if (!bonus.minigameAvailable) StartAvailableTimer(bonus.minigameAvailableAt);
    run_->round = Round{};
    menus->SetMinigames(bonus.minigameBadge, [this, alive] {
      if (*alive) StartMinigame();
    });
  }
}

// The busy indicator and the disabled engine are set before anything else, so every branch below
// has to undo both.
void MenuActions::EarnPoints() {
  SetHud(true);
  Engine::SetEnabled(false);
  if (!services_.ads) {
    Engine::SetEnabled(true);
    SetHud(false);
    return;
  }
  auto alive = alive_;
  services_.ads->ShowOfferWall(
      [this, alive] {
        // The engine comes back as soon as the offer wall reports, but the indicator stays until
        // the server has answered with the new balances.
        if (!*alive) return;
        Engine::SetEnabled(true);
        if (!services_.server) {
          SetHud(false);
          return;
        }
        services_.server->GetUserStatus(
            [this, alive](GS::OptionalStatus status) {
              if (!*alive) return;
              SetHud(false);
              // No action is passed, so the balances are refreshed without a report of gained
              // points; compare Finish.
              if (services_.updateStatus) services_.updateStatus(status, nullptr);
            },
            [this, alive](const std::string&) {
              if (*alive) SetHud(false);
            });
      },
      [this, alive] {
        if (!*alive) return;
        Engine::SetEnabled(true);
        SetHud(false);
      });
}

void MenuActions::WatchVideoForPoints() {
  // An engine that is already paused means something else holds it. Going on would let this
  // chain's final SetPaused(false) end that other pause.
  if (Engine::IsPaused()) return;
  ui::MenuController* menus = services_.menus;
  // The network is picked before the question is asked, so the reader is not offered a video when
  // none is ready. The same network then shows it.
  const AdNetwork network = services_.ads ? services_.ads->PickNetwork() : AdNetwork::None;
  if (network == AdNetwork::None) {
    menus->ShowMessage(std::nullopt, Text("NO_AD_ERROR"), nullptr);
    return;
  }
  // The pause lasts from the question to the end of the chain, while the engine is disabled only
  // during the ad itself. Refusal, failure and success each lift the pause.
  Engine::SetPaused(true);
  auto alive = alive_;
  const int points = run_->bonus.videoBonusPoints;
  menus->ShowConfirm("", ui::FormatText(Text("GET_ADBONUS_POINT"), std::to_string(points)),
                     [this, alive, network](bool yes) {
                       if (!*alive) return;
                       if (!yes) {
                         Engine::SetPaused(false);
                         return;
                       }
                       SetHud(true);
                       Engine::SetEnabled(false);
                       services_.ads->ShowRewarded(
                           network,
                           [this, alive] {
                             if (!*alive) return;
                             Engine::SetEnabled(true);
                             if (!services_.server) {
                               SetHud(false);
                               Engine::SetPaused(false);
                               return;
                             }
                             services_.server->RequestVideoBonus(
                                 [this, alive](bool, GS::OptionalStatus status) {
                                   if (!*alive) return;
                                   SetHud(false);
                                   // Only the status decides here; the answer's bool is not looked
                                   // at.
                                   if (status && services_.updateStatus) {
                                     // Resuming is left to the status update as its closing
                                     // action, so the story waits until the report of gained
                                     // points has been dismissed.
                                     services_.updateStatus(status, [] { Engine::SetPaused(false); });
                                   } else {
                                     Engine::SetPaused(false);
                                   }
                                 },
                                 [this, alive](const std::string& error) {
                                   if (!*alive) return;
                                   platform::Log::Error(error);
                                   SetHud(false);
                                   Engine::SetPaused(false);
                                 });
                           },
                           [this, alive] {
                             if (!*alive) return;
                             Engine::SetEnabled(true);
                             SetHud(false);
                             // With an error prompt the story resumes when the reader confirms it;
                             // without one it resumes right away.
                             Action resume = [] { Engine::SetPaused(false); };
                             if (services_.showError)
                               services_.showError("Unable to request video reward", resume);
                             else
                               resume();
                           });
                     });
}

// Closing the menu comes first because it fires the menu-closed callback with false, which
// unpauses the engine without an ad. Only then is the engine disabled for the length of the game.
void MenuActions::StartMinigame() {
  ui::MenuController* menus = services_.menus;
  menus->HideMenuNotUser();
  // The machine covers the story; the menus' dialogs still come over it.
  menus->SetBarCovered(true);
  CrashContext::SetUi(std::string("mg"));
  Engine::SetEnabled(false);
  auto alive = alive_;
  // The callbacks hold this run themselves, so if Install replaces `run_` during play, answers
  // still land in the round they belong to.
  auto run = run_;
  const std::string name = run->bonus.minigame.value_or("");
  Minigames::StartGame(
      name,
      [this, alive, run](IMinigame::ResultCallback result) {
        if (!*alive || !services_.server) return;
        services_.server->RequestMinigameStart(
            [alive, run, result](GS::MinigameResult answer, GS::OptionalStatus status) {
              if (!*alive) return;
              // The new balances are kept here rather than applied, so the menu's counters do not
              // give the prize away before the machine has finished. RoundEnd hands them on.
              run->round.lastStatus = status;
              // The service sends the extra share, not the factor: `ad` 0 gives 1, which RoundEnd
              // treats as no offer, while `ad` 2 gives 3 and offers the triple prize.
              run->round.adMultiplier = answer.ad + 1;
              if (!answer.available) {
                // Only noted for now; RoundEnd applies it, so the game does not become unavailable
                // in the middle of its own round.
                run->round.unavailableAfterRound = true;
                run->round.nextAvailableTime = answer.availableAt;
              }
              if (result) result(answer.points, answer.symbol.value_or(""));
            },
            [this, alive](const std::string& error) {
              if (!*alive) return;
              if (GS::IsUnconfirmed(error) && services_.server) {
                // The spin may have been charged, or be charged yet: behind the busy
                // indicator until the server's balances can be trusted, then those.
                SetHud(true);
                const auto told = [this, alive](const GS::OptionalStatus& status) {
                  if (!*alive) return;
                  SetHud(false);
                  Finish(status);
                  if (services_.showError) services_.showError("SPIN_UNCONFIRMED", nullptr);
                };
                // Both outcomes end in `told`. If the balances cannot be fetched it gets none,
                // Finish then changes nothing, and the reader still sees the prompt.
                services_.server->GetUserStatusAfterSpends(told, [told](const std::string&) { told(std::nullopt); });
                return;
              }
              if (services_.showError) services_.showError(error, nullptr);
            });
      },
      [this, alive, run] {
        if (*alive) RoundEnd(run);
      },
      [this, alive] {
        if (*alive) ExitMinigame();
      });
}

// Runs when the machine reports the end of a round: applies the availability noted at the start,
// then either hands out the balances or first offers an ad that multiplies the prize.
void MenuActions::RoundEnd(const std::shared_ptr<Run>& run) {
  if (run->round.unavailableAfterRound) {
    Minigames::SetAvailable(false);
    StartAvailableTimer(run->round.nextAvailableTime);
  }
  // Copied, because the dialog and the ad take time and another round could overwrite the run's
  // status meanwhile.
  const GS::OptionalStatus last = run->round.lastStatus;
  const AdNetwork network = services_.ads ? services_.ads->PickNetwork() : AdNetwork::None;
  // A factor below 2 would multiply nothing, so no question is asked.
  if (network == AdNetwork::None || run->round.adMultiplier < 2) {
    Finish(last);
    return;
  }
  ui::MenuController* menus = services_.menus;
  auto alive = alive_;
  menus->ShowConfirm(
      "", ui::FormatText(Text("GET_ADBONUS_MULTIPLE_POINT"), std::to_string(run->round.adMultiplier)),
      [this, alive, network, last, menus](bool yes) {
        if (!*alive) return;
        if (!yes) {
          Finish(last);
          return;
        }
        SetHud(true);
        // Read just before the ad starts and compared when it reports success. An ad of 2.4
        // seconds falls short of kShortestAdSeconds and earns no bonus; one of exactly 3.0 passes.
        // Without a clock both readings are 0, so the bonus cannot be reached.
        const double started = services_.clock ? services_.clock() : 0.0;
        auto finishLast = [this, alive, last] {
          if (*alive) Finish(last);
        };
        services_.ads->ShowRewarded(
            network,
            [this, alive, started, last, menus, finishLast] {
              if (!*alive) return;
              const double watched = (services_.clock ? services_.clock() : 0.0) - started;
              if (watched < kShortestAdSeconds) {
                if (services_.onAdTooShort) services_.onAdTooShort();
                SetHud(false);
                // The plain prize is still due: finishLast applies the balances of the round
                // itself once the message is closed. The failure paths below do the same.
                menus->ShowMessage(std::nullopt, Text("NO_AD_ERROR_2"), finishLast);
                return;
              }
              if (!services_.server) {
                SetHud(false);
                Finish(last);
                return;
              }
              services_.server->RequestMinigameAdBonus(
                  [this, alive](GS::OptionalStatus status) {
                    if (!*alive) return;
                    SetHud(false);
                    // The bonus request brings its own status, which takes the place of the one
                    // kept from the round.
                    Finish(status);
                  },
                  [this, alive, finishLast](const std::string& error) {
                    if (!*alive) return;
                    SetHud(false);
                    if (services_.showError)
                      services_.showError(error, finishLast);
                    else
                      finishLast();
                  });
            },
            [this, alive, menus, finishLast] {
              if (!*alive) return;
              SetHud(false);
              menus->ShowMessage(std::nullopt, Text("NO_AD_ERROR"), finishLast);
            });
      });
}

void MenuActions::Finish(const GS::OptionalStatus& status) {
  // The empty lambda is not the same as nullptr: it counts as an action, which makes the update
  // report gained points. Without a status the balances stay as they are.
  if (status && services_.updateStatus) services_.updateStatus(status, [] {});
}

// Undoes what StartMinigame set up: the covered bar, the crash context's label and the disabled
// engine.
void MenuActions::ExitMinigame() {
  services_.menus->SetBarCovered(false);
  CrashContext::SetUi(std::string());
  Engine::SetEnabled(true);
  // The pause has to come before ShowAd, which may call back at once when it has no banner; set
  // afterwards, nothing would lift it.
  Engine::SetPaused(true);
  services_.menus->ShowAd(static_cast<ui::AdPlacement>(kAdMinigameClosed), [](bool) { Engine::SetPaused(false); });
}

// Makes the minigame available at `nextTime`, in Unix seconds. With a current time of 1000, a
// value of 1090 waits 90 seconds, while 1000 leaves 0 and opens the game at once.
void MenuActions::StartAvailableTimer(int32_t nextTime) {
  auto run = run_;
  // At most one timer runs per run; an earlier one left going would open the game at its own,
  // outdated time.
  if (run->availability) {
    if (platform::RoutineRunner::host()) platform::RoutineRunner::Stop(*run->availability);
    run->availability.reset();
  }
  // Zero stands for no known time: the old timer is gone, none is started and availability is left
  // alone.
  if (nextTime == 0) return;
  const int32_t now = services_.nowUnixSeconds ? services_.nowUnixSeconds() : 0;
  const int32_t remaining = nextTime - now;
  if (remaining < 1) {
    Minigames::SetAvailable(true);
    return;
  }
  // A weak pointer keeps the sleeping routine from holding a run that has otherwise been let go.
  std::weak_ptr<Run> weak = run;
  // The values go in as parameters because a coroutine keeps those in its frame. Captures would
  // live in the temporary lambda, which is gone before the wait ends.
  run->availability = platform::RoutineRunner::Start([](double seconds, std::weak_ptr<Run> owner) -> platform::Routine {
    co_await platform::WaitForSeconds{seconds};
    Minigames::SetAvailable(true);
    // Dropping the handle makes availabilityTimerRunning report false once the wait is over.
    if (auto live = owner.lock()) live->availability.reset();
  }(static_cast<double>(remaining), weak));
}

}  // namespace kestrova::player
