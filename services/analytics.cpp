/*
 * Each tracked event gets a random id, enters queue_ and restarts a delayed save. GetEventsJson
 * builds an upload from the front of the queue without taking sent events out; they leave when
 * Remove is given their ids, and an event too large to ever fit is dropped. The constructor
 * restores the saved queue before it starts the attribution, messaging and social SDKs, whose
 * handlers come back through a weak reference to self_. A referrer found in a deferred link is
 * kept in referrer_, and GetReferrer asks the native plugin only while that is empty.
 */
#include "services/analytics.h"

#include <algorithm>
#include <utility>

#include "data/binary_serializer.h"
#include "data/file_store.h"
#include "platform/core/application.h"
#include "platform/native/attribution_sdk.h"
#include "platform/net/http_url.h"
#include "platform/core/log.h"
#include "platform/native/messaging_sdk.h"
#include "platform/native/native_helper.h"
#include "platform/core/routine_runner.h"
#include "platform/native/social_sdk.h"
#include "platform/core/unicode.h"
#include "platform/core/world.h"
#include "services/crash_context.h"
#include "services/service_routines.h"

namespace kestrova::player {

using EventList = std::vector<std::shared_ptr<data::AnalyticsData>>;

namespace {

// The server limits an upload by UTF-16 code units: a character outside the
// Basic Multilingual Plane (emoji) counts twice.
size_t Utf16Length(std::string_view text) {
  size_t units = 0;
  platform::ForEachCodePoint(text, [&units](char32_t cp, size_t, size_t) { units += cp > 0xFFFF ? 2 : 1; });
  return units;
}

// Nine units long. GetEventsJson sets two more aside for the closing "]}", so with a budget of
// 10000 a lone event may take up to 9989 units.
constexpr std::string_view kListStart = "{\"list\":[";

// Remove matches events by id, so an event needs one before it is queued; without it no
// acknowledgement could take it out.
template <typename T>
std::shared_ptr<T> NewEvent() {
  auto event = std::make_shared<T>();
  event->id = data::AnalyticsData::GenerateId(8);
  return event;
}

}  // namespace

// self_ has to exist before the SDKs start, because their handlers take weak references to it.
Analytics::Analytics(ServiceKeys keys)
    : keys_(std::move(keys)),
      attribution_(platform::AttributionSdk::Current()),
      messaging_(platform::MessagingSdk::Current()),
      social_(platform::SocialSdk::Current()),
      self_(std::make_shared<Analytics*>(this)) {
  ReadQueue();

  // Each step runs only if the one before succeeded, so the log shows the first error. A failure
  // here does not hold up messaging or the social SDK below.
  platform::Status started = attribution_->Init(keys_.attributionKey, platform::Application::identifier());
  if (started) started = attribution_->Start();
  if (started) started = attribution_->SetOutOfStore(GetStoreName());
  if (!started) platform::Log::Info("Analytics: the attribution SDK could not be initialised: " + started.error());

  InitMessaging();
  InitSocial();
}

Analytics::~Analytics() {
  // A change still waiting for its deferred save is written now rather than lost.
  if (pendingWrite_) {
    // The world may already be gone at shutdown, so the routine is stopped only if there still is
    // one; the save happens either way.
    if (platform::World::TryCurrent()) platform::RoutineRunner::Stop(*pendingWrite_);
    SaveNow();
  }
  // From here on weak.lock() fails in handlers that fire late, and they return instead of using a
  // destroyed object.
  self_.reset();
}

// ---------------------------------------------------------------- the queue

void Analytics::ReadQueue() {
  data::EnsureAnalyticsRecords();  // saving needs them too, with or without a file
  std::optional<EventList> list;
  if (auto bytes = data::FileStore::Read(kFileName)) list = DecodeQueue(*bytes);
  // A missing or unusable file gives an empty queue, and the next save replaces that file.
  queue_ = list ? std::move(*list) : EventList{};
}

std::optional<EventList> Analytics::DecodeQueue(std::span<const uint8_t> content) {
  if (content.size() > static_cast<size_t>(kMaxFileBytes)) return std::nullopt;
  data::EnsureAnalyticsRecords();
  auto list = data::BinarySerializer::Deserialize<EventList>(content);
  // An empty list is valid, but a null first record rejects the whole list: [null, a] gives none,
  // while [a, null, b] gives [a, b].
  if (!list || (!list->empty() && !list->front())) return std::nullopt;
  // Holes later in the list would never be sent nor acknowledged: drop them too.
  std::erase(*list, nullptr);
  return list;
}

void Analytics::Add(std::shared_ptr<data::AnalyticsData> event) {
  // After Disable new events are ignored, while those already queued stay there.
  if (!event || !enabled_) return;
  queue_.push_back(std::move(event));
  Write();
}

// Restarts the one-second wait on every change, so a burst costs one write: changes at 0, 0.5 and
// 1.2 s are saved together at 2.2 s. Changes that keep coming faster than that postpone the save
// further.
void Analytics::Write() {
  if (pendingWrite_) platform::RoutineRunner::Stop(*pendingWrite_);
  std::weak_ptr<Analytics*> weak = self_;
  pendingWrite_ = RunAfterSeconds(1.0, [weak] {
    if (auto alive = weak.lock()) (*alive)->SaveNow();
  });
}

void Analytics::SaveNow() {
  // Cleared first, so that a later Write does not try to stop a routine that has already fired and
  // the destructor does not save again.
  pendingWrite_.reset();
  data::WriteOptions options;
  options.compression = data::Compression::Deflate;
  auto bytes = data::BinarySerializer::Serialize(queue_, options);
  // On failure the queue stays in memory, and the next change schedules another attempt.
  if (!bytes) {
    platform::Log::Warning("Analytics: unable to encode the event queue: " + bytes.error());
    return;
  }
  if (!data::FileStore::Save(kFileName, *bytes)) platform::Log::Warning("Analytics: unable to save the event queue");
}

// For the key "choice" with exactly one value, the value is first replaced by its entry in the
// current choice metrics, if it has one. Other keys, several values or an unknown choice go
// through as given.
void Analytics::TrackMetric(const std::optional<std::string>& key, std::vector<std::optional<std::string>> values) {
  if (choiceMetrics_ && key == "choice" && values.size() == 1 && values[0]) {
    if (auto found = choiceMetrics_->find(*values[0]); found != choiceMetrics_->end()) values[0] = found->second;
  }
  auto event = NewEvent<data::MetricsAnalyticsData>();
  event->episode_id = episodeId_;
  event->chapter_id = chapterId_;
  event->key = key;
  std::string joined;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) joined += ';';
    // A missing value leaves its place empty, so positions are kept: "a", none, "c" becomes
    // "a;;c".
    if (values[i]) joined += *values[i];
  }
  event->value = std::move(joined);
  Add(std::move(event));
}

