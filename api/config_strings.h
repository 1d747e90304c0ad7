#pragma once
// ConfigStrings: the deployment's configuration texts (server addresses, the
// OAuth client, SDK ids and keys). They come from configuration, never from
// code: a JSON object file of the names below, or Set(). In memory each value
// is kept scrambled (XOR with a 128-byte key made per run) and unscrambled by
// its getter on every call, so secrets do not sit in memory as plain text.
// A value never given is none; an empty SDK id turns that SDK off.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace kestrova::api {

class ConfigStrings {
 public:
  enum class Id {
    ApiUrl,
    OAuthUrl,
    OAuthClientId,
    OAuthClientSecret,
    GamesServicesId,
    InterstitialAppId,
    InterstitialUnitId,
    InterstitialUnitIdSegmented,
    RewardedVideoGameId,
    OfferWallSdkKey,
    AttributionDevKey,
    SocialAppId,
    Count
  };
  static constexpr size_t kCount = static_cast<size_t>(Id::Count);
  // The names in a configuration file, in Id order.
  static const std::array<std::string_view, kCount>& Names();
  // The OAuth client id the app signs in with unless configured otherwise.
  static constexpr std::string_view kDefaultClientId = "2";

  static std::optional<std::string> GetApiUrl() { return Get(Id::ApiUrl); }
  static std::optional<std::string> GetOAuthUrl() { return Get(Id::OAuthUrl); }
  static std::optional<std::string> GetOAuthClientId() { return Get(Id::OAuthClientId); }
  static std::optional<std::string> GetOAuthClientSecret() { return Get(Id::OAuthClientSecret); }
  static std::optional<std::string> GetGamesServicesId() { return Get(Id::GamesServicesId); }
  static std::optional<std::string> GetInterstitialAppId() { return Get(Id::InterstitialAppId); }
  static std::optional<std::string> GetInterstitialUnitId() { return Get(Id::InterstitialUnitId); }
  static std::optional<std::string> GetInterstitialUnitIdSegmented() { return Get(Id::InterstitialUnitIdSegmented); }
  static std::optional<std::string> GetRewardedVideoGameId() { return Get(Id::RewardedVideoGameId); }
  static std::optional<std::string> GetOfferWallSdkKey() { return Get(Id::OfferWallSdkKey); }
  static std::optional<std::string> GetAttributionDevKey() { return Get(Id::AttributionDevKey); }
  static std::optional<std::string> GetSocialAppId() { return Get(Id::SocialAppId); }

  static std::optional<std::string> Get(Id id);
  static void Set(Id id, std::optional<std::string> value);
  // Sets every name the object holds (texts only); others keep their values.
  static platform::Status LoadJson(std::string_view json);
  static platform::Status LoadFile(const std::string& path);
  // A game server by its origin ("http://127.0.0.1:8080"): the API at ORIGIN/api
  // and OAuth at ORIGIN/oauth, each unless a value was given already.
  static void SetServerOrigin(std::string_view origin);
  // Back to the defaults: none, and the default client id.
  static void Reset();
};

}  // namespace kestrova::api
