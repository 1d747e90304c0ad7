/*
 * Connects the attribution interface to its process-wide slot and implements the fake, whose four
 * methods each pack their arguments into a Call and pass it to Record, which logs it and picks the
 * scripted result.
 */
#include "platform/native/attribution_sdk.h"

#include "platform/native/sdk_events.h"

namespace platform {

using AttributionSlot = SdkSlot<AttributionSdk, FakeAttributionSdk>;

std::shared_ptr<AttributionSdk> AttributionSdk::Current() { return AttributionSlot::Get(); }
void AttributionSdk::Set(std::shared_ptr<AttributionSdk> sdk) { AttributionSlot::Set(std::move(sdk)); }

Status FakeAttributionSdk::Record(Call call) {
  // Looked up before the push, which moves call.method away. A call scripted to fail is recorded
  // too.
  auto failure = failures.find(call.method);
  calls.push_back(std::move(call));
  if (failure != failures.end()) return Status::Fail(failure->second);
  return Status::Ok();
}

Status FakeAttributionSdk::Init(const std::string& devKey, const std::string& appId) {
  return Record({"Init", {devKey, appId}, {}});
}
Status FakeAttributionSdk::Start() { return Record({"Start", {}, {}}); }
Status FakeAttributionSdk::SetOutOfStore(const std::string& source) { return Record({"SetOutOfStore", {source}, {}}); }
Status FakeAttributionSdk::LogEvent(const std::string& name, const Values& values) {
  return Record({"LogEvent", {name}, values});
}

}  // namespace platform
