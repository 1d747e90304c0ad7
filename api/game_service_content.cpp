// GameService: the drama's content after login and the resource lists
// (api/game_service.cpp holds construction, lookups and the login).
#include "api/game_service.h"

#include <unordered_map>

#include "api/stored_records.h"
#include "content/content_manifest.h"
#include "content/web_res_provider.h"

namespace kestrova::api {

namespace {

using player::ContentManifest;
using player::ResourceProvider;
using player::WebResProvider;

// The comparison covers at most prefix.size() characters of text, so a text shorter than the
// prefix is simply unequal and nothing throws: "ka" does not start with "kavo". An empty prefix
// matches any text.
bool StartsWith(const std::string& text, std::string_view prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

// Works in three downloads, each started from the callback of the one before: the manifest text,
// the resource list for its assets, then the drama record named by the manifest. Everything is
// gathered in a new DramaData, and dramaData_ and resources_ are assigned together at the very
// end, so a failure on the way leaves the held drama as it was.
void GameService::DownloadDramaData(const ManifestInfo& manifest, const Constants& constants, const Bonus& bonus,
                                    const OptionalStatus& status, const LoginDone& onFinished,
                                    const OnFailure& onFailure) {
  WebResProvider::Entry entry;
  // The hash doubles as the entry's name, since LoadText below asks the provider for exactly this
  // name.
  entry.name = manifest.hash.value_or("");
  entry.hash = manifest.hash.value_or("");
  entry.url = manifest.url.value_or("");
  entry.encryptionKey = manifest.key;
  auto provider = std::make_shared<WebResProvider>(std::vector<WebResProvider::Entry>{entry}, true, std::nullopt,
                                                   std::nullopt);
  // The callback captures the provider, which keeps it alive while the load is pending.
  ResourceProvider::LoadText(provider, entry.name, [this, provider, manifest, constants, bonus, status, onFinished,
                                                   onFailure](std::optional<std::string> text) {
    if (!text || text->empty()) {
      onFailure("CDN_ERROR");
      return;
    }
    auto parsed = ContentManifest::Parse(*text);
    if (!parsed) {
      onFailure("Unable to parse manifest");
      return;
    }
    auto fresh = std::make_shared<data::DramaData>();
    fresh->hash = manifest.hash;
    // The map is engaged even when the manifest lists no assets; DownloadResourcesList takes an
    // absent map to mean that no drama is loaded.
    auto& assets = fresh->assets.emplace();
    for (const auto& asset : parsed->GetAssets()) {
      // An asset without a path is skipped, one without a hash is kept with an empty one, and when
      // a path repeats the later hash wins.
      if (asset.path) assets[*asset.path] = asset.hash.value_or("");
    }
    static const std::set<std::string> kWithoutMetrics = {"studio.tarvane.velorin", "com.tarvane.quenlow",
                                                          "studio.tarvane.daskith"};
    // An engaged choiceMetrics is also the switch for collecting metrics further down, so for the
    // listed packages it stays unset. An unknown package name counts as not listed.
    if (!packageName_ || !kWithoutMetrics.count(*packageName_)) fresh->choiceMetrics.emplace();
    // The held drama (and "drama.dat") stay until the new one has decoded.

    const std::string dataFile = parsed->data.value_or("");
    if (dataFile.empty()) {
      onFailure("Drama data must be converted first.");
      return;
    }
    // The manifest is moved away here, so dataFile and the asset map had to be copied out of it
    // first. The shared pointer lets the nested callbacks use one manifest instead of copying it.
    auto content = std::make_shared<ContentManifest>(std::move(*parsed));
    RequestResources(
        std::make_shared<const std::map<std::string, std::string>>(*fresh->assets),
        [this, fresh, content, dataFile, constants, bonus, status, onFinished,
         onFailure](std::vector<ResourceEntry> resources) {
          const ResourceEntry* found = nullptr;
          for (const auto& r : resources) {
            if (r.name == dataFile) {
              found = &r;
              break;
            }
          }
          // RequestResources leaves out a path whose hash the server did not answer for, so a data
          // file the server does not know also ends here.
          if (!found) {
            onFailure("Unable to find drama data asset.");
            return;
          }
          WebResProvider::Entry entry;
          entry.name = found->name;
          entry.hash = found->hash;
          entry.url = found->url.value_or("");
          entry.encryptionKey = found->key;
          entry.sizeKb = found->sizeKb;
          auto provider = std::make_shared<WebResProvider>(std::vector<WebResProvider::Entry>{entry}, true,
                                                           std::nullopt, std::nullopt);
          // Put behind a shared pointer so that the load callback copies a pointer and not the
          // whole list. The chosen entry's fields have been copied by now.
          auto list = std::make_shared<std::vector<ResourceEntry>>(std::move(resources));
          ResourceProvider::LoadData(
              provider, entry.name,
              ResourceProvider::OnLoaded([this, provider, fresh, content, list, constants, bonus, status, onFinished,
                                          onFailure](const player::BytesPtr& bytes, int size,
                                                     const ResourceProvider::Dispose& dispose) {
                if (!bytes) {
                  onFailure("CDN_ERROR");
                  return;
                }
                // Only the delivered bytes: a pooled buffer may be longer.
                const size_t valid = std::min(bytes->size(), static_cast<size_t>(std::max(size, 0)));
                // The span only views the buffer. With 4096 bytes held and a size of 1000, the
                // first 1000 are decoded; a negative size gives an empty span.
                fresh->drama = data::BinarySerializer::DeserializeRecord<player::drama::DramaData>(
                    std::span<const uint8_t>(bytes->data(), valid));
                // The buffer may be given back only after decoding, because the span points into
                // it. Doing so before the check below covers the failing path as well.
                if (dispose) dispose();
                if (!fresh->drama) {
                  onFailure("Unable to parse drama data");
                  return;
                }
                auto& drama = *fresh->drama;
                if ((!drama.defaultPlayerName || drama.defaultPlayerName->empty()) && i18n_ && i18n_->data) {
                  // A package name beginning with "kavo" takes the male name whatever dramaSex_
                  // says. Otherwise any value but Male selects the female one.
                  const bool male = (packageName_ && StartsWith(*packageName_, "kavo")) || dramaSex_ == UserEnums::Sex::Male;
                  auto it = i18n_->data->find(male ? "DEFAULT_MALE_NAME" : "DEFAULT_FEMALE_NAME");
                  drama.defaultPlayerName = it == i18n_->data->end() ? std::nullopt : String(it->second);
                }
                // The manifest and the drama are matched by position: metrics of manifest episode
                // i, chapter j are filed under the id of the drama's chapter at the same place.
                // Chapters without metrics are passed over before the bounds check, so they cannot
                // cause a mismatch.
                if (fresh->choiceMetrics) {
                  for (size_t i = 0; i < content->episodes.size(); ++i) {
                    bool failed = false;
                    const auto& group = content->episodes[i];
                    for (size_t j = 0; j < group.chapters.size(); ++j) {
                      if (group.chapters[j].metrics.empty()) continue;
                      // The first mismatch ends the matching for the whole drama, as later
                      // positions can no longer be relied on; the flag carries the break out of
                      // the outer loop. Metrics filed before it are kept.
                      if (i >= drama.episodes.size() || j >= drama.episodes[i].chapters.size() ||
                          !drama.episodes[i].chapters[j].id) {
                        failed = true;
                        break;
                      }
                      std::map<std::string, std::string> metrics;
                      for (const auto& m : group.chapters[j].metrics) {
                        if (m.k) metrics[*m.k] = m.v.value_or("");
                      }
                      (*fresh->choiceMetrics)[*drama.episodes[i].chapters[j].id] = std::move(metrics);
                    }
                    if (failed) break;
                  }
                }
                // The list was requested for this drama's own assets, so the two members are
                // replaced together. Both are in place before onFinished runs, which may already
                // use them.
                dramaData_ = fresh;
                resources_ = *list;
                SaveStored(kDramaFile, fresh);
                onFinished(fresh->drama, constants, bonus, status);
              }));
        },
        [onFailure](const std::string&) { onFailure("Unable to download resources list"); });
  });
}

void GameService::DownloadResourcesList(std::function<void(std::vector<ResourceEntry>)> onFinished,
                                        OnFailure onFailure) {
  // The held list is answered within this call. SetLanguage drops it, and the next call then asks
  // the server.
  if (resources_) {
    onFinished(*resources_);
    return;
  }
  if (!dramaData_ || !dramaData_->assets) {
    onFailure("Unable to download resources list: drama data is not loaded");
    return;
  }
  RequestResources(
      std::make_shared<const std::map<std::string, std::string>>(*dramaData_->assets),
      [this, onFinished](std::vector<ResourceEntry> list) {
        resources_ = list;
        onFinished(std::move(list));
      },
      std::move(onFailure));
}

// Turns a path-to-hash map into one entry per path. The server is asked by hash, and its answers
// are joined back to the paths: if "a" and "b" both have hash h1, h1 is sent once and the result
// holds two entries.
void GameService::RequestResources(std::shared_ptr<const std::map<std::string, std::string>> assets,
                                   std::function<void(std::vector<ResourceEntry>)> onFinished, OnFailure onFailure) {
  std::vector<String> hashes;
  std::set<std::string> seen;
  for (const auto& [path, hash] : *assets) {
    if (seen.insert(hash).second) hashes.push_back(hash);
  }
  // The callback shares ownership of the asset map, so the join still works if the held drama is
  // replaced while the request runs.
  apiClient_->GetResourceList(
      dramaId_, packageName_, std::move(hashes),
      [assets, onFinished](ResourceListApi::Response answer) {
        // A hash listed twice keeps its first entry.
        std::unordered_map<std::string, const ResourceInfo*> byHash;
        if (answer.resources) {
          for (const auto& info : *answer.resources) {
            // The pointers lead into answer, so byHash must not outlive this callback.
            if (info && info->hash) byHash.emplace(*info->hash, &*info);
          }
        }
        std::vector<ResourceEntry> list;
        for (const auto& [path, hash] : *assets) {
          auto it = byHash.find(hash);
          // A path without an answer is dropped without an error. An answer with no resources at
          // all therefore gives an empty list, not a failure.
          if (it == byHash.end()) continue;
          list.push_back({path, hash, it->second->url, it->second->key, it->second->sizeKb});
        }
        onFinished(std::move(list));
      },
      onFailure);
}

}  // namespace kestrova::api
