/*
 * Plays the messaging SDK from scripted fields: the dependency check and the subscriptions pass
 * their callbacks to Raise with the chosen `delivery`, while token and message events call the
 * stored handler directly, before the raising method returns. A handler has to be set before its
 * event is raised, or that event is lost.
 */
#include "platform/native/messaging_sdk.h"

namespace platform {

using MessagingSlot = SdkSlot<MessagingSdk, FakeMessagingSdk>;

std::shared_ptr<MessagingSdk> MessagingSdk::Current() { return MessagingSlot::Get(); }
void MessagingSdk::Set(std::shared_ptr<MessagingSdk> sdk) { MessagingSlot::Set(std::move(sdk)); }

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached only by a value outside the enumerators; without a default label, a compiler can warn
  // about an enumerator missing above.
  return "UnavailableOther";
}

Status FakeMessagingSdk::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) {
  ++checks;
  if (checkFailure) return Status::Fail(*checkFailure);
  if (continuation) {
    // Copied now, so changing `dependencyStatus` before delivery does not alter the answer of a
    // check already started.
    const DependencyStatus answer = dependencyStatus;
    Raise(delivery, [continuation = std::move(continuation), answer] { continuation(answer); });
  }
  return Status::Ok();
}

void FakeMessagingSdk::SubscribeAsync(const std::string& topic, std::function<void()> done) {
  subscriptions.push_back(topic);
  // With `subscriptionsComplete` off the topic is still recorded, but `done` is dropped and never
  // runs.
  if (subscriptionsComplete && done) Raise(delivery, std::move(done));
}

void FakeMessagingSdk::RaiseTokenReceived(const std::string& token) {
  if (onToken_) onToken_(token);
}

void FakeMessagingSdk::RaiseMessageReceived(const std::string& sender) {
  if (onMessage_) onMessage_(sender);
}

}  // namespace platform
