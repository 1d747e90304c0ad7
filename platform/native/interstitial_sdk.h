#pragma once
// Interstitial ads SDK: one ad object per ad unit, loaded, shown, destroyed.
//
//   InterstitialSdk       interface; Create(unitId); Current() / Set() / Reset()
//   InterstitialAd        Load / IsLoaded / Show / Destroy and its event handlers
//   FakeInterstitialSdk   keeps every ad it made; FakeInterstitialAd raises the
//                         events on request (the default instance)

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct AdRequest {};  // the SDK's default request

class InterstitialAd {
 public:
  struct Handlers {
    std::function<void()> onPaid;
    std::function<void()> onClosed;
    std::function<void(const std::string& message)> onFailedToShow;
    std::function<void()> onLoaded;
    std::function<void(const std::string& message)> onFailedToLoad;
  };
  virtual ~InterstitialAd() = default;
  virtual const std::string& unitId() const = 0;
  virtual void SetHandlers(Handlers handlers) = 0;
  virtual void Load(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  virtual void Destroy() = 0;  // drops the handlers; the ad raises nothing after
};

class InterstitialSdk {
 public:
  virtual ~InterstitialSdk() = default;
  virtual std::shared_ptr<InterstitialAd> Create(const std::string& unitId) = 0;

  static std::shared_ptr<InterstitialSdk> Current();
  static void Set(std::shared_ptr<InterstitialSdk> sdk);  // null = a fresh fake
  static void Reset() { Set(nullptr); }
};

class FakeInterstitialAd : public InterstitialAd {
 public:
  explicit FakeInterstitialAd(std::string unitId) : unitId_(std::move(unitId)) {}
  const std::string& unitId() const override { return unitId_; }
  void SetHandlers(Handlers handlers) override { handlers_ = std::move(handlers); }
  void Load(const AdRequest&) override { ++loads; }
  bool IsLoaded() const override { return loaded && !destroyed; }
  void Show() override { ++shows; }
  void Destroy() override;

  // Raising loaded or failed-to-load also sets `loaded`.
  void RaisePaid();
  void RaiseClosed();
  void RaiseFailedToShow(const std::string& message);
  void RaiseLoaded();
  void RaiseFailedToLoad(const std::string& message);

  bool loaded = false;
  bool destroyed = false;
  int loads = 0;
  int shows = 0;

 private:
  std::string unitId_;
  Handlers handlers_;
};

class FakeInterstitialSdk : public InterstitialSdk {
 public:
  std::shared_ptr<InterstitialAd> Create(const std::string& unitId) override;
  // The newest ad of the unit, or null.
  FakeInterstitialAd* Last(const std::string& unitId) const;
  int CountOf(const std::string& unitId) const;

  std::vector<std::shared_ptr<FakeInterstitialAd>> ads;
};

}  // namespace platform
