#pragma once
// Storing the reader's place on the server and reading it back.

#include "api/header_names.h"
#include "api/record.h"
#include "api/shop_records.h"
#include "api/user_status_api.h"

namespace kestrova::api {

struct GameProgress {
  static constexpr std::string_view kName = "GameProgress";
  static constexpr RecordForm kForm = RecordForm::Map;
  int32_t drama_id = 0;
  int32_t episode_id = 0;
  int32_t story_id = 0;  // episode number
  int32_t language_id = 0;
  int32_t chapter_id = 0;  // chapter number
  int32_t command_id = 0;  // upload sequence number
  int32_t save_slot = 0;
  int32_t point = 0;
  String last_played_at;
  int32_t serial = 0;
  String version;
  String data;  // the save-point text
  bool operator==(const GameProgress&) const = default;
};
KESTROVA_MEMBERS(GameProgress, void, KESTROVA_KEY("drama_id", drama_id), KESTROVA_KEY("episode_id", episode_id),
                 KESTROVA_KEY("story_id", story_id), KESTROVA_KEY("language_id", language_id),
                 KESTROVA_KEY("chapter_id", chapter_id), KESTROVA_KEY("command_id", command_id),
                 KESTROVA_KEY("save_slot", save_slot), KESTROVA_KEY("point", point),
                 KESTROVA_KEY("last_played_at", last_played_at), KESTROVA_KEY("serial", serial),
                 KESTROVA_KEY("version", version), KESTROVA_KEY("data", data))

struct Nickname {
  static constexpr std::string_view kName = "Nickname";
  static constexpr RecordForm kForm = RecordForm::Map;
  int32_t drama_id = 0;
  String nickname;
  String version;
  bool operator==(const Nickname&) const = default;
};
KESTROVA_MEMBERS(Nickname, void, KESTROVA_KEY("drama_id", drama_id), KESTROVA_KEY("nickname", nickname),
                 KESTROVA_KEY("version", version))

struct DailyBonusState {
  static constexpr std::string_view kName = "DailyBonusState";
  static constexpr RecordForm kForm = RecordForm::Map;
  bool available = false;
  int32_t ruby = 0;
  int32_t day = 0;
  int32_t next_ts = 0;
  bool operator==(const DailyBonusState&) const = default;
};
KESTROVA_MEMBERS(DailyBonusState, void, KESTROVA_KEY("available", available), KESTROVA_KEY("ruby", ruby),
                 KESTROVA_KEY("day", day), KESTROVA_KEY("next_ts", next_ts))

namespace SaveProgressApi {
inline constexpr HeaderNameList<3> headerNames = {HeaderNames::XIgnoreError, HeaderNames::XAdid, HeaderNames::XAnalytics};

// These three Params take a decoded "id" like any other member.
struct SaveParams {
  static constexpr std::string_view kName = "SaveProgressApi.SaveParams";
  static constexpr RecordForm kForm = RecordForm::Map;
  String id = "050004";
  String drama_id;
  String episode_id;
  String story_id;
  String chapter_id;
  String command_id;
  String point;  // chapter number minus 1
  String save_slot;
  String data;
  bool operator==(const SaveParams&) const = default;
};
KESTROVA_MEMBERS(SaveParams, void, KESTROVA_KEY("id", id), KESTROVA_KEY("drama_id", drama_id),
                 KESTROVA_KEY("episode_id", episode_id), KESTROVA_KEY("story_id", story_id),
                 KESTROVA_KEY("chapter_id", chapter_id), KESTROVA_KEY("command_id", command_id),
                 KESTROVA_KEY("point", point), KESTROVA_KEY("save_slot", save_slot), KESTROVA_KEY("data", data))
struct NicknameParams {
  static constexpr std::string_view kName = "SaveProgressApi.NicknameParams";
  static constexpr RecordForm kForm = RecordForm::Map;
  String id = "050015";
  String drama_id;
  String nickname;
  bool operator==(const NicknameParams&) const = default;
};
KESTROVA_MEMBERS(NicknameParams, void, KESTROVA_KEY("id", id), KESTROVA_KEY("drama_id", drama_id),
                 KESTROVA_KEY("nickname", nickname))
struct VolumeParams {
  static constexpr std::string_view kName = "SaveProgressApi.VolumeParams";
  static constexpr RecordForm kForm = RecordForm::Map;
  String id = "011006";
  String drama_id;
  String episode_id;
  String chapter_id;
  String systemvol;
  String appvol;
  bool operator==(const VolumeParams&) const = default;
};
KESTROVA_MEMBERS(VolumeParams, void, KESTROVA_KEY("id", id), KESTROVA_KEY("drama_id", drama_id),
                 KESTROVA_KEY("episode_id", episode_id), KESTROVA_KEY("chapter_id", chapter_id),
                 KESTROVA_KEY("systemvol", systemvol), KESTROVA_KEY("appvol", appvol))
struct Request {
  static constexpr std::string_view kName = "SaveProgressApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  std::optional<SaveParams> save = SaveParams{};
  std::optional<NicknameParams> nickname = NicknameParams{};
  std::optional<VolumeParams> volume = VolumeParams{};
  bool operator==(const Request&) const = default;
};
KESTROVA_MEMBERS(Request, void, KESTROVA_INDEX("save", save), KESTROVA_INDEX("nickname", nickname),
                 KESTROVA_INDEX("volume", volume))
struct Response {
  static constexpr std::string_view kName = "SaveProgressApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  bool operator==(const Response&) const = default;
};
KESTROVA_MEMBERS(Response, void)
}  // namespace SaveProgressApi

// The chapter-command Params shape shared with the chapter-flow groups.
#define KESTROVA_CHAPTER_PARAMS(Group, ApiId)                                                                   \
  struct Params {                                                                                               \
    static constexpr std::string_view kName = #Group ".Params";                                                 \
    static constexpr RecordForm kForm = RecordForm::Map;                                                        \
    String id = ApiId;                                                                                          \
    String drama_id;                                                                                            \
    String episode_id;                                                                                          \
    String chapter_id;                                                                                          \
    String save_slot;                                                                                           \
    bool operator==(const Params&) const = default;                                                             \
  };                                                                                                            \
  KESTROVA_MEMBERS(Params, void, KESTROVA_API_ID("id", id), KESTROVA_KEY("drama_id", drama_id),                 \
                   KESTROVA_KEY("episode_id", episode_id), KESTROVA_KEY("chapter_id", chapter_id),              \
                   KESTROVA_KEY("save_slot", save_slot))

namespace Api050008 {
KESTROVA_CHAPTER_PARAMS(Api050008, "050008")
}  // namespace Api050008

namespace LoadProgressApi {
inline constexpr HeaderNameList<6> headerNames = {HeaderNames::XAppVersion,  HeaderNames::XOsType,
                                                  HeaderNames::XReferrer,    HeaderNames::XVersionCheck,
                                                  HeaderNames::XAdid,        HeaderNames::XAnalytics};
struct ProgressParams {
  static constexpr std::string_view kName = "LoadProgressApi.ProgressParams";
  static constexpr RecordForm kForm = RecordForm::Map;
  String id = "050005";
  String drama_id;
  bool operator==(const ProgressParams&) const = default;
};
KESTROVA_MEMBERS(ProgressParams, void, KESTROVA_API_ID("id", id), KESTROVA_KEY("drama_id", drama_id))
struct NicknameParams {
  static constexpr std::string_view kName = "LoadProgressApi.NicknameParams";
  static constexpr RecordForm kForm = RecordForm::Map;
  String id = "050014";
  String drama_id;
  bool operator==(const NicknameParams&) const = default;
};
KESTROVA_MEMBERS(NicknameParams, void, KESTROVA_API_ID("id", id), KESTROVA_KEY("drama_id", drama_id))
struct Request {
  static constexpr std::string_view kName = "LoadProgressApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  std::optional<Api050008::Params> chapter = Api050008::Params{};
  std::optional<UserStatusApi::Params> status = UserStatusApi::Params{};
  std::optional<ItemPurchaseApi::ListParams> items = ItemPurchaseApi::ListParams{};
  std::optional<ProgressParams> progress = ProgressParams{};
  std::optional<NicknameParams> nicknames = NicknameParams{};
  bool operator==(const Request&) const = default;
};
KESTROVA_MEMBERS(Request, void, KESTROVA_INDEX("chapter", chapter), KESTROVA_INDEX("status", status),
                 KESTROVA_INDEX("items", items), KESTROVA_INDEX("progress", progress),
                 KESTROVA_INDEX("nicknames", nicknames))
struct Response {
  static constexpr std::string_view kName = "LoadProgressApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  std::optional<UserStatus> status;
  List<GameProgress> progress;
  List<Nickname> nicknames;
  List<BoughtItem> items;
  std::optional<DailyBonusState> dailyBonus;
  bool operator==(const Response&) const = default;
};
KESTROVA_MEMBERS(Response, void, KESTROVA_KEY("050001", status), KESTROVA_KEY("050005", progress),
                 KESTROVA_KEY("050014", nicknames), KESTROVA_KEY("080001", items), KESTROVA_KEY("040002", dailyBonus))
}  // namespace LoadProgressApi

}  // namespace kestrova::api
