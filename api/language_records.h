/*
 * Describes three language commands as plain records: listing the languages, fetching one text
 * table and setting the user's choice. In the first two namespaces a Request wraps one optional
 * Params with a preset id, and the Response files its result under that same id, so the id string
 * ties a command to its answer. The KESTROVA_MEMBERS list after a struct pairs wire names with
 * fields, so a new field needs an entry there too. SetLanguageApi builds its Request and Response
 * from the shared status templates instead.
 */
#pragma once
// UI languages the server offers, the user's choice, and one language's text table.

#include "api/header_names.h"
#include "api/record.h"
#include "api/user_status_api.h"

namespace kestrova::api {

struct LanguageInfo {
  static constexpr std::string_view kName = "LanguageInfo";
  static constexpr RecordForm kForm = RecordForm::Map;
  int32_t id = 0;
  String title;    // display name, written in that language
  String version;  // version of its text table
  String iso;
  bool operator==(const LanguageInfo&) const = default;
};
KESTROVA_MEMBERS(LanguageInfo, void, KESTROVA_KEY("id", id), KESTROVA_KEY("title", title),
                 KESTROVA_KEY("version", version), KESTROVA_KEY("iso", iso))

struct I18nEntry {
  static constexpr std::string_view kName = "I18nEntry";
  static constexpr RecordForm kForm = RecordForm::Array;
  String key;
  String text;
  bool operator==(const I18nEntry&) const = default;
};
// The entries give no position numbers, so their order places the values: key first, then text, as
// in ["ok", "OK"]. Swapping the two would swap key and text on the wire.
KESTROVA_MEMBERS(I18nEntry, void, KESTROVA_INDEX("key", key), KESTROVA_INDEX("text", text))

struct I18nTable {
  static constexpr std::string_view kName = "I18nTable";
  static constexpr RecordForm kForm = RecordForm::Map;
  // A number here, but I18nApi::Params and SetLanguageApi::Params hold language_id as a String, so
  // an id taken from a record must be turned into text first.
  int32_t language_id = 0;
  String version;
  List<I18nEntry> i18n;
  bool operator==(const I18nTable&) const = default;
};
KESTROVA_MEMBERS(I18nTable, void, KESTROVA_KEY("language_id", language_id), KESTROVA_KEY("version", version),
                 KESTROVA_KEY("i18n", i18n))

namespace LanguageListApi {
// The 5 must match the names given: one name more does not compile, one fewer leaves an empty name
// in the last slot.
inline constexpr HeaderNameList<5> headerNames = {HeaderNames::XVersionCheck, HeaderNames::XAppType,
                                                  HeaderNames::XPackagename, HeaderNames::XAdid,
                                                  HeaderNames::XAnalytics};
struct Params {
  static constexpr std::string_view kName = "LanguageListApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  // Text, not a number, because of the leading zero: 70001 would not match the "070001" key of
  // Response.
  String id = "070001";
  String app_type_id;  // UserEnums::AppType as decimal text
  bool operator==(const Params&) const = default;
};
KESTROVA_MEMBERS(Params, void, KESTROVA_API_ID("id", id), KESTROVA_KEY("app_type_id", app_type_id))
struct Request {
  static constexpr std::string_view kName = "LanguageListApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  // Filled from the start, so a default-built Request already holds its command id and just needs
  // app_type_id.
  std::optional<Params> params = Params{};
  bool operator==(const Request&) const = default;
};
KESTROVA_MEMBERS(Request, void, KESTROVA_INDEX("params", params))
struct Response {
  static constexpr std::string_view kName = "LanguageListApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  List<LanguageInfo> languages;
  bool operator==(const Response&) const = default;
};
KESTROVA_MEMBERS(Response, void, KESTROVA_KEY("070001", languages))
}  // namespace LanguageListApi

namespace I18nApi {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct Params {
  static constexpr std::string_view kName = "I18nApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  String id = "070002";
  String language_id;
  bool operator==(const Params&) const = default;
};
KESTROVA_MEMBERS(Params, void, KESTROVA_API_ID("id", id), KESTROVA_KEY("language_id", language_id))
struct Request {
  static constexpr std::string_view kName = "I18nApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  std::optional<Params> params = Params{};
  bool operator==(const Request&) const = default;
};
KESTROVA_MEMBERS(Request, void, KESTROVA_INDEX("params", params))
struct Response {
  static constexpr std::string_view kName = "I18nApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  // Empty until a table is set, so check it before reaching for i18n.
  std::optional<I18nTable> table;
  bool operator==(const Response&) const = default;
};
KESTROVA_MEMBERS(Response, void, KESTROVA_KEY("070002", table))
}  // namespace I18nApi

namespace SetLanguageApi {
inline constexpr HeaderNameList<3> headerNames = {HeaderNames::XAppType, HeaderNames::XAdid, HeaderNames::XAnalytics};
struct Params {
  static constexpr std::string_view kName = "SetLanguageApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  String id = "050007";
  String language_id;
  bool operator==(const Params&) const = default;
};
KESTROVA_MEMBERS(Params, void, KESTROVA_API_ID("id", id), KESTROVA_KEY("language_id", language_id))
struct RequestNames {
  // RequestNames is a template argument of both aliases, so these are types of their own, apart
  // from a status command that brings a different names struct.
  static constexpr std::string_view kRequest = "SetLanguageApi.Request";
  static constexpr std::string_view kResponse = "SetLanguageApi.Response";
};
using Request = StatusRequest<Params, RequestNames>;
using Response = StatusResponse<RequestNames>;
}  // namespace SetLanguageApi

}  // namespace kestrova::api
