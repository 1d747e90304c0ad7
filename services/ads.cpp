/*
 * Shows rewarded ads and an offer wall through three ad SDKs and turns their events into one
 * success or failure callback for the caller. The constructor starts each service whose key is
 * set. ShowRewarded stores the caller's callbacks and starts one network; that network's events
 * come back through OnVideoResult, which uses the callbacks up. The offer wall keeps a callback
 * pair of its own but shares the placement requests with the rewarded offer wall video. Listeners
 * reach the service only through a weak reference to self_.
 */
#include "services/ads.h"

#include <utility>

#include "platform/native/interstitial_sdk.h"
#include "platform/native/offer_wall_sdk.h"
#include "platform/native/rewarded_video_sdk.h"
#include "services/crash_context.h"
#include "services/service_routines.h"

namespace kestrova::player {
namespace {

// Runs fn on the service while it still exists.
template <typename Fn>
auto Guard(const std::shared_ptr<Ads*>& self, Fn fn) {
  // Holds only a weak reference, so a stored listener does not keep self_ alive and does nothing
  // once the destructor has reset it. Whatever arguments the event brings are passed on after the
  // Ads reference. The lock keeps the pointer alive, not the Ads object, so events must not run
  // alongside its destruction.
  return [weak = std::weak_ptr<Ads*>(self), fn = std::move(fn)](auto&&... args) {
    if (auto alive = weak.lock()) fn(**alive, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

Ads::Ads(const std::string& userId, ServiceKeys keys)
    : keys_(std::move(keys)),
      rewarded_(platform::RewardedVideoSdk::Current()),
      offerWall_(platform::OfferWallSdk::Current()),
      interstitials_(platform::InterstitialSdk::Current()),
      self_(std::make_shared<Ads*>(this)) {
  // self_ is already set here, which the set-up calls below need for their guarded listeners. An
  // empty key leaves its service off.
  offerWallEnabled_ = !keys_.offerWallKey.empty();
  if (offerWallEnabled_) InitOfferWall(userId);

  interstitialEnabled_ = !keys_.interstitialAppId.empty();
  if (interstitialEnabled_) {
    PrepareInterstitial(true);
    PrepareInterstitial(false);
  }

  rewardedVideoEnabled_ = !keys_.rewardedVideoGameId.empty();
  if (rewardedVideoEnabled_ && rewarded_->IsSupported()) {
    // The first load waits for the next frame; the guard drops it if the service is gone by then.
    RunNextFrame(Guard(self_, [](Ads& ads) { ads.LoadRewarded(); }));
  }
}

// Resetting in the body cuts off the listeners before any member is destroyed, whatever the member
// order.
Ads::~Ads() { self_.reset(); }

bool Ads::IsReady(AdNetwork kind) const {
  switch (kind) {
    case AdNetwork::RewardedVideo:
      // The flag is set by the load event and cleared when a show starts, so a video being shown
      // does not count as ready.
      return rewardedVideoEnabled_ && rewardedVideoLoaded_;
    case AdNetwork::OfferWallVideo:
      return offerWallEnabled_ && offerWall_->IsConnected();
    case AdNetwork::Interstitial:
      return interstitialEnabled_ && interstitialAd_ && interstitialAd_->IsLoaded();
    case AdNetwork::InterstitialSegmented:
      return interstitialEnabled_ && interstitialAdSegmented_ && interstitialAdSegmented_->IsLoaded();
    case AdNetwork::None:
      break;
  }
  return false;
}

AdNetwork Ads::PickNetwork() const {
  // The enum's numbers are the priority: the lowest ready one wins. None is harmless inside the
  // range, since IsReady is false for it.
  for (int32_t value = 0; value <= 4; ++value) {
    const auto kind = static_cast<AdNetwork>(value);
    if (IsReady(kind)) return kind;
  }
  return AdNetwork::None;
}

void Ads::ShowRewarded(AdNetwork kind, Callback onDone, Callback onFail) {
  // Stored before the readiness check, so that a network that is not ready still reaches onFail
  // through OnVideoResult. Only one pair is held, so a new call replaces the callbacks of an
  // earlier one.
  onRewardedDone_ = std::move(onDone);
  onRewardedFail_ = std::move(onFail);
  if (!IsReady(kind)) {
    OnVideoResult(false);
    return;
  }
  switch (kind) {
    case AdNetwork::RewardedVideo: {
      CrashContext::SetAd("ua");
      platform::RewardedShowListener listener;
      listener.onShowStart = Guard(self_, [](Ads& ads, const std::string&) { ads.rewardedVideoLoaded_ = false; });
      listener.onShowClick = [](const std::string&) {};
      listener.onShowComplete = Guard(self_, [](Ads& ads, const std::string&, bool completed) {
        // A video that ended without completing runs the failure callback. The next one is loaded
        // either way.
        ads.OnVideoResult(completed);
        ads.LoadRewarded();
      });
      listener.onShowFailure = Guard(self_, [](Ads& ads, const std::string&, const std::string&) {
        ads.OnVideoResult(false);
      });
      rewarded_->Show(std::string(kRewardedPlacement), std::move(listener));
      break;
    }
    case AdNetwork::OfferWallVideo:
      CrashContext::SetAd("tj");
      // Only asks for the content; OnPlacementRequestSuccess shows it when it arrives.
      RequestPlacement(kRewardedPlacement);
      break;
    case AdNetwork::Interstitial:
      CrashContext::SetAd("am");
      // The outcome comes back through the handlers that PrepareInterstitial attached to this ad.
      interstitialAd_->Show();
      break;
    case AdNetwork::InterstitialSegmented:
      CrashContext::SetAd("ams");
      interstitialAdSegmented_->Show();
      break;
    case AdNetwork::None:
      break;
  }
}

void Ads::OnVideoResult(bool success) {
  CrashContext::SetAd("");
  // One callback is taken and both are cleared, so a show that sends several events reports only
  // its first result: after a completed video, the dismissal finds nothing left to run. The
  // explicit nulls matter because a moved-from std::function may still hold something. The
  // callback runs at the end of the frame, not inside the SDK's event.
  Callback taken = success ? std::move(onRewardedDone_) : std::move(onRewardedFail_);
  onRewardedDone_ = nullptr;
  onRewardedFail_ = nullptr;
  RunAtEndOfFrame(std::move(taken));
}

// ---------------------------------------------------------------- rewarded video

void Ads::LoadRewarded() {
  platform::RewardedLoadListener listener;
  listener.onLoaded = Guard(self_, [](Ads& ads, const std::string&) { ads.rewardedVideoLoaded_ = true; });
  listener.onLoadFailed = [](const std::string&, const std::string&) {};
  rewarded_->Load(std::string(kRewardedPlacement), std::move(listener));
}

// ---------------------------------------------------------------- offer wall

void Ads::InitOfferWall(const std::string& userId) {
  platform::OfferWallListener listener;
  // The user id is sent only over a live connection: now if there is one, otherwise from the
  // connect event.
  if (offerWall_->IsConnected()) {
    offerWall_->SetUserId(userId);
  } else {
    listener.onConnectSuccess = Guard(self_, [userId](Ads& ads) { ads.offerWall_->SetUserId(userId); });
  }
  listener.onEarnedCurrency = Guard(self_, [](Ads& ads, const std::string& currency, int amount) {
    ads.offerWall_->ShowDefaultEarnedCurrencyAlert(currency, amount);
  });
  // Purchase and reward requests share this handler, which answers each with its request id.
  auto complete = Guard(self_, [](Ads& ads, const std::string&, const std::string& requestId) {
    ads.offerWall_->CompleteActionRequest(requestId);
  });
  listener.onPurchaseRequest = complete;
  listener.onRewardRequest = complete;
  listener.onRequestSuccess = Guard(self_, [](Ads& ads, const std::string& name) { ads.OnPlacementRequestSuccess(name); });
  listener.onRequestFailure = Guard(self_, [](Ads& ads, const std::string& name, const std::string&) {
    ads.OnPlacementRequestFailure(name);
  });
  listener.onContentDismiss = Guard(self_, [](Ads& ads, const std::string& name) { ads.OnPlacementDismissed(name); });
  listener.onVideoComplete = Guard(self_, [](Ads& ads, const std::string& name) {
    if (name == kRewardedPlacement) ads.OnVideoResult(true);
  });
  listener.onVideoError = Guard(self_, [](Ads& ads, const std::string&, const std::string&) { ads.OnVideoResult(false); });
  listener.onContentReady = [](const std::string&) {};
  listener.onContentShow = [](const std::string&) {};
  offerWall_->SetListener(std::move(listener));
}

void Ads::RequestPlacement(std::string_view name) {
  auto placement = offerWall_->CreatePlacement(std::string(name));
  // Events name a placement only by its string, so the object is kept here for
  // OnPlacementRequestSuccess to find. A new request under the same name replaces the old entry.
  placements_[std::string(name)] = placement;
  if (placement) placement->RequestContent();
}

void Ads::OnPlacementRequestSuccess(const std::string& name) {
  auto found = placements_.find(name);
  if (found == placements_.end() || !found->second) return;
  platform::OfferWallPlacement& placement = *found->second;
  // A request can succeed and still bring no content; that counts as a failure for both placements
  // used here.
  if (placement.IsContentAvailable()) {
    if (name == kOfferWallPlacement || name == kRewardedPlacement) placement.ShowContent();
  } else if (name == kRewardedPlacement) {
    OnVideoResult(false);
  } else if (name == kOfferWallPlacement) {
    // Nothing to show: the wall fails like a failed request, so the caller hears of it.
    OnPlacementRequestFailure(name);
  }
}

void Ads::OnPlacementRequestFailure(const std::string& name) {
  CrashContext::SetAd("");
  if (name == kOfferWallPlacement) {
    // Moved out and cleared before it runs, because the callback may call ShowOfferWall again;
    // clearing afterwards would wipe the new request's callback. Unlike a video result, it runs at
    // once inside the event.
    Callback fail = std::move(onOfferWallFail_);
    onOfferWallFail_ = nullptr;
    if (fail) fail();
  } else if (name == kRewardedPlacement) {
    OnVideoResult(false);
  }
}

void Ads::OnPlacementDismissed(const std::string& name) {
  CrashContext::SetAd("");
  if (name == kOfferWallPlacement) {
    Callback done = std::move(onOfferWallDone_);
    onOfferWallDone_ = nullptr;
    if (done) done();
  } else if (name == kRewardedPlacement) {
    // If a result was already reported, both callbacks are gone and this adds nothing; otherwise
    // the dismissal itself counts as success.
    OnVideoResult(true);
  }
}

void Ads::ShowOfferWall(Callback onDone, Callback onFail) {
  onOfferWallDone_ = std::move(onDone);
  onOfferWallFail_ = std::move(onFail);
  if (offerWallEnabled_ && offerWall_->IsConnected()) {
    CrashContext::SetAd("tjw");
    RequestPlacement(kOfferWallPlacement);
    return;
  }
  // Without a connection the failure callback runs before ShowOfferWall returns.
  Callback fail = std::move(onOfferWallFail_);
  onOfferWallFail_ = nullptr;
  if (fail) fail();
}

// ---------------------------------------------------------------- interstitials

void Ads::PrepareInterstitial(bool segmented) {
  const std::string& unitId = segmented ? keys_.interstitialUnitIdSegmented : keys_.interstitialUnitId;
  if (unitId.empty()) return;
  std::shared_ptr<platform::InterstitialAd> ad = interstitials_->Create(unitId);
  if (!ad) return;
  // The raw pointer is only compared, never followed. The ad owns its handlers, so a shared
  // pointer captured in them would keep the ad alive for good; the load failure handler therefore
  // takes the weak one.
  const platform::InterstitialAd* raw = ad.get();
  std::weak_ptr<platform::InterstitialAd> weakAd = ad;

  platform::InterstitialAd::Handlers handlers;
  handlers.onPaid = Guard(self_, [segmented, raw](Ads& ads) { ads.OnInterstitialDone(segmented, raw, true); });
  handlers.onClosed = Guard(self_, [segmented, raw](Ads& ads) { ads.OnInterstitialDone(segmented, raw, false); });
  handlers.onFailedToShow = Guard(self_, [](Ads& ads, const std::string&) { ads.OnVideoResult(false); });
  handlers.onLoaded = [] {};
  handlers.onFailedToLoad = Guard(self_, [segmented, weakAd](Ads& ads, const std::string&) {
    if (auto failed = weakAd.lock()) ads.OnInterstitialLoadFailed(segmented, failed);
  });
  ad->SetHandlers(std::move(handlers));
  // Stored before Load starts, because OnInterstitialLoadFailed compares the failed ad with the
  // unit's current one.
  Unit(segmented) = ad;
  ad->Load(platform::AdRequest{});
}

void Ads::OnInterstitialDone(bool segmented, const platform::InterstitialAd* ad, bool paid) {
  // Say ad A is paid and then closed. The paid event reports success and puts ad B in the unit;
  // the closed event then finds no callback left, and A no longer matches the unit, so nothing
  // more is made. Closed without being paid, A reports failure and is replaced then.
  OnVideoResult(paid);
  // A paid ad still sends its closed event: only the unit's current ad is
  // replaced, so one show prepares one fresh ad.
  if (Unit(segmented).get() == ad) PrepareInterstitial(segmented);
}

void Ads::OnInterstitialLoadFailed(bool segmented, const std::shared_ptr<platform::InterstitialAd>& ad) {
  // Compared before the reset, which would change the answer. The caller's shared pointer keeps
  // the ad alive until Destroy has run.
  const bool current = Unit(segmented) == ad;
  if (current) Unit(segmented).reset();
  ad->Destroy();
  // An ad that was already replaced leaves its unit alone.
  if (!current) return;
  // The unit stays empty during the wait, so IsReady is false for it until a fresh ad has loaded.
  RunAfterSeconds(kInterstitialRetrySeconds,
                  Guard(self_, [segmented](Ads& ads) { ads.PrepareInterstitial(segmented); }));
}

}  // namespace kestrova::player
