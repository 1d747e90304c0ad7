#pragma once
// ServiceKeys: the SDK keys and ids of the app's configuration that the
// platform services start their SDKs with. The app controller fills it from
// the configuration store; an empty value switches that SDK (or ad unit) off.
// These are configuration: nothing logs them.

#include <string>

namespace kestrova::player {

struct ServiceKeys {
  std::string attributionKey;               // attribution SDK's developer key
  std::string socialAppId;                  // social-network SDK's app id
  std::string offerWallKey;                 // offer-wall SDK
  std::string interstitialAppId;            // interstitial ads SDK
  std::string interstitialUnitId;           // interstitial unit, default audience
  std::string interstitialUnitIdSegmented;  // interstitial unit, segmented audience
  std::string rewardedVideoGameId;          // rewarded-video ads SDK
};

}  // namespace kestrova::player
