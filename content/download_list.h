#pragma once
// Download lists as the developer tools keep them: a JSON array of
// {"name", "hash", "url", "key", "encrypted", "size"} (size in KB; key and
// encrypted optional). Entries that are not objects are skipped.

#include <string>
#include <vector>

#include "content/web_res_provider.h"
#include "platform/core/result.h"

namespace kestrova::player {

platform::Result<std::vector<WebResProvider::Entry>> ParseDownloadList(const std::string& jsonText);

}  // namespace kestrova::player
