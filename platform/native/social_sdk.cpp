/*
 * Backs the process-wide slot and the fake's scripted answers.
 */
#include "platform/native/social_sdk.h"

namespace platform {

using SocialSlot = SdkSlot<SocialSdk, FakeSocialSdk>;

std::shared_ptr<SocialSdk> SocialSdk::Current() { return SocialSlot::Get(); }
void SocialSdk::Set(std::shared_ptr<SocialSdk> sdk) { SocialSlot::Set(std::move(sdk)); }

void FakeSocialSdk::Init(std::function<void()> done) {
  ++inits;
  // initSucceeds is read at delivery, so it can still change after Init; done runs either way.
  Raise(delivery, [this, done = std::move(done)] {
    if (initSucceeds) initialized = true;
    if (done) done();
  });
}

void FakeSocialSdk::FetchDeferredAppLink(LinkCallback callback) {
  ++fetches;
  if (!callback) return;
  // Copied now: later changes to deferredLink don't affect this fetch.
  std::optional<std::string> link = deferredLink;
  Raise(delivery, [callback = std::move(callback), link] { callback(link); });
}

}  // namespace platform
