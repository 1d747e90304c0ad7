#pragma once
// Attribution SDK: install attribution and a few named events.
//
//   AttributionSdk          interface; Current() / Set() / Reset()
//   FakeAttributionSdk      records every call; a method named in `failures`
//                           fails with that text (the default instance)
// The developer key is configuration: nothing here logs it.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace platform {

class AttributionSdk {
 public:
  using Values = std::map<std::string, std::string>;
  virtual ~AttributionSdk() = default;
  virtual Status Init(const std::string& devKey, const std::string& appId) = 0;
  virtual Status Start() = 0;
  virtual Status SetOutOfStore(const std::string& source) = 0;
  virtual Status LogEvent(const std::string& name, const Values& values) = 0;

  static std::shared_ptr<AttributionSdk> Current();
  static void Set(std::shared_ptr<AttributionSdk> sdk);  // null = a fresh fake
  static void Reset() { Set(nullptr); }
};

class FakeAttributionSdk : public AttributionSdk {
 public:
  struct Call {
    std::string method;  // "Init", "Start", "SetOutOfStore", "LogEvent"
    std::vector<std::string> args;
    Values values;  // LogEvent only
  };
  Status Init(const std::string& devKey, const std::string& appId) override;
  Status Start() override;
  Status SetOutOfStore(const std::string& source) override;
  Status LogEvent(const std::string& name, const Values& values) override;

  std::vector<Call> calls;
  std::map<std::string, std::string> failures;  // method name -> error text

 private:
  Status Record(Call call);
};

}  // namespace platform
