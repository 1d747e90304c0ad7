// Ads: network choice, rewarded video, offer wall and interstitial paths over
// the SDK fakes, the "ad" crash key, and the video-ad button's looks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/native/interstitial_sdk.h"
#include "platform/native/offer_wall_sdk.h"
#include "platform/native/rewarded_video_sdk.h"
#include "platform/core/scene_object.h"
#include "services/ads.h"
#include "services/video_ads_btn_ui.h"
#include "services_fixture.h"

namespace kestrova::player {
namespace {

// Puts a fake in place of each ad SDK before a test builds its Ads. Tests then raise SDK events by
// hand and read back what the service asked of the fakes, which callback ran and what the crash
// key held.
class AdsTest : public testing::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    rewarded = std::make_shared<platform::FakeRewardedVideoSdk>();
    rewarded->supported = true;
    platform::RewardedVideoSdk::Set(rewarded);
    // The offer wall starts out unconnected. Tests that need it set connected before building Ads,
    // or call Connect() afterwards.
    offerWall = std::make_shared<platform::FakeOfferWallSdk>();
    platform::OfferWallSdk::Set(offerWall);
    interstitials = std::make_shared<platform::FakeInterstitialSdk>();
    platform::InterstitialSdk::Set(interstitials);
  }

  // Configures every network, so a test can switch one off by clearing a single key. The two unit
  // ids differ, which lets the interstitial fake look ads up by unit.
  static ServiceKeys AllKeys() {
    ServiceKeys keys;
    keys.offerWallKey = "ow-key";
    keys.interstitialAppId = "int-app";
    keys.interstitialUnitId = "unit-default";
    keys.interstitialUnitIdSegmented = "unit-segmented";
    keys.rewardedVideoGameId = "game-1";
    return keys;
  }

  // Callbacks that record which one ran, and in which frame phase.
  Ads::Callback Done() {
    return [this] { results.push_back("done"); };
  }
  Ads::Callback Fail() {
    return [this] { results.push_back("fail"); };
  }

  std::shared_ptr<platform::FakeRewardedVideoSdk> rewarded;
  std::shared_ptr<platform::FakeOfferWallSdk> offerWall;
  std::shared_ptr<platform::FakeInterstitialSdk> interstitials;
  // Keeps order and repeats, so comparing it with a one-element list proves both which callback
  // ran and that it ran once.
  std::vector<std::string> results;
};

// ---------------------------------------------------------------- choice of network

TEST_F(AdsTest, NothingConfiguredFailsEveryKindOnceAtTheEndOfTheFrame) {
  Ads ads("user-1", ServiceKeys{});
  EXPECT_EQ(ads.PickNetwork(), AdNetwork::None);
  // Rewarded video is requested one frame after construction, so a check made before any frame had
  // passed would prove nothing.
  Frames(2);
  EXPECT_TRUE(rewarded->loads.empty());
  EXPECT_TRUE(interstitials->ads.empty());
  for (AdNetwork kind : {AdNetwork::None, AdNetwork::RewardedVideo, AdNetwork::OfferWallVideo,
                         AdNetwork::Interstitial, AdNetwork::InterstitialSegmented}) {
    results.clear();
    ads.ShowRewarded(kind, Done(), Fail());
    EXPECT_TRUE(results.empty());  // never inside the call
    // The callback is held back until the next frame, even when there is no network to ask.
    Frames(1);
    EXPECT_EQ(results, std::vector<std::string>{"fail"}) << static_cast<int>(kind);
  }
}

// With everything ready the order is rewarded video, offer wall video, the default interstitial,
// then the segmented one. The steps below make kinds ready and unready in turn to show each
// choice.
TEST_F(AdsTest, PickNetworkPrefersTheLowestReadyKind) {
  offerWall->connected = true;
  Ads ads("user-1", AllKeys());
  Frames(1);
  auto* segmented = interstitials->Last("unit-segmented");
  auto* standard = interstitials->Last("unit-default");
  ASSERT_TRUE(segmented && standard);

  EXPECT_EQ(ads.PickNetwork(), AdNetwork::OfferWallVideo);  // rewarded video not loaded yet
  rewarded->RaiseLoaded();
  EXPECT_EQ(ads.PickNetwork(), AdNetwork::RewardedVideo);
  ads.ShowRewarded(AdNetwork::RewardedVideo, Done(), Fail());
  rewarded->RaiseShowStart();  // the loaded ad is used up
  // With the rewarded ad used up and the wall disconnected, neither interstitial has loaded yet,
  // so nothing is left to pick.
  offerWall->connected = false;
  EXPECT_EQ(ads.PickNetwork(), AdNetwork::None);
  segmented->RaiseLoaded();
  EXPECT_EQ(ads.PickNetwork(), AdNetwork::InterstitialSegmented);
  // The default unit overtakes the segmented one although it loaded later: the order of kinds
  // decides, not the order of loading.
  standard->RaiseLoaded();
  EXPECT_EQ(ads.PickNetwork(), AdNetwork::Interstitial);
}

