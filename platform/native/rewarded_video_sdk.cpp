/*
 * Holds the latest load and the latest show, each as a placement with its listener, and fires
 * their events when a Raise method is called. Load and Show only record and store; neither
 * consults `supported` or raises anything itself. The two are independent, so a new load leaves
 * the current show's listener in place.
 */
#include "platform/native/rewarded_video_sdk.h"

#include "platform/native/sdk_events.h"

namespace platform {

using RewardedVideoSlot = SdkSlot<RewardedVideoSdk, FakeRewardedVideoSdk>;

std::shared_ptr<RewardedVideoSdk> RewardedVideoSdk::Current() { return RewardedVideoSlot::Get(); }
void RewardedVideoSdk::Set(std::shared_ptr<RewardedVideoSdk> sdk) { RewardedVideoSlot::Set(std::move(sdk)); }

void FakeRewardedVideoSdk::Load(const std::string& placement, RewardedLoadListener listener) {
  loads.push_back(placement);
  loadPlacement_ = placement;
  // Replaces the earlier listener, so a load still unanswered can no longer be reported.
  load_ = std::move(listener);
}

void FakeRewardedVideoSdk::Show(const std::string& placement, RewardedShowListener listener) {
  shows.push_back(placement);
  showPlacement_ = placement;
  show_ = std::move(listener);
}

// Copies: a handler may start a new load or show, replacing the listener it runs from.
void FakeRewardedVideoSdk::RaiseLoaded() {
  // Before the first Load the function is empty and nothing happens. The listener is kept after
  // the call, so the event can be raised again.
  if (auto f = load_.onLoaded) f(loadPlacement_);
}
void FakeRewardedVideoSdk::RaiseLoadFailed(const std::string& message) {
  if (auto f = load_.onLoadFailed) f(loadPlacement_, message);
}
void FakeRewardedVideoSdk::RaiseShowStart() {
  if (auto f = show_.onShowStart) f(showPlacement_);
}
void FakeRewardedVideoSdk::RaiseShowClick() {
  if (auto f = show_.onShowClick) f(showPlacement_);
}
void FakeRewardedVideoSdk::RaiseShowComplete(bool completed) {
  // `completed` is passed on as given; a false value still arrives through onShowComplete, not
  // onShowFailure.
  if (auto f = show_.onShowComplete) f(showPlacement_, completed);
}
void FakeRewardedVideoSdk::RaiseShowFailure(const std::string& message) {
  if (auto f = show_.onShowFailure) f(showPlacement_, message);
}

}  // namespace platform
