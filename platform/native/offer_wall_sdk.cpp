/*
 * Stands in for the offer wall by recording calls and creating placements that count their own
 * requests and shows. The connect event is raised here; other events are raised by calling the
 * public `listener` directly.
 */
#include "platform/native/offer_wall_sdk.h"

#include "platform/native/sdk_events.h"

namespace platform {

using OfferWallSlot = SdkSlot<OfferWallSdk, FakeOfferWallSdk>;

std::shared_ptr<OfferWallSdk> OfferWallSdk::Current() { return OfferWallSlot::Get(); }
void OfferWallSdk::Set(std::shared_ptr<OfferWallSdk> sdk) { OfferWallSlot::Set(std::move(sdk)); }

std::shared_ptr<OfferWallPlacement> FakeOfferWallSdk::CreatePlacement(const std::string& name) {
  auto placement = std::make_shared<Placement>(name);
  // Copied at creation, so later changes to the SDK's flag do not reach existing placements.
  placement->contentAvailable = contentAvailable;
  placements.push_back(placement);
  return placement;
}

void FakeOfferWallSdk::ShowDefaultEarnedCurrencyAlert(const std::string& currency, int amount) {
  currencyAlerts.push_back(currency + " " + std::to_string(amount));
}

void FakeOfferWallSdk::Connect() {
  // Set before the handler runs, so the handler already sees IsConnected() as true.
  connected = true;
  // Runs a copy, as the handler may replace the listener.
  if (auto f = listener.onConnectSuccess) f();
}

// The pointer is borrowed: `placements` shares ownership and must keep the entry while it is used.
FakeOfferWallSdk::Placement* FakeOfferWallSdk::Last(const std::string& name) const {
  for (auto it = placements.rbegin(); it != placements.rend(); ++it) {
    if ((*it)->name() == name) return it->get();
  }
  return nullptr;
}

}  // namespace platform
