#pragma once
// AppAnalytics: the one analytics service of the run, seen through the narrow
// interfaces of its users: the game service (the queue its requests carry and
// the chapter context), the play session and the menus (metrics, completions,
// review ratings) and the app controller (login, downloads, short ads).
// AppDeviceInfo: the device texts the game service sends, from the native
// helper (the build's version, the locale's country, the host's name).

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "api/game_service.h"
#include "app/menu_services.h"
#include "services/analytics.h"
#include "story_ui/play_session_services.h"

namespace kestrova::player {

class AppAnalytics : public api::GameAnalytics, public IAnalytics, public ui::IMenuAnalytics {
 public:
  explicit AppAnalytics(ServiceKeys keys = {}) : analytics_(std::move(keys)) {}

  Analytics& service() { return analytics_; }

  // ---- the game service
  bool HasPendingEvents() override { return analytics_.HasEvents(); }
  std::string GetPayload() override { return analytics_.GetEventsJson(); }
  void Remove(const std::optional<std::set<std::string>>& eventIds) override { analytics_.Remove(eventIds); }
  void Disable() override { analytics_.Disable(); }
  void SetChapterContext(int episodeNumber, int chapterNumber,
                         std::optional<std::map<std::string, std::string>> choiceMetrics) override {
    analytics_.SetContext(episodeNumber, chapterNumber, std::move(choiceMetrics));
  }

  // ---- the play session and the menus
  void TrackMetric(const std::string& key, const std::vector<std::string>& values) override;
  void TrackChapterCompleted(const std::string& chapterId) override { analytics_.TrackChapterCompleted(chapterId); }
  void TrackEpisodeCompleted(const std::string& episodeId) override { analytics_.TrackEpisodeCompleted(episodeId); }
  void TrackReview(int32_t stars) override { analytics_.TrackReview(stars); }

 private:
  Analytics analytics_;
};

class AppDeviceInfo : public api::GameDeviceInfo {
 public:
  api::String GetAppVersion() override;
  api::String GetDeviceName() override;
  api::String GetCountryCode() override;
};

}  // namespace kestrova::player
