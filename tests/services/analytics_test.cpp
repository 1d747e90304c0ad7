// Analytics: the persisted event queue, the upload text and its budget,
// acknowledgements, and the SDKs it starts (attribution, messaging, social)
// driven through their scripted fakes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/binary_serializer.h"
#include "data/file_store.h"
#include "platform/core/application.h"
#include "platform/native/attribution_sdk.h"
#include "platform/core/log.h"
#include "platform/native/messaging_sdk.h"
#include "platform/native/native_helper.h"
#include "platform/native/social_sdk.h"
#include "services/analytics.h"
#include "services_fixture.h"

namespace kestrova::player {
namespace {

using Values = std::vector<std::optional<std::string>>;

// Puts fakes in place of the SDKs that Analytics starts from its constructor, so they must be set
// before a test builds one. Tests read the queue directly, or build a second Analytics to see what
// reached the file.
class AnalyticsTest : public testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    attribution = std::make_shared<platform::FakeAttributionSdk>();
    platform::AttributionSdk::Set(attribution);
    messaging = std::make_shared<platform::FakeMessagingSdk>();
    platform::MessagingSdk::Set(messaging);
    social = std::make_shared<platform::FakeSocialSdk>();
    platform::SocialSdk::Set(social);
    helper = std::make_shared<platform::FakeNativeHelper>();
    platform::NativeHelper::Set(helper);
  }

  // Spells out the expected upload form, with the event's own fields first and then id and type.
  // It does not escape, so key and value must be plain text, and the event must already have its
  // id.
  static std::string MetricJson(const data::AnalyticsData& e, int episode, int chapter, const std::string& key,
                                const std::string& value) {
    return "{\"episode_id\":" + std::to_string(episode) + ",\"chapter_id\":" + std::to_string(chapter) +
           ",\"key\":\"" + key + "\",\"value\":\"" + value + "\",\"id\":\"" + *e.id + "\",\"type\":\"metrics\"}";
  }
  // at() and the reference cast both throw on a wrong index or event type, so a mistaken
  // expectation fails the test instead of reading a wrong object.
  static const data::MetricsAnalyticsData& Metric(const Analytics& a, size_t i) {
    return dynamic_cast<const data::MetricsAnalyticsData&>(*a.queue().at(i));
  }

  std::shared_ptr<platform::FakeAttributionSdk> attribution;
  std::shared_ptr<platform::FakeMessagingSdk> messaging;
  std::shared_ptr<platform::FakeSocialSdk> social;
  std::shared_ptr<platform::FakeNativeHelper> helper;
};

// ---------------------------------------------------------------- events and the queue file

TEST_F(AnalyticsTest, EventsCarryTheirFieldsContextAndUploadForm) {
  Analytics analytics;
  // Metrics and downloads carry this episode and chapter. A review leaves them out, as its
  // expected text below shows.
  analytics.SetContext(3, 7, std::nullopt);
  analytics.TrackMetric("click", Values{"fb"});
  analytics.TrackAssetDownload(12, 3456);
  analytics.TrackReview(5);
  ASSERT_EQ(analytics.queue().size(), 3u);

  for (const auto& event : analytics.queue()) {
    ASSERT_TRUE(event->id);
    EXPECT_EQ(event->id->size(), 8u);
    // No character outside lower-case letters and digits may occur in an id.
    EXPECT_EQ(event->id->find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos);
  }
  const auto& q = analytics.queue();
  EXPECT_EQ(q[0]->ToJson(), MetricJson(*q[0], 3, 7, "click", "fb"));
  EXPECT_EQ(q[1]->ToJson(), "{\"episode_id\":3,\"chapter_id\":7,\"asset_num\":12,\"ms\":3456,\"id\":\"" + *q[1]->id +
                                "\",\"type\":\"asset_download\"}");
  EXPECT_EQ(q[2]->ToJson(), "{\"star\":5,\"id\":\"" + *q[2]->id + "\",\"type\":\"review\"}");
  EXPECT_EQ(analytics.GetEventsJson(),
            "{\"list\":[" + q[0]->ToJson() + "," + q[1]->ToJson() + "," + q[2]->ToJson() + "]}");

  // A missing key is null in the upload; texts are JSON-escaped.
  analytics.TrackMetric(std::nullopt, Values{"say \"hi\""});
  EXPECT_EQ(analytics.queue().back()->ToJson(), "{\"episode_id\":3,\"chapter_id\":7,\"key\":null,\"value\":\"say \\\"hi\\\"\",\"id\":\"" +
                                                    *analytics.queue().back()->id + "\",\"type\":\"metrics\"}");
}

