/*
 * Imitates ad SDKs by answering through the listeners after a frame or after the set number of
 * seconds. The delayed callbacks share a flag with their SDK object, which its destructor sets to
 * false, so an answer that comes due later is dropped instead of reaching a destroyed object.
 */
#include "services/stand_in_ads.h"

#include <utility>

#include "services/service_routines.h"

namespace kestrova::player {

StandInRewardedVideoSdk::~StandInRewardedVideoSdk() { *alive_ = false; }
StandInOfferWallSdk::~StandInOfferWallSdk() { *alive_ = false; }

void StandInRewardedVideoSdk::Load(const std::string& placement, platform::RewardedLoadListener listener) {
  // The flag is captured as a shared_ptr copy, so it can still be read after the SDK is gone; this
  // may be used only once it has been checked.
  RunNextFrame([this, alive = alive_, placement, listener = std::move(listener)] {
    if (!*alive) return;
    loaded_ = true;
    if (listener.onLoaded) listener.onLoaded(placement);
  });
}

void StandInRewardedVideoSdk::Show(const std::string& placement, platform::RewardedShowListener listener) {
  if (!loaded_) {
    if (listener.onShowFailure) listener.onShowFailure(placement, "not loaded");
    return;
  }
  // Cleared before the callbacks run: each show uses up one load, and a second Show without a new
  // Load reports "not loaded".
  loaded_ = false;
  if (onShow) onShow(placement);
  if (listener.onShowStart) listener.onShowStart(placement);
  RunAfterSeconds(seconds_, [alive = alive_, placement, listener = std::move(listener)] {
    if (*alive && listener.onShowComplete) listener.onShowComplete(placement, true);
  });
}

class StandInOfferWallSdk::Placement : public platform::OfferWallPlacement {
 public:
  Placement(StandInOfferWallSdk& sdk, std::string name) : sdk_(sdk), alive_(sdk.alive_), name_(std::move(name)) {}
  const std::string& name() const override { return name_; }
  void RequestContent() override {
    // The SDK, not the placement, is what the answer needs; the placement may be gone by then.
    RunNextFrame([sdk = &sdk_, alive = alive_, name = name_] {
      if (*alive && sdk->listener_.onRequestSuccess) sdk->listener_.onRequestSuccess(name);
    });
  }
  void ShowContent() override {
    // Reads the SDK directly, so the SDK must still exist when this is called; only the delayed
    // part below checks the flag.
    if (sdk_.onShow) sdk_.onShow(name_);
    if (sdk_.listener_.onContentShow) sdk_.listener_.onContentShow(name_);
    RunAfterSeconds(sdk_.seconds_, [sdk = &sdk_, alive = alive_, name = name_] {
      // The listener is looked up when the time is up, so one set during the wait receives the
      // dismissal.
      if (*alive && sdk->listener_.onContentDismiss) sdk->listener_.onContentDismiss(name);
    });
  }
  bool IsContentAvailable() const override { return true; }

 private:
  StandInOfferWallSdk& sdk_;
  std::shared_ptr<bool> alive_;
  std::string name_;
};

std::shared_ptr<platform::OfferWallPlacement> StandInOfferWallSdk::CreatePlacement(const std::string& name) {
  return std::make_shared<Placement>(*this, name);
}

}  // namespace kestrova::player
