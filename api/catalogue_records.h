#pragma once
// One-item catalogue queries: drama info, manifests, the resource list, search
// and app URLs.

#include "api/drama_records.h"
#include "api/header_names.h"
#include "api/record.h"

namespace kestrova::api {

#define KESTROVA_SINGLE_PARAMS_REQUEST(Group)                                                     \
  struct Request {                                                                                \
    static constexpr std::string_view kName = #Group ".Request";                                  \
    static constexpr RecordForm kForm = RecordForm::Array;                                        \
    std::optional<Params> params = Params{};                                                      \
    bool operator==(const Request&) const = default;                                              \
  };                                                                                              \
  KESTROVA_MEMBERS(Request, void, KESTROVA_INDEX("params", params))

namespace DramaInfoApi {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct Params {
  static constexpr std::string_view kName = "DramaInfoApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  String id = "020001";
  String drama_id;
  bool operator==(const Params&) const = default;
};
KESTROVA_MEMBERS(Params, void, KESTROVA_API_ID("id", id), KESTROVA_KEY("drama_id", drama_id))
KESTROVA_SINGLE_PARAMS_REQUEST(DramaInfoApi)
struct Response {
  static constexpr std::string_view kName = "DramaInfoApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  std::optional<DramaInfo> drama;
  bool operator==(const Response&) const = default;
};
KESTROVA_MEMBERS(Response, void, KESTROVA_KEY("020001", drama))
}  // namespace DramaInfoApi

namespace ManifestApi {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct Params {
  static constexpr std::string_view kName = "ManifestApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  String id = "020007";
  String drama_id;
  String serial;
  bool operator==(const Params&) const = default;
};
KESTROVA_MEMBERS(Params, void, KESTROVA_API_ID("id", id), KESTROVA_KEY("drama_id", drama_id),
                 KESTROVA_KEY("serial", serial))
struct Request {
  static constexpr std::string_view kName = "ManifestApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  void SetSerial(int serial);
  std::optional<Params> params = Params{};
  bool operator==(const Request&) const = default;
};
KESTROVA_MEMBERS(Request, void, KESTROVA_INDEX("params", params))
struct Response {
  static constexpr std::string_view kName = "ManifestApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  List<ManifestInfo> manifests;
  bool operator==(const Response&) const = default;
};
KESTROVA_MEMBERS(Response, void, KESTROVA_KEY("020007", manifests))
}  // namespace ManifestApi

struct ResourceInfo {
  static constexpr std::string_view kName = "ResourceInfo";
  static constexpr RecordForm kForm = RecordForm::Array;
  String url;
  String note;
  String hash;
  String key;
  int32_t sizeKb = 0;
  bool operator==(const ResourceInfo&) const = default;
};
KESTROVA_MEMBERS(ResourceInfo, void, KESTROVA_INDEX("url", url), KESTROVA_INDEX("note", note),
                 KESTROVA_INDEX("hash", hash), KESTROVA_INDEX("key", key), KESTROVA_INDEX("sizeKb", sizeKb))

namespace ResourceListApi {
inline constexpr HeaderNameList<3> headerNames = {HeaderNames::XIgnoreError, HeaderNames::XAdid, HeaderNames::XAnalytics};
struct Params {
  static constexpr std::string_view kName = "ResourceListApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  String id = "020002";
  int32_t drama_id = 0;  // an integer on the wire, unlike other Params
  String package_name;
  StringList hash_list;
  bool operator==(const Params&) const = default;
};
KESTROVA_MEMBERS(Params, void, KESTROVA_API_ID("id", id), KESTROVA_KEY("drama_id", drama_id),
                 KESTROVA_KEY("package_name", package_name), KESTROVA_KEY("hash_list", hash_list))
struct Request {
  static constexpr std::string_view kName = "ResourceListApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  void SetHashList(StringList hashes);
  std::optional<Params> params = Params{};
  bool operator==(const Request&) const = default;
};
KESTROVA_MEMBERS(Request, void, KESTROVA_INDEX("params", params))
struct Response {
  static constexpr std::string_view kName = "ResourceListApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  List<ResourceInfo> resources;
  bool operator==(const Response&) const = default;
};
KESTROVA_MEMBERS(Response, void, KESTROVA_KEY("020002", resources))
}  // namespace ResourceListApi

struct DramaSearchHit {
  static constexpr std::string_view kName = "DramaSearchHit";
  static constexpr RecordForm kForm = RecordForm::Map;
  int32_t drama_id = 0;
  String title;
  String comment;
  int32_t new_flg = 0;
  String package_name;
  bool operator==(const DramaSearchHit&) const = default;
};
KESTROVA_MEMBERS(DramaSearchHit, void, KESTROVA_KEY("drama_id", drama_id), KESTROVA_KEY("title", title),
                 KESTROVA_KEY("comment", comment), KESTROVA_KEY("new_flg", new_flg),
                 KESTROVA_KEY("package_name", package_name))

namespace DramaSearchApi {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct Params {
  static constexpr std::string_view kName = "DramaSearchApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  String id = "020005";
  String keyword;
  bool operator==(const Params&) const = default;
};
KESTROVA_MEMBERS(Params, void, KESTROVA_API_ID("id", id), KESTROVA_KEY("keyword", keyword))
struct Request {
  static constexpr std::string_view kName = "DramaSearchApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  void SetKeyword(String keyword);
  std::optional<Params> params = Params{};
  bool operator==(const Request&) const = default;
};
KESTROVA_MEMBERS(Request, void, KESTROVA_INDEX("params", params))
// Its hits have no wire position: always an empty array, decoded with hits null.
struct Response {
  static constexpr std::string_view kName = "DramaSearchApi.Response";
  static constexpr RecordForm kForm = RecordForm::Array;
  List<DramaSearchHit> hits;
  bool operator==(const Response&) const = default;
};
KESTROVA_MEMBERS(Response, void)
}  // namespace DramaSearchApi

namespace AppUrlApi {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct Params {
  static constexpr std::string_view kName = "AppUrlApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  String id = "010003";
  String package_name;
  bool operator==(const Params&) const = default;
};
KESTROVA_MEMBERS(Params, void, KESTROVA_API_ID("id", id), KESTROVA_KEY("package_name", package_name))
KESTROVA_SINGLE_PARAMS_REQUEST(AppUrlApi)
struct UrlResult {
  static constexpr std::string_view kName = "AppUrlApi.UrlResult";
  static constexpr RecordForm kForm = RecordForm::Map;
  String url;
  bool operator==(const UrlResult&) const = default;
};
KESTROVA_MEMBERS(UrlResult, void, KESTROVA_KEY("url", url))
struct Response {
  static constexpr std::string_view kName = "AppUrlApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  std::optional<UrlResult> result;
  bool operator==(const Response&) const = default;
};
KESTROVA_MEMBERS(Response, void, KESTROVA_KEY("010003", result))
}  // namespace AppUrlApi

#undef KESTROVA_SINGLE_PARAMS_REQUEST

}  // namespace kestrova::api
