/*
 * Lets the app controller talk to the game service through the AppServer interface. Each call is
 * passed straight to the shared service, with its callbacks moved along, so results and failures
 * reach the caller without any handling here. Login is the one call that adds something of its
 * own, the install referrer.
 */
#pragma once
// The game service as the app controller's server.
#include <functional>
#include <memory>

#include "api/game_service.h"
#include "app/app_controller_services.h"

namespace kestrova::player {

// Apart from the service pointer and the referrer hook it holds no state: nothing is cached,
// queued or retried at this level.
class GameServiceAdapter : public AppServer {
 public:
  // The service must not be null, since the methods below use it without a check.
  explicit GameServiceAdapter(std::shared_ptr<api::GameService> service) : service_(std::move(service)) {}

  // The install referrer the login tells the server; none when unset.
  std::function<api::String()> referrer;

  // Answers at once through its return value, with no callbacks; an empty optional is handed on as
  // it is.
  std::optional<std::map<std::string, std::string>> GetI18NStrings() override { return service_->GetI18NStrings(); }
  void OnForceUpdate(std::function<void()> handler) override { service_->OnForceUpdate(std::move(handler)); }
  void OnMaintenance(api::GameService::MaintenanceHandler handler) override {
    service_->OnMaintenance(std::move(handler));
  }
  void DownloadLanguageList(std::function<void(std::vector<api::String>)> done, OnFailure failure) override {
    service_->DownloadLanguageList(std::move(done), std::move(failure));
  }
  // The language is passed by reference and only the callbacks are moved, so the caller's string
  // stays intact.
  void SetLanguage(const std::string& language, std::function<void()> done, OnFailure failure) override {
    service_->SetLanguage(language, std::move(done), std::move(failure));
  }
  void DownloadI18N(std::function<void(std::map<std::string, std::string>)> done, OnFailure failure) override {
    service_->DownloadI18N(std::move(done), std::move(failure));
  }
  void GetUserStatus(std::function<void(OptionalStatus)> done, OnFailure failure) override {
    service_->GetUserStatus(std::move(done), std::move(failure));
  }
  void GetUserStatusAfterSpends(std::function<void(OptionalStatus)> done, OnFailure failure) override {
    service_->GetUserStatusAfterSpends(std::move(done), std::move(failure));
  }
  void RequestTicketRefill(std::function<void(bool, OptionalStatus)> done, OnFailure failure) override {
    service_->RequestTicketRefill(std::move(done), std::move(failure));
  }
  // Both lists are optional and reach the caller unchanged, so done has to cope with either one
  // being absent.
  void GetShopProducts(std::function<void(std::optional<std::vector<api::GameService::ShopItem>>,
                                          std::optional<std::vector<api::GameService::ExchangeItem>>)>
                           done,
                       OnFailure failure) override {
    service_->GetShopProducts(std::move(done), std::move(failure));
  }
  void RequestExchange(const std::string& id, std::function<void(OptionalStatus)> done, OnFailure failure) override {
    service_->RequestExchange(id, std::move(done), std::move(failure));
  }
  void DownloadResourcesList(std::function<void(std::vector<api::GameService::ResourceEntry>)> done,
                             OnFailure failure) override {
    service_->DownloadResourcesList(std::move(done), std::move(failure));
  }
  void SaveGameProgress(api::GameService::SavePtr save, std::function<void(api::GameService::SavePtr)> done,
                        OnFailure failure) override {
    service_->SaveGameProgress(std::move(save), std::move(done), std::move(failure));
  }
  void Login(const std::optional<std::string>& userName, const std::string& packageName, LoginDone done,
             OnFailure failure) override {
    // The referrer is asked for at each login rather than stored, so a value that becomes known
    // after construction is still sent. The check matters because calling an empty std::function
    // throws.
    service_->Login(userName, packageName, referrer ? referrer() : std::nullopt, std::move(done), std::move(failure));
  }
  void LoadGameProgress(const std::optional<std::string>& episodeId, std::function<void(api::GameService::SavePtr)> done,
                        OnFailure failure) override {
    service_->LoadGameProgress(episodeId, std::move(done), std::move(failure));
  }

 private:
  // Shared ownership keeps the service alive at least as long as this adapter.
  std::shared_ptr<api::GameService> service_;
};

}  // namespace kestrova::player
