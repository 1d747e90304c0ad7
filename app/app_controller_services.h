#pragma once
// What the app controller needs of its neighbours, as narrow interfaces so the
// controller runs against the real services in the app and against recording
// fakes in tests.
//
//   AppServer          the game-service calls of the start sequence, shop and timers
//   AppLoadingScreen   the loading scene: view, busy indicator, message and list dialogs
//   AppMenus           the menu controller: shop entries, balances, messages
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "api/game_service.h"
#include "shop/shop_ui.h"

namespace kestrova::player {

using Status = api::GameService::Status;
using OptionalStatus = api::GameService::OptionalStatus;
using OnFailure = std::function<void(const std::string& error)>;
using Action = std::function<void()>;

class AppServer {
 public:
  virtual ~AppServer() = default;
  virtual std::optional<std::map<std::string, std::string>> GetI18NStrings() = 0;
  virtual void OnForceUpdate(std::function<void()> handler) = 0;
  virtual void OnMaintenance(api::GameService::MaintenanceHandler handler) = 0;
  virtual void DownloadLanguageList(std::function<void(std::vector<api::String>)> done, OnFailure failure) = 0;
  virtual void SetLanguage(const std::string& language, std::function<void()> done, OnFailure failure) = 0;
  virtual void DownloadI18N(std::function<void(std::map<std::string, std::string>)> done, OnFailure failure) = 0;
  virtual void GetUserStatus(std::function<void(OptionalStatus)> done, OnFailure failure) = 0;
  // The balances once no spend left without an answer can still land.
  virtual void GetUserStatusAfterSpends(std::function<void(OptionalStatus)> done, OnFailure failure) = 0;
  virtual void RequestTicketRefill(std::function<void(bool, OptionalStatus)> done, OnFailure failure) = 0;
  virtual void GetShopProducts(std::function<void(std::optional<std::vector<api::GameService::ShopItem>>,
                                                  std::optional<std::vector<api::GameService::ExchangeItem>>)>
                                   done,
                               OnFailure failure) = 0;
  virtual void RequestExchange(const std::string& id, std::function<void(OptionalStatus)> done,
                               OnFailure failure) = 0;
  virtual void DownloadResourcesList(std::function<void(std::vector<api::GameService::ResourceEntry>)> done,
                                     OnFailure failure) = 0;
  virtual void SaveGameProgress(api::GameService::SavePtr save, std::function<void(api::GameService::SavePtr)> done,
                                OnFailure failure) = 0;
  using LoginDone = std::function<void(api::GameService::DramaPtr, api::GameService::Constants,
                                       api::GameService::Bonus, OptionalStatus)>;
  virtual void Login(const std::optional<std::string>& userName, const std::string& packageName, LoginDone done,
                     OnFailure failure) = 0;
  virtual void LoadGameProgress(const std::optional<std::string>& episodeId,
                                std::function<void(api::GameService::SavePtr)> done, OnFailure failure) = 0;
};

class AppLoadingScreen {
 public:
  virtual ~AppLoadingScreen() = default;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetHudVisible(bool visible) = 0;
  // The loading host's message dialog; OK closes it, then runs the action.
  virtual void ShowMessage(const std::optional<std::string>& caption, const std::string& message, Action onOk) = 0;
  // A list dialog; the callback gets the chosen entry, or none.
  virtual void ShowList(const std::string& caption, const std::vector<std::string>& entries,
                        std::function<void(std::optional<std::string>)> onChosen) = 0;
};

class AppMenus {
 public:
  virtual ~AppMenus() = default;
  // A list replaces the shop's entries; none with a retry action leaves the
  // shop empty until the menus run the retry with a completion of their own.
  virtual void SetShopEntries(std::optional<std::vector<ui::ShopEntry>> entries,
                              std::function<void(Action done)> retry) = 0;
  // False when a balance is short; the reader has then been told.
  virtual bool CheckRequiredAssets(int rubies, int tickets, int points) = 0;
  virtual void ShowMessage(const std::optional<std::string>& caption, const std::string& message, Action onOk) = 0;
  virtual void UpdateStatus(const Status& status, Action done) = 0;
  // A house-ad banner for the moment (placement as the server's banners name
  // it); `closed` runs once no ad is up any more, at once when none is shown.
  virtual void ShowAd(int placement, Action closed) = 0;
  // Whether the app is in the background: the menus tell from it that another app opened.
  virtual void SetAppPaused(bool paused) = 0;
};

}  // namespace kestrova::player
