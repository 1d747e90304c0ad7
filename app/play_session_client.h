#pragma once
// The game service as the play session's client: the session's plain
// balance and product records converted from the service's own. Every full
// status an answer carries is also handed to `onStatus`, so the rest of the
// app (refill timer, menus) sees the same status the session does.
#include <functional>
#include <memory>

#include "api/game_service.h"
#include "story_ui/play_session_services.h"

namespace kestrova::player {

class PlaySessionClient : public IGameService {
 public:
  explicit PlaySessionClient(std::shared_ptr<api::GameService> service) : service_(std::move(service)) {}

  std::function<void(const api::GameService::Status&)> onStatus;

  void GetLocalProducts(std::function<void(LocalProducts)> onResult, OnError onError) override;
  void RequestLocalPurchase(const std::optional<std::string>& id, int count,
                            std::function<void(LocalProducts, StatusPtr)> onFinished, OnError onFailure) override;
  void EndChapter(SavePtr save, std::function<void(ChapterEndBonus, StatusPtr)> onFinished,
                  OnError onFailure) override;
  void NextChapter(SavePtr save, OnSave onFinished, OnError onFailure) override;
  void RestartChapter(SavePtr save, OnSave onFinished, OnError onFailure) override;
  void JumpToChapter(const std::optional<std::string>& chapterId, SavePtr save, OnSave onFinished,
                     OnError onFailure) override;
  void ResetGameProgress(SavePtr save, std::function<void(SavePtr)> onFinished, OnError onFailure) override;
  void RefreshLocalProducts(std::function<void(LocalProducts, StatusPtr)> onFinished, OnError onFailure) override;
  bool IsUnconfirmed(const Message& error) const override { return api::GameService::IsUnconfirmed(error); }
  void IsChapterEndStored(SavePtr save, std::function<void(bool)> onResult, OnError onFailure) override {
    service_->IsChapterEndStored(std::move(save), std::move(onResult), std::move(onFailure));
  }

  static LocalProducts Convert(const std::vector<api::GameService::LocalProduct>& products);
  StatusPtr Convert(const api::GameService::OptionalStatus& status);

 private:
  std::shared_ptr<api::GameService> service_;
};

}  // namespace kestrova::player
