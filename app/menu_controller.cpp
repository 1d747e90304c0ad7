/*
 * Stands between the app and the menu view: it turns the app's handlers and data into button
 * actions, dialogs, sliders and counters. Setters that change what the main menu offers store the
 * value and call UpdateMainMenu, which assigns the buttons again. Status, settings and shop state
 * are kept here and read when a button is pressed. Dialogs go through Modal(), which gives null
 * without a menu, and callbacks that can arrive late check `alive_` first. House ads and app links
 * have their own asynchronous paths, ShowAd and OpenApp.
 */
#include "app/menu_controller.h"

#include <algorithm>
#include <limits>

#include "app/loading_ui.h"
#include "content/caching_url_resource_provider.h"
#include "content/texture_resource.h"
#include "platform/core/application.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/routine_runner.h"
#include "services/link_opener.h"
#include "services/localized_text.h"

namespace kestrova::player::ui {

namespace {

std::string Text(const char* key) { return LocalizedText(key).GetText(); }
// The server can leave a link out or send it empty; both count as no link.
bool Usable(const std::optional<std::string>& link) { return link && !link->empty(); }

void OpenUrl(const std::optional<std::string>& url) {
  if (Usable(url)) LinkOpener::Open(*url);
}

}  // namespace

MenuController::MenuController(IMenuAnalytics* analytics) : analytics_(analytics) {
  auto notImplemented = [] { platform::Log::Error("Not implemented"); };
  OnLanguageChanged = [notImplemented](std::optional<std::string>) { notImplemented(); };
  OnNicknameEntered = [notImplemented](std::optional<std::string>) { notImplemented(); };
  OnSettingsChanged = [notImplemented](lisquet::LocalUserSettings&) { notImplemented(); };
  OnEarnPoints = notImplemented;
  OnRestart = notImplemented;
  menu_ = platform::Ref<MenuUI>(MenuUI::Instance());
  UpdateMainMenu();
}

MenuController::~MenuController() { *alive_ = false; }

int32_t MenuController::UnixNow() { return static_cast<int32_t>(platform::UtcNowSeconds()); }

// These words go into the ad metrics. A placement without a word of its own is reported as an
// empty string.
const char* MenuController::ConvertAt(AdPlacement placement) {
  switch (placement) {
    case AdPlacement::Launch: return "launch";
    case AdPlacement::Start: return "start";
    case AdPlacement::Menu: return "menu";
    case AdPlacement::Back: return "back";
    case AdPlacement::Slot: return "slot";
    default: return "";
  }
}

MenuModalUI* MenuController::Modal() const { return menu_ ? menu_->Modal() : nullptr; }

void MenuController::Track(const std::string& key, std::vector<std::string> values) {
  if (analytics_) analytics_->TrackMetric(key, values);
}

void MenuController::SetOnMenuOpened(Action action) {
  if (menu_) menu_->onMenuOpened = std::move(action);
}
void MenuController::SetOnQuit(Action action) {
  if (menu_) menu_->onQuit = std::move(action);
}

// The handler is stored as well as installed, because the menu's own callback carries no argument.
// The wrapper here supplies true, and HideMenuNotUser builds one with false from the stored
// handler.
void MenuController::SetOnMenuClosed(std::function<void(bool)> action) {
  onMenuClosed_ = std::move(action);
  if (!menu_) return;
  if (!onMenuClosed_) {
    menu_->onMenuClosed = nullptr;
    return;
  }
  auto closed = onMenuClosed_;
  menu_->onMenuClosed = [closed] { closed(true); };
}

void MenuController::SetBackHandler(std::function<bool()> handler) {
  if (menu_) menu_->backHandler = std::move(handler);
}
void MenuController::SetVideoAdAction(Action action) {
  if (menu_) menu_->SetVideoAdAction(std::move(action));
}
void MenuController::SetRubyCounterVisible(bool visible) {
  if (menu_) menu_->SetRubyCounterVisible(visible);
}
void MenuController::SetTicketCounterVisible(bool visible) {
  if (menu_) menu_->SetTicketCounterVisible(visible);
}
void MenuController::SetMenuButtonsVisible(bool visible) {
  if (menu_) menu_->SetButtonsVisible(visible);
}
void MenuController::SetMenuVisible(bool visible) {
  if (menu_) menu_->SetVisible(visible);
}
void MenuController::ShowSeasonSelection(bool closable) {
  if (menu_) menu_->ShowSeasonSelection(closable);
}
void MenuController::SetCurrentEpisode(const std::optional<std::string>& episodeId) {
  if (menu_) menu_->SetCurrentEpisode(episodeId);
}

void MenuController::ShowMessage(std::optional<std::string> caption, std::string message, Action onOK) {
  if (MenuModalUI* modal = Modal()) modal->ShowMessage(std::move(caption), std::move(message), std::move(onOK));
}

void MenuController::ShowConfirm(const std::string& title, const std::string& message,
                                 std::function<void(bool)> onResult) {
  if (MenuModalUI* modal = Modal()) modal->ShowConfirm(title, message, std::move(onResult));
}

void MenuController::ShowNicknameInput(bool closable) {
  MenuModalUI* modal = Modal();
  if (!modal) return;
  auto alive = alive_;
  modal->ShowNameInput(Text("SETTING_NAME"), PlayerName, 10, closable,
                       [this, alive](std::optional<std::string> name) {
                         if (*alive && OnNicknameEntered) OnNicknameEntered(std::move(name));
                       });
}

// Only rubies have a dialog. With 3 tickets and no rubies an error is logged and `then` runs at
// once; with rubies, `then` is left to the dialog.
void MenuController::ShowLoginBonus(int32_t tickets, int32_t rubies, Action then) {
  if (tickets > 0) platform::Log::Error("Login bonus: tickets bonus not implemented");
  if (rubies > 0) {
    if (MenuModalUI* modal = Modal()) modal->ShowLoginBonus(rubies, std::move(then));
  } else if (then) {
    then();
  }
}

void MenuController::ShowEpisodeBonus(int tickets, int rubies, Action then) {
  if (tickets > 0) platform::Log::Error("Episode bonus: tickets bonus not implemented");
  if (rubies > 0) {
    if (MenuModalUI* modal = Modal()) modal->ShowEpisodeBonus(rubies, std::move(then));
  } else if (then) {
    then();
  }
}

// Asks for a rating unless the last call was too recent or the reader has already given five
// stars. `onReview` gets 0 when no question is put. `Settings` must be set before this is called.
void MenuController::ShowReview(std::function<void(int)> onReview) {
  lisquet::LocalUserSettings& settings = *Settings;
  const int32_t now = UnixNow();
  // The subtraction is done in 64 bits, where the difference of two 32-bit times cannot overflow.
  const int64_t elapsed = static_cast<int64_t>(now) - settings.lastAskedForReviewTime;
  // Since calls that ask nothing count too, a reader who gets here every few days is not asked at
  // all; only a gap of the full interval brings up the question.
  settings.lastAskedForReviewTime = now;  // every call restarts the quiet week
  // This must come before the test below, so that a five-star answer old enough to be forgotten no
  // longer blocks the question.
  if (elapsed > lisquet::LocalUserSettings::kReviewForget) settings.userReviewedAsPerfect = false;
  // The new time is reported even if no dialog follows; otherwise the restarted interval would not
  // reach whoever handles the settings.
  if (OnSettingsChanged) OnSettingsChanged(settings);
  MenuModalUI* modal = Modal();
  if (elapsed < lisquet::LocalUserSettings::kReviewInterval || settings.userReviewedAsPerfect || !modal) {
    if (onReview) onReview(0);
    return;
  }
  auto alive = alive_;
  modal->ShowReview([this, alive, onReview](int stars) {
    if (!*alive) return;
    if (stars > 0 && analytics_) analytics_->TrackReview(stars);
    // Five stars are remembered, lead to the store page if there is one, and report at once. One
    // to four get a thank-you message, and `onReview` waits until that is closed. Zero means no
    // rating and is not tracked.
    if (stars == 5) {
      Settings->userReviewedAsPerfect = true;
      if (OnSettingsChanged) OnSettingsChanged(*Settings);
      if (socialUrls_) OpenUrl(socialUrls_->storeUrl);
      if (onReview) onReview(5);
    } else if (stars > 0) {
      ShowMessage(std::nullopt, Text("REVIEW_THANK_YOU_MESSAGE"), [onReview, stars] {
        if (onReview) onReview(stars);
      });
    } else if (onReview) {
      onReview(0);
    }
  });
}

void MenuController::CloseAllModals() {
  if (MenuModalUI* modal = Modal()) modal->CloseAll();
  // The menu is closed as not by the reader, so the handler gets false and no closing ad follows.
  HideMenuNotUser();
}

// Assigns every main menu button from the current state. It can be called as often as needed, and
// has to be after a change in the seasons, the links or the minigame, as these decide which
// buttons get an action.
void MenuController::UpdateMainMenu() {
  if (!menu_) return;
  using ID = MainMenuUI::ButtonID;
  MenuUI* menu = menu_.get();
  auto alive = alive_;
  // Every action reads the controller when it runs, so later changes need no rewiring.
  auto guard = [alive](std::function<void()> body) -> Action {
    return [alive, body = std::move(body)] {
      if (*alive) body();
    };
  };
  menu->SetMainMenuButton(ID::Restart, guard([this] {
                            ShowConfirm(Text("BUTTON_RESTART_GAME"), Text("EPISODE_DATA_RESET"), [this](bool yes) {
                              if (yes && OnRestart) OnRestart();
                            });
                          }),
                          false);
  // The Settings action takes a copy of this flag, and the Seasons and Profile buttons depend on
  // it, so SetSeasons has to assign the buttons again when it changes.
  const bool several = multipleSeasons_;
  menu->SetMainMenuButton(ID::Seasons, several ? guard([this] { menu_->ShowSeasonSelection(true); }) : Action(),
                          false);
  menu->SetMainMenuButton(ID::Settings, guard([this, several] {
                            SetupSettings();
                            // With several seasons the profile is part of the general settings, so
                            // both halves are set up. With a single one, the game settings open
                            // alone and the profile has its own button.
                            if (several) {
                              SetupProfile();
                              menu_->ShowGeneralSettings();
                            } else {
                              menu_->ShowGameSettings();
                            }
                          }),
                          false);
  menu->SetMainMenuButton(ID::Profile, several ? Action() : guard([this] {
                                         SetupProfile();
                                         menu_->ShowUserSettings();
                                       }),
                          false);
  menu->SetMainMenuButton(ID::Shop, guard([this] { ShowShop(ShopTab::Rubies); }), false);
  // The action is empty until SetMinigames has been called, and the badge is passed only as shown
  // or not shown.
  menu->SetMainMenuButton(ID::Minigame, minigameAction_, minigameBadge_ > 0);
  menu->SetMainMenuButton(ID::MoreStories, guard([this] {
                            Track("click", {"gl_url"});
                            OpenMoreStories();
                          }),
                          false);
  const SocialUrls urls = socialUrls_.value_or(SocialUrls{});
  // The second argument is the word sent with the click metric.
  SetSocialBtn(ID::Facebook, "fb", urls.facebookUrl, urls.facebookAppUrl);
  SetSocialBtn(ID::VKGroup, "vk", urls.vkUrl, std::nullopt);
  SetSocialBtn(ID::Twitter, "twitter", urls.twitterUrl, urls.twitterAppUrl);
  SetSocialBtn(ID::Instagram, "newsvk", urls.instagramUrl, urls.instagramAppUrl);
}

void MenuController::SetSocialBtn(MainMenuUI::ButtonID button, const char* word,
                                  const std::optional<std::string>& url, const std::optional<std::string>& appUrl) {
  // The web link alone decides: without it the button loses its action even if an app link is
  // there, as OpenApp would have nothing to fall back on.
  if (!Usable(url)) {
    menu_->SetMainMenuButton(button, nullptr, false);
    return;
  }
  auto alive = alive_;
  std::string metric = word;
  menu_->SetMainMenuButton(button,
                           [this, alive, metric, url, appUrl] {
                             if (!*alive) return;
                             Track("click", {metric});
                             OpenApp(appUrl, url);
                           },
                           false);
}

void MenuController::SetupSettings() {
  using ID = GameSettingsUI::SliderID;
  auto alive = alive_;
  // Builds a slider or toggle callback from a function that writes one field. Both lambdas are
  // generic, so the same code serves the float sliders and the bool toggle. Each change is written
  // and reported immediately; there is no separate confirmation.
  auto changed = [this, alive](auto write) {
    return [this, alive, write](auto value) {
      if (!*alive) return;
      write(*Settings, value);
      if (OnSettingsChanged) OnSettingsChanged(*Settings);
    };
  };
  // The current values are passed along on every opening, so the controls also show changes made
  // elsewhere since the last time.
  menu_->SetSlider(ID::MainVolume, Settings->mainVolume,
                   changed([](lisquet::LocalUserSettings& s, float v) { s.mainVolume = v; }));
  menu_->SetSlider(ID::TextBackgroundAlpha, Settings->textBackgroundAlpha,
                   changed([](lisquet::LocalUserSettings& s, float v) { s.textBackgroundAlpha = v; }));
  menu_->SetSlider(ID::AutoModeSpeed, Settings->autoModeSpeed,
                   changed([](lisquet::LocalUserSettings& s, float v) { s.autoModeSpeed = v; }));
  menu_->SetToggle(Settings->textAnimation,
                   changed([](lisquet::LocalUserSettings& s, bool v) { s.textAnimation = v; }));
}

void MenuController::SetupProfile() {
  if (status_ && status_->userId) menu_->SetUserID(*status_->userId);
  auto alive = alive_;
  menu_->SetUserSettingsButton(UserSettingsUI::ButtonID::ChangeName, [this, alive] {
    if (*alive) ShowNicknameInput(true);
  });
  menu_->SetUserSettingsButton(UserSettingsUI::ButtonID::Language, [this, alive] {
    if (!*alive) return;
    if (MenuModalUI* modal = Modal()) {
      // The handler is taken when the list opens, so a choice goes to the one assigned at that
      // moment.
      OnText chosen = OnLanguageChanged;
      modal->ShowList(Text("CHOOSE_LANGUAGE"), Languages, chosen);
    }
  });
}

void MenuController::SetSeasons(const SeasonSelectionUI::Seasons& seasons) {
  if (menu_) menu_->SetSeasons(seasons);
  const bool several = seasons && seasons->size() > 1;
  // The buttons depend only on whether there is more than one season: going from 1 to 3 assigns
  // them again, going from 3 to 4 does not.
  if (several != multipleSeasons_) {
    multipleSeasons_ = several;
    UpdateMainMenu();
  }
}

void MenuController::SetSocialUrls(const SocialUrls& urls) {
  socialUrls_ = urls;
  UpdateMainMenu();
}

void MenuController::SetMinigames(int32_t badge, Action onMinigames) {
  minigameBadge_ = badge;
  auto alive = alive_;
  // Wraps the app's action so that the first press also clears the badge. The count is read from
  // the member at the press, so later presses skip the rebuild.
  minigameAction_ = [this, alive, onMinigames] {
    if (!*alive) return;
    if (minigameBadge_ > 0) {  // the badge goes at the first press
      minigameBadge_ = 0;
      UpdateMainMenu();
    }
    if (onMinigames) onMinigames();
  };
  UpdateMainMenu();
}

void MenuController::UpdateStatus(const MenuStatus& status, Action then) {
  // Measured before the old status is overwritten. Going from 120 points to 170 gives 50; the
  // first status gives 0, so a balance the reader already had is not announced as a gain.
  const int32_t gained = status_ ? status.points - status_->points : 0;
  // Stored even without a menu, because CheckRequiredAssets and the next gain are worked out from
  // it.
  status_ = status;
  if (!menu_) return;
  const int32_t now = UnixNow();
  menu_->SetRubies(status.rubies);
  menu_->SetTickets(status.tickets);
  // The server sends points in time and the menu gets the seconds left, here and for the video
  // below. For a time already past the value is negative.
  menu_->SetRefillCountdown(status.freeTicketTime - now);
  menu_->SetEarnPoints(status.points);
  menu_->SetVideoAdTimer(status.videoBonusTime - now);
  // Passing an action is what asks for the report of gained points. With nothing gained, or points
  // spent, the action runs straight away; otherwise it follows the message.
  if (!then) return;
  if (gained < 1) {
    then();
    return;
  }
  ShowMessage(std::nullopt, FormatText(Text("POINT_GET_COMPLETE"), std::to_string(gained)), std::move(then));
}

// A `retry` marks the list as not properly loaded: ShowShop then runs it before opening. An empty
// one means the shop can open with what it has.
void MenuController::SetShopEntries(ShopEntries list, std::function<void(Action)> retry) {
  if (menu_) menu_->SetShopEntries(std::move(list), OnEarnPoints);
  shopRetry_ = std::move(retry);
}

void MenuController::ShowShop(ShopTab tab) {
  if (!shopRetry_) {
    if (menu_) menu_->ShowShop(tab);
    return;
  }
  auto alive = alive_;
  // A copy is called because a retry that succeeds replaces `shopRetry_` through SetShopEntries,
  // which would otherwise destroy the function while it is running.
  auto retry = shopRetry_;
  retry([this, alive, tab] {
    if (!*alive) return;
    // The retry reports no result of its own; success shows in `shopRetry_` having been cleared.
    // If it is still set, the reader gets the network error instead of the shop.
    if (!shopRetry_) {
      if (menu_) menu_->ShowShop(tab);
    } else {
      ShowMessage(std::nullopt, Text("NETWORK_DEFAULT_ERROR"), nullptr);
    }
  });
}

// Only checks and spends nothing. Rubies come first, then tickets, then points, and only the first
// shortage is shown: with 5 rubies and no tickets against a price of 3 and 1, the ticket dialog
// appears. The message key applies to the ruby and ticket dialogs, not to points.
bool MenuController::CheckRequiredAssets(int rubies, int tickets, int points,
                                         const std::optional<std::string>& messageKey) {
  // Every caller runs after login; without a status nothing is known to be owned.
  const MenuStatus owned = status_.value_or(MenuStatus{});
  std::optional<std::string> message;
  if (messageKey) message = LocalizedText(*messageKey).GetText();
  auto alive = alive_;
  if (owned.rubies < rubies) {
    if (MenuModalUI* modal = Modal()) {
      modal->ShowNotEnoughRuby(message, [this, alive](bool shop) {
        if (*alive && shop) ShowShop(ShopTab::Rubies);
      });
    }
    return false;
  }
  if (owned.tickets < tickets) {
    if (MenuModalUI* modal = Modal()) {
      modal->ShowNotEnoughTicket(message, [this, alive](bool shop) {
        if (*alive && shop) ShowShop(ShopTab::Tickets);
      });
    }
    return false;
  }
  if (owned.points >= points) return true;
  ShowMessage(std::nullopt, Text("MS_NOT_ENOUGH_POINT"), nullptr);
  return false;
}

// Picks a house ad for the placement at random by weight, loads its picture and shows it. `onOk`
// gets true only for a tap, and false when there is nothing to show, so callers can hang the
// resuming of the story on it.
void MenuController::ShowAd(AdPlacement placement, std::function<void(bool)> onOk) {
  auto answer = [onOk](bool tapped) {
    if (onOk) onOk(tapped);
  };
  // No ad appears while the menu wants its ruby or ticket counter shown, or before a banner list
  // has arrived.
  if (!menu_ || menu_->rubyCounterWanted() || menu_->ticketCounterWanted() || !AdBanners) {
    answer(false);
    return;
  }
  auto has = [placement](const AdBanner& b) {
    return std::find(b.placements.begin(), b.placements.end(), placement) != b.placements.end();
  };
  // Only banners with a positive weight take part; the sum of int32 weights fits in 64 bits.
  auto eligible = [&has](const AdBanner& b) { return b.weight > 0 && has(b); };
  int64_t total = 0;
  for (const AdBanner& banner : *AdBanners) {
    if (eligible(banner)) total += banner.weight;
  }
  if (total <= 0) {
    answer(false);
    return;
  }
  int64_t r = 1;
  // `r` is drawn from 1 to `total`. The test keeps `total + 1` within an int. Larger totals scale
  // a fraction instead, and the min holds the result at `total` even if the fraction reaches 1 or
  // rounding pushes it up.
  if (total < std::numeric_limits<int>::max()) {
    r = platform::Random::Range(1, static_cast<int>(total) + 1);
  } else {
    r = 1 + std::min<int64_t>(total - 1, static_cast<int64_t>(static_cast<double>(platform::Random::value()) *
                                                               static_cast<double>(total)));
  }
  const AdBanner* chosen = nullptr;
  int64_t sum = 0;
  for (const AdBanner& banner : *AdBanners) {
    if (!eligible(banner)) continue;
    sum += banner.weight;
    // The first banner whose running sum reaches `r` wins. Weights 1, 3 and 6 make a total of 10:
    // `r` 1 takes the first, 2 to 4 the second, 5 to 10 the third. The eligibility test must match
    // the one used for the total, or the odds shift.
    if (sum >= r) {
      chosen = &banner;
      break;
    }
  }
  if (!chosen) {
    answer(false);
    return;
  }
  // Created with the first ad and kept, so later ads share the same image cache.
  if (!bannerImages_) {
    bannerImages_ = std::make_shared<CachingUrlResourceProvider>(
        platform::Join(platform::Application::temporaryCachePath(), "adbanners"));
  }
  // Copied because `AdBanners` can be replaced while the picture loads, which would leave `chosen`
  // pointing into a freed list.
  const AdBanner banner = *chosen;
  const std::string word = ConvertAt(placement);
  auto alive = alive_;
  LoadingUI::SetHudVisible(true);
  TextureResource::Load(
      banner.image.value_or(""),
      [this, alive, banner, word, answer](TexturePtr picture) {
        // Lowered before any other test. The facade is static, so this works even if the
        // controller is gone by now.
        LoadingUI::SetHudVisible(false);
        MenuModalUI* modal = *alive ? Modal() : nullptr;
        if (!picture || !modal) {
          // A picture that arrives with no dialog to show it has to be destroyed here, as nobody
          // else takes it over.
          if (picture) picture->Destroy();
          answer(false);
          return;
        }
        modal->ShowAd(picture, [this, alive, banner, word, answer](bool tapped) {
          // Without the controller only the metrics and the link are skipped. The answer is still
          // given, since a caller may be holding the story paused for it.
          if (*alive) {
            const std::string package = banner.packageName.value_or("");
            // The display is counted when the dialog answers, not when it opens; a tap adds a
            // second entry for the jump.
            Track("ad", {package, "disp", word});
            if (tapped) {
              Track("ad", {package, "jump", word});
              OpenUrl(banner.url);
            }
          }
          answer(tapped);
        });
      },
      bannerImages_);
}

// Tries the app link first and the web link if that leads nowhere. Opening gives no result to go
// by, so after OpenAppDelay seconds the app checks whether it has been paused.
void MenuController::OpenApp(const std::optional<std::string>& appUrl, const std::optional<std::string>& fallbackUrl) {
  if (!Usable(appUrl)) {
    OpenUrl(fallbackUrl);
    return;
  }
  if (openAppTask_) return;  // an earlier app link is still waiting
  // Tested beforehand so that a refused link goes straight to the fallback instead of sitting out
  // the delay.
  if (!LinkOpener::IsAllowed(*appUrl)) {
    LinkOpener::Open(*appUrl);  // logs the refusal
    OpenUrl(fallbackUrl);
    return;
  }
  // Only the pointer's identity matters, not the bool. It marks this attempt as the pending one,
  // and `finish` does nothing if another has taken its place.
  auto task = std::make_shared<bool>(true);
  openAppTask_ = task;
  LinkOpener::Open(*appUrl);
  // Seconds become whole milliseconds with the rest cut off: 0.5 gives 500, while 0.0004 gives 0
  // and takes the branch without a wait.
  const int64_t ms = static_cast<int64_t>(static_cast<int32_t>(OpenAppDelay * 1000.0f));
  auto finish = [this, alive = alive_, task, fallbackUrl] {
    if (!*alive || openAppTask_ != task) return;
    // A pause means the app link took the reader out of the app.
    if (!AppPaused) OpenUrl(fallbackUrl);
    // Clearing the mark is what lets the next app link through.
    openAppTask_ = nullptr;
  };
  if (ms <= 0) {  // no wait: the test follows at once
    finish();
    return;
  }
  (void)platform::RoutineRunner::Start([](int64_t ms, std::function<void()> finish) -> platform::Routine {
    // `ms` and `finish` are parameters, so the coroutine's frame keeps them alive during the
    // delay.
    co_await platform::Delay(ms);
    finish();
  }(ms, finish));
}

void MenuController::OpenMoreStories() {
  if (socialUrls_ && Usable(socialUrls_->appListUrl)) {
    OpenUrl(socialUrls_->appListUrl);
    return;
  }
  // No list of the other stories to open: back to the menus rather than nothing.
  if (menu_) menu_->ShowMainMenu();
}

// Closes the menu on the app's behalf. The handler is swapped for one that reports false, the menu
// is closed, and the usual one reporting true is put back. The order matters: without the last
// step the reader's next closing would count as the app's, and its ad would be skipped.
void MenuController::HideMenuNotUser() {
  if (!menu_) return;
  if (!onMenuClosed_) {
    menu_->Close();
    return;
  }
  auto closed = onMenuClosed_;
  menu_->onMenuClosed = [closed] { closed(false); };
  menu_->Close();
  menu_->onMenuClosed = [closed] { closed(true); };
}

}  // namespace kestrova::player::ui