// Each change restarts a one-second wait. The first event would be saved at 1.0 s, but the one at
// 0.5 s moves the save to 1.5 s: no file at 1.2 s, a file at 1.7 s.
TEST_F(AnalyticsTest, QueueIsSavedOneSecondAfterTheLastChangeAndReloaded) {
  std::vector<std::string> ids;
  {
    Analytics analytics;
    analytics.SetContext(1, 2, std::nullopt);
    analytics.TrackMetric("ad", Values{"com.example.app", "disp", "menu"});
    Seconds(0.5);
    analytics.TrackReview(4);
    // The first save would have run by now had the second event not restarted it.
    Seconds(0.7);
    EXPECT_FALSE(std::filesystem::exists(StoreFile("anl.dat")));
    EXPECT_TRUE(analytics.writePending());
    Seconds(0.5);
    EXPECT_TRUE(std::filesystem::exists(StoreFile("anl.dat")));
    EXPECT_FALSE(analytics.writePending());
    // The ids are copied out while the first service still exists, to compare with the reloaded
    // queue.
    for (const auto& e : analytics.queue()) ids.push_back(*e->id);
  }

  Analytics reloaded;
  ASSERT_EQ(reloaded.queue().size(), 2u);
  EXPECT_EQ(*reloaded.queue()[0]->id, ids[0]);
  EXPECT_EQ(*reloaded.queue()[1]->id, ids[1]);
  // The parts of a metric are joined with semicolons into one text before they are stored.
  EXPECT_EQ(Metric(reloaded, 0).value, "com.example.app;disp;menu");
  EXPECT_EQ(Metric(reloaded, 0).episode_id, 1);
  EXPECT_EQ(Metric(reloaded, 0).chapter_id, 2);
  EXPECT_EQ(dynamic_cast<const data::ReviewAnalyticsData&>(*reloaded.queue()[1]).star, 4);

  // The file is the serializer's list of event records, raw-deflate compressed.
  auto bytes = data::FileStore::Read("anl.dat");
  ASSERT_TRUE(bytes);
  // The byte at index 5 names the compression, so the file must hold at least six bytes before it
  // is read.
  ASSERT_GE(bytes->size(), 6u);
  EXPECT_TRUE(data::BinarySerializer::HasMagic(*bytes));
  EXPECT_EQ((*bytes)[5], static_cast<uint8_t>(data::Compression::Deflate));
}

TEST_F(AnalyticsTest, PendingChangeIsWrittenWhenTheServiceGoesAway) {
  { Analytics analytics; analytics.TrackReview(3); }
  // No time has passed, so the one-second save can't have run; the event must have been written as
  // the first service was destroyed.
  EXPECT_EQ(Analytics().queue().size(), 1u);
}

