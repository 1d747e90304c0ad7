#pragma once
// MenuController: the one object through which the app drives the menus. It
// forwards to the menu root and its dialog host, and owns the menus'
// decisions: which main-menu buttons exist and what they do (one season or
// several), the house-ad banner of a moment (weighted random pick), the review
// prompt (at most once per 7 quiet days, a top score remembered for 63), the
// price check with its not-enough dialogs, app links that fall back to the web
// page when the app did not take the reader away, and the bonus and gained-
// points messages.
//
// A plain object made once by the app controller; MenuUI::Instance() must exist.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/menu_services.h"
#include "app/menu_ui.h"
#include "content/resource_provider.h"
#include "data/local_user_settings.h"
#include "story_ui/play_session_services.h"

namespace kestrova::player::ui {

class MenuController : public IMenuController {
 public:
  using Action = std::function<void()>;
  using OnText = std::function<void(std::optional<std::string>)>;

  explicit MenuController(IMenuAnalytics* analytics = nullptr);
  ~MenuController() override;
  MenuController(const MenuController&) = delete;
  MenuController& operator=(const MenuController&) = delete;

  // Set by the app controller and the play session; defaults log "Not implemented".
  OnText OnLanguageChanged;
  OnText OnNicknameEntered;
  std::function<void(lisquet::LocalUserSettings&)> OnSettingsChanged;
  Action OnEarnPoints;
  Action OnRestart;
  float OpenAppDelay = 1.0f;
  bool AppPaused = false;
  std::string PlayerName;
  std::vector<std::string> Languages;
  std::optional<std::vector<AdBanner>> AdBanners;
  std::shared_ptr<lisquet::LocalUserSettings> Settings = std::make_shared<lisquet::LocalUserSettings>();

  static int32_t UnixNow();
  static const char* ConvertAt(AdPlacement placement);

  // Hooks passed to the menu root.
  void SetOnMenuOpened(Action action);
  void SetOnQuit(Action action);
  void SetOnMenuClosed(std::function<void(bool byUser)> action);
  void SetBackHandler(std::function<bool()> handler) override;
  void SetVideoAdAction(Action action);
  void SetRubyCounterVisible(bool visible) override;
  void SetTicketCounterVisible(bool visible) override;
  void SetMenuButtonsVisible(bool visible) override;
  void SetMenuVisible(bool visible) override;
  void SetBarCovered(bool covered) {
    if (menu_) menu_->SetBarCovered(covered);
  }
  void ShowSeasonSelection(bool closable) override;
  void SetCurrentEpisode(const std::optional<std::string>& episodeId);

  // Dialogs.
  void ShowMessage(std::optional<std::string> caption, std::string message, Action onOK);
  void ShowConfirm(const std::string& title, const std::string& message, std::function<void(bool)> onResult) override;
  void ShowNicknameInput(bool closable);
  void ShowLoginBonus(int32_t tickets, int32_t rubies, Action then);
  void ShowEpisodeBonus(int tickets, int rubies, Action then) override;
  void ShowReview(std::function<void(int)> onReview) override;
  void CloseAllModals();

  void UpdateMainMenu();
  void UpdateStatus(const MenuStatus& status, Action then);
  void SetSeasons(const SeasonSelectionUI::Seasons& seasons);
  void SetSocialUrls(const SocialUrls& urls);
  void SetMinigames(int32_t badge, Action onMinigames);
  void SetShopEntries(ShopEntries list, std::function<void(Action)> retry);
  void ShowShop(ShopTab tab);
  bool CheckRequiredAssets(int rubies, int tickets, int points, const std::optional<std::string>& messageKey) override;
  void ShowAd(AdPlacement placement, std::function<void(bool)> onOk);
  void OpenApp(const std::optional<std::string>& appUrl, const std::optional<std::string>& fallbackUrl);
  void OpenMoreStories();
  void HideMenuNotUser();

  // The play session's names for two of the above.
  void SetRestartGame(Action action) override { OnRestart = std::move(action); }
  void OpenDramaList() override { OpenMoreStories(); }

  // Where banner pictures come from; made on the first banner when unset.
  void SetBannerImages(std::shared_ptr<ResourceProvider> provider) { bannerImages_ = std::move(provider); }

  const std::optional<MenuStatus>& status() const { return status_; }
  bool multipleSeasons() const { return multipleSeasons_; }
  bool openAppPending() const { return openAppTask_ != nullptr; }
  MenuUI* menu() const { return menu_.get(); }

 private:
  void SetupSettings();
  void SetupProfile();
  void SetSocialBtn(MainMenuUI::ButtonID button, const char* word, const std::optional<std::string>& url,
                    const std::optional<std::string>& appUrl);
  void Track(const std::string& key, std::vector<std::string> values);
  MenuModalUI* Modal() const;

  IMenuAnalytics* analytics_;
  platform::Ref<MenuUI> menu_;
  std::shared_ptr<bool> openAppTask_;  // the pending app-link wait; its flag says the controller lives
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool multipleSeasons_ = false;
  std::optional<MenuStatus> status_;
  std::shared_ptr<ResourceProvider> bannerImages_;
  std::optional<SocialUrls> socialUrls_;
  std::function<void(bool)> onMenuClosed_;
  Action minigameAction_;
  int32_t minigameBadge_ = 0;
  std::function<void(Action)> shopRetry_;
};

}  // namespace kestrova::player::ui
