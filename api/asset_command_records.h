#pragma once
// The asset-area commands "012001" to "012004".

#include "api/header_names.h"
#include "api/record.h"
#include "api/user_status_api.h"

namespace kestrova::api {

namespace Api012001 {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct Params {
  static constexpr std::string_view kName = "Api012001.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  String id = "012001";
  bool operator==(const Params&) const = default;
};
KESTROVA_MEMBERS(Params, void, KESTROVA_API_ID("id", id))
struct Request {
  static constexpr std::string_view kName = "Api012001.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  std::optional<Params> params = Params{};
  bool operator==(const Request&) const = default;
};
KESTROVA_MEMBERS(Request, void, KESTROVA_INDEX("params", params))
struct Response {
  static constexpr std::string_view kName = "Api012001.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  bool operator==(const Response&) const = default;
};
KESTROVA_MEMBERS(Response, void)
}  // namespace Api012001

namespace Api012002 {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct Params {
  static constexpr std::string_view kName = "Api012002.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  String id = "012002";
  bool operator==(const Params&) const = default;
};
KESTROVA_MEMBERS(Params, void, KESTROVA_API_ID("id", id))
struct RequestNames {
  static constexpr std::string_view kRequest = "Api012002.Request";
  static constexpr std::string_view kResponse = "Api012002.Response";
};
using Request = StatusRequest<Params, RequestNames>;
using Response = StatusResponse<RequestNames>;
}  // namespace Api012002

namespace Api012003 {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct Params {
  static constexpr std::string_view kName = "Api012003.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  String id = "012003";
  String asset_id;   // decimal text
  String asset_num;  // decimal text
  bool operator==(const Params&) const = default;
};
KESTROVA_MEMBERS(Params, void, KESTROVA_API_ID("id", id), KESTROVA_KEY("asset_id", asset_id),
                 KESTROVA_KEY("asset_num", asset_num))
struct RequestNames {
  static constexpr std::string_view kRequest = "Api012003.Request";
  static constexpr std::string_view kResponse = "Api012003.Response";
};
using Request = StatusRequest<Params, RequestNames>;
using Response = StatusResponse<RequestNames>;
}  // namespace Api012003

namespace Api012004 {
inline constexpr HeaderNameList<0> headerNames = {};
struct Params {
  static constexpr std::string_view kName = "Api012004.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  String id = "012004";
  bool operator==(const Params&) const = default;
};
KESTROVA_MEMBERS(Params, void, KESTROVA_API_ID("id", id))
struct Request {
  static constexpr std::string_view kName = "Api012004.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  std::optional<Params> params = Params{};
  bool operator==(const Request&) const = default;
};
KESTROVA_MEMBERS(Request, void, KESTROVA_INDEX("params", params))
struct Response {
  static constexpr std::string_view kName = "Api012004.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  StringList list;
  bool operator==(const Response&) const = default;
};
KESTROVA_MEMBERS(Response, void, KESTROVA_KEY("012004", list))
}  // namespace Api012004

}  // namespace kestrova::api