// A file that can't be used gives an empty queue, not an error, and the next save replaces it. A
// null record is fatal only in first place; further on just the hole is dropped.
TEST_F(AnalyticsTest, UnusableQueueFilesStartEmptyAndAreOverwritten) {
  using List = std::vector<std::shared_ptr<data::AnalyticsData>>;
  auto encode = [](const List& list) {
    // The record types are made known to the serializer here, as the test encodes lists before it
    // has built any Analytics.
    data::EnsureAnalyticsRecords();
    data::WriteOptions plain;
    plain.compression = data::Compression::None;  // so the size limit sees the real size
    return *data::BinarySerializer::Serialize(list, plain);
  };
  auto review = [](int star) {
    auto e = std::make_shared<data::ReviewAnalyticsData>();
    e->id = "r" + std::to_string(star);
    e->star = star;
    return e;
  };
  auto huge = std::make_shared<data::MetricsAnalyticsData>();
  huge->id = "big";
  // The value alone is past the 100000-byte limit. Compressed, such a run of equal letters would
  // shrink far below it.
  huge->value = std::string(100001, 'x');
  struct Case {
    const char* name;
    // Empty means that no file is written for the case.
    std::optional<std::vector<uint8_t>> stored;
    size_t expected;
  } cases[] = {
      {"missing file", std::nullopt, 0},
      {"not a serializer file", std::vector<uint8_t>{'n', 'o', 'p', 'e', 0, 1, 2, 3, 4}, 0},
      {"larger than 100000 bytes", encode({huge}), 0},
      {"first record missing", encode({nullptr, review(1)}), 0},
      {"a hole later is dropped", encode({review(1), nullptr, review(2)}), 2},
      {"good list", encode({review(1), review(2)}), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the store, since the case before may have left its own queue file there.
    std::filesystem::remove_all(StoreFile(""));
    if (c.stored) {
      ASSERT_TRUE(data::FileStore::Save("anl.dat", *c.stored));
    }
    Analytics analytics;
    EXPECT_EQ(analytics.queue().size(), c.expected);
    if (c.expected == 0) {
      // One new event makes the queue worth saving. Finding exactly that one after a reload shows
      // that the bad file was replaced.
      analytics.TrackReview(5);
      Seconds(1.1);
      EXPECT_EQ(Analytics().queue().size(), 1u);
    }
  }
}

// ---------------------------------------------------------------- upload and acknowledgement

TEST_F(AnalyticsTest, UploadTextKeepsWithinItsBudget) {
  Analytics analytics;
  EXPECT_EQ(analytics.GetEventsJson(), "{\"list\":[]}");

  // Two events of about 4000 characters fit; the third does not, and the small
  // fourth waits behind it.
  analytics.TrackMetric("big", Values{std::string(4000, 'a')});
  analytics.TrackMetric("big", Values{std::string(4000, 'b')});
  analytics.TrackMetric("big", Values{std::string(4000, 'c')});
  analytics.TrackMetric("small", Values{"d"});
  std::string text = analytics.GetEventsJson();
  EXPECT_NE(text.find(std::string(4000, 'b')), std::string::npos);
  EXPECT_EQ(text.find(std::string(4000, 'c')), std::string::npos);
  EXPECT_EQ(text.find("small"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "]}");
  // Building the text takes none of these events out of the queue; they stay until they are
  // acknowledged through Remove.
  EXPECT_EQ(analytics.queue().size(), 4u);
}

// With so many short events the commas between them add up, so a budget that counted the events
// alone would be overrun.
TEST_F(AnalyticsTest, ManySmallEventsNeverPassTheBudgetWithTheirCommas) {
  Analytics analytics;
  for (int i = 0; i < 400; ++i) analytics.TrackMetric("click", Values{"é"});  // non-ASCII: counted per character
  const std::string text = analytics.GetEventsJson();
  size_t characters = 0;
  // Counts the bytes that don't continue a UTF-8 character. "é" is C3 A9: C3 is counted and A9 is
  // not, which makes one character of two bytes.
  for (unsigned char c : text) characters += (c & 0xC0) != 0x80 ? 1 : 0;
  EXPECT_LE(characters, 10000u);
  // The lower bound shows that the text is filled up to about one event short of the limit and
  // doesn't stop early, as counting bytes instead of characters could make it do.
  EXPECT_GT(characters, 9900u);
  EXPECT_EQ(text.substr(text.size() - 2), "]}");
}

// The budget is the server's: UTF-16 units, so emoji count twice.
TEST_F(AnalyticsTest, EmojiTextStaysWithinTheBudgetInUtf16Units) {
  Analytics analytics;
  // Each emoji takes four bytes in UTF-8 and two UTF-16 units, so this value weighs 6 units, not 3
  // characters or 12 bytes.
  for (int i = 0; i < 400; ++i) analytics.TrackMetric("click", Values{"\U0001F60D\U0001F60D\U0001F60D"});
  const std::string text = analytics.GetEventsJson();
  size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;
    // A lead byte of F0 or above begins a character outside the basic plane, which needs a
    // surrogate pair in UTF-16.
    units += c >= 0xF0 ? 2 : 1;
  }
  EXPECT_LE(units, 10000u);
  EXPECT_GT(units, 9800u);
  EXPECT_EQ(text.substr(text.size() - 2), "]}");
}

TEST_F(AnalyticsTest, EventTooLargeToEverUploadIsDroppedSoOthersFlow) {
  Analytics analytics;
  // The value fills the budget by itself, and the JSON around it goes over. Such an event could
  // not fit even in an otherwise empty upload and would hold back those behind it.
  analytics.TrackMetric("huge", Values{std::string(10000, 'x')});
  analytics.TrackMetric("small", Values{"y"});
  platform::LogCapture log;
  const std::string text = analytics.GetEventsJson();
  EXPECT_NE(text.find("small"), std::string::npos);
  // Here building the text does change the queue: the oversized event is removed for good, with a
  // warning.
  ASSERT_EQ(analytics.queue().size(), 1u);
  EXPECT_EQ(Metric(analytics, 0).key, "small");
  EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "too large to upload"));
}

