#pragma once
// The user-status command that rides with most requests, and its answer.

#include "api/header_names.h"
#include "api/record.h"
#include "api/report_records.h"

namespace kestrova::api {

struct UserStatus {
  static constexpr std::string_view kName = "UserStatus";
  static constexpr RecordForm kForm = RecordForm::Map;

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
KESTROVA_MEMBERS(UserStatus, void, KESTROVA_KEY("point", point), KESTROVA_KEY("ticket", ticket),
                 KESTROVA_KEY("ruby", ruby), KESTROVA_KEY("lang", lang),
                 KESTROVA_KEY("free_ticket_time_stamp", free_ticket_time_stamp),
                 KESTROVA_KEY("video_bonus_time_stamp", video_bonus_time_stamp), KESTROVA_KEY("email", email),
                 KESTROVA_KEY("identifier", identifier))

namespace UserStatusApi {

inline constexpr auto headerNames = kAdidAnalyticsHeaders;

struct Params : AnalyticsApi::EventList {
  static constexpr std::string_view kName = "UserStatusApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;

  String id = "050001";
  bool operator==(const Params&) const = default;
};
KESTROVA_MEMBERS(Params, AnalyticsApi::EventList, KESTROVA_API_ID("id", id))

struct Request : AnalyticsCarrier {
  static constexpr std::string_view kName = "UserStatusApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;

  void AttachAnalytics(std::string payload) override;

  std::optional<Params> status = Params{};
  std::optional<AnalyticsApi::Params> analytics;
  bool operator==(const Request&) const = default;
};
KESTROVA_MEMBERS(Request, void, KESTROVA_INDEX("status", status), KESTROVA_INDEX("analytics", analytics))

// Derives from the event list too, so that the events a user-status request
// uploaded are acknowledged from its answer like any other carrier's.
struct Response : AnalyticsApi::EventList {
  static constexpr std::string_view kName = "UserStatusApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;

  std::optional<UserStatus> status;
  bool operator==(const Response&) const = default;
};
KESTROVA_MEMBERS(Response, AnalyticsApi::EventList, KESTROVA_KEY("050001", status))

}  // namespace UserStatusApi

// A call that asks for the user's status beside its own parameters and is
// answered with the status alone. Names holds the wire names of the two
// records (kRequest, kResponse).
template <class ParamsT, class Names>
struct StatusRequest {
  static constexpr std::string_view kName = Names::kRequest;
  static constexpr RecordForm kForm = RecordForm::Array;
  std::optional<ParamsT> params = ParamsT{};
  std::optional<UserStatusApi::Params> status = UserStatusApi::Params{};
  bool operator==(const StatusRequest&) const = default;
};
template <class ParamsT, class Names>
constexpr auto DescribeMembers(const StatusRequest<ParamsT, Names>*,
                               ::kestrova::records::detail::Exact<StatusRequest<ParamsT, Names>>) {
  using Self [[maybe_unused]] = StatusRequest<ParamsT, Names>;
  return ::kestrova::records::MakeMemberTable<Self, void>(KESTROVA_INDEX("params", params),
                                                          KESTROVA_INDEX("status", status));
}

template <class Names>
struct StatusResponse {
  static constexpr std::string_view kName = Names::kResponse;
  static constexpr RecordForm kForm = RecordForm::Map;
  std::optional<UserStatus> status;
  bool operator==(const StatusResponse&) const = default;
};
template <class Names>
constexpr auto DescribeMembers(const StatusResponse<Names>*, ::kestrova::records::detail::Exact<StatusResponse<Names>>) {
  using Self [[maybe_unused]] = StatusResponse<Names>;
  return ::kestrova::records::MakeMemberTable<Self, void>(KESTROVA_KEY("050001", status));
}

}  // namespace kestrova::api
