#pragma once
// One-item catalogue queries: drama info, manifests, the resource list, search
// and app URLs.

#include "api/drama_records.h"
#include "api/header_names.h"
#include "api/record.h"

namespace kestrova::api {

#define KESTROVA_SINGLE_PARAMS_REQUEST(Group)                                                     \
  struct Request {                                                                               \
    static constexpr std::string_view kName = #Group ".Request";                                 \
    static constexpr RecordForm kForm = RecordForm::Array;                                       \
    static constexpr auto Fields() { return std::make_tuple(Index("params", &Request::params)); } \
    std::optional<Params> params = Params{};                                                     \
    bool operator==(const Request&) const = default;                                             \
  };

namespace DramaInfoApi {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct Params {
  static constexpr std::string_view kName = "DramaInfoApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(ApiIdKey("id", &Params::id), Key("drama_id", &Params::drama_id)); }
  String id = "020001";
  String drama_id;
  bool operator==(const Params&) const = default;
};
KESTROVA_SINGLE_PARAMS_REQUEST(DramaInfoApi)
struct Response {
  static constexpr std::string_view kName = "DramaInfoApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(Key("020001", &Response::drama)); }
  std::optional<DramaInfo> drama;
  bool operator==(const Response&) const = default;
};
}  // namespace DramaInfoApi

namespace ManifestApi {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct Params {
  static constexpr std::string_view kName = "ManifestApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(ApiIdKey("id", &Params::id), Key("drama_id", &Params::drama_id), Key("serial", &Params::serial));
  }
  String id = "020007";
  String drama_id;
  String serial;
  bool operator==(const Params&) const = default;
};
struct Request {
  static constexpr std::string_view kName = "ManifestApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() { return std::make_tuple(Index("params", &Request::params)); }
  void SetSerial(int serial);
  std::optional<Params> params = Params{};
  bool operator==(const Request&) const = default;
};
struct Response {
  static constexpr std::string_view kName = "ManifestApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(Key("020007", &Response::manifests)); }
  List<ManifestInfo> manifests;
  bool operator==(const Response&) const = default;
};
}  // namespace ManifestApi

struct ResourceInfo {
  static constexpr std::string_view kName = "ResourceInfo";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() {
    return std::make_tuple(Index("url", &ResourceInfo::url), Index("note", &ResourceInfo::note),
                           Index("hash", &ResourceInfo::hash), Index("key", &ResourceInfo::key),
                           Index("sizeKb", &ResourceInfo::sizeKb));
  }
  String url;
  String note;
  String hash;
  String key;
  int32_t sizeKb = 0;
  bool operator==(const ResourceInfo&) const = default;
};

namespace ResourceListApi {
inline constexpr HeaderNameList<3> headerNames = {HeaderNames::XIgnoreError, HeaderNames::XAdid, HeaderNames::XAnalytics};
struct Params {
  static constexpr std::string_view kName = "ResourceListApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(ApiIdKey("id", &Params::id), Key("drama_id", &Params::drama_id),
                           Key("package_name", &Params::package_name), Key("hash_list", &Params::hash_list));
  }
  String id = "020002";
  int32_t drama_id = 0;  // an integer on the wire, unlike other Params
  String package_name;
  StringList hash_list;
  bool operator==(const Params&) const = default;
};
struct Request {
  static constexpr std::string_view kName = "ResourceListApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() { return std::make_tuple(Index("params", &Request::params)); }
  void SetHashList(StringList hashes);
  std::optional<Params> params = Params{};
  bool operator==(const Request&) const = default;
};
struct Response {
  static constexpr std::string_view kName = "ResourceListApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(Key("020002", &Response::resources)); }
  List<ResourceInfo> resources;
  bool operator==(const Response&) const = default;
};
}  // namespace ResourceListApi

struct DramaSearchHit {
  static constexpr std::string_view kName = "DramaSearchHit";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(Key("drama_id", &DramaSearchHit::drama_id), Key("title", &DramaSearchHit::title),
                           Key("comment", &DramaSearchHit::comment), Key("new_flg", &DramaSearchHit::new_flg),
                           Key("package_name", &DramaSearchHit::package_name));
  }
  int32_t drama_id = 0;
  String title;
  String comment;
  int32_t new_flg = 0;
  String package_name;
  bool operator==(const DramaSearchHit&) const = default;
};

namespace DramaSearchApi {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct Params {
  static constexpr std::string_view kName = "DramaSearchApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(ApiIdKey("id", &Params::id), Key("keyword", &Params::keyword)); }
  String id = "020005";
  String keyword;
  bool operator==(const Params&) const = default;
};
struct Request {
  static constexpr std::string_view kName = "DramaSearchApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() { return std::make_tuple(Index("params", &Request::params)); }
  void SetKeyword(String keyword);
  std::optional<Params> params = Params{};
  bool operator==(const Request&) const = default;
};
// Its hits have no wire position: always an empty array, decoded with hits null.
struct Response {
  static constexpr std::string_view kName = "DramaSearchApi.Response";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() { return std::tuple<>(); }
  List<DramaSearchHit> hits;
  bool operator==(const Response&) const = default;
};
}  // namespace DramaSearchApi

namespace AppUrlApi {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct Params {
  static constexpr std::string_view kName = "AppUrlApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(ApiIdKey("id", &Params::id), Key("package_name", &Params::package_name)); }
  String id = "010003";
  String package_name;
  bool operator==(const Params&) const = default;
};
KESTROVA_SINGLE_PARAMS_REQUEST(AppUrlApi)
struct UrlResult {
  static constexpr std::string_view kName = "AppUrlApi.UrlResult";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(Key("url", &UrlResult::url)); }
  String url;
  bool operator==(const UrlResult&) const = default;
};
struct Response {
  static constexpr std::string_view kName = "AppUrlApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(Key("010003", &Response::result)); }
  std::optional<UrlResult> result;
  bool operator==(const Response&) const = default;
};
}  // namespace AppUrlApi

#undef KESTROVA_SINGLE_PARAMS_REQUEST

}  // namespace kestrova::api
