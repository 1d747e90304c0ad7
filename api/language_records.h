#pragma once
// UI languages the server offers, the user's choice, and one language's text table.

#include "api/header_names.h"
#include "api/record.h"
#include "api/user_status_api.h"

namespace kestrova::api {

struct LanguageInfo {
  static constexpr std::string_view kName = "LanguageInfo";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(Key("id", &LanguageInfo::id), Key("title", &LanguageInfo::title),
                           Key("version", &LanguageInfo::version), Key("iso", &LanguageInfo::iso));
  }
  int32_t id = 0;
  String title;    // display name, written in that language
  String version;  // version of its text table
  String iso;
  bool operator==(const LanguageInfo&) const = default;
};

struct I18nEntry {
  static constexpr std::string_view kName = "I18nEntry";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() { return std::make_tuple(Index("key", &I18nEntry::key), Index("text", &I18nEntry::text)); }
  String key;
  String text;
  bool operator==(const I18nEntry&) const = default;
};

struct I18nTable {
  static constexpr std::string_view kName = "I18nTable";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(Key("language_id", &I18nTable::language_id), Key("version", &I18nTable::version),
                           Key("i18n", &I18nTable::i18n));
  }
  int32_t language_id = 0;
  String version;
  List<I18nEntry> i18n;
  bool operator==(const I18nTable&) const = default;
};

namespace LanguageListApi {
inline constexpr HeaderNameList<5> headerNames = {HeaderNames::XVersionCheck, HeaderNames::XAppType,
                                                  HeaderNames::XPackagename, HeaderNames::XAdid,
                                                  HeaderNames::XAnalytics};
struct Params {
  static constexpr std::string_view kName = "LanguageListApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(ApiIdKey("id", &Params::id), Key("app_type_id", &Params::app_type_id)); }
  String id = "070001";
  String app_type_id;  // UserEnums::AppType as decimal text
  bool operator==(const Params&) const = default;
};
struct Request {
  static constexpr std::string_view kName = "LanguageListApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() { return std::make_tuple(Index("params", &Request::params)); }
  std::optional<Params> params = Params{};
  bool operator==(const Request&) const = default;
};
struct Response {
  static constexpr std::string_view kName = "LanguageListApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(Key("070001", &Response::languages)); }
  List<LanguageInfo> languages;
  bool operator==(const Response&) const = default;
};
}  // namespace LanguageListApi

namespace I18nApi {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct Params {
  static constexpr std::string_view kName = "I18nApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(ApiIdKey("id", &Params::id), Key("language_id", &Params::language_id)); }
  String id = "070002";
  String language_id;
  bool operator==(const Params&) const = default;
};
struct Request {
  static constexpr std::string_view kName = "I18nApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() { return std::make_tuple(Index("params", &Request::params)); }
  std::optional<Params> params = Params{};
  bool operator==(const Request&) const = default;
};
struct Response {
  static constexpr std::string_view kName = "I18nApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(Key("070002", &Response::table)); }
  std::optional<I18nTable> table;
  bool operator==(const Response&) const = default;
};
}  // namespace I18nApi

namespace SetLanguageApi {
inline constexpr HeaderNameList<3> headerNames = {HeaderNames::XAppType, HeaderNames::XAdid, HeaderNames::XAnalytics};
struct Params {
  static constexpr std::string_view kName = "SetLanguageApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(ApiIdKey("id", &Params::id), Key("language_id", &Params::language_id)); }
  String id = "050007";
  String language_id;
  bool operator==(const Params&) const = default;
};
struct Request {
  static constexpr std::string_view kName = "SetLanguageApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() { return std::make_tuple(Index("params", &Request::params), Index("status", &Request::status)); }
  std::optional<Params> params = Params{};
  std::optional<UserStatusApi::Params> status = UserStatusApi::Params{};
  bool operator==(const Request&) const = default;
};
struct Response {
  static constexpr std::string_view kName = "SetLanguageApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(Key("050001", &Response::status)); }
  std::optional<UserStatus> status;
  bool operator==(const Response&) const = default;
};
}  // namespace SetLanguageApi

}  // namespace kestrova::api
