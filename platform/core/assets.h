#pragma once
// The build's bundled assets (Application::dataPath()).
//
//   Assets::LoadText(name)                  text of "<name>" or "<name>.<any extension>"
//   Assets::LoadBytes(pathWithoutExtension) bytes of the same lookup, e.g. "images/logo" -> images/logo.png
// A missing asset is an empty optional, without a log line. Names are relative
// to the assets folder; "..", empty elements and absolute names never match.
// When several files share a name, the bytewise first file name wins.

#include <optional>
#include <string>

#include "platform/core/files.h"

namespace platform {

class Assets {
 public:
  static std::optional<std::string> LoadText(const std::string& name);
  static std::optional<Bytes> LoadBytes(const std::string& pathWithoutExtension);
  static std::optional<std::string> Find(const std::string& pathWithoutExtension);  // full path
};

}  // namespace platform
