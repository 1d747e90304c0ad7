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
  static constexpr auto Fields() {
    return std::make_tuple(Key("drama_id", &GameProgress::drama_id), Key("episode_id", &GameProgress::episode_id),
                           Key("story_id", &GameProgress::story_id), Key("language_id", &GameProgress::language_id),
                           Key("chapter_id", &GameProgress::chapter_id), Key("command_id", &GameProgress::command_id),
                           Key("save_slot", &GameProgress::save_slot), Key("point", &GameProgress::point),
                           Key("last_played_at", &GameProgress::last_played_at), Key("serial", &GameProgress::serial),
                           Key("version", &GameProgress::version), Key("data", &GameProgress::data));
  }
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

struct Nickname {
  static constexpr std::string_view kName = "Nickname";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(Key("drama_id", &Nickname::drama_id), Key("nickname", &Nickname::nickname),
                           Key("version", &Nickname::version));
  }
  int32_t drama_id = 0;
  String nickname;
  String version;
  bool operator==(const Nickname&) const = default;
};

struct DailyBonusState {
  static constexpr std::string_view kName = "DailyBonusState";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(Key("available", &DailyBonusState::available), Key("ruby", &DailyBonusState::ruby),
                           Key("day", &DailyBonusState::day), Key("next_ts", &DailyBonusState::next_ts));
  }
  bool available = false;
  int32_t ruby = 0;
  int32_t day = 0;
  int32_t next_ts = 0;
  bool operator==(const DailyBonusState&) const = default;
};

namespace SaveProgressApi {
inline constexpr HeaderNameList<3> headerNames = {HeaderNames::XIgnoreError, HeaderNames::XAdid, HeaderNames::XAnalytics};

// These three Params take a decoded "id" like any other member.
struct SaveParams {
  static constexpr std::string_view kName = "SaveProgressApi.SaveParams";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(Key("id", &SaveParams::id), Key("drama_id", &SaveParams::drama_id),
                           Key("episode_id", &SaveParams::episode_id), Key("story_id", &SaveParams::story_id),
                           Key("chapter_id", &SaveParams::chapter_id), Key("command_id", &SaveParams::command_id),
                           Key("point", &SaveParams::point), Key("save_slot", &SaveParams::save_slot),
                           Key("data", &SaveParams::data));
  }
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
struct NicknameParams {
  static constexpr std::string_view kName = "SaveProgressApi.NicknameParams";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(Key("id", &NicknameParams::id), Key("drama_id", &NicknameParams::drama_id),
                           Key("nickname", &NicknameParams::nickname));
  }
  String id = "050015";
  String drama_id;
  String nickname;
  bool operator==(const NicknameParams&) const = default;
};
struct VolumeParams {
  static constexpr std::string_view kName = "SaveProgressApi.VolumeParams";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(Key("id", &VolumeParams::id), Key("drama_id", &VolumeParams::drama_id),
                           Key("episode_id", &VolumeParams::episode_id), Key("chapter_id", &VolumeParams::chapter_id),
                           Key("systemvol", &VolumeParams::systemvol), Key("appvol", &VolumeParams::appvol));
  }
  String id = "011006";
  String drama_id;
  String episode_id;
  String chapter_id;
  String systemvol;
  String appvol;
  bool operator==(const VolumeParams&) const = default;
};
struct Request {
  static constexpr std::string_view kName = "SaveProgressApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() {
    return std::make_tuple(Index("save", &Request::save), Index("nickname", &Request::nickname),
                           Index("volume", &Request::volume));
  }
  std::optional<SaveParams> save = SaveParams{};
  std::optional<NicknameParams> nickname = NicknameParams{};
  std::optional<VolumeParams> volume = VolumeParams{};
  bool operator==(const Request&) const = default;
};
struct Response {
  static constexpr std::string_view kName = "SaveProgressApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::tuple<>(); }
  bool operator==(const Response&) const = default;
};
}  // namespace SaveProgressApi

// The chapter-command Params shape shared with the chapter-flow groups.
#define KESTROVA_CHAPTER_PARAMS(Group, ApiId)                                                                   \
  struct Params {                                                                                             \
    static constexpr std::string_view kName = #Group ".Params";                                               \
    static constexpr RecordForm kForm = RecordForm::Map;                                                      \
    static constexpr auto Fields() {                                                                          \
      return std::make_tuple(ApiIdKey("id", &Params::id), Key("drama_id", &Params::drama_id),                 \
                             Key("episode_id", &Params::episode_id), Key("chapter_id", &Params::chapter_id),  \
                             Key("save_slot", &Params::save_slot));                                           \
    }                                                                                                         \
    String id = ApiId;                                                                                        \
    String drama_id;                                                                                          \
    String episode_id;                                                                                        \
    String chapter_id;                                                                                        \
    String save_slot;                                                                                         \
    bool operator==(const Params&) const = default;                                                           \
  };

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
  static constexpr auto Fields() { return std::make_tuple(ApiIdKey("id", &ProgressParams::id), Key("drama_id", &ProgressParams::drama_id)); }
  String id = "050005";
  String drama_id;
  bool operator==(const ProgressParams&) const = default;
};
struct NicknameParams {
  static constexpr std::string_view kName = "LoadProgressApi.NicknameParams";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() { return std::make_tuple(ApiIdKey("id", &NicknameParams::id), Key("drama_id", &NicknameParams::drama_id)); }
  String id = "050014";
  String drama_id;
  bool operator==(const NicknameParams&) const = default;
};
struct Request {
  static constexpr std::string_view kName = "LoadProgressApi.Request";
  static constexpr RecordForm kForm = RecordForm::Array;
  static constexpr auto Fields() {
    return std::make_tuple(Index("chapter", &Request::chapter), Index("status", &Request::status),
                           Index("items", &Request::items), Index("progress", &Request::progress),
                           Index("nicknames", &Request::nicknames));
  }
  std::optional<Api050008::Params> chapter = Api050008::Params{};
  std::optional<UserStatusApi::Params> status = UserStatusApi::Params{};
  std::optional<ItemPurchaseApi::ListParams> items = ItemPurchaseApi::ListParams{};
  std::optional<ProgressParams> progress = ProgressParams{};
  std::optional<NicknameParams> nicknames = NicknameParams{};
  bool operator==(const Request&) const = default;
};
struct Response {
  static constexpr std::string_view kName = "LoadProgressApi.Response";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(Key("050001", &Response::status), Key("050005", &Response::progress),
                           Key("050014", &Response::nicknames), Key("080001", &Response::items),
                           Key("040002", &Response::dailyBonus));
  }
  std::optional<UserStatus> status;
  List<GameProgress> progress;
  List<Nickname> nicknames;
  List<BoughtItem> items;
  std::optional<DailyBonusState> dailyBonus;
  bool operator==(const Response&) const = default;
};
}  // namespace LoadProgressApi

}  // namespace kestrova::api
