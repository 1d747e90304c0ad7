#pragma once
// Analytics: the app's single analytics service.
//
//  - Queues the app's own events (metrics, asset downloads, review ratings) in
//    "anl.dat" through the file store; the API client carries them to the game
//    server inside ordinary requests (IAnalyticsQueue) and removes the ones the
//    server acknowledges.
//  - Reports login, chapter and episode completion to the attribution SDK.
//  - Starts the analytics and push-messaging SDK and subscribes to the app's
//    broadcast topic; its progress is kept in the crash-report metadata.
//  - Knows the install referrer: from a deferred app link of the social-network
//    SDK, else from the native helper plugin.
//
// Main thread only. The queue file is written once, 1 s (game time) after the
// last change, by a routine of the routine runner.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "platform/core/routine.h"
#include "services/analytics_data.h"
#include "services/service_keys.h"

namespace platform {
class AttributionSdk;
class MessagingSdk;
class SocialSdk;
}  // namespace platform

namespace kestrova::player {

// What the API client needs of the queue.
class IAnalyticsQueue {
 public:
  virtual ~IAnalyticsQueue() = default;
  virtual bool HasEvents() const = 0;
  virtual std::string GetEventsJson() = 0;
  virtual void Remove(const std::optional<std::set<std::string>>& ids) = 0;
  virtual void Disable() = 0;
};

class Analytics : public IAnalyticsQueue {
 public:
  using ChoiceMetrics = std::map<std::string, std::string>;
  static constexpr std::string_view kFileName = "anl.dat";
  static constexpr int32_t kMaxUploadLength = 10000;  // characters of one upload
  static constexpr int32_t kMaxFileBytes = 100000;    // largest queue read at start
  static constexpr std::string_view kTopic = "allDevices.any";

  // Reads the queue and starts the SDKs (the current platform instances).
  explicit Analytics(ServiceKeys keys = {});
  ~Analytics() override;
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  // --- queued events
  void TrackMetric(const std::optional<std::string>& key, std::vector<std::optional<std::string>> values);
  void TrackAssetDownload(int32_t assetNum, int32_t ms);
  void TrackReview(int32_t star);

  // --- attribution events
  void TrackLogin();
  void TrackChapterCompleted(const std::string& chapterId);
  void TrackEpisodeCompleted(const std::string& episodeId);

  void SetContext(int32_t episodeId, int32_t chapterId, std::optional<ChoiceMetrics> choiceMetrics);
  // The install referrer; "" when none is known yet. A plugin error reaches the caller.
  platform::Result<std::string> GetReferrer();
  void OnAdTooShort() {}

  // --- IAnalyticsQueue
  bool HasEvents() const override;
  std::string GetEventsJson() override;
  void Remove(const std::optional<std::set<std::string>>& ids) override;
  void Disable() override;

  // The fourth part of the application id, "googleplay" when it has fewer than 4.
  static std::string GetStoreName();
  static std::string GetStoreName(std::string_view applicationId);

  // Takes the referrer from a deferred app link with host "referrer".
  void ParseLink(const std::optional<std::string>& link);
  // The "referrer" query value of a link whose host is "referrer" (none for
  // other links); an error for an unparsable link or a query naming a key twice.
  static platform::Result<std::optional<std::string>> ReferrerFromLink(std::string_view link);
  // The event list of a queue file's content; none when it is unusable (too
  // large, undecodable, or its first record missing). Missing records later
  // in the list are left out.
  static std::optional<std::vector<std::shared_ptr<data::AnalyticsData>>> DecodeQueue(
      std::span<const uint8_t> content);

  // --- state, for the app and tests
  bool enabled() const { return enabled_; }
  const std::vector<std::shared_ptr<data::AnalyticsData>>& queue() const { return queue_; }
  bool writePending() const { return pendingWrite_.has_value(); }
  const std::optional<std::string>& referrer() const { return referrer_; }
  int32_t episodeId() const { return episodeId_; }
  int32_t chapterId() const { return chapterId_; }

 private:
  void ReadQueue();
  void Add(std::shared_ptr<data::AnalyticsData> event);
  void Write();
  void SaveNow();
  void LogAttribution(const std::string& name, const std::map<std::string, std::string>& values);
  void InitMessaging();
  void OnDependencies(int status);
  void InitSocial();
  void ActivateSocialAndFetchLink();

  ServiceKeys keys_;
  std::shared_ptr<platform::AttributionSdk> attribution_;
  std::shared_ptr<platform::MessagingSdk> messaging_;
  std::shared_ptr<platform::SocialSdk> social_;

  bool enabled_ = true;
  std::vector<std::shared_ptr<data::AnalyticsData>> queue_;
  std::optional<platform::RoutineHandle> pendingWrite_;
  int32_t episodeId_ = 0;
  int32_t chapterId_ = 0;
  std::optional<ChoiceMetrics> choiceMetrics_;
  std::optional<std::string> referrer_;

  // SDK callbacks and routines hold this weakly: they may outlive the service.
  std::shared_ptr<Analytics*> self_;
};

}  // namespace kestrova::player