// ---------------------------------------------------------------- rewarded video

TEST_F(AdsTest, RewardedVideoLoadsAFrameAfterStartOnlyWhenSupported) {
  {
    Ads ads("user-1", AllKeys());
    EXPECT_TRUE(rewarded->loads.empty());
    Frames(1);
    EXPECT_EQ(rewarded->loads, std::vector<std::string>{"rewardedVideo"});
    // A failed load leaves the kind not ready, but a later loaded event still makes it ready.
    rewarded->RaiseLoadFailed("no fill");
    EXPECT_FALSE(ads.IsReady(AdNetwork::RewardedVideo));
    rewarded->RaiseLoaded();
    EXPECT_TRUE(ads.IsReady(AdNetwork::RewardedVideo));
  }
  // Forgets the first service's request, so that the empty list below speaks for the unsupported
  // one alone.
  rewarded->loads.clear();
  rewarded->supported = false;
  Ads unsupported("user-1", AllKeys());
  Frames(2);
  EXPECT_TRUE(rewarded->loads.empty());
}

// A completed show pays out only if the video was watched to the end. Both completed cases ask for
// a new ad; a show that failed to start does not.
TEST_F(AdsTest, RewardedVideoShowResults) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything and get the
    // fake as an argument.
    void (*raise)(platform::FakeRewardedVideoSdk&);
    const char* result;
    bool reloads;
  } cases[] = {
      {"watched to the end", [](platform::FakeRewardedVideoSdk& s) { s.RaiseShowComplete(true); }, "done", true},
      {"skipped", [](platform::FakeRewardedVideoSdk& s) { s.RaiseShowComplete(false); }, "fail", true},
      {"failed to show", [](platform::FakeRewardedVideoSdk& s) { s.RaiseShowFailure("broken"); }, "fail", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake outlives the Ads of each case, so its requests are cleared for the count at the end
    // of the loop.
    rewarded->loads.clear();
    results.clear();
    Ads ads("user-1", AllKeys());
    Frames(1);
    rewarded->RaiseLoaded();
    ads.ShowRewarded(AdNetwork::RewardedVideo, Done(), Fail());
    EXPECT_EQ(rewarded->shows.back(), "rewardedVideo");
    // The key marks the show while it runs. It is emptied inside the result event, one frame
    // before the caller hears of the result.
    EXPECT_EQ(CrashKey("ad"), "ua");
    rewarded->RaiseShowStart();
    rewarded->RaiseShowClick();
    // Starting the show uses up the loaded ad, before it is known how the show ends.
    EXPECT_FALSE(ads.rewardedVideoLoaded());
    c.raise(*rewarded);
    EXPECT_EQ(CrashKey("ad"), "");
    EXPECT_TRUE(results.empty());
    Frames(1);
    EXPECT_EQ(results, std::vector<std::string>{c.result});
    // One request comes from the start of the service; a second is the reload after a completed
    // show.
    EXPECT_EQ(rewarded->loads.size(), c.reloads ? 2u : 1u);
  }
}

// A second show replaces the callbacks of the first, whose caller then hears nothing. The first
// result uses up the callbacks, so the late failure finds none to run.
TEST_F(AdsTest, OnlyTheFirstResultOfTheLastShowReachesItsCaller) {
  Ads ads("user-1", AllKeys());
  Frames(1);
  rewarded->RaiseLoaded();
  std::vector<std::string> first;
  ads.ShowRewarded(AdNetwork::RewardedVideo, [&] { first.push_back("done"); }, [&] { first.push_back("fail"); });
  ads.ShowRewarded(AdNetwork::RewardedVideo, Done(), Fail());
  rewarded->RaiseShowComplete(true);
  rewarded->RaiseShowFailure("late");
  Frames(2);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(results, std::vector<std::string>{"done"});
}

