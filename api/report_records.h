#pragma once
// What the app reports about itself: the analytics upload that rides inside
// other requests, the metrics report, and the error and log reports.

#include <string>

#include "api/header_names.h"
#include "api/record.h"

namespace kestrova::api {

// A request that can carry the analytics upload.
class AnalyticsCarrier {
 public:
  virtual ~AnalyticsCarrier() = default;
  virtual void AttachAnalytics(std::string payload) = 0;

  AnalyticsCarrier() = default;
  AnalyticsCarrier(const AnalyticsCarrier&) = default;
  AnalyticsCarrier& operator=(const AnalyticsCarrier&) = default;
  bool operator==(const AnalyticsCarrier&) const { return true; }
};

namespace AnalyticsApi {

struct Params {
  static constexpr std::string_view kName = "AnalyticsApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;

  String id = "011002";
  String json;  // the queued events' upload text
  bool operator==(const Params&) const = default;
};
KESTROVA_MEMBERS(Params, void, KESTROVA_API_ID("id", id), KESTROVA_KEY("json", json))

// Base of the answers that acknowledge stored analytics events.
struct EventList {
  static constexpr std::string_view kName = "AnalyticsApi.EventList";
  static constexpr RecordForm kForm = RecordForm::Map;

  // Ids of the events the server has stored.
  const StringList& StoredEventIds() const { return eventIds; }

  StringList eventIds;
  bool operator==(const EventList&) const = default;
};
KESTROVA_MEMBERS(EventList, void, KESTROVA_KEY("011002", eventIds))

}  // namespace AnalyticsApi

namespace MetricsApi {

inline constexpr auto headerNames = kAdidAnalyticsHeaders;

struct Request {
  static constexpr std::string_view kName = "MetricsApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;

  StringMap report = OrderedMap<String>{{"id", String("011003")}};
  bool operator==(const Request&) const = default;
};
KESTROVA_MEMBERS(Request, void, KESTROVA_INDEX("report", report))

struct Response {
  static constexpr std::string_view kName = "MetricsApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  bool operator==(const Response&) const = default;
};
KESTROVA_MEMBERS(Response, void)

}  // namespace MetricsApi

namespace ErrorReportApi {

inline constexpr HeaderNameList<4> headerNames = {HeaderNames::XIgnoreError, HeaderNames::XReport,
                                                  HeaderNames::XAdid, HeaderNames::XAnalytics};

struct Params {
  static constexpr std::string_view kName = "ErrorReportApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;

  String id = "011004";
  String request;   // the failed request's body as JSON text
  String response;  // the error text it ended with
  bool operator==(const Params&) const = default;
};
KESTROVA_MEMBERS(Params, void, KESTROVA_API_ID("id", id), KESTROVA_KEY("request", request),
                 KESTROVA_KEY("response", response))

struct Request {
  static constexpr std::string_view kName = "ErrorReportApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;

  std::optional<Params> params = Params{};
  bool operator==(const Request&) const = default;
};
KESTROVA_MEMBERS(Request, void, KESTROVA_INDEX("params", params))

struct Response {
  static constexpr std::string_view kName = "ErrorReportApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  bool operator==(const Response&) const = default;
};
KESTROVA_MEMBERS(Response, void)

}  // namespace ErrorReportApi

namespace LogReportApi {

inline constexpr auto headerNames = ErrorReportApi::headerNames;

struct Params {
  static constexpr std::string_view kName = "LogReportApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;

  String id = "011005";
  String condition;
  String type;
  String trace;
  bool operator==(const Params&) const = default;
};
KESTROVA_MEMBERS(Params, void, KESTROVA_API_ID("id", id), KESTROVA_KEY("condition", condition),
                 KESTROVA_KEY("type", type), KESTROVA_KEY("trace", trace))

struct Request {
  static constexpr std::string_view kName = "LogReportApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;

  std::optional<Params> params = Params{};
  bool operator==(const Request&) const = default;
};
KESTROVA_MEMBERS(Request, void, KESTROVA_INDEX("params", params))

struct Response {
  static constexpr std::string_view kName = "LogReportApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  bool operator==(const Response&) const = default;
};
KESTROVA_MEMBERS(Response, void)

}  // namespace LogReportApi

}  // namespace kestrova::api
