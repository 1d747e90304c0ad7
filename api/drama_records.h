/*
 * Plain records for a drama, its episodes and its content manifests, filled from server answers.
 * DramaInfo is the root and holds the other two as lists. GameService::HandleLogin copies its ids
 * and episode list and uses the manifest to decide whether stored drama data can be reused.
 */
#pragma once
// The drama records of the login answer and the catalogue requests.

#include "api/record.h"
#include "api/user_enums.h"

namespace kestrova::api {

struct EpisodeInfo {
  static constexpr std::string_view kName = "EpisodeInfo";
  static constexpr RecordForm kForm = RecordForm::Map;
  int32_t episode_id = 0;
  // Texts are optional, so a field that was never given is none and differs from an empty text.
  String key;
  String title;
  String desc;
  int32_t story_id = 0;
  int32_t episode_type = 0;
  int32_t chapter_num = 0;
  int32_t drama_id = 0;
  bool operator==(const EpisodeInfo&) const = default;
};
KESTROVA_MEMBERS(EpisodeInfo, void, KESTROVA_KEY("episode_id", episode_id), KESTROVA_KEY("key", key),
                 KESTROVA_KEY("title", title), KESTROVA_KEY("desc", desc), KESTROVA_KEY("story_id", story_id),
                 KESTROVA_KEY("episode_type", episode_type), KESTROVA_KEY("chapter_num", chapter_num),
                 KESTROVA_KEY("drama_id", drama_id))

struct ManifestInfo {
  static constexpr std::string_view kName = "ManifestInfo";
  static constexpr RecordForm kForm = RecordForm::Map;
  int32_t drama_id = 0;
  String url;
  // Login compares this with the hash of the stored drama data. A match lets it skip the download.
  String hash;
  String key;
  String version;
  int32_t serial = 0;
  bool operator==(const ManifestInfo&) const = default;
};
KESTROVA_MEMBERS(ManifestInfo, void, KESTROVA_KEY("drama_id", drama_id), KESTROVA_KEY("url", url),
                 KESTROVA_KEY("hash", hash), KESTROVA_KEY("key", key), KESTROVA_KEY("version", version),
                 KESTROVA_KEY("serial", serial))

struct DramaInfo {
  static constexpr std::string_view kName = "DramaInfo";
  static constexpr RecordForm kForm = RecordForm::Map;
  int32_t drama_id = 0;
  String version;
  int32_t serial = 0;
  String title;
  String package_name;
  String comment;
  String desc;
  int32_t drama_type_id = 0;
  UserEnums::Sex sex = UserEnums::Sex{0};
  // The list itself can be none, and so can each entry, so readers check both before using an
  // episode.
  List<EpisodeInfo> episode_list;
  // Login reads only the first entry and fails when the list is none, empty or starts with a none
  // entry.
  List<ManifestInfo> manifest_list;
  bool operator==(const DramaInfo&) const = default;
};
KESTROVA_MEMBERS(DramaInfo, void, KESTROVA_KEY("drama_id", drama_id), KESTROVA_KEY("version", version),
                 KESTROVA_KEY("serial", serial), KESTROVA_KEY("title", title),
                 KESTROVA_KEY("package_name", package_name), KESTROVA_KEY("comment", comment),
                 KESTROVA_KEY("desc", desc), KESTROVA_KEY("drama_type_id", drama_type_id), KESTROVA_KEY("sex", sex),
                 KESTROVA_KEY("episode_list", episode_list), KESTROVA_KEY("manifest_list", manifest_list))

}  // namespace kestrova::api
