#pragma once
// Free rewards: ticket refill, video bonus, jackpot spin and its ad bonus.

#include "api/header_names.h"
#include "api/record.h"
#include "api/user_status_api.h"

namespace kestrova::api {

struct JackpotState {
  static constexpr std::string_view kName = "JackpotState";
  static constexpr RecordForm kForm = RecordForm::Map;
  int32_t point = 0;
  int32_t prize = 0;  // winning symbol code; 0 for none
  int32_t ad = 0;     // extra multiple offered for an ad
  String adnetwork;
  bool is_available = false;
  int32_t available_at = 0;
  bool operator==(const JackpotState&) const = default;
};
KESTROVA_MEMBERS(JackpotState, void, KESTROVA_KEY("point", point), KESTROVA_KEY("prize", prize),
                 KESTROVA_KEY("ad", ad), KESTROVA_KEY("adnetwork", adnetwork),
                 KESTROVA_KEY("is_available", is_available), KESTROVA_KEY("available_at", available_at))

#define KESTROVA_BONUS_GROUP(Group, ApiId, ResultType, ResultName)                                              \
  namespace Group {                                                                                             \
  inline constexpr auto headerNames = kAdidAnalyticsHeaders;                                                    \
  struct Params {                                                                                               \
    static constexpr std::string_view kName = #Group ".Params";                                                 \
    static constexpr RecordForm kForm = RecordForm::Map;                                                        \
    String id = ApiId;                                                                                          \
    bool operator==(const Params&) const = default;                                                             \
  };                                                                                                            \
  KESTROVA_MEMBERS(Params, void, KESTROVA_API_ID("id", id))                                                     \
  struct Request {                                                                                              \
    static constexpr std::string_view kName = #Group ".Request";                                                \
    static constexpr RecordForm kForm = RecordForm::Array;                                                      \
    std::optional<Params> params = Params{};                                                                    \
    std::optional<UserStatusApi::Params> status = UserStatusApi::Params{};                                      \
    bool operator==(const Request&) const = default;                                                            \
  };                                                                                                            \
  KESTROVA_MEMBERS(Request, void, KESTROVA_INDEX("params", params), KESTROVA_INDEX("status", status))           \
  struct Response {                                                                                             \
    static constexpr std::string_view kName = #Group ".Response";                                               \
    static constexpr RecordForm kForm = RecordForm::Map;                                                        \
    ResultType ResultName{};                                                                                    \
    std::optional<UserStatus> status;                                                                           \
    bool operator==(const Response&) const = default;                                                           \
  };                                                                                                            \
  KESTROVA_MEMBERS(Response, void, KESTROVA_KEY(ApiId, ResultName), KESTROVA_KEY("050001", status))             \
  }

namespace MinigameAdBonusApi {
struct Points {
  static constexpr std::string_view kName = "MinigameAdBonusApi.Points";
  static constexpr RecordForm kForm = RecordForm::Map;
  int32_t point = 0;
  bool operator==(const Points&) const = default;
};
KESTROVA_MEMBERS(Points, void, KESTROVA_KEY("point", point))
}  // namespace MinigameAdBonusApi

KESTROVA_BONUS_GROUP(TicketRefillApi, "050011", bool, refilled)
KESTROVA_BONUS_GROUP(VideoBonusApi, "050018", bool, granted)
KESTROVA_BONUS_GROUP(MinigameStartApi, "013001", std::optional<JackpotState>, jackpot)
KESTROVA_BONUS_GROUP(MinigameAdBonusApi, "013002", std::optional<MinigameAdBonusApi::Points>, points)

#undef KESTROVA_BONUS_GROUP

}  // namespace kestrova::api
