#pragma once
// Ads: rewarded ads and the offer wall over three optional ad SDKs (rewarded
// video, offer wall, interstitial). An SDK is on only when its key or id in
// ServiceKeys is set. The app picks the first ready network, shows it and
// claims the reward on success.
//
// Every result of ShowRewarded reaches the caller from a routine at the end of
// a frame, and only the first result after a show: both callbacks are cleared
// when one is taken. While an ad shows, the crash-report key "ad" names the
// network. Main thread only; the SDKs' events are expected there.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "services/service_keys.h"

namespace platform {
class RewardedVideoSdk;
class OfferWallSdk;
class OfferWallPlacement;
class InterstitialSdk;
class InterstitialAd;
}  // namespace platform

namespace kestrova::player {

enum class AdNetwork : int32_t {
  None = 0,
  RewardedVideo = 1,          // rewarded-video SDK, placement "rewardedVideo"
  OfferWallVideo = 2,         // offer-wall SDK, placement "rewardedVideo"
  Interstitial = 3,           // interstitial SDK, default audience
  InterstitialSegmented = 4,  // interstitial SDK, segmented audience
};

class Ads {
 public:
  using Callback = std::function<void()>;
  static constexpr std::string_view kRewardedPlacement = "rewardedVideo";
  static constexpr std::string_view kOfferWallPlacement = "OfferWall";
  static constexpr double kInterstitialRetrySeconds = 600.0;

  // Switches the configured SDKs on (the current platform instances) and
  // prepares their ads.
  Ads(const std::string& userId, ServiceKeys keys);
  ~Ads();
  Ads(const Ads&) = delete;
  Ads& operator=(const Ads&) = delete;

  bool IsReady(AdNetwork kind) const;
  // The first ready network in value order, None when none is ready.
  AdNetwork PickNetwork() const;
  void ShowRewarded(AdNetwork kind, Callback onDone, Callback onFail);
  // onFail runs at once when the offer wall is off or not connected.
  void ShowOfferWall(Callback onDone, Callback onFail);

  bool offerWallEnabled() const { return offerWallEnabled_; }
  bool interstitialEnabled() const { return interstitialEnabled_; }
  bool rewardedVideoEnabled() const { return rewardedVideoEnabled_; }
  bool rewardedVideoLoaded() const { return rewardedVideoLoaded_; }

 private:
  void InitOfferWall(const std::string& userId);
  void PrepareInterstitial(bool segmented);
  void LoadRewarded();
  void OnVideoResult(bool success);
  void RequestPlacement(std::string_view name);
  void OnPlacementRequestSuccess(const std::string& name);
  void OnPlacementRequestFailure(const std::string& name);
  void OnPlacementDismissed(const std::string& name);
  void OnInterstitialDone(bool segmented, const platform::InterstitialAd* ad, bool paid);
  void OnInterstitialLoadFailed(bool segmented, const std::shared_ptr<platform::InterstitialAd>& ad);
  std::shared_ptr<platform::InterstitialAd>& Unit(bool segmented) {
    return segmented ? interstitialAdSegmented_ : interstitialAd_;
  }

  ServiceKeys keys_;
  std::shared_ptr<platform::RewardedVideoSdk> rewarded_;
  std::shared_ptr<platform::OfferWallSdk> offerWall_;
  std::shared_ptr<platform::InterstitialSdk> interstitials_;

  Callback onRewardedDone_, onRewardedFail_;
  Callback onOfferWallDone_, onOfferWallFail_;
  bool offerWallEnabled_ = false;
  bool interstitialEnabled_ = false;
  bool rewardedVideoEnabled_ = false;
  bool rewardedVideoLoaded_ = false;
  std::shared_ptr<platform::InterstitialAd> interstitialAd_, interstitialAdSegmented_;
  std::map<std::string, std::shared_ptr<platform::OfferWallPlacement>, std::less<>> placements_;

  // SDK handlers and routines hold this weakly: they may outlive the service.
  std::shared_ptr<Ads*> self_;
};

}  // namespace kestrova::player
