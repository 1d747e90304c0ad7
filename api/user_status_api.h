#pragma once
// The user-status command that rides with most requests, and its answer.

#include "api/header_names.h"
#include "api/record.h"
#include "api/report_records.h"

namespace kestrova::api {

struct UserStatus {
  static constexpr std::string_view kName = "UserStatus";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(Key("point", &UserStatus::point), Key("ticket", &UserStatus::ticket),
                           Key("ruby", &UserStatus::ruby), Key("lang", &UserStatus::lang),
                           Key("free_ticket_time_stamp", &UserStatus::free_ticket_time_stamp),
                           Key("video_bonus_time_stamp", &UserStatus::video_bonus_time_stamp),
                           Key("email", &UserStatus::email), Key("identifier", &UserStatus::identifier));
  }

  int32_t point = 0;
  int32_t ticket = 0;
  int32_t ruby = 0;
  int32_t lang = 0;                    // a LanguageInfo id
  int32_t free_ticket_time_stamp = 0;  // seconds since 1970 UTC
  int32_t video_bonus_time_stamp = 0;
  String email;
  String identifier;
  bool operator==(const UserStatus&) const = default;
};

namespace UserStatusApi {

inline constexpr auto headerNames = kAdidAnalyticsHeaders;

struct Params : AnalyticsApi::EventList {
  static constexpr std::string_view kName = "UserStatusApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::tuple_cat(std::make_tuple(ApiIdKey("id", &Params::id)), AnalyticsApi::EventList::Fields());
  }

  String id = "050001";
  bool operator==(const Params&) const = default;
};

struct Request : AnalyticsCarrier {
  static constexpr std::string_view kName = "UserStatusApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() {
    return std::make_tuple(Index("status", &Request::status), Index("analytics", &Request::analytics));
  }

  void AttachAnalytics(std::string payload) override;

  std::optional<Params> status = Params{};
  std::optional<AnalyticsApi::Params> analytics;
  bool operator==(const Request&) const = default;
};

// Derives from the event list too, so that the events a user-status request
// uploaded are acknowledged from its answer like any other carrier's.
struct Response : AnalyticsApi::EventList {
  static constexpr std::string_view kName = "UserStatusApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::tuple_cat(std::make_tuple(Key("050001", &Response::status)), AnalyticsApi::EventList::Fields());
  }

  std::optional<UserStatus> status;
  bool operator==(const Response&) const = default;
};

}  // namespace UserStatusApi

}  // namespace kestrova::api
