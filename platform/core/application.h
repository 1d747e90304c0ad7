#pragma once
// What the app knows about itself and where it keeps its files.
//
//   Application::Configure(info)   version, identifier, debug flag (set once at start-up)
//   version / identifier / isDebugBuild
//   persistentDataPath()           user data: --data-dir, else $KESTROVA_DATA_DIR,
//                                  else $XDG_DATA_HOME/<identifier> (~/.local/share/<identifier>)
//   temporaryCachePath()           --cache-dir, else $KESTROVA_CACHE_DIR,
//                                  else $XDG_CACHE_HOME/<identifier> (~/.cache/<identifier>)
//   dataPath()                     the build's bundled assets: --assets-dir, else $KESTROVA_ASSETS_DIR,
//                                  else <executable folder>/assets, else the build tree's assets folder
//   OpenURL(url) / SetUrlOpener    the opener is replaceable (tests record URLs)
//   Quit()                         asks the current World to stop after this frame
//   isPhone / SetPhone             phone (touch) or desktop (mouse) platform; desktop unless set
// Folders are created on first use. Reset() restores every default (tests).

#include <functional>
#include <string>

namespace platform {

struct AppInfo {
  std::string version = "0.1.0";
  std::string identifier = "kestrova-player";
  bool isDebugBuild = false;
};

class Application {
 public:
  static void Configure(AppInfo info);
  static const std::string& version();
  static const std::string& identifier();
  static bool isDebugBuild();

  static const std::string& persistentDataPath();
  static const std::string& temporaryCachePath();
  static const std::string& dataPath();
  // Overrides from the command line; an empty text goes back to the default.
  static void SetPersistentDataPath(std::string path);
  static void SetTemporaryCachePath(std::string path);
  static void SetDataPath(std::string path);

  using UrlOpener = std::function<void(const std::string& url)>;
  static void OpenURL(const std::string& url);
  static void SetUrlOpener(UrlOpener opener);  // null = the system opener

  static void Quit();
  static bool isPhone();
  static void SetPhone(bool phone);
  static void Reset();
};

}  // namespace platform
