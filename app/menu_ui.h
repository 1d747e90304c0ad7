#pragma once
// The menus' root and the main-menu panel.
//
// MenuUI holds every menu panel under _menuRoot and shows at most one at a
// time (ResetPanels hides them all, then an opening shows its own). It
// remembers whether closing leads back to the main menu, keeps the shop
// header up while the shop or a currency counter is wanted, and answers the
// back key: a dialog first, then the main menu, then a close, and last the
// exit confirmation. MenuUI::Instance() is the last root created.
//
// MainMenuUI finds its buttons by name ("Btn" + ButtonID name) under _content;
// a button without an action is hidden, a "Badge" child shows the badge.

#include <functional>
#include <optional>
#include <string>

#include "app/menu_modal_ui.h"
#include "app/season_selection_ui.h"
#include "app/settings_ui.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "services/video_ads_btn_ui.h"
#include "shop/shop_header_ui.h"
#include "shop/shop_ui.h"
#include "story_ui/backlog_ui.h"

namespace kestrova::player::ui {

class MainMenuUI : public platform::Behaviour {
 public:
  enum class ButtonID : int {
    Restart = 0,
    Seasons = 1,
    Shop = 2,
    Profile = 3,
    Settings = 4,
    Minigame = 5,
    MoreStories = 6,
    Facebook = 7,
    Twitter = 8,
    Instagram = 9,
    VKGroup = 10,
  };
  static const char* Name(ButtonID id);

  platform::Ref<platform::SceneObject> _content;

  void SetButton(ButtonID id, std::function<void()> action, bool badge);
  void SetVisible(bool visible) { sceneObject()->SetActive(visible); }
  bool IsVisible() const { return sceneObject()->activeSelf(); }

 protected:
  void Awake() override;
};

class MenuUI : public platform::Behaviour {
 public:
  platform::Ref<platform::SceneObject> _menuRoot;
  platform::Ref<MainMenuUI> _mainMenu;
  platform::Ref<ShopUI> _shop;
  platform::Ref<GameSettingsUI> _gameSettings;
  platform::Ref<UserSettingsUI> _userSettings;
  platform::Ref<GeneralSettingsUI> _generalSettings;
  platform::Ref<SeasonSelectionUI> _seasonSelection;
  platform::Ref<MenuModalUI> _modal;
  platform::Ref<platform::SceneObject> _fade;
  platform::Ref<platform::SceneObject> _bar;  // holds _buttons and _videoBtn
  platform::Ref<platform::SceneObject> _buttons;
  platform::Ref<ShopHeaderUI> _shopHeader;
  platform::Ref<VideoAdsBtnUI> _videoBtn;

  std::function<void()> onMenuOpened;
  std::function<void()> onMenuClosed;
  std::function<void()> onQuit;
  std::function<bool()> backHandler;  // true: the key was handled

  static MenuUI* Instance();
  static void ResetInstance();  // tests
  MenuModalUI* Modal() const { return _modal.get(); }

  void ShowMainMenu();
  void ShowShop(ShopTab tab);
  void ShowGameSettings();
  void ShowUserSettings();
  void ShowGeneralSettings();
  void ShowSeasonSelection(bool closable);
  void Close() { ResetPanels(false); }
  bool IsOpen() const;

  void SetVisible(bool visible) { sceneObject()->SetActive(visible); }
  void SetButtonsVisible(bool visible);
  // The bar and the video button step aside while something covers the story
  // (the minigame; on their own, a story dialog or the backlog) and come back
  // as they were.
  void SetBarCovered(bool covered);
  void SetRubyCounterVisible(bool visible);
  void SetTicketCounterVisible(bool visible);
  void SetVideoAdAction(std::function<void()> action);
  void SetVideoAdTimer(int32_t seconds);
  void SetRubies(int32_t rubies);
  void SetTickets(int32_t tickets);
  void SetRefillCountdown(int32_t seconds);
  void SetEarnPoints(int32_t points);
  void SetShopEntries(ShopEntries list, std::function<void()> earnPoints);
  void SetMainMenuButton(MainMenuUI::ButtonID id, std::function<void()> action, bool badge);
  void SetSeasons(const SeasonSelectionUI::Seasons& seasons);
  void SetCurrentEpisode(const std::optional<std::string>& id);
  void SetSlider(GameSettingsUI::SliderID id, float value, std::function<void(float)> onChange);
  void SetToggle(bool value, std::function<void(bool)> onChange);
  void SetUserSettingsButton(UserSettingsUI::ButtonID id, std::function<void()> action);
  void SetUserID(const std::string& id);

  // Handlers bound in the layout.
  void OnHomeBtn() { ShowMainMenu(); }
  void OnCloseBtn();
  void OnCloseAllBtn();
  void OnShopRuby() { ShowShop(ShopTab::Rubies); }
  void OnShopTicket() { ShowShop(ShopTab::Tickets); }

  // The back key's step, run each frame the key went down.
  void OnBackKey();

  bool returnToMainMenu() const { return returnToMainMenu_; }
  bool rubyCounterWanted() const { return rubyCounterWanted_; }
  bool ticketCounterWanted() const { return ticketCounterWanted_; }

 protected:
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  // Keys and the dialogs' changes, each in a frame of its own.
  platform::WakeTime NextWake() const override { return platform::WakeTime::Never(); }

 private:
  void ResetPanels(bool opening);
  void UpdateHeaderVisible();

  bool returnToMainMenu_ = false;
  bool rubyCounterWanted_ = false;
  bool ticketCounterWanted_ = false;
  void UpdateBar();
  bool StoryCovered();
  void StepStoryDialogAside();
  bool barCovered_ = false;
  bool storyCovered_ = false;
  platform::Ref<ModalUI> storyModal_;
  platform::Ref<BacklogUI> backlog_;
};

}  // namespace kestrova::player::ui