TEST_F(AnalyticsTest, AcknowledgedEventsAreRemovedAndSaved) {
  Analytics analytics;
  analytics.TrackReview(1);
  analytics.TrackReview(2);
  analytics.TrackReview(3);
  // Lets the first save finish, so that a pending write seen later must come from Remove.
  Seconds(1.1);
  // Copies, because Remove takes the events that own these ids out of the queue.
  const std::string first = *analytics.queue()[0]->id, third = *analytics.queue()[2]->id;

  // Neither a missing list nor an unknown id changes the queue, so neither may schedule a save.
  analytics.Remove(std::nullopt);
  analytics.Remove(std::set<std::string>{"unknown"});
  EXPECT_EQ(analytics.queue().size(), 3u);
  EXPECT_FALSE(analytics.writePending());

  // Ids are matched one by one, not as a prefix of the queue: the first and third go and the
  // second stays.
  analytics.Remove(std::set<std::string>{first, third});
  ASSERT_EQ(analytics.queue().size(), 1u);
  EXPECT_TRUE(analytics.writePending());
  Seconds(1.1);
  EXPECT_EQ(Analytics().queue().size(), 1u);
}

TEST_F(AnalyticsTest, DisabledByTheServerDropsNewEventsUntilNextStart) {
  Analytics analytics;
  analytics.TrackReview(1);
  Seconds(1.1);
  analytics.Disable();
  // The event is still in the queue, as the size below shows, but it is no longer offered for
  // upload.
  EXPECT_FALSE(analytics.HasEvents());
  analytics.TrackReview(2);
  analytics.TrackMetric("click", Values{"fb"});
  EXPECT_EQ(analytics.queue().size(), 1u);
  EXPECT_FALSE(analytics.writePending());

  // The switch isn't stored with the queue. A new service reads the saved event and offers it
  // again.
  Analytics next;
  EXPECT_TRUE(next.HasEvents());
}

