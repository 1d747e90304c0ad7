#pragma once
// Rewarded-video ads SDK: one placement is loaded, then shown.
//
//   RewardedVideoSdk        interface; Current() / Set() / Reset()
//   RewardedLoadListener    loaded, load failed
//   RewardedShowListener    show start, click, complete(completed), show failure
//   FakeRewardedVideoSdk    records loads and shows and raises the listeners'
//                           events on request (the default instance: unsupported,
//                           as no such SDK runs on Linux)

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct RewardedLoadListener {
  std::function<void(const std::string& placement)> onLoaded;
  std::function<void(const std::string& placement, const std::string& message)> onLoadFailed;
};

struct RewardedShowListener {
  std::function<void(const std::string& placement)> onShowStart;
  std::function<void(const std::string& placement)> onShowClick;
  std::function<void(const std::string& placement, bool completed)> onShowComplete;
  std::function<void(const std::string& placement, const std::string& message)> onShowFailure;
};

class RewardedVideoSdk {
 public:
  virtual ~RewardedVideoSdk() = default;
  virtual bool IsSupported() const = 0;
  virtual void Load(const std::string& placement, RewardedLoadListener listener) = 0;
  virtual void Show(const std::string& placement, RewardedShowListener listener) = 0;

  static std::shared_ptr<RewardedVideoSdk> Current();
  static void Set(std::shared_ptr<RewardedVideoSdk> sdk);  // null = a fresh fake
  static void Reset() { Set(nullptr); }
};

class FakeRewardedVideoSdk : public RewardedVideoSdk {
 public:
  bool IsSupported() const override { return supported; }
  void Load(const std::string& placement, RewardedLoadListener listener) override;
  void Show(const std::string& placement, RewardedShowListener listener) override;

  // Events of the last load and show (no-op without one).
  void RaiseLoaded();
  void RaiseLoadFailed(const std::string& message);
  void RaiseShowStart();
  void RaiseShowClick();
  void RaiseShowComplete(bool completed);
  void RaiseShowFailure(const std::string& message);

  bool supported = false;
  std::vector<std::string> loads;  // placements, in call order
  std::vector<std::string> shows;

 private:
  RewardedLoadListener load_;
  RewardedShowListener show_;
  std::string loadPlacement_, showPlacement_;
};

}  // namespace platform
