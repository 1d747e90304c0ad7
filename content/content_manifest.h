#pragma once
// The XML document describing one drama's content on the content server: the
// drama data file's name and, per episode and chapter, the files by path and hash.
//
//   <manifest data="...">
//     <episodes><episode>
//       <assets><asset hash="..." path="..."/></assets>
//       <chapters><chapter path="..." canvas="...">
//         <assets>...</assets><metrics><m k="..." v="..."/></metrics>
//       </chapter></chapters>
//     </episode></episodes>
//   </manifest>
//
// A missing attribute leaves its member empty (nullopt); a missing list is empty.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::player {

class ContentManifest {
 public:
  struct Asset {
    std::optional<std::string> hash;
    std::optional<std::string> path;
  };
  struct Metric {
    std::optional<std::string> k;
    std::optional<std::string> v;
  };
  struct Chapter {
    std::optional<std::string> path;
    std::optional<std::string> canvas;
    std::vector<Asset> assets;
    std::vector<Metric> metrics;
  };
  struct Episode {
    std::vector<Asset> assets;
    std::vector<Chapter> chapters;
  };

  std::optional<std::string> data;
  std::vector<Episode> episodes;

  // nullopt for an empty text (nothing logged) or a document that cannot be read
  // (the reader's message logged as an error).
  static std::optional<ContentManifest> Parse(std::string_view xml);

  // Every asset with a path, once per path (a later one replaces an earlier one
  // in its place), episode assets before chapter assets; chapter and scene files
  // are never assets.
  std::vector<Asset> GetAssets() const;
};

}  // namespace kestrova::player
