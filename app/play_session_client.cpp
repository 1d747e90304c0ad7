/*
 * Forwards the session's requests to the service and, where an answer carries products, a bonus or
 * a status, wraps the caller's success callback so that it gets converted records. Failure
 * callbacks are handed to the service as they came, so the caller reads the service's own error
 * text. The callbacks that convert a status hold a bare pointer to this client, since that
 * conversion also reports to onStatus; the client must therefore stay alive until its answers have
 * arrived.
 */
#include "app/play_session_client.h"

#include <utility>

namespace kestrova::player {

using GS = api::GameService;

// Needs no client, being static, which is why GetLocalProducts captures only the caller's
// callback. Order and duplicates are kept, and a product without a key comes out with an empty one
// instead of being dropped.
LocalProducts PlaySessionClient::Convert(const std::vector<GS::LocalProduct>& products) {
  LocalProducts out;
  out.reserve(products.size());
  for (const auto& p : products) out.push_back({p.key.value_or(""), p.rubyCost, p.ticketCost, p.owned});
  return out;
}

// Null tells the session that the answer held no status, so its balances have nothing new to take.
// Otherwise onStatus runs first, so the listener has seen the status before the session's own
// callback starts.
StatusPtr PlaySessionClient::Convert(const GS::OptionalStatus& status) {
  if (!status) return nullptr;
  if (onStatus) onStatus(*status);
  return std::make_shared<UserStatus>(UserStatus{status->point, status->ticket, status->ruby});
}

void PlaySessionClient::GetLocalProducts(std::function<void(LocalProducts)> onResult, OnError onError) {
  service_->GetLocalProducts(
      [onResult](std::vector<GS::LocalProduct> products) {
        if (onResult) onResult(Convert(products));
      },
      std::move(onError));
}

void PlaySessionClient::RequestLocalPurchase(const std::optional<std::string>& id, int count,
                                             std::function<void(LocalProducts, StatusPtr)> onFinished,
                                             OnError onFailure) {
  service_->RequestLocalPurchase(
      id, count,
      [this, onFinished](GS::LocalProducts products, GS::OptionalStatus status) {
        // An answer without a product list counts as a success here and arrives as an empty list;
        // RefreshLocalProducts treats the same case as a failure.
        if (onFinished) onFinished(Convert(products.value_or(std::vector<GS::LocalProduct>{})), Convert(status));
      },
      std::move(onFailure));
}

void PlaySessionClient::RefreshLocalProducts(std::function<void(LocalProducts, StatusPtr)> onFinished,
                                             OnError onFailure) {
  service_->RefreshLocalProducts(
      [this, onFinished, onFailure](GS::LocalProducts products, GS::OptionalStatus status) {
        // The list is what a refresh is for, so its absence goes to the failure callback. A status
        // in such an answer is not converted and does not reach onStatus.
        if (!products) {
          if (onFailure) onFailure("the server answered without the item list");
          return;
        }
        if (onFinished) onFinished(Convert(*products), Convert(status));
      },
      std::move(onFailure));
}

void PlaySessionClient::EndChapter(SavePtr save, std::function<void(ChapterEndBonus, StatusPtr)> onFinished,
                                   OnError onFailure) {
  service_->EndChapter(
      std::move(save),
      [this, onFinished](GS::Bonus bonus, GS::OptionalStatus status) {
        if (onFinished) onFinished(ChapterEndBonus{bonus.ticket, bonus.ruby}, Convert(status));
      },
      std::move(onFailure));
}

void PlaySessionClient::NextChapter(SavePtr save, OnSave onFinished, OnError onFailure) {
  service_->NextChapter(
      std::move(save),
      [this, onFinished](SavePtr next, GS::OptionalStatus status) {
        if (onFinished) onFinished(std::move(next), Convert(status));
      },
      std::move(onFailure));
}

void PlaySessionClient::RestartChapter(SavePtr save, OnSave onFinished, OnError onFailure) {
  service_->RestartChapter(
      std::move(save),
      [this, onFinished](SavePtr next, GS::OptionalStatus status) {
        if (onFinished) onFinished(std::move(next), Convert(status));
      },
      std::move(onFailure));
}

void PlaySessionClient::JumpToChapter(const std::optional<std::string>& chapterId, SavePtr save, OnSave onFinished,
                                      OnError onFailure) {
  service_->JumpToChapter(
      chapterId, std::move(save),
      [this, onFinished](SavePtr next, GS::OptionalStatus status) {
        if (onFinished) onFinished(std::move(next), Convert(status));
      },
      std::move(onFailure));
}

// The answer is a bare save with nothing to convert, so the callbacks go to the service unwrapped.
void PlaySessionClient::ResetGameProgress(SavePtr save, std::function<void(SavePtr)> onFinished, OnError onFailure) {
  service_->ResetGameProgress(std::move(save), std::move(onFinished), std::move(onFailure));
}

}  // namespace kestrova::player
