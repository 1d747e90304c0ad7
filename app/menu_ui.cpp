/*
 * Switches between the menu panels, shares out values from the app to them, and keeps the button
 * bar and overlapping dialogs in order every frame. Every Show function goes through ResetPanels,
 * which hides all panels before one is shown; the exception is a shop that is already open.
 * returnToMainMenu_ records whether closing leads back to the main menu or out of the menus, and
 * the close buttons and the back key act on it. The wanted flags of the two counters outlive panel
 * changes, so the header can be restored after the shop.
 */
#include "app/menu_ui.h"
#include "app/loading_ui.h"
#include "platform/core/world.h"
#include "shop/game_modal_ui.h"
#include "story_ui/backlog_ui.h"

#include "platform/ui/button.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "services/crash_context.h"
#include "services/localized_text.h"

namespace kestrova::player::ui {

namespace {

platform::Ref<MenuUI>& InstanceRef() {
  static platform::Ref<MenuUI> instance;
  return instance;
}

}  // namespace

const char* MainMenuUI::Name(ButtonID id) {
  // The result is part of an object name in the layout: Shop is looked up as "BtnShop", so
  // renaming either side breaks the link. Without a default case, compilers can warn when a new id
  // is not handled.
  switch (id) {
    case ButtonID::Restart: return "Restart";
    case ButtonID::Seasons: return "Seasons";
    case ButtonID::Shop: return "Shop";
    case ButtonID::Profile: return "Profile";
    case ButtonID::Settings: return "Settings";
    case ButtonID::Minigame: return "Minigame";
    case ButtonID::MoreStories: return "MoreStories";
    case ButtonID::Facebook: return "Facebook";
    case ButtonID::Twitter: return "Twitter";
    case ButtonID::Instagram: return "Instagram";
    case ButtonID::VKGroup: return "VKGroup";
  }
  return "";
}

void MainMenuUI::Awake() {
  platform::SceneObject* content = _content.get();
  if (!content) return;
  for (int i = 0; i < content->childCount(); ++i) {
    // The panel wakes before its children count as active: search the inactive ones too.
    auto* text = content->child(i)->GetComponentInChildren<TextLabel>(true);
    // An underscore marks a label as a text key: "MENU_SHOP" would be localised, "Shop" stays as
    // it is.
    if (text && text->text().find('_') != std::string::npos) LocalizedText::Localize(text);
  }
}

void MainMenuUI::SetButton(ButtonID id, std::function<void()> action, bool badge) {
  const std::string name = std::string("Btn") + Name(id);
  platform::SceneObject* object = _content ? _content->FindChild(name) : nullptr;
  if (!object) {
    platform::Log::Warning("Button " + name + " not found");
    return;
  }
  if (!action) {
    object->SetActive(false);  // a button without an action is hidden
    return;
  }
  object->SetActive(true);
  if (auto* button = object->GetComponent<platform::Button>()) {
    // SetButton may be called again for the same button; without clearing, one tap would run the
    // old actions as well.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(action));
  }
  if (platform::SceneObject* mark = object->FindChild("Badge")) mark->SetActive(badge);
}

MenuUI* MenuUI::Instance() { return InstanceRef().get(); }
void MenuUI::ResetInstance() { InstanceRef() = {}; }

void MenuUI::Awake() { InstanceRef() = platform::Ref<MenuUI>(this); }

void MenuUI::Update() {
  if (platform::Input::GetKeyDown(platform::Key::Escape)) OnBackKey();
}

// After the frame's taps and answers opened or closed what they did, before it is drawn.
void MenuUI::LateUpdate() {
  // StoryCovered comes first because it also finds storyModal_, which StepStoryDialogAside uses,
  // and because UpdateBar reads the flag set here.
  storyCovered_ = StoryCovered();
  UpdateBar();
  StepStoryDialogAside();
}

// A dialog over another one of a lower layer (the quit question over the
// chapter end, the review over the episode end, a loading error over either):
// the lower one would show through the dimmer, so it leaves the screen until
// the upper one is answered.
void MenuUI::StepStoryDialogAside() {
  LoadingUI* loading = LoadingUI::instance();
  ModalUI* top = loading ? loading->_modal.get() : nullptr;
  const platform::SceneObject* topLayer = top ? top->sceneObject()->parent() : nullptr;
  // Dialogs in a loading layer that is itself switched off cover nothing, so they must not hide
  // the lower ones.
  bool covered = top && top->HasModals() && (!topLayer || topLayer->activeInHierarchy());
  // The order is from top to bottom, and covered carries downwards. With the quit question in
  // _modal and a chapter end in storyModal_, _modal is shown, covered turns true, and storyModal_
  // is hidden. Once the question is answered, the next pass shows the chapter end again. A stack
  // without dialogs is switched off too.
  for (ModalUI* lower : {static_cast<ModalUI*>(_modal.get()), storyModal_.get()}) {
    if (!lower) continue;
    const bool shown = lower->HasModals() && !covered;
    if (lower->sceneObject()->activeSelf() != shown) lower->sceneObject()->SetActive(shown);
    covered = covered || lower->HasModals();
  }
}

bool MenuUI::IsOpen() const {
  // The settings panels are not asked below; they count as open only through this flag, which
  // their Show functions set.
  if (returnToMainMenu_) return true;
  if (_shop && _shop->IsVisible()) return true;
  if (_mainMenu && _mainMenu->IsVisible()) return true;
  // A season list the reader must answer is not an open menu.
  return _seasonSelection && _seasonSelection->IsVisible() && _seasonSelection->closable();
}

void MenuUI::ResetPanels(bool opening) {
  if (opening) {
    // This runs on each change of panel, not just the first: going from the main menu to the shop
    // calls it twice in all, so the handler must cope with repeats.
    if (onMenuOpened) onMenuOpened();
  } else {
    CrashContext::SetUi(std::string());
    // IsOpen must be asked before the loop below hides the panels, or the handler would miss the
    // close. The handler therefore runs while the panels are still up.
    if (IsOpen() && onMenuClosed) {
      auto closed = onMenuClosed;  // it may replace itself
      closed();
    }
  }
  if (platform::SceneObject* root = _menuRoot.get()) {
    for (int i = 0; i < root->childCount(); ++i) root->child(i)->SetActive(false);
  }
  if (platform::SceneObject* fade = _fade.get()) fade->SetActive(opening);
  if (ShopHeaderUI* header = _shopHeader.get()) {
    header->SetRubyCounterVisible(rubyCounterWanted_);
    header->SetTicketCounterVisible(ticketCounterWanted_);
  }
  UpdateHeaderVisible();  // the shop's strip does not stay up empty after it
}

void MenuUI::ShowMainMenu() {
  CrashContext::SetUi("mm");
  ResetPanels(true);
  if (_mainMenu) _mainMenu->SetVisible(true);
  returnToMainMenu_ = false;
}

void MenuUI::ShowShop(ShopTab tab) {
  CrashContext::SetUi("sh");
  // An open shop only changes its tab. Going on would call onMenuOpened again, and with the main
  // menu already hidden fromMain would be false, losing the way back.
  if (_shop && _shop->IsVisible()) {
    _shop->SelectTab(tab);
    return;
  }
  // Must be read before ResetPanels, which hides the main menu.
  const bool fromMain = _mainMenu && _mainMenu->IsVisible();
  ResetPanels(true);
  // ResetPanels updated the header while the shop was still hidden and may have switched it off,
  // so it is shown again here.
  if (_shopHeader) _shopHeader->SetVisible(true);
  if (_shop) {
    _shop->SetVisible(true);
    _shop->SelectTab(tab);
  }
  returnToMainMenu_ = fromMain;
}

// Unlike the shop and the season list, the settings panels lead back to the main menu wherever
// they were opened from.
void MenuUI::ShowGameSettings() {
  CrashContext::SetUi("gs");
  ResetPanels(true);
  if (_gameSettings) _gameSettings->SetVisible(true);
  returnToMainMenu_ = true;
}

void MenuUI::ShowUserSettings() {
  CrashContext::SetUi("us");
  ResetPanels(true);
  if (_userSettings) _userSettings->SetVisible(true);
  returnToMainMenu_ = true;
}

void MenuUI::ShowGeneralSettings() {
  CrashContext::SetUi("gns");
  ResetPanels(true);
  if (_generalSettings) _generalSettings->SetVisible(true);
  returnToMainMenu_ = true;
}

void MenuUI::ShowSeasonSelection(bool closable) {
  CrashContext::SetUi("ss");
  const bool fromMain = _mainMenu && _mainMenu->IsVisible();
  ResetPanels(true);
  if (SeasonSelectionUI* seasons = _seasonSelection.get()) {
    seasons->SetVisible(true);
    returnToMainMenu_ = fromMain;
    seasons->SetBackVisible(fromMain);
    seasons->SetClosable(closable);
  } else {
    returnToMainMenu_ = fromMain;
  }
}

void MenuUI::SetButtonsVisible(bool visible) {
  if (platform::SceneObject* buttons = _buttons.get()) buttons->SetActive(visible);
}

void MenuUI::SetBarCovered(bool covered) {
  barCovered_ = covered;
  UpdateBar();
}

void MenuUI::UpdateBar() {
  // Equality means the bar is in the wrong state: active while covered, or inactive while free.
  // Either flag alone hides the bar, so uncovering it through SetBarCovered does not show it while
  // the story is covered.
  if (platform::SceneObject* bar = _bar.get(); bar && bar->activeSelf() == (barCovered_ || storyCovered_))
    bar->SetActive(!(barCovered_ || storyCovered_));
}

// A dialog over the story, the open backlog or a menu panel: the bar's
// buttons would stand bright over its backdrop, or over the panel's own
// controls, and take taps meant for them.
bool MenuUI::StoryCovered() {
  // Both lookups repeat on each call until they succeed; after that the stored reference is used.
  if (!storyModal_) {
    if (auto* game = platform::FindFirst<GameModalUI>(true)) storyModal_ = platform::Ref<ModalUI>(game);
  }
  if (!backlog_) {
    if (auto* log = platform::FindFirst<BacklogUI>(true)) backlog_ = platform::Ref<BacklogUI>(log);
  }
  const ModalUI* modal = storyModal_.get();
  const BacklogUI* log = backlog_.get();
  // The story's dialog layer counts while it steps aside for one of the menus'.
  const platform::SceneObject* layer = modal ? modal->sceneObject()->parent() : nullptr;
  // The parent layer is tested, not the dialog stack itself, because StepStoryDialogAside switches
  // the stack's own object off. Testing that object would bring the bar back while the dialog is
  // only waiting.
  if ((modal && modal->HasModals() && (!layer || layer->activeInHierarchy())) ||
      (log && log->sceneObject()->activeInHierarchy()))
    return true;
  // A panel of the menus over the story has its own close button where the bar's would be.
  if (platform::SceneObject* panels = _menuRoot.get())
    for (int i = 0; i < panels->childCount(); ++i)
      if (panels->child(i)->activeSelf()) return true;
  return false;
}

void MenuUI::UpdateHeaderVisible() {
  if (ShopHeaderUI* header = _shopHeader.get()) {
    // With only the ruby counter wanted, the header stays up after the shop closes; with neither
    // wanted, it goes.
    header->SetVisible((_shop && _shop->IsVisible()) || rubyCounterWanted_ || ticketCounterWanted_);
  }
}

void MenuUI::SetRubyCounterVisible(bool visible) {
  rubyCounterWanted_ = visible;
  UpdateHeaderVisible();
  if (_shopHeader) _shopHeader->SetRubyCounterVisible(visible);
}

void MenuUI::SetTicketCounterVisible(bool visible) {
  ticketCounterWanted_ = visible;
  UpdateHeaderVisible();
  if (_shopHeader) _shopHeader->SetTicketCounterVisible(visible);
}

void MenuUI::SetVideoAdAction(std::function<void()> action) {
  if (VideoAdsBtnUI* button = _videoBtn.get()) {
    button->SetVisible(true);
    button->pressedAction = std::move(action);
  }
}

// This setter and the ones below pass the value straight on. Nothing is kept here, so a value set
// while its part is missing is lost.
void MenuUI::SetVideoAdTimer(int32_t seconds) {
  if (_videoBtn) _videoBtn->Timer(seconds);
}
void MenuUI::SetRubies(int32_t rubies) {
  if (_shopHeader) _shopHeader->SetRubies(rubies);
}
void MenuUI::SetTickets(int32_t tickets) {
  if (_shopHeader) _shopHeader->SetTickets(tickets);
}
void MenuUI::SetRefillCountdown(int32_t seconds) {
  if (_shopHeader) _shopHeader->SetRefillCountdown(seconds);
}
void MenuUI::SetEarnPoints(int32_t points) {
  if (_shop) _shop->SetEarnPoints(points);
}

void MenuUI::SetShopEntries(ShopEntries list, std::function<void()> earnPoints) {
  if (!_shop) return;
  _shop->SetProducts(std::move(list));
  _shop->SetEarnPointsAction(std::move(earnPoints));
}

void MenuUI::SetMainMenuButton(MainMenuUI::ButtonID id, std::function<void()> action, bool badge) {
  if (_mainMenu) _mainMenu->SetButton(id, std::move(action), badge);
}

void MenuUI::SetSeasons(const SeasonSelectionUI::Seasons& seasons) {
  if (_seasonSelection) _seasonSelection->SetSeasons(seasons);
}

void MenuUI::SetCurrentEpisode(const std::optional<std::string>& id) {
  if (_seasonSelection) _seasonSelection->SetCurrentEpisode(id);
}

void MenuUI::SetSlider(GameSettingsUI::SliderID id, float value, std::function<void(float)> onChange) {
  // Both panels get the same callback, so it is not moved: a move into the first call could leave
  // the second with an empty one.
  if (_gameSettings) _gameSettings->SetSlider(id, value, onChange);
  if (_generalSettings) _generalSettings->SetSlider(id, value, onChange);
}

void MenuUI::SetToggle(bool value, std::function<void(bool)> onChange) {
  if (_gameSettings) _gameSettings->SetToggle(value, onChange);
  if (_generalSettings) _generalSettings->SetToggle(value, onChange);
}

void MenuUI::SetUserSettingsButton(UserSettingsUI::ButtonID id, std::function<void()> action) {
  if (_userSettings) _userSettings->SetButton(id, action);
  if (_generalSettings) _generalSettings->SetButton(id, action);
}

void MenuUI::SetUserID(const std::string& id) {
  if (_userSettings) _userSettings->SetUserID(id);
  if (_generalSettings) _generalSettings->SetUserID(id);
}

void MenuUI::OnCloseBtn() {
  if (returnToMainMenu_) {
    ShowMainMenu();
  } else if (IsOpen()) {
    ResetPanels(false);
  }
}

void MenuUI::OnCloseAllBtn() {
  // Leaves the menus directly, even where OnCloseBtn would go back to the main menu.
  if (IsOpen()) ResetPanels(false);
}

void MenuUI::OnBackKey() {
  // The first match takes the key: an open dialog, the way back to the main menu, an open menu,
  // then backHandler. The quit question comes only if backHandler is unset or returns false. A
  // season list that must be answered is not open by itself, so there the key can reach
  // backHandler.
  if (_modal && _modal->HasModals()) {
    _modal->CloseTopmost();
  } else if (returnToMainMenu_) {
    ShowMainMenu();
  } else if (IsOpen()) {
    ResetPanels(false);
  } else if ((!backHandler || !backHandler()) && onQuit && _modal) {
    // The copy keeps the answer tied to the handler set when the question was asked, even if
    // onQuit changes meanwhile.
    auto quit = onQuit;
    _modal->ShowConfirm(std::nullopt, LocalizedText("TXT_CONFIRM_EXIT").GetText(), [quit](bool yes) {
      if (yes && quit) quit();
    });
  }
}

}  // namespace kestrova::player::ui