void Analytics::TrackAssetDownload(int32_t assetNum, int32_t ms) {
  auto event = NewEvent<data::AssetDownloadAnalyticsData>();
  event->episode_id = episodeId_;
  event->chapter_id = chapterId_;
  event->asset_num = assetNum;
  event->ms = ms;
  Add(std::move(event));
}

void Analytics::TrackReview(int32_t star) {
  auto event = NewEvent<data::ReviewAnalyticsData>();
  event->star = star;
  Add(std::move(event));
}

// Applies to events created afterwards; queued ones keep the ids they were built with. Passing no
// choice metrics turns the replacement in TrackMetric off.
void Analytics::SetContext(int32_t episodeId, int32_t chapterId, std::optional<ChoiceMetrics> choiceMetrics) {
  episodeId_ = episodeId;
  chapterId_ = chapterId;
  choiceMetrics_ = std::move(choiceMetrics);
}

bool Analytics::HasEvents() const { return enabled_ && !queue_.empty(); }

// Takes events in queue order until the next one does not fit. They stay queued, so a failed
// request loses nothing and a second call without Remove offers the same events again. With
// nothing to send the result is an empty list, not an empty text.
std::string Analytics::GetEventsJson() {
  const size_t budget = static_cast<size_t>(kMaxUploadLength);
  std::string text(kListStart);
  size_t length = Utf16Length(text);
  if (budget - 2 < length) return {};

  bool first = true;
  bool dropped = false;
  for (auto it = queue_.begin(); it != queue_.end();) {
    const std::string json = (*it)->ToJson();
    if (json.empty()) {
      ++it;
      continue;
    }
    const size_t eventLength = Utf16Length(json);
    // The separating comma counts too, so the text never exceeds the budget.
    const size_t needed = eventLength + (first ? 0 : 1);
    // Example: the list start (9) and an event of 4994 make 5003. A second event of 4994 needs
    // 4995 with its comma, reaching exactly 9998, and the closing two units bring the text to
    // 10000.
    if (length + needed > budget - 2) {
      // An event that could not go even alone would hold back every later one.
      if (Utf16Length(kListStart) + eventLength > budget - 2) {
        platform::Log::Warning("Analytics: dropped an event too large to upload");
        it = queue_.erase(it);
        dropped = true;
        continue;
      }
      // Stops rather than looking for a smaller event further on, so later events do not overtake
      // this one.
      break;
    }
    if (!first) text += ',';
    text += json;
    length += needed;
    first = false;
    ++it;
  }
  text += "]}";
  if (dropped) Write();
  return text;
}