// The service is destroyed in the middle of a show while the fakes live on, so their late events
// have no service left to reach.
TEST_F(AdsTest, EventsAfterTheServiceIsGoneAreIgnored) {
  {
    Ads ads("user-1", AllKeys());
    Frames(1);
    rewarded->RaiseLoaded();
    ads.ShowRewarded(AdNetwork::RewardedVideo, Done(), Fail());
  }
  rewarded->RaiseShowComplete(true);
  interstitials->Last("unit-default")->RaiseFailedToLoad("gone");
  // A failed load is retried after 600 seconds. One second more would show a second ad if the
  // retry outlived the service.
  Seconds(601);
  EXPECT_EQ(interstitials->CountOf("unit-default"), 1);
}

// ---------------------------------------------------------------- offer wall

TEST_F(AdsTest, OfferWallLearnsTheUserIdOnceConnected) {
  {
    offerWall->connected = true;
    Ads ads("user-1", AllKeys());
    EXPECT_EQ(offerWall->userIds, std::vector<std::string>{"user-1"});
  }
  // A fresh fake is unconnected and has no user ids recorded from the first half.
  offerWall = std::make_shared<platform::FakeOfferWallSdk>();
  platform::OfferWallSdk::Set(offerWall);
  Ads ads("user-2", AllKeys());
  EXPECT_TRUE(offerWall->userIds.empty());
  EXPECT_FALSE(ads.IsReady(AdNetwork::OfferWallVideo));
  offerWall->Connect();
  EXPECT_EQ(offerWall->userIds, std::vector<std::string>{"user-2"});
  EXPECT_TRUE(ads.IsReady(AdNetwork::OfferWallVideo));

  offerWall->listener.onEarnedCurrency("rubies", 5);
  // Purchase and reward requests are both completed by their request id, in the order they came.
  offerWall->listener.onPurchaseRequest("OfferWall", "req-1");
  offerWall->listener.onRewardRequest("OfferWall", "req-2");
  EXPECT_EQ(offerWall->currencyAlerts, std::vector<std::string>{"rubies 5"});
  EXPECT_EQ(offerWall->completedRequests, (std::vector<std::string>{"req-1", "req-2"}));
}

// A successful request shows the content if there is some. Dismissing it counts as done, even
// without a completed-video event; an error, a failed request or missing content counts as a
// failure.
TEST_F(AdsTest, OfferWallVideoResults) {
  using Listener = platform::OfferWallListener;
  struct Case {
    const char* name;
    bool contentAvailable;
    void (*raise)(Listener&);
    const char* result;  // "" = none yet
    int shown;
  } cases[] = {
      {"dismissed after showing", true, [](Listener& l) { l.onRequestSuccess("rewardedVideo"); l.onContentDismiss("rewardedVideo"); }, "done", 1},
      {"video completed", true, [](Listener& l) { l.onRequestSuccess("rewardedVideo"); l.onVideoComplete("rewardedVideo"); }, "done", 1},
      {"video error", true, [](Listener& l) { l.onRequestSuccess("rewardedVideo"); l.onVideoError("rewardedVideo", "codec"); }, "fail", 1},
      {"no content", false, [](Listener& l) { l.onRequestSuccess("rewardedVideo"); }, "fail", 0},
      {"request failed", true, [](Listener& l) { l.onRequestFailure("rewardedVideo", "offline"); }, "fail", 0},
  };
  offerWall->connected = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    results.clear();
    offerWall->contentAvailable = c.contentAvailable;
    Ads ads("user-1", AllKeys());
    ads.ShowRewarded(AdNetwork::OfferWallVideo, Done(), Fail());
    EXPECT_EQ(CrashKey("ad"), "tj");
    auto* placement = offerWall->Last("rewardedVideo");
    ASSERT_NE(placement, nullptr);
    EXPECT_EQ(placement->requests, 1);
    c.raise(offerWall->listener);
    EXPECT_EQ(placement->showsContent, c.shown);
    // The crash key is emptied within the event itself, while the caller's result waits for the
    // next frame.
    EXPECT_EQ(CrashKey("ad"), "");
    Frames(1);
    EXPECT_EQ(results, std::vector<std::string>{c.result});
  }
}

