/*
 * Publishes the bundled build record to the crash metadata and the log: the asset's text is
 * parsed, its string fields are read leniently, and the resulting record is dropped once reported.
 */
#include "app/build_info.h"

#include <nlohmann/json.hpp>

#include "platform/core/assets.h"
#include "platform/native/crash_metadata.h"
#include "platform/core/log.h"

namespace kestrova::player {
namespace {

// A key that is absent, null or not a string stays unset.
std::optional<std::string> StringField(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

void BuildInfo::Initialize() { InitializeFrom(platform::Assets::LoadText(kAssetName)); }

void BuildInfo::InitializeFrom(const std::optional<std::string>& text) {
  if (!text) return;
  nlohmann::json json = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, a syntax error comes back as a discarded value, so unreadable text ends
  // here and gitCommit is left unset.
  if (json.is_discarded()) {
    platform::CrashMetadata::SetCustomKey("buildID", "unknown");
    platform::Log::Info("BuildInfo: unknown");
    return;
  }
  // "null" parses but holds no record: nothing to report.
  if (!json.is_object()) return;
  BuildInfo info{StringField(json, "buildID"), StringField(json, "date"), StringField(json, "gitCommit")};
  // A missing field is reported as an empty string: {"buildID": "7"} sets buildID to "7" and
  // gitCommit to "".
  platform::CrashMetadata::SetCustomKey("buildID", info.buildID.value_or(""));
  platform::CrashMetadata::SetCustomKey("gitCommit", info.gitCommit.value_or(""));
  platform::Log::Info("BuildInfo: " + info.buildID.value_or("") + " commit " + info.gitCommit.value_or("") +
                      " date " + info.date.value_or(""));
}

}  // namespace kestrova::player
