#pragma once
// CrashContext: short status codes attached to crash reports, one key per
// subsystem, so a report shows what the app was doing (which ad network was
// showing, how far the messaging SDK had started, which screen was open, ...).
// Never fails towards its callers.

#include <optional>
#include <string>
#include <string_view>

namespace kestrova::player {

class CrashContext {
 public:
  static constexpr std::string_view kAdKey = "ad";
  static constexpr std::string_view kMessagingKey = "messaging";
  static constexpr std::string_view kPlayGamesKey = "gpg";
  static constexpr std::string_view kUserIdKey = "userID";
  static constexpr std::string_view kSuspendKey = "suspend";
  static constexpr std::string_view kUiKey = "ui";
  // Longest value kept, in characters (code points).
  static constexpr size_t kMaxValueLength = 1024;

  // A missing value is stored as the empty text; a longer one is cut.
  static void Set(std::string_view key, const std::optional<std::string>& value);

  static void SetAd(const std::optional<std::string>& value) { Set(kAdKey, value); }
  static void SetMessagingStatus(const std::optional<std::string>& value) { Set(kMessagingKey, value); }
  static void SetPlayGames(const std::optional<std::string>& value) { Set(kPlayGamesKey, value); }
  static void SetUserId(const std::optional<std::string>& value) { Set(kUserIdKey, value); }
  static void SetSuspend(const std::optional<std::string>& value) { Set(kSuspendKey, value); }
  static void SetUi(const std::optional<std::string>& value) { Set(kUiKey, value); }
};

}  // namespace kestrova::player
