#pragma once
// How the reader moves between chapters: end of chapter, jumps, restarts.

#include "api/header_names.h"
#include "api/progress_records.h"
#include "api/record.h"
#include "api/user_status_api.h"

namespace kestrova::api {

struct BonusAmount {
  static constexpr std::string_view kName = "BonusAmount";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(Key("ticket", &BonusAmount::ticket), Key("ruby", &BonusAmount::ruby)); }
  int32_t ticket = 0;
  int32_t ruby = 0;
  bool operator==(const BonusAmount&) const = default;
};

// The progress-list command narrowed to one episode.
struct EpisodeProgressParams {
  static constexpr std::string_view kName = "EpisodeProgressParams";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(ApiIdKey("id", &EpisodeProgressParams::id), Key("drama_id", &EpisodeProgressParams::drama_id),
                           Key("episode_id", &EpisodeProgressParams::episode_id));
  }
  String id = "050005";
  String drama_id;
  String episode_id;
  bool operator==(const EpisodeProgressParams&) const = default;
};

// Request and answer of the chapter-command groups.
#define KESTROVA_CHAPTER_COMMAND(Group, ProgressType)                                                          \
  struct Request {                                                                                             \
    static constexpr std::string_view kName = #Group ".Request";                                               \
    static constexpr RecordForm kForm = RecordForm::Array;                                                     \
    static constexpr auto Fields() {                                                                           \
      return std::make_tuple(Index("params", &Request::params), Index("status", &Request::status),             \
                             Index("progress", &Request::progress), Index("nicknames", &Request::nicknames));  \
    }                                                                                                          \
    std::optional<Params> params = Params{};                                                                   \
    std::optional<UserStatusApi::Params> status = UserStatusApi::Params{};                                     \
    std::optional<ProgressType> progress = ProgressType{};                                                     \
    std::optional<LoadProgressApi::NicknameParams> nicknames = LoadProgressApi::NicknameParams{};              \
    bool operator==(const Request&) const = default;                                                           \
  };                                                                                                           \
  struct Response {                                                                                            \
    static constexpr std::string_view kName = #Group ".Response";                                              \
    static constexpr RecordForm kForm = RecordForm::Map;                                                       \
    static constexpr auto Fields() {                                                                           \
      return std::make_tuple(Key("050001", &Response::status), Key("050005", &Response::progress));            \
    }                                                                                                          \
    std::optional<UserStatus> status;                                                                          \
    List<GameProgress> progress;                                                                               \
    bool operator==(const Response&) const = default;                                                          \
  };

namespace ChapterStartApi {
inline constexpr HeaderNameList<5> headerNames = {HeaderNames::XAdid, HeaderNames::XAnalytics, HeaderNames::XAppVersion,
                                                  HeaderNames::XOsType, HeaderNames::XVersionCheck};
KESTROVA_CHAPTER_PARAMS(ChapterStartApi, "050019")
KESTROVA_CHAPTER_COMMAND(ChapterStartApi, EpisodeProgressParams)
}  // namespace ChapterStartApi

namespace Api050008 {
inline constexpr HeaderNameList<5> headerNames = {HeaderNames::XAppVersion, HeaderNames::XOsType,
                                                  HeaderNames::XVersionCheck, HeaderNames::XAdid,
                                                  HeaderNames::XAnalytics};
KESTROVA_CHAPTER_COMMAND(Api050008, LoadProgressApi::ProgressParams)
}  // namespace Api050008

namespace Api050009 {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
KESTROVA_CHAPTER_PARAMS(Api050009, "050009")
KESTROVA_CHAPTER_COMMAND(Api050009, LoadProgressApi::ProgressParams)
}  // namespace Api050009

#undef KESTROVA_CHAPTER_COMMAND

namespace EndChapterApi {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct Params {
  static constexpr std::string_view kName = "EndChapterApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(ApiIdKey("id", &Params::id), Key("drama_id", &Params::drama_id),
                           Key("episode_id", &Params::episode_id), Key("chapter_id", &Params::chapter_id));
  }
  String id = "050017";
  String drama_id;
  String episode_id;
  String chapter_id;
  bool operator==(const Params&) const = default;
};
struct ChapterBonus {
  static constexpr std::string_view kName = "EndChapterApi.ChapterBonus";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(Key("bonus", &ChapterBonus::bonus)); }
  std::optional<BonusAmount> bonus;
  bool operator==(const ChapterBonus&) const = default;
};
struct Request {
  static constexpr std::string_view kName = "EndChapterApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() {
    return std::make_tuple(Index("params", &Request::params), Index("save", &Request::save), Index("status", &Request::status));
  }
  std::optional<Params> params = Params{};
  std::optional<SaveProgressApi::SaveParams> save = SaveProgressApi::SaveParams{};
  std::optional<UserStatusApi::Params> status = UserStatusApi::Params{};
  bool operator==(const Request&) const = default;
};
struct Response {
  static constexpr std::string_view kName = "EndChapterApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(Key("050001", &Response::status), Key("050017", &Response::bonus)); }
  std::optional<UserStatus> status;
  std::optional<ChapterBonus> bonus;
  bool operator==(const Response&) const = default;
};
}  // namespace EndChapterApi

namespace RestartEpisodeApi {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct Params {
  static constexpr std::string_view kName = "RestartEpisodeApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(ApiIdKey("id", &Params::id), Key("drama_id", &Params::drama_id),
                           Key("episode_id", &Params::episode_id), Key("save_slot", &Params::save_slot));
  }
  String id = "050006";
  String drama_id;
  String episode_id;
  String save_slot;
  bool operator==(const Params&) const = default;
};
struct Request {
  static constexpr std::string_view kName = "RestartEpisodeApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() { return std::make_tuple(Index("params", &Request::params)); }
  std::optional<Params> params = Params{};
  bool operator==(const Request&) const = default;
};
struct Response {
  static constexpr std::string_view kName = "RestartEpisodeApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::tuple<>(); }
  bool operator==(const Response&) const = default;
};
}  // namespace RestartEpisodeApi

#undef KESTROVA_CHAPTER_PARAMS

}  // namespace kestrova::api