// A value is swapped for its choice name only if the key is "choice", there is exactly one value
// and the context knows it. Otherwise the parts are joined as they are, and a missing part leaves
// an empty place, as in "pkg;;menu".
TEST_F(AnalyticsTest, ChoiceMetricsReplaceOnlyASingleKnownChoice) {
  Analytics analytics;
  analytics.SetContext(1, 1, Analytics::ChoiceMetrics{{"cmd-1", "brave"}});
  struct Case {
    std::optional<std::string> key;
    Values values;
    const char* expected;
  } cases[] = {
      {"choice", {"cmd-1"}, "brave"},
      {"choice", {"cmd-2"}, "cmd-2"},
      {"choice", {"cmd-1", "cmd-1"}, "cmd-1;cmd-1"},
      {"click", {"cmd-1"}, "cmd-1"},
      {"choice", {std::nullopt}, ""},
      {"ad", {"pkg", std::nullopt, "menu"}, "pkg;;menu"},
  };
  for (const Case& c : cases) analytics.TrackMetric(c.key, c.values);
  // Each case adds one event to a queue that started empty, so the case index is also the queue
  // index.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Metric(analytics, i).value, cases[i].expected) << i;

  // A context without choices drops the earlier ones, so "cmd-1" now stays as it is.
  analytics.SetContext(1, 1, std::nullopt);
  analytics.TrackMetric("choice", Values{"cmd-1"});
  EXPECT_EQ(Metric(analytics, std::size(cases)).value, "cmd-1");
}

// ---------------------------------------------------------------- attribution

TEST_F(AnalyticsTest, AttributionStartsWithTheConfiguredKeyAndLogsEvents) {
  // The store name comes from the fourth part of this id, so it has to be configured before the
  // service starts.
  platform::Application::Configure({"1.0", "com.example.drama.amazon", false});
  ServiceKeys keys;
  keys.attributionKey = "dev-key-123";
  Analytics analytics(keys);
  // The constructor makes at least three calls: Init, Start and one that carries the store name.
  // The checks below rely on their order.
  ASSERT_GE(attribution->calls.size(), 3u);
  EXPECT_EQ(attribution->calls[0].method, "Init");
  EXPECT_EQ(attribution->calls[0].args, (std::vector<std::string>{"dev-key-123", "com.example.drama.amazon"}));
  EXPECT_EQ(attribution->calls[1].method, "Start");
  EXPECT_EQ(attribution->calls[2].args, std::vector<std::string>{"amazon"});

  analytics.TrackLogin();
  analytics.TrackChapterCompleted("101");
  analytics.TrackEpisodeCompleted("12");
  // Three calls from the start and one per tracked event: attribution events go straight to the
  // SDK.
  ASSERT_EQ(attribution->calls.size(), 6u);
  EXPECT_EQ(attribution->calls[3].args[0], "af_login");
  EXPECT_TRUE(attribution->calls[3].values.empty());
  EXPECT_EQ(attribution->calls[4].args[0], "g_chapter_completed");
  EXPECT_EQ(attribution->calls[4].values, (platform::AttributionSdk::Values{{"chapterid", "101"}}));
  EXPECT_EQ(attribution->calls[5].args[0], "g_episode_completed");
  EXPECT_EQ(attribution->calls[5].values, (platform::AttributionSdk::Values{{"episodeid", "12"}}));
  EXPECT_TRUE(analytics.queue().empty());  // attribution events are not queued
}

TEST_F(AnalyticsTest, AttributionFailuresAreLoggedWithoutTheKey) {
  // Failures are set per method before the service exists, because Start is already called in its
  // constructor.
  attribution->failures["Start"] = "no network";
  attribution->failures["LogEvent"] = "event refused";
  ServiceKeys keys;
  keys.attributionKey = "secret-dev-key";
  platform::LogCapture log;
  Analytics analytics(keys);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Info, "could not be initialised: no network"));
  // The event is still tried after the failed start. A failed start is logged as information, a
  // refused event as an error.
  analytics.TrackLogin();
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "event refused"));
  // Searches every log level for the key, after both failures have been logged.
  EXPECT_FALSE(log.Contains("secret-dev-key"));
}

