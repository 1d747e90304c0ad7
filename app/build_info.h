#pragma once
// BuildInfo: which build is running, read once from the bundled text asset
// "build-info" ({"buildID", "date", "gitCommit"}) before the first scene loads.
//
//   BuildInfo::Initialize()   sets crash keys "buildID" and "gitCommit" and logs
//                             "BuildInfo: <id> commit <commit> date <date>";
//                             a missing asset or a non-object is silent;
//                             unreadable JSON gives "buildID" = "unknown".
#include <optional>
#include <string>

namespace kestrova::player {

struct BuildInfo {
  std::optional<std::string> buildID;
  std::optional<std::string> date;
  std::optional<std::string> gitCommit;

  static constexpr const char* kAssetName = "build-info";

  static void Initialize();
  // The same steps over a given text (none = no asset).
  static void InitializeFrom(const std::optional<std::string>& text);
};

}  // namespace kestrova::player
