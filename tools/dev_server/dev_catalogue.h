#pragma once
// What a local game server offers: the content folder it serves (every file
// with its md5, the manifest document made from them, the drama's episodes
// read from its data file) and the fixed lists of a development deployment:
// languages, UI texts, shop packs, exchange offers and story items.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "api/catalogue_records.h"
#include "api/drama_records.h"
#include "api/language_records.h"
#include "api/shop_records.h"
#include "platform/core/result.h"

namespace kestrova::tools {

struct DevCatalogue {
  struct File {
    std::string path;  // relative, '/'-separated
    std::string md5;
    int64_t size = 0;
  };
  struct StoryItem {
    int32_t id = 0;
    std::string key;
    int32_t rubyCost = 0;
    int32_t ticketCost = 0;
    int32_t episodeId = 0;
    int32_t chapterId = 0;
  };

  static constexpr int32_t kDramaId = 1;
  static constexpr const char* kManifestPath = "manifest.xml";

  std::string root;
  std::map<std::string, File> files;       // by path
  std::map<std::string, std::string> byHash;  // md5 -> path (first)
  std::string dataFile;                    // the drama data file's path; empty when none decodes
  std::string manifestXml;
  std::string manifestMd5;
  std::vector<api::EpisodeInfo> episodes;
  std::vector<api::LanguageInfo> languages;
  std::vector<api::ShopProduct> products;
  std::vector<api::ExchangeOffer> offers;
  std::vector<StoryItem> storyItems;

  // Scans `root`: every regular file below it, the drama data file ("drama.tbsd"
  // or the first top-level file that reads as a drama) and the manifest.
  static platform::Result<DevCatalogue> Scan(const std::string& root);

  const api::ExchangeOffer* FindOffer(int32_t assetId) const;
  const StoryItem* FindItem(const std::string& key) const;
  const api::LanguageInfo* FindLanguage(int32_t id) const;
  // The UI text table of a language.
  std::vector<std::pair<std::string, std::string>> Texts(int32_t languageId) const;
};

}  // namespace kestrova::tools
