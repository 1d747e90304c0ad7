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
  static constexpr auto Fields() { return std::make_tuple(ApiIdKey("id", &Params::id)); }
  String id = "012001";
  bool operator==(const Params&) const = default;
};
struct Request {
  static constexpr std::string_view kName = "Api012001.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() { return std::make_tuple(Index("params", &Request::params)); }
  std::optional<Params> params = Params{};
  bool operator==(const Request&) const = default;
};
struct Response {
  static constexpr std::string_view kName = "Api012001.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::tuple<>(); }
  bool operator==(const Response&) const = default;
};
}  // namespace Api012001

namespace Api012002 {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct Params {
  static constexpr std::string_view kName = "Api012002.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(ApiIdKey("id", &Params::id)); }
  String id = "012002";
  bool operator==(const Params&) const = default;
};
struct Request {
  static constexpr std::string_view kName = "Api012002.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() {
    return std::make_tuple(Index("params", &Request::params), Index("status", &Request::status));
  }
  std::optional<Params> params = Params{};
  std::optional<UserStatusApi::Params> status = UserStatusApi::Params{};
  bool operator==(const Request&) const = default;
};
struct Response {
  static constexpr std::string_view kName = "Api012002.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(Key("050001", &Response::status)); }
  std::optional<UserStatus> status;
  bool operator==(const Response&) const = default;
};
}  // namespace Api012002

namespace Api012003 {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct Params {
  static constexpr std::string_view kName = "Api012003.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(ApiIdKey("id", &Params::id), Key("asset_id", &Params::asset_id),
                           Key("asset_num", &Params::asset_num));
  }
  String id = "012003";
  String asset_id;   // decimal text
  String asset_num;  // decimal text
  bool operator==(const Params&) const = default;
};
struct Request {
  static constexpr std::string_view kName = "Api012003.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() {
    return std::make_tuple(Index("params", &Request::params), Index("status", &Request::status));
  }
  std::optional<Params> params = Params{};
  std::optional<UserStatusApi::Params> status = UserStatusApi::Params{};
  bool operator==(const Request&) const = default;
};
struct Response {
  static constexpr std::string_view kName = "Api012003.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(Key("050001", &Response::status)); }
  std::optional<UserStatus> status;
  bool operator==(const Response&) const = default;
};
}  // namespace Api012003

namespace Api012004 {
inline constexpr HeaderNameList<0> headerNames = {};
struct Params {
  static constexpr std::string_view kName = "Api012004.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(ApiIdKey("id", &Params::id)); }
  String id = "012004";
  bool operator==(const Params&) const = default;
};
struct Request {
  static constexpr std::string_view kName = "Api012004.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() { return std::make_tuple(Index("params", &Request::params)); }
  std::optional<Params> params = Params{};
  bool operator==(const Request&) const = default;
};
struct Response {
  static constexpr std::string_view kName = "Api012004.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(Key("012004", &Response::list)); }
  StringList list;
  bool operator==(const Response&) const = default;
};
}  // namespace Api012004

}  // namespace kestrova::api
