/*
 * Parses a JSON download list into provider entries under a size budget. Trouble with the document
 * as a whole fails the call, while trouble inside an item is tolerated field by field, so an
 * object with missing or mistyped fields still yields an entry.
 */
#include "content/download_list.h"

#include <nlohmann/json.hpp>

#include "platform/core/json_budget.h"

namespace kestrova::player {

platform::Result<std::vector<WebResProvider::Entry>> ParseDownloadList(const std::string& jsonText) {
  auto read = platform::JsonBudget::ForCopiedTree(jsonText.size()).Parse(jsonText);
  // Past the limits says which; text that is no JSON is no array either.
  if (!read && !read.error().starts_with("not valid JSON")) {
    return platform::Result<std::vector<WebResProvider::Entry>>::Fail("download list: " + read.error());
  }
  if (!read) return platform::Result<std::vector<WebResProvider::Entry>>::Fail("a download list is a JSON array");
  const nlohmann::json& json = *read;
  if (!json.is_array()) return platform::Result<std::vector<WebResProvider::Entry>>::Fail("a download list is a JSON array");
  std::vector<WebResProvider::Entry> entries;
  for (const auto& item : json) {
    if (!item.is_object()) continue;
    WebResProvider::Entry e;
    // A missing field and one of another type both read as empty text.
    const auto text = [&item](const char* key) {
      auto it = item.find(key);
      return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    e.name = text("name");
    e.hash = text("hash");
    e.url = text("url");
    // Unlike the texts above, these three leave the entry's default in place when absent or of the
    // wrong type.
    if (auto key = item.find("key"); key != item.end() && key->is_string()) e.encryptionKey = key->get<std::string>();
    if (auto enc = item.find("encrypted"); enc != item.end() && enc->is_boolean()) e.encrypted = enc->get<bool>();
    if (auto size = item.find("size"); size != item.end() && size->is_number_integer()) {
      const auto kb = size->get<int64_t>();
      // Clamped to the range of int: -5 becomes 0 and 3000000000 becomes 2147483647.
      e.sizeKb = kb < 0 ? 0 : static_cast<int>(std::min<int64_t>(kb, INT32_MAX));
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

}  // namespace kestrova::player
