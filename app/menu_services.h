#pragma once
// What the menu controller needs of the game service's records and of the
// analytics service, as plain records and a narrow interface; the app
// controller fills them from the real services.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::player::ui {

// The moments a house-ad banner may be shown at.
enum class AdPlacement : int32_t { Launch = 0, Start = 1, Menu = 2, Back = 3, Slot = 4, Unused = 5 };

// The user's status as the server last reported it.
struct MenuStatus {
  std::optional<std::string> userId;
  std::optional<std::string> language;
  int32_t points = 0;
  int32_t tickets = 0;
  int32_t rubies = 0;
  int32_t freeTicketTime = 0;  // Unix seconds, 0 = none
  int32_t videoBonusTime = 0;  // Unix seconds
};

struct AdBanner {
  std::optional<std::string> url;    // opened when the banner is tapped
  std::optional<std::string> image;  // address of the picture
  std::optional<std::string> packageName;
  int32_t weight = 0;
  std::vector<AdPlacement> placements;
};

// The maker's pages; any may be none.
struct SocialUrls {
  std::optional<std::string> appListUrl;
  std::optional<std::string> newsUrl;
  std::optional<std::string> facebookUrl, facebookAppUrl;
  std::optional<std::string> instagramUrl, instagramAppUrl;
  std::optional<std::string> twitterUrl, twitterAppUrl;
  std::optional<std::string> vkUrl;
  std::optional<std::string> storeUrl;
};

class IMenuAnalytics {
 public:
  virtual ~IMenuAnalytics() = default;
  virtual void TrackMetric(const std::string& key, const std::vector<std::string>& values) = 0;
  virtual void TrackReview(int32_t stars) = 0;
};

}  // namespace kestrova::player::ui