TEST(AnalyticsStoreName, FourthPartOfTheApplicationId) {
  EXPECT_EQ(Analytics::GetStoreName("com.example.drama"), "googleplay");
  // Fewer than four parts fall back to "googleplay", and parts after the fourth are ignored.
  EXPECT_EQ(Analytics::GetStoreName("kestrova-player"), "googleplay");
  EXPECT_EQ(Analytics::GetStoreName("com.example.drama.huawei"), "huawei");
  EXPECT_EQ(Analytics::GetStoreName("com.example.drama.store.extra"), "store");
  // The trailing dot makes a fourth part that is empty. It counts as present, so there is no
  // fallback.
  EXPECT_EQ(Analytics::GetStoreName("a.b.c."), "");
}

// ---------------------------------------------------------------- messaging

TEST_F(AnalyticsTest, MessagingStartsSubscribesAndShowsItsProgress) {
  Analytics analytics;
  EXPECT_EQ(CrashKey("messaging"), "in");
  EXPECT_EQ(messaging->checks, 1);
  Frames(1);  // the dependency check continues on a later frame
  EXPECT_EQ(CrashKey("messaging"), "rd");
  EXPECT_EQ(messaging->analyticsEnabled, 1);

  messaging->RaiseTokenReceived("token");
  EXPECT_EQ(CrashKey("messaging"), "tr");
  EXPECT_EQ(messaging->subscriptions, std::vector<std::string>{"prod.allDevices.any"});
  Frames(1);
  EXPECT_EQ(CrashKey("messaging"), "st");

  platform::LogCapture log;
  messaging->RaiseMessageReceived("sender-42");
  EXPECT_TRUE(log.Contains(platform::LogLevel::Info, "Received a new message from: sender-42"));
}

TEST_F(AnalyticsTest, MessagingTopicOfADebugBuild) {
  // The debug flag changes the first part of the topic from "prod" to "dev", which keeps test
  // devices out of the release topic.
  platform::Application::Configure({"1.0", "kestrova-player", true});
  Analytics analytics;
  Frames(1);
  messaging->RaiseTokenReceived("token");
  EXPECT_EQ(messaging->subscriptions, std::vector<std::string>{"dev.allDevices.any"});
}

// There are two ways to fail: the check ends with a bad status, shown as "er" and its name, or the
// check itself fails, shown as "ex" and the error.
TEST_F(AnalyticsTest, MessagingFailuresStopItsStart) {
  {
    messaging->dependencyStatus = platform::DependencyStatus::UnavailableMissing;
    platform::LogCapture log;
    Analytics analytics;
    Frames(1);
    EXPECT_EQ(CrashKey("messaging"), "er UnavailableMissing");
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "UnavailableMissing"));
    EXPECT_EQ(messaging->analyticsEnabled, 0);
    // After a bad status no handlers are registered, so later messages and tokens have nothing to
    // call.
    EXPECT_FALSE(messaging->hasHandlers());
  }
  // The bad status is still set on the fake, so the "ex" text shows that the failure of the check
  // comes first.
  messaging->checkFailure = "InvalidOperationException";
  Analytics analytics;
  Frames(1);
  EXPECT_EQ(CrashKey("messaging"), "ex InvalidOperationException");
}

TEST_F(AnalyticsTest, MessagingEventsAfterTheServiceIsGoneAreIgnored) {
  { Analytics analytics; }
  Frames(1);  // the continuation of the gone service's check
  // The key still holds what the constructor wrote; "rd" would mean that the check had continued
  // on a destroyed service.
  EXPECT_EQ(CrashKey("messaging"), "in");
}

// ---------------------------------------------------------------- social and referrer

