#pragma once
// Social-network SDK: initialisation, app activation and the deferred app link
// an install may carry.
//
//   SocialSdk          interface; Current() / Set() / Reset()
//   FakeSocialSdk      scripted and recording; also the desktop backend, whose
//                      deferred link comes from configuration (the default instance)

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/native/sdk_events.h"

namespace platform {

class SocialSdk {
 public:
  using LinkCallback = std::function<void(const std::optional<std::string>& targetUrl)>;
  virtual ~SocialSdk() = default;
  virtual bool IsInitialized() const = 0;
  virtual void Init(std::function<void()> done) = 0;
  virtual void ActivateApp() = 0;
  // The target link of the deferred app link, none when there is no result.
  virtual void FetchDeferredAppLink(LinkCallback callback) = 0;

  static std::shared_ptr<SocialSdk> Current();
  static void Set(std::shared_ptr<SocialSdk> sdk);  // null = a fresh fake without a link
  static void Reset() { Set(nullptr); }
};

class FakeSocialSdk : public SocialSdk {
 public:
  FakeSocialSdk() = default;
  explicit FakeSocialSdk(std::optional<std::string> link) : deferredLink(std::move(link)) {}

  bool IsInitialized() const override { return initialized; }
  void Init(std::function<void()> done) override;
  void ActivateApp() override { ++activations; }
  void FetchDeferredAppLink(LinkCallback callback) override;

  // Script.
  bool initialized = false;
  bool initSucceeds = true;
  std::optional<std::string> deferredLink;
  Delivery delivery = Delivery::NextFrame;

  // Record.
  int inits = 0;
  int activations = 0;
  int fetches = 0;
};

}  // namespace platform