TEST_F(AdsTest, OfferWallOpensOnlyWhenConnected) {
  {
    Ads ads("user-1", AllKeys());
    // Unlike ShowRewarded, the offer wall calls back inside the call when it can't open.
    ads.ShowOfferWall(Done(), Fail());
    EXPECT_EQ(results, std::vector<std::string>{"fail"});  // at once
    EXPECT_TRUE(offerWall->placements.empty());
  }
  offerWall->connected = true;
  ServiceKeys off = AllKeys();
  // Without a key the wall stays off, even though the SDK reports a connection.
  off.offerWallKey.clear();
  {
    results.clear();
    Ads ads("user-1", off);
    ads.ShowOfferWall(Done(), Fail());
    EXPECT_EQ(results, std::vector<std::string>{"fail"});
  }

  results.clear();
  Ads ads("user-1", AllKeys());
  ads.ShowOfferWall(Done(), Fail());
  // The wall has its own status text, distinct from the "tj" of the offer wall video.
  EXPECT_EQ(CrashKey("ad"), "tjw");
  auto* wall = offerWall->Last("OfferWall");
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->requests, 1);
  offerWall->listener.onRequestSuccess("OfferWall");
  EXPECT_EQ(wall->showsContent, 1);
  offerWall->listener.onContentDismiss("OfferWall");
  // The second dismissal finds the callbacks already used, so the caller hears "done" once.
  offerWall->listener.onContentDismiss("OfferWall");
  EXPECT_EQ(results, std::vector<std::string>{"done"});
  EXPECT_EQ(CrashKey("ad"), "");

  results.clear();
  // The same service opens the wall again: nothing of the finished round blocks the next one.
  ads.ShowOfferWall(Done(), Fail());
  offerWall->listener.onRequestFailure("OfferWall", "offline");
  offerWall->listener.onRequestFailure("OfferWall", "offline");
  EXPECT_EQ(results, std::vector<std::string>{"fail"});

  // A wall with no content to show fails too, rather than leaving the caller waiting.
  results.clear();
  offerWall->contentAvailable = false;
  ads.ShowOfferWall(Done(), Fail());
  offerWall->listener.onRequestSuccess("OfferWall");
  // The first wall showed its content once, so a zero here also tells that this call got a
  // placement of its own.
  EXPECT_EQ(offerWall->Last("OfferWall")->showsContent, 0);
  EXPECT_EQ(results, std::vector<std::string>{"fail"});
  EXPECT_EQ(CrashKey("ad"), "");
}

// ---------------------------------------------------------------- interstitials

TEST_F(AdsTest, InterstitialUnitsArePreparedSegmentedFirst) {
  // Both units are requested in the constructor, with no frame in between. The segmented one goes
  // first, although PickNetwork prefers the default one when both are ready.
  Ads ads("user-1", AllKeys());
  ASSERT_EQ(interstitials->ads.size(), 2u);
  EXPECT_EQ(interstitials->ads[0]->unitId(), "unit-segmented");
  EXPECT_EQ(interstitials->ads[1]->unitId(), "unit-default");
  EXPECT_EQ(interstitials->ads[0]->loads, 1);
  EXPECT_EQ(interstitials->ads[1]->loads, 1);

  ServiceKeys noDefault = AllKeys();
  noDefault.interstitialUnitId.clear();
  // The first service is still alive, so its ads are dropped from the list before those of the
  // next one are counted.
  interstitials->ads.clear();
  Ads segmentedOnly("user-1", noDefault);
  ASSERT_EQ(interstitials->ads.size(), 1u);
  EXPECT_EQ(interstitials->ads[0]->unitId(), "unit-segmented");

  ServiceKeys off = AllKeys();
  // The app id switches off both units, even with their unit ids still set.
  off.interstitialAppId.clear();
  interstitials->ads.clear();
  Ads none("user-1", off);
  EXPECT_TRUE(interstitials->ads.empty());
}

