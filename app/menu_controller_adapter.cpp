/*
 * Passes the app controller's requests on to the loading screen and the menus, converting
 * arguments where the two sides differ. The loading half goes through LoadingUI's static functions
 * and keeps no state, while the menu half works on the shared MenuController. Callbacks are moved
 * through unchanged, except in ShowAd, which wraps its callback to drop the result.
 */
#include "app/menu_controller_adapter.h"

#include <utility>

#include "app/loading_ui.h"

namespace kestrova::player {

void LoadingScreenAdapter::SetVisible(bool visible) { ui::LoadingUI::SetVisible(visible); }

void LoadingScreenAdapter::SetHudVisible(bool visible) { ui::LoadingUI::SetHudVisible(visible); }

void LoadingScreenAdapter::ShowMessage(const std::optional<std::string>& caption, const std::string& message,
                                       Action onOk) {
  ui::LoadingUI::ShowMessage(caption, message, std::move(onOk));
}

void LoadingScreenAdapter::ShowList(const std::string& caption, const std::vector<std::string>& entries,
                                    std::function<void(std::optional<std::string>)> onChosen) {
  ui::LoadingUI::ShowList(caption, entries, std::move(onChosen));
}

void MenuControllerAdapter::SetShopEntries(std::optional<std::vector<ui::ShopEntry>> entries,
                                           std::function<void(Action)> retry) {
  // A missing list stays a null pointer, so it can be told apart from a list that arrived empty.
  ui::ShopEntries list;
  if (entries) list = std::make_shared<const std::vector<ui::ShopEntry>>(std::move(*entries));
  menus_->SetShopEntries(std::move(list), std::move(retry));
}

bool MenuControllerAdapter::CheckRequiredAssets(int rubies, int tickets, int points) {
  // This interface carries no message key, so the controller is told there is none.
  return menus_->CheckRequiredAssets(rubies, tickets, points, std::nullopt);
}

void MenuControllerAdapter::ShowMessage(const std::optional<std::string>& caption, const std::string& message,
                                        Action onOk) {
  menus_->ShowMessage(caption, message, std::move(onOk));
}

ui::MenuStatus MenuControllerAdapter::ToMenuStatus(const Status& status) {
  ui::MenuStatus menu;
  menu.userId = status.identifier;
  menu.language = status.language;
  menu.points = status.point;
  menu.tickets = status.ticket;
  menu.rubies = status.ruby;
  menu.freeTicketTime = status.freeTicketTimeStamp;
  menu.videoBonusTime = status.videoBonusTimeStamp;
  return menu;
}

void MenuControllerAdapter::UpdateStatus(const Status& status, Action done) {
  menus_->UpdateStatus(ToMenuStatus(status), std::move(done));
}

void MenuControllerAdapter::ShowAd(int placement, Action closed) {
  // The number is cast as it stands, so callers must pass an AdPlacement value. The callback runs
  // with either result and may be empty.
  menus_->ShowAd(static_cast<ui::AdPlacement>(placement), [closed](bool) {
    if (closed) closed();
  });
}

}  // namespace kestrova::player
