/*
 * Connects the interstitial interface to its process-wide slot and implements fakes that tests
 * drive by hand: Load and Show just count, and the Raise methods fire the events.
 */
#include "platform/native/interstitial_sdk.h"

#include "platform/native/sdk_events.h"

namespace platform {

using InterstitialSlot = SdkSlot<InterstitialSdk, FakeInterstitialSdk>;

std::shared_ptr<InterstitialSdk> InterstitialSdk::Current() { return InterstitialSlot::Get(); }
void InterstitialSdk::Set(std::shared_ptr<InterstitialSdk> sdk) { InterstitialSlot::Set(std::move(sdk)); }

void FakeInterstitialAd::Destroy() {
  destroyed = true;
  // With the handlers emptied, a later Raise call finds nothing to run.
  handlers_ = {};
}

// Copies: a handler may destroy this ad or replace its handlers.
void FakeInterstitialAd::RaisePaid() {
  if (auto f = handlers_.onPaid) f();
}
void FakeInterstitialAd::RaiseClosed() {
  if (auto f = handlers_.onClosed) f();
}
void FakeInterstitialAd::RaiseFailedToShow(const std::string& message) {
  if (auto f = handlers_.onFailedToShow) f(message);
}
void FakeInterstitialAd::RaiseLoaded() {
  // Set before the handler runs, so IsLoaded() is already true inside it unless the ad was
  // destroyed.
  loaded = true;
  if (auto f = handlers_.onLoaded) f();
}
void FakeInterstitialAd::RaiseFailedToLoad(const std::string& message) {
  loaded = false;
  if (auto f = handlers_.onFailedToLoad) f(message);
}

std::shared_ptr<InterstitialAd> FakeInterstitialSdk::Create(const std::string& unitId) {
  auto ad = std::make_shared<FakeInterstitialAd>(unitId);
  // The list shares ownership, so an ad stays inspectable after the caller lets it go.
  ads.push_back(ad);
  return ad;
}

FakeInterstitialAd* FakeInterstitialSdk::Last(const std::string& unitId) const {
  for (auto it = ads.rbegin(); it != ads.rend(); ++it) {
    if ((*it)->unitId() == unitId) return it->get();
  }
  return nullptr;
}

// Destroyed ads count too: after creating units a, b, a, the count for a is 2 and Last gives the
// third ad.
int FakeInterstitialSdk::CountOf(const std::string& unitId) const {
  int n = 0;
  for (const auto& ad : ads) n += ad->unitId() == unitId ? 1 : 0;
  return n;
}

}  // namespace platform
