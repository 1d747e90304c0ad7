#pragma once
// Stand-in ad SDKs for a platform that has none: a rewarded video that is
// always loaded and plays for a set time, then reports itself watched to the
// end, and an offer wall that is connected and closes after the same time.
// They let development runs and whole-app tests take the reward roads; the
// app installs them only when asked to. Each show is told to `onShow` with
// its placement, so a run's transcript can name it.

#include <functional>
#include <memory>
#include <string>

#include "platform/native/offer_wall_sdk.h"
#include "platform/native/rewarded_video_sdk.h"

namespace kestrova::player {

class StandInRewardedVideoSdk : public platform::RewardedVideoSdk {
 public:
  explicit StandInRewardedVideoSdk(double seconds) : seconds_(seconds) {}
  ~StandInRewardedVideoSdk() override;
  bool IsSupported() const override { return true; }
  void Load(const std::string& placement, platform::RewardedLoadListener listener) override;
  void Show(const std::string& placement, platform::RewardedShowListener listener) override;

  std::function<void(const std::string& placement)> onShow;

 private:
  double seconds_;
  bool loaded_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class StandInOfferWallSdk : public platform::OfferWallSdk {
 public:
  explicit StandInOfferWallSdk(double seconds) : seconds_(seconds) {}
  ~StandInOfferWallSdk() override;
  bool IsConnected() const override { return true; }
  void SetUserId(const std::string&) override {}
  std::shared_ptr<platform::OfferWallPlacement> CreatePlacement(const std::string& name) override;
  void SetListener(platform::OfferWallListener listener) override { listener_ = std::move(listener); }
  void ShowDefaultEarnedCurrencyAlert(const std::string&, int) override {}
  void CompleteActionRequest(const std::string&) override {}

  std::function<void(const std::string& placement)> onShow;

 private:
  class Placement;
  double seconds_;
  platform::OfferWallListener listener_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrova::player