// No id set means nothing was acknowledged. Unknown ids are ignored, and a save is scheduled only
// if the queue really shrank.
void Analytics::Remove(const std::optional<std::set<std::string>>& ids) {
  if (!ids) return;
  const size_t before = queue_.size();
  std::erase_if(queue_, [&](const std::shared_ptr<data::AnalyticsData>& event) {
    return event->id && ids->count(*event->id) > 0;
  });
  if (queue_.size() != before) Write();
}

// Holds for the life of this object, as nothing sets enabled_ back and it is not saved. HasEvents
// then answers false even with events queued.
void Analytics::Disable() { enabled_ = false; }

// ---------------------------------------------------------------- attribution

void Analytics::LogAttribution(const std::string& name, const std::map<std::string, std::string>& values) {
  if (auto status = attribution_->LogEvent(name, values); !status) platform::Log::Error(status.error());
}

void Analytics::TrackLogin() { LogAttribution("af_login", {}); }

void Analytics::TrackChapterCompleted(const std::string& chapterId) {
  LogAttribution("g_chapter_completed", {{"chapterid", chapterId}});
}

void Analytics::TrackEpisodeCompleted(const std::string& episodeId) {
  LogAttribution("g_episode_completed", {{"episodeid", episodeId}});
}

std::string Analytics::GetStoreName() { return GetStoreName(platform::Application::identifier()); }

// Splits at every dot and keeps empty parts: "a.b.c.store.x" gives "store", "a.b.c" gives
// "googleplay", and "a.b.c." gives an empty name because its fourth part is empty.
std::string Analytics::GetStoreName(std::string_view applicationId) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t dot = applicationId.find('.', start);
    parts.push_back(applicationId.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (parts.size() < 4) return "googleplay";
  return std::string(parts[3]);
}

// ---------------------------------------------------------------- messaging

void Analytics::InitMessaging() {
  // Set before the call, so it cannot overwrite a code written by the handler, even if that runs
  // during the call.
  CrashContext::SetMessagingStatus("in");
  std::weak_ptr<Analytics*> weak = self_;
  platform::Status started =
      messaging_->CheckAndFixDependenciesAsync([weak](platform::DependencyStatus status) {
        if (auto alive = weak.lock()) (*alive)->OnDependencies(static_cast<int>(status));
      });
  if (!started) CrashContext::SetMessagingStatus("ex " + started.error());
}

// When the token arrives after this method returns, the crash-report value goes from "in" through
// "cw", "rd" and "tr" to "st", so the last one shows how far the start came. Any status but
// Available ends with "er " and its name, before analytics or the handlers are switched on.
void Analytics::OnDependencies(int code) {
  const auto status = static_cast<platform::DependencyStatus>(code);
  CrashContext::SetMessagingStatus("cw");
  if (status != platform::DependencyStatus::Available) {
    const std::string name = platform::DependencyStatusName(status);
    CrashContext::SetMessagingStatus("er " + name);
    platform::Log::Error("Analytics: could not resolve the messaging SDK's dependencies: " + name);
    return;
  }
  messaging_->EnableAnalytics();
  std::weak_ptr<Analytics*> weak = self_;
  std::shared_ptr<platform::MessagingSdk> messaging = messaging_;
  // The subscription waits for a token. The prefix keeps debug builds on their own topic,
  // "dev.allDevices.any" against "prod.allDevices.any".
  messaging_->SetTokenReceived([weak](const std::string&) {
    auto alive = weak.lock();
    if (!alive) return;
    CrashContext::SetMessagingStatus("tr");
    const std::string topic =
        std::string(platform::Application::isDebugBuild() ? "dev" : "prod") + "." + std::string(kTopic);
    (*alive)->messaging_->SubscribeAsync(topic, [] { CrashContext::SetMessagingStatus("st"); });
  });
  messaging_->SetMessageReceived([weak](const std::string& sender) {
    if (weak.expired()) return;
    platform::Log::Info("Received a new message from: " + sender);
  });
  CrashContext::SetMessagingStatus("rd");
}