TEST_F(AnalyticsTest, SocialSdkStartsOnlyWithAnAppId) {
  // An SDK that is already initialised isn't initialised again but is still activated and asked
  // for its link. A failed initialisation stops before both.
  struct Case {
    const char* name;
    const char* appId;
    bool initialized;
    bool initSucceeds;
    int inits, activations, fetches;
  } cases[] = {
      {"no app id", "", false, true, 0, 0, 0},
      {"already initialised", "123", true, true, 0, 1, 1},
      {"initialised on start", "123", false, true, 1, 1, 1},
      {"fails to initialise", "123", false, false, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fake per case starts its counters at zero.
    social = std::make_shared<platform::FakeSocialSdk>();
    social->initialized = c.initialized;
    social->initSucceeds = c.initSucceeds;
    platform::SocialSdk::Set(social);
    ServiceKeys keys;
    keys.socialAppId = c.appId;
    platform::LogCapture log;
    Analytics analytics(keys);
    // Leaves time for the steps of the start that may finish on a later frame.
    Frames(2);
    EXPECT_EQ(social->inits, c.inits);
    EXPECT_EQ(social->activations, c.activations);
    EXPECT_EQ(social->fetches, c.fetches);
    EXPECT_EQ(log.Contains(platform::LogLevel::Info, "failed to initialise"), !c.initSucceeds);
  }
}

TEST_F(AnalyticsTest, DeferredAppLinkGivesTheReferrer) {
  // The host and the parameter are both named "referrer". The value is percent-decoded, %20 to a
  // space and %2F to a slash, and the utm parameter is passed over.
  social->deferredLink = "dramaapp://referrer?utm=x&referrer=summer%20promo%2Fa";
  ServiceKeys keys;
  keys.socialAppId = "123";
  Analytics analytics(keys);
  Frames(3);
  EXPECT_EQ(analytics.referrer(), "summer promo/a");
  auto referrer = analytics.GetReferrer();
  ASSERT_TRUE(referrer);
  EXPECT_EQ(*referrer, "summer promo/a");
  // A referrer from the link is enough, so the plugin isn't asked at all.
  EXPECT_EQ(helper->calls["getReferrer"], 0);
}

// Links that can't be parsed or give a name twice are logged as errors. Well-formed ones with
// another host or without the parameter are passed over in silence, as is an empty link.
TEST_F(AnalyticsTest, DeepLinksThatGiveNoReferrer) {
  struct Case {
    const char* link;
    bool logged;
  } cases[] = {
      {"dramaapp://referrer?referrer=a&referrer=b", true},  // a name given twice
      {"not a link", true},
      {"dramaapp://other?referrer=a", false},
      {"dramaapp://referrer?source=a", false},
      {"dramaapp://referrer", false},
      {"", false},
  };
  Analytics analytics;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    // One capture per case, so an error logged for an earlier link can't satisfy this one.
    platform::LogCapture log;
    analytics.ParseLink(std::string(c.link));
    EXPECT_FALSE(analytics.referrer());
    EXPECT_EQ(log.Contains(platform::LogLevel::Error, std::string("Error parsing deeplink: ") + c.link), c.logged);
  }
  analytics.ParseLink(std::nullopt);
  EXPECT_FALSE(analytics.referrer());
}

// The plugin is asked three times: for an empty answer, a failure and a real referrer. Only the
// last is kept, so the fourth call returns it without asking.
TEST_F(AnalyticsTest, ReferrerFromThePluginIsAskedUntilItGivesOne) {
  Analytics analytics;
  auto none = analytics.GetReferrer();
  // An empty answer is a success with empty text, not an error, and it doesn't stop the next call
  // from asking again.
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, "");

  helper->failures["getReferrer"] = "plugin class not found";
  auto failed = analytics.GetReferrer();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "plugin class not found");

  helper->failures.clear();
  helper->referrer = "utm_source=store";
  EXPECT_EQ(*analytics.GetReferrer(), "utm_source=store");
  // The plugin's new answer must not show up, because the first real referrer is remembered.
  helper->referrer = "changed";
  EXPECT_EQ(*analytics.GetReferrer(), "utm_source=store");
  EXPECT_EQ(helper->calls["getReferrer"], 3);
}

}  // namespace
}  // namespace kestrova::player
