#pragma once
// The drama records of the login answer and the catalogue requests.

#include "api/record.h"
#include "api/user_enums.h"

namespace kestrova::api {

struct EpisodeInfo {
  static constexpr std::string_view kName = "EpisodeInfo";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(Key("episode_id", &EpisodeInfo::episode_id), Key("key", &EpisodeInfo::key),
                           Key("title", &EpisodeInfo::title), Key("desc", &EpisodeInfo::desc),
                           Key("story_id", &EpisodeInfo::story_id), Key("episode_type", &EpisodeInfo::episode_type),
                           Key("chapter_num", &EpisodeInfo::chapter_num), Key("drama_id", &EpisodeInfo::drama_id));
  }
  int32_t episode_id = 0;
  String key;
  String title;
  String desc;
  int32_t story_id = 0;
  int32_t episode_type = 0;
  int32_t chapter_num = 0;
  int32_t drama_id = 0;
  bool operator==(const EpisodeInfo&) const = default;
};

struct ManifestInfo {
  static constexpr std::string_view kName = "ManifestInfo";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(Key("drama_id", &ManifestInfo::drama_id), Key("url", &ManifestInfo::url),
                           Key("hash", &ManifestInfo::hash), Key("key", &ManifestInfo::key),
                           Key("version", &ManifestInfo::version), Key("serial", &ManifestInfo::serial));
  }
  int32_t drama_id = 0;
  String url;
  String hash;
  String key;
  String version;
  int32_t serial = 0;
  bool operator==(const ManifestInfo&) const = default;
};

struct DramaInfo {
  static constexpr std::string_view kName = "DramaInfo";
  static constexpr RecordForm kForm = RecordForm::Map;
  static constexpr auto Fields() {
    return std::make_tuple(Key("drama_id", &DramaInfo::drama_id), Key("version", &DramaInfo::version),
                           Key("serial", &DramaInfo::serial), Key("title", &DramaInfo::title),
                           Key("package_name", &DramaInfo::package_name), Key("comment", &DramaInfo::comment),
                           Key("desc", &DramaInfo::desc), Key("drama_type_id", &DramaInfo::drama_type_id),
                           Key("sex", &DramaInfo::sex), Key("episode_list", &DramaInfo::episode_list),
                           Key("manifest_list", &DramaInfo::manifest_list));
  }
  int32_t drama_id = 0;
  String version;
  int32_t serial = 0;
  String title;
  String package_name;
  String comment;
  String desc;
  int32_t drama_type_id = 0;
  UserEnums::Sex sex = UserEnums::Sex{0};
  List<EpisodeInfo> episode_list;
  List<ManifestInfo> manifest_list;
  bool operator==(const DramaInfo&) const = default;
};

}  // namespace kestrova::api
