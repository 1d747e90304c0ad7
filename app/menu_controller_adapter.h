/*
 * Lets the app controller drive the loading scene and the menus through its own AppLoadingScreen
 * and AppMenus interfaces. LoadingScreenAdapter holds nothing, while MenuControllerAdapter shares
 * ownership of the controller it wraps. A game-service status is turned into the menus' form by
 * ToMenuStatus before it reaches them.
 */
#pragma once
// The loading scene and the menu controller as the app controller's screens.
#include <memory>

#include "app/app_controller_services.h"
#include "app/menu_controller.h"

namespace kestrova::player {

class LoadingScreenAdapter : public AppLoadingScreen {
 public:
  void SetVisible(bool visible) override;
  void SetHudVisible(bool visible) override;
  void ShowMessage(const std::optional<std::string>& caption, const std::string& message, Action onOk) override;
  void ShowList(const std::string& caption, const std::vector<std::string>& entries,
                std::function<void(std::optional<std::string>)> onChosen) override;
};

class MenuControllerAdapter : public AppMenus {
 public:
  // The pointer must not be null: the calls below dereference it without a check.
  explicit MenuControllerAdapter(std::shared_ptr<ui::MenuController> menus) : menus_(std::move(menus)) {}

  void SetShopEntries(std::optional<std::vector<ui::ShopEntry>> entries, std::function<void(Action)> retry) override;
  bool CheckRequiredAssets(int rubies, int tickets, int points) override;
  void ShowMessage(const std::optional<std::string>& caption, const std::string& message, Action onOk) override;
  void UpdateStatus(const Status& status, Action done) override;
  void ShowAd(int placement, Action closed) override;
  void SetAppPaused(bool paused) override { menus_->AppPaused = paused; }

  // The menus' view of a game-service status.
  static ui::MenuStatus ToMenuStatus(const Status& status);
  // The reference gives no ownership; it is good while the controller lives.
  ui::MenuController& menus() { return *menus_; }

 private:
  std::shared_ptr<ui::MenuController> menus_;
};

}  // namespace kestrova::player