// Payment is remembered until the ad closes: paid then closed is "done", closed without pay is
// "fail". Closing also brings a replacement ad, which a failed show does not.
TEST_F(AdsTest, InterstitialShowResultsAndReplacement) {
  struct Case {
    const char* name;
    AdNetwork kind;
    const char* unit;
    const char* status;
    void (*raise)(platform::FakeInterstitialAd&);
    const char* result;
    // 2 stands for the shown ad and its replacement, 1 for the shown ad alone.
    int adsOfUnit;  // after the show
  } cases[] = {
      {"paid then closed", AdNetwork::Interstitial, "unit-default", "am",
       [](platform::FakeInterstitialAd& ad) { ad.RaisePaid(); ad.RaiseClosed(); }, "done", 2},
      {"closed without pay", AdNetwork::Interstitial, "unit-default", "am",
       [](platform::FakeInterstitialAd& ad) { ad.RaiseClosed(); }, "fail", 2},
      {"failed to show", AdNetwork::InterstitialSegmented, "unit-segmented", "ams",
       [](platform::FakeInterstitialAd& ad) { ad.RaiseFailedToShow("busy"); }, "fail", 1},
      {"segmented paid", AdNetwork::InterstitialSegmented, "unit-segmented", "ams",
       [](platform::FakeInterstitialAd& ad) { ad.RaisePaid(); ad.RaiseClosed(); }, "done", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    results.clear();
    // Ads of earlier cases would otherwise be counted in CountOf.
    interstitials->ads.clear();
    Ads ads("user-1", AllKeys());
    auto* ad = interstitials->Last(c.unit);
    ad->RaiseLoaded();
    ASSERT_TRUE(ads.IsReady(c.kind));
    ads.ShowRewarded(c.kind, Done(), Fail());
    EXPECT_EQ(ad->shows, 1);
    EXPECT_EQ(CrashKey("ad"), c.status);
    c.raise(*ad);
    Frames(1);
    EXPECT_EQ(results, std::vector<std::string>{c.result});
    EXPECT_EQ(interstitials->CountOf(c.unit), c.adsOfUnit);
    // Last() returns the replacement only if one was made; with a single ad it would be the one
    // just shown.
    if (c.adsOfUnit == 2) {
      EXPECT_EQ(interstitials->Last(c.unit)->loads, 1);
      EXPECT_FALSE(ads.IsReady(c.kind));  // the fresh ad is still loading
    }
  }
}

TEST_F(AdsTest, InterstitialThatFailsToLoadIsRetriedAfterTenMinutes) {
  Ads ads("user-1", AllKeys());
  auto* failed = interstitials->Last("unit-default");
  failed->RaiseFailedToLoad("no fill");
  EXPECT_TRUE(failed->destroyed);
  EXPECT_FALSE(ads.IsReady(AdNetwork::Interstitial));
  // 590 seconds are still short of the 600-second wait, and the next 11 take it to 601, so the
  // retry is pinned between the two.
  Seconds(590);
  EXPECT_EQ(interstitials->CountOf("unit-default"), 1);
  Seconds(11);
  ASSERT_EQ(interstitials->CountOf("unit-default"), 2);
  interstitials->Last("unit-default")->RaiseLoaded();
  EXPECT_TRUE(ads.IsReady(AdNetwork::Interstitial));
  // The retry concerns the failed unit alone; the segmented ad is not requested again.
  EXPECT_EQ(interstitials->CountOf("unit-segmented"), 1);
}

// ---------------------------------------------------------------- the video-ad button

class FakeCountdown : public ui::ICountdownLabel {
 public:
  void SetRemainingSeconds(int32_t s) override { remaining = s; }
  int32_t GetRemainingSeconds() const override { return remaining; }
  void SetOnFinished(std::function<void()> action) override { onFinished = std::move(action); }
  // Sets the time to zero before calling back, so a button that reads the label inside the
  // callback sees the countdown as over.
  void Finish() {
    remaining = 0;
    if (onFinished) onFinished();
  }
  int32_t remaining = 0;
  std::function<void()> onFinished;
};

TEST_F(AdsTest, VideoAdButtonLooksAndPress) {
  auto* root = platform::SceneObject::Create("VideoAds");
  auto* on = platform::SceneObject::Create("On");
  auto* off = platform::SceneObject::Create("Off");
  on->SetParent(root, false);
  off->SetParent(root, false);
  FakeCountdown counter;
  auto* button = root->AddComponent<ui::VideoAdsBtnUI>();
  button->_on = on;
  button->_off = off;
  // The button gets a bare pointer to this local label, which has to outlive its use.
  button->_counter = &counter;
  int pressed = 0;
  button->pressedAction = [&] { ++pressed; };

  // Zero and negative times mean an ad is available; a single second left already shows the
  // waiting look.
  struct Case {
    int32_t seconds;
    bool on, off;
  } cases[] = {{0, true, false}, {-5, true, false}, {1, false, true}, {3600, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    button->Timer(c.seconds);
    EXPECT_EQ(counter.remaining, c.seconds);
    EXPECT_EQ(on->activeSelf(), c.on);
    EXPECT_EQ(off->activeSelf(), c.off);
  }

  // The last case left 3600 seconds on the label, so this press must not get through.
  button->OnPressed();  // still counting down
  EXPECT_EQ(pressed, 0);
  // The end of the countdown switches the look by itself, without another Timer call.
  counter.Finish();
  EXPECT_TRUE(on->activeSelf());
  button->OnPressed();
  EXPECT_EQ(pressed, 1);

  button->SetVisible(false);
  EXPECT_FALSE(root->activeSelf());
  button->SetVisible(true);
  EXPECT_TRUE(root->activeSelf());
}

}  // namespace
}  // namespace kestrova::player
