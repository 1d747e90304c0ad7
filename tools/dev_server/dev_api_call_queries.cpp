// The queries and reports: drama, manifest, links, search, the three
// reports and the asset commands.

#include "tools/dev_server/dev_api_call.h"

#include "api/api_ids.h"
#include "api/asset_command_records.h"
#include "api/catalogue_records.h"

namespace kestrova::tools {

using namespace kestrova::api;

std::optional<DevAnswer> DevApiCall::Queries() {
  DevAccount& a = account;
  if (api == ApiIds::DramaInfo) {
    // Gives less than the login's drama record: there is no version, package name or manifest list
    // here.
    DramaInfoApi::Response r;
    auto& drama = r.drama.emplace();
    drama.drama_id = DevCatalogue::kDramaId;
    drama.serial = 1;
    drama.title = "Development drama";
    drama.episode_list = std::vector<std::optional<EpisodeInfo>>(catalogue.episodes.begin(), catalogue.episodes.end());
    return Body(r);
  }
  if (api == ApiIds::Manifest) {
    ManifestApi::Response r;
    ManifestInfo manifest;
    // Must name the same URL and hash as the login answer, since both describe the one manifest
    // the server holds.
    manifest.drama_id = DevCatalogue::kDramaId;
    manifest.url = origin + "/content/" + DevCatalogue::kManifestPath;
    manifest.hash = catalogue.manifestMd5;
    manifest.version = std::string(1, '1');
    manifest.serial = 1;
    r.manifests = std::vector<std::optional<ManifestInfo>>{manifest};
    return Body(r);
  }
  if (api == ApiIds::AppUrl) {
    AppUrlApi::Response r;
    r.result.emplace().url = "https://example.org/app";
    return Body(r);
  }
  if (api == ApiIds::DramaSearch) return Body(DramaSearchApi::Response{});
  if (api == ApiIds::Metrics || api == ApiIds::ErrorReport || api == ApiIds::LogReport) {
    // The id alone picks the counter. The report's content is not read here, so even one that
    // would not decode as a record is counted and acknowledged.
    ++a.counts[api == ApiIds::Metrics ? "metrics" : api == ApiIds::ErrorReport ? "error_reports" : "log_reports"];
    persist();
    // This byte is an empty MessagePack map, an answer record with no fields.
    return DevAnswer{"1", std::string("\x80", 1)};
  }
  if (api == ApiIds::Asset012001) return Body(Api012001::Response{});
  // The two ids share one answer type and get just the status; nothing in the account changes.
  if (api == ApiIds::Asset012002 || api == ApiIds::Asset012003) {
    Api012002::Response r;
    r.status = Status();
    return Body(r);
  }
  if (api == ApiIds::Asset012004) {
    Api012004::Response r;
    // The list is set but empty, so the client receives a list without entries and not a missing
    // field.
    r.list = std::vector<String>{};
    return Body(r);
  }
  return std::nullopt;
}

}  // namespace kestrova::tools