// ---------------------------------------------------------------- social and referrer

void Analytics::InitSocial() {
  if (keys_.socialAppId.empty()) return;
  // An SDK that is already up is not initialised again; activation and the link request follow
  // directly.
  if (social_->IsInitialized()) {
    ActivateSocialAndFetchLink();
    return;
  }
  std::weak_ptr<Analytics*> weak = self_;
  social_->Init([weak] {
    auto alive = weak.lock();
    if (!alive) return;
    Analytics& analytics = **alive;
    // The handler gets no result, so success is read from the SDK itself.
    if (!analytics.social_->IsInitialized()) {
      platform::Log::Info("Analytics: the social-network SDK failed to initialise");
      return;
    }
    analytics.ActivateSocialAndFetchLink();
  });
}

void Analytics::ActivateSocialAndFetchLink() {
  social_->ActivateApp();
  std::weak_ptr<Analytics*> weak = self_;
  social_->FetchDeferredAppLink([weak](const std::optional<std::string>& link) {
    if (auto alive = weak.lock()) (*alive)->ParseLink(link);
  });
}

void Analytics::ParseLink(const std::optional<std::string>& link) {
  if (!link || link->empty()) return;
  auto found = ReferrerFromLink(*link);
  if (!found) {
    platform::Log::Error("Error parsing deeplink: " + *link);
    return;
  }
  // A valid link without a referrer leaves the known one alone; a link that has one replaces it,
  // even if it came from the plugin.
  if (*found) referrer_ = *found;
}

// The whole query is read before the host is checked, so a repeated key is an error for any host.
// A key without "=" is stored with no value, and a bare "referrer" therefore gives none.
platform::Result<std::optional<std::string>> Analytics::ReferrerFromLink(std::string_view link) {
  using Answer = platform::Result<std::optional<std::string>>;
  // The link is only read for its parts; nothing in it is opened or run.
  auto url = platform::HttpUrl::Parse(link);
  if (!url) return Answer::Fail("not an absolute link");

  std::map<std::string, std::optional<std::string>> query;
  if (!url->query.empty()) {
    size_t start = 0;
    while (true) {
      const size_t amp = url->query.find('&', start);
      const std::string piece =
          url->query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
      const size_t eq = piece.find('=');
      std::string name = piece.substr(0, eq);
      std::optional<std::string> value;
      if (eq != std::string::npos) {
        // The value ends at a second "=": "referrer=abc=d" gives "abc".
        const size_t next = piece.find('=', eq + 1);
        const std::string raw = piece.substr(eq + 1, next == std::string::npos ? std::string::npos : next - eq - 1);
        // A malformed escape stays as written.
        value = platform::UnescapeURL(raw).value_or(raw);
      }
      if (!query.emplace(name, std::move(value)).second) return Answer::Fail("query names " + name + " twice");
      if (amp == std::string::npos) break;
      start = amp + 1;
    }
  }
  if (url->host != "referrer") return std::optional<std::string>();
  auto found = query.find("referrer");
  if (found == query.end()) return std::optional<std::string>();
  return found->second;
}

// An error is passed on and not remembered, so the next call asks the plugin again. Once referrer_
// is set, the plugin is no longer asked.
platform::Result<std::string> Analytics::GetReferrer() {
  if (referrer_) return *referrer_;
  auto answer = platform::NativeHelper::Current()->GetReferrer();
  if (!answer) return platform::Result<std::string>::Fail(answer.error());
  referrer_ = *answer;
  return referrer_.value_or(std::string());
}

}  // namespace kestrova::player
