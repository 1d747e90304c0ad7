#pragma once
// Analytics and push-messaging SDK: a dependency check continued on the main
// thread, analytics collection, topic subscriptions and two events.
//
//   MessagingSdk         interface; Current() / Set() / Reset()
//   DependencyStatus     the check's answer; DependencyStatusName() its text
//   FakeMessagingSdk     scripted answer, recorded calls, RaiseTokenReceived /
//                        RaiseMessageReceived (the default instance)

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "platform/native/sdk_events.h"

namespace platform {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdaterequired,
  UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

class MessagingSdk {
 public:
  virtual ~MessagingSdk() = default;
  // Starts the check; the continuation runs later on the main thread. A failure
  // to start names the kind of error in its text.
  virtual Status CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) = 0;
  virtual void EnableAnalytics() = 0;
  virtual void SubscribeAsync(const std::string& topic, std::function<void()> done) = 0;
  virtual void SetTokenReceived(std::function<void(const std::string& token)> handler) = 0;
  virtual void SetMessageReceived(std::function<void(const std::string& sender)> handler) = 0;

  static std::shared_ptr<MessagingSdk> Current();
  static void Set(std::shared_ptr<MessagingSdk> sdk);  // null = a fresh fake
  static void Reset() { Set(nullptr); }
};

class FakeMessagingSdk : public MessagingSdk {
 public:
  Status CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) override;
  void EnableAnalytics() override { ++analyticsEnabled; }
  void SubscribeAsync(const std::string& topic, std::function<void()> done) override;
  void SetTokenReceived(std::function<void(const std::string&)> handler) override { onToken_ = std::move(handler); }
  void SetMessageReceived(std::function<void(const std::string&)> handler) override {
    onMessage_ = std::move(handler);
  }

  // Raise the SDK's events as the device would (no-op without a handler).
  void RaiseTokenReceived(const std::string& token);
  void RaiseMessageReceived(const std::string& sender);
  bool hasHandlers() const { return onToken_ && onMessage_; }

  // Script.
  DependencyStatus dependencyStatus = DependencyStatus::Available;
  std::optional<std::string> checkFailure;  // the check fails to start with this text
  bool subscriptionsComplete = true;
  Delivery delivery = Delivery::NextFrame;

  // Record.
  int checks = 0;
  int analyticsEnabled = 0;
  std::vector<std::string> subscriptions;

 private:
  std::function<void(const std::string&)> onToken_;
  std::function<void(const std::string&)> onMessage_;
};

}  // namespace platform
