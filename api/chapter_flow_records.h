/*
 * Describes the requests for moving through chapters and the answers to them. Each namespace pairs
 * a header list with a Request, whose optional commands are filled in by default, and a Response,
 * keyed by six-digit command ids where it holds anything. Three groups take both structs from one
 * macro, so a change to that macro reaches all three, while EndChapterApi and RestartEpisodeApi
 * spell theirs out because their members differ. Members are listed by hand in KESTROVA_MEMBERS,
 * so a new field needs an entry there as well as its declaration.
 */
#pragma once
// How the reader moves between chapters: end of chapter, jumps, restarts.

#include "api/header_names.h"
#include "api/progress_records.h"
#include "api/record.h"
#include "api/user_status_api.h"

namespace kestrova::api {

// Both amounts start at 0, so a record that was never filled in counts as no bonus. Inside
// EndChapterApi it sits in an optional, which keeps "no bonus record" apart from "a bonus of 0".
struct BonusAmount {
  static constexpr std::string_view kName = "BonusAmount";
  static constexpr RecordForm kForm = RecordForm::Map;
  int32_t ticket = 0;
  int32_t ruby = 0;
  bool operator==(const BonusAmount&) const = default;
};
KESTROVA_MEMBERS(BonusAmount, void, KESTROVA_KEY("ticket", ticket), KESTROVA_KEY("ruby", ruby))

// The progress-list command narrowed to one episode.
struct EpisodeProgressParams {
  static constexpr std::string_view kName = "EpisodeProgressParams";
  static constexpr RecordForm kForm = RecordForm::Map;
  // Command ids are text because the leading zero is part of them. As a C++ number, 050005 would
  // be an octal literal with the value 20485. The same id is the key under which the macro's
  // Response holds its progress list.
  String id = "050005";
  String drama_id;
  String episode_id;
  bool operator==(const EpisodeProgressParams&) const = default;
};
// The quoted key is separate from the member's name, so renaming a member leaves the record's key
// as it was, while changing the quoted text changes the record itself.
KESTROVA_MEMBERS(EpisodeProgressParams, void, KESTROVA_API_ID("id", id), KESTROVA_KEY("drama_id", drama_id),
                 KESTROVA_KEY("episode_id", episode_id))

// Request and answer of the chapter-command groups.
#define KESTROVA_CHAPTER_COMMAND(Group, ProgressType)                                                          \
  struct Request {                                                                                             \
    static constexpr std::string_view kName = #Group ".Request";                                               \
    static constexpr RecordForm kForm = RecordForm::Array;                                                     \
    std::optional<Params> params = Params{};                                                                   \
    std::optional<UserStatusApi::Params> status = UserStatusApi::Params{};                                     \
    std::optional<ProgressType> progress = ProgressType{};                                                     \
    std::optional<LoadProgressApi::NicknameParams> nicknames = LoadProgressApi::NicknameParams{};              \
    bool operator==(const Request&) const = default;                                                           \
  };                                                                                                           \
  KESTROVA_MEMBERS(Request, void, KESTROVA_INDEX("params", params), KESTROVA_INDEX("status", status),          \
                   KESTROVA_INDEX("progress", progress), KESTROVA_INDEX("nicknames", nicknames))               \
  struct Response {                                                                                            \
    static constexpr std::string_view kName = #Group ".Response";                                              \
    static constexpr RecordForm kForm = RecordForm::Map;                                                       \
    std::optional<UserStatus> status;                                                                          \
    List<GameProgress> progress;                                                                               \
    bool operator==(const Response&) const = default;                                                          \
  };                                                                                                           \
  KESTROVA_MEMBERS(Response, void, KESTROVA_KEY("050001", status), KESTROVA_KEY("050005", progress))

namespace ChapterStartApi {
// The 5 has to match the number of names listed, so adding or dropping a header means changing
// both.
inline constexpr HeaderNameList<5> headerNames = {HeaderNames::XAdid, HeaderNames::XAnalytics, HeaderNames::XAppVersion,
                                                  HeaderNames::XOsType, HeaderNames::XVersionCheck};
// Supplies the Params type that the next macro's Request refers to, so it has to come first. This
// is the one group whose progress command is EpisodeProgressParams, which narrows the list to an
// episode. The other two use LoadProgressApi::ProgressParams.
KESTROVA_CHAPTER_PARAMS(ChapterStartApi, "050019")
KESTROVA_CHAPTER_COMMAND(ChapterStartApi, EpisodeProgressParams)
}  // namespace ChapterStartApi

namespace Api050008 {
// Holds the same five names as the ChapterStartApi list in a different order, so the two lists do
// not compare equal entry by entry.
inline constexpr HeaderNameList<5> headerNames = {HeaderNames::XAppVersion, HeaderNames::XOsType,
                                                  HeaderNames::XVersionCheck, HeaderNames::XAdid,
                                                  HeaderNames::XAnalytics};
// No parameter macro precedes this one, so the Params that the generated Request names must
// already be visible here from an included header.
KESTROVA_CHAPTER_COMMAND(Api050008, LoadProgressApi::ProgressParams)
}  // namespace Api050008

namespace Api050009 {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
// The id passed here belongs to this group's own command. The keys of the Response, "050001" and
// "050005", are fixed in the shared macro and do not follow it.
KESTROVA_CHAPTER_PARAMS(Api050009, "050009")
KESTROVA_CHAPTER_COMMAND(Api050009, LoadProgressApi::ProgressParams)
}  // namespace Api050009

#undef KESTROVA_CHAPTER_COMMAND

namespace EndChapterApi {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct Params {
  static constexpr std::string_view kName = "EndChapterApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  // The answer's bonus comes back under this same id, so the text here and the "050017" key of
  // Response have to change together.
  String id = "050017";
  String drama_id;
  String episode_id;
  String chapter_id;
  bool operator==(const Params&) const = default;
};
KESTROVA_MEMBERS(Params, void, KESTROVA_API_ID("id", id), KESTROVA_KEY("drama_id", drama_id),
                 KESTROVA_KEY("episode_id", episode_id), KESTROVA_KEY("chapter_id", chapter_id))
struct ChapterBonus {
  static constexpr std::string_view kName = "EndChapterApi.ChapterBonus";
  static constexpr RecordForm kForm = RecordForm::Map;
  // A second optional inside Response's own optional: a chapter can be answered with a bonus
  // record that holds no amount. Readers check both levels before they use ticket or ruby.
  std::optional<BonusAmount> bonus;
  bool operator==(const ChapterBonus&) const = default;
};
KESTROVA_MEMBERS(ChapterBonus, void, KESTROVA_KEY("bonus", bonus))
struct Request {
  static constexpr std::string_view kName = "EndChapterApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  // A default-constructed Request already carries all three commands. Setting a member to none is
  // how a caller leaves one out, and such a Request no longer equals a default one.
  std::optional<Params> params = Params{};
  // The save travels in the same request as the chapter end, so one exchange reports both the
  // finished chapter and the place reached.
  std::optional<SaveProgressApi::SaveParams> save = SaveProgressApi::SaveParams{};
  std::optional<UserStatusApi::Params> status = UserStatusApi::Params{};
  bool operator==(const Request&) const = default;
};
// In the Array form entries are told apart by position, not by key, so the order params, save,
// status is part of the format. Swapping two entries would put a command in another's place.
KESTROVA_MEMBERS(Request, void, KESTROVA_INDEX("params", params), KESTROVA_INDEX("save", save),
                 KESTROVA_INDEX("status", status))
struct Response {
  static constexpr std::string_view kName = "EndChapterApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  std::optional<UserStatus> status;
  std::optional<ChapterBonus> bonus;
  bool operator==(const Response&) const = default;
};
// For example, an answer of {"050017": {"bonus": {"ticket": 1, "ruby": 2}}} has no "050001" entry,
// so status has nothing to take while bonus->bonus holds 1 and 2.
KESTROVA_MEMBERS(Response, void, KESTROVA_KEY("050001", status), KESTROVA_KEY("050017", bonus))
}  // namespace EndChapterApi

namespace RestartEpisodeApi {
inline constexpr auto headerNames = kAdidAnalyticsHeaders;
struct Params {
  static constexpr std::string_view kName = "RestartEpisodeApi.Params";
  static constexpr RecordForm kForm = RecordForm::Map;
  String id = "050006";
  String drama_id;
  String episode_id;
  // A restart names an episode and a save slot but no chapter, unlike EndChapterApi.Params, which
  // names a chapter and no slot.
  String save_slot;
  bool operator==(const Params&) const = default;
};
KESTROVA_MEMBERS(Params, void, KESTROVA_API_ID("id", id), KESTROVA_KEY("drama_id", drama_id),
                 KESTROVA_KEY("episode_id", episode_id), KESTROVA_KEY("save_slot", save_slot))
struct Request {
  static constexpr std::string_view kName = "RestartEpisodeApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  // The only command of this request. Neither user status nor progress is asked for alongside it.
  std::optional<Params> params = Params{};
  bool operator==(const Request&) const = default;
};
KESTROVA_MEMBERS(Request, void, KESTROVA_INDEX("params", params))
struct Response {
  static constexpr std::string_view kName = "RestartEpisodeApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  // With no members to compare, any two of these answers are equal.
  bool operator==(const Response&) const = default;
};
// The member list is empty on purpose of the record's shape: nothing in the answer is kept, so a
// caller learns only that the request was answered.
KESTROVA_MEMBERS(Response, void)
}  // namespace RestartEpisodeApi

#undef KESTROVA_CHAPTER_PARAMS

}  // namespace kestrova::api
