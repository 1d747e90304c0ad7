#pragma once
// Offer-wall SDK: a connection that knows the user by an id, placements whose
// content is requested and shown, and the SDK's events.
//
//   OfferWallSdk         interface; Current() / Set() / Reset()
//   OfferWallPlacement   RequestContent / ShowContent / IsContentAvailable
//   OfferWallListener    the events the app handles
//   FakeOfferWallSdk     records placements and calls, raises events on request
//                        (the default instance: never connected)

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class OfferWallPlacement {
 public:
  virtual ~OfferWallPlacement() = default;
  virtual const std::string& name() const = 0;
  virtual void RequestContent() = 0;
  virtual void ShowContent() = 0;
  virtual bool IsContentAvailable() const = 0;
};

struct OfferWallListener {
  using Placement = std::function<void(const std::string& placement)>;
  std::function<void()> onConnectSuccess;
  Placement onRequestSuccess;
  std::function<void(const std::string& placement, const std::string& message)> onRequestFailure;
  Placement onContentReady;
  Placement onContentShow;
  Placement onContentDismiss;
  Placement onVideoComplete;
  std::function<void(const std::string& placement, const std::string& message)> onVideoError;
  std::function<void(const std::string& currency, int amount)> onEarnedCurrency;
  // A placement's purchase or reward request, by the request's id.
  std::function<void(const std::string& placement, const std::string& requestId)> onPurchaseRequest;
  std::function<void(const std::string& placement, const std::string& requestId)> onRewardRequest;
};

class OfferWallSdk {
 public:
  virtual ~OfferWallSdk() = default;
  virtual bool IsConnected() const = 0;
  virtual void SetUserId(const std::string& userId) = 0;
  virtual std::shared_ptr<OfferWallPlacement> CreatePlacement(const std::string& name) = 0;
  // Handlers stay installed until replaced.
  virtual void SetListener(OfferWallListener listener) = 0;
  virtual void ShowDefaultEarnedCurrencyAlert(const std::string& currency, int amount) = 0;
  virtual void CompleteActionRequest(const std::string& requestId) = 0;

  static std::shared_ptr<OfferWallSdk> Current();
  static void Set(std::shared_ptr<OfferWallSdk> sdk);  // null = a fresh fake
  static void Reset() { Set(nullptr); }
};

class FakeOfferWallSdk : public OfferWallSdk {
 public:
  class Placement : public OfferWallPlacement {
   public:
    explicit Placement(std::string name) : name_(std::move(name)) {}
    const std::string& name() const override { return name_; }
    void RequestContent() override { ++requests; }
    void ShowContent() override { ++showsContent; }
    bool IsContentAvailable() const override { return contentAvailable; }
    int requests = 0;
    int showsContent = 0;
    bool contentAvailable = true;

   private:
    std::string name_;
  };

  bool IsConnected() const override { return connected; }
  void SetUserId(const std::string& userId) override { userIds.push_back(userId); }
  std::shared_ptr<OfferWallPlacement> CreatePlacement(const std::string& name) override;
  void SetListener(OfferWallListener l) override { listener = std::move(l); }
  void ShowDefaultEarnedCurrencyAlert(const std::string& currency, int amount) override;
  void CompleteActionRequest(const std::string& requestId) override { completedRequests.push_back(requestId); }

  // Connects and raises the connect event.
  void Connect();
  // The newest placement of that name, or null.
  Placement* Last(const std::string& name) const;

  bool connected = false;
  bool contentAvailable = true;  // given to new placements
  OfferWallListener listener;
  std::vector<std::string> userIds;
  std::vector<std::shared_ptr<Placement>> placements;
  std::vector<std::string> currencyAlerts;  // "<currency> <amount>"
  std::vector<std::string> completedRequests;
};

}  // namespace platform
