#pragma once
// Vocabulary of the server records. Each record is a plain struct with
//   static constexpr std::string_view kName;   // "UserStatusApi.Request"
//   static constexpr RecordForm kForm;         // map or array on the wire
// and a member table after it, in the records core's form (records/record_type.h),
// whose entries give the wire key (map) or a label (array) of each member:
//
//   KESTROVA_MEMBERS(Params, AnalyticsApi::EventList, KESTROVA_API_ID("id", id), KESTROVA_KEY("drama_id", drama_id))
//
// The table lists the record's own members in codec order; a base named in it
// continues the table with its own. The MessagePack codecs, the JSON forms and
// the tests all walk that one table.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/ordered_map.h"
#include "records/record_type.h"

namespace kestrova::api {

enum class RecordForm { Map, Array };

template <typename T>
concept Record = records::HasMemberTable<T> && requires {
  { T::kName } -> std::convertible_to<std::string_view>;
  { T::kForm } -> std::convertible_to<RecordForm>;
};

// The server's string maps, in the order they travel.
template <typename V>
using OrderedMap = records::OrderedMap<std::string, V>;

// Member types of the records. Strings, lists, maps and nested records are
// optional: null is distinct from empty on the wire.
using String = std::optional<std::string>;
template <typename T>
using List = std::optional<std::vector<std::optional<T>>>;
using StringList = std::optional<std::vector<String>>;
using StringMap = std::optional<OrderedMap<String>>;
using IntMap = std::optional<OrderedMap<int32_t>>;

}  // namespace kestrova::api

// A member of a map record under its wire key.
#define KESTROVA_KEY(key, m) ::kestrova::records::MemberEntry(key, &Self::m)
// The "id" of a Params record: read, then dropped, so the constructor's API id stays.
#define KESTROVA_API_ID(key, m) \
  ::kestrova::records::MemberEntry(key, &Self::m, ::kestrova::records::MemberKind::DroppedOnDecode)
// An element of an array record; the label only names it.
#define KESTROVA_INDEX(label, m) ::kestrova::records::MemberEntry(label, &Self::m)
