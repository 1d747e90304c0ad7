#pragma once
// The save-point text of progress uploads: one JSON object without whitespace
// holding "nickName", "episodeId", "chapterId", "commandId" (string or null),
// "variables" and "variablesInit" (name to string value, or null), in this
// order. The save point itself belongs to the story data; this is only its
// wire text.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/result.h"

namespace kestrova::api {

struct SavePointText {
  using Variables = std::optional<std::vector<std::pair<std::string, std::string>>>;

  std::optional<std::string> nickName;
  std::optional<std::string> episodeId;
  std::optional<std::string> chapterId;
  std::optional<std::string> commandId;
  Variables variables;      // in the order the save point holds them
  Variables variablesInit;
  bool operator==(const SavePointText&) const = default;

  std::string Write() const;
  // Reads the text back; members it lacks stay null. Refuses text that is not
  // a JSON object or whose members have other types.
  static platform::Result<SavePointText> Read(std::string_view text);
};

}  // namespace kestrova::api
