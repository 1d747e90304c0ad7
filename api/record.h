#pragma once
// Vocabulary of the server records: the member table each record declares once
// (wire key or index, member, decode rule), walked alike by the MessagePack
// codecs, the JSON forms and the tests.
//
// A record is a plain struct with
//   static constexpr std::string_view kName;   // "UserStatusApi.Request"
//   static constexpr RecordForm kForm;         // map or array on the wire
//   static constexpr auto Fields();            // tuple of Field, in codec order
// A derived record lists its own fields first, then its base's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "records/ordered_map.h"

namespace kestrova::api {

enum class RecordForm { Map, Array };

template <typename C, typename M>
struct Field {
  using Class = C;
  using Type = M;
  std::string_view key;  // the wire key of a map record; the member's name in an array record
  M C::*member;
  bool dropOnDecode;     // a Params "id": read, then dropped so the constructor's API id stays
};

template <typename C, typename M>
constexpr Field<C, M> Key(std::string_view key, M C::*member) {
  return {key, member, false};
}
// The "id" of a Params record: decoding keeps the constructor's API id.
template <typename C, typename M>
constexpr Field<C, M> ApiIdKey(std::string_view key, M C::*member) {
  return {key, member, true};
}
// Element of an array record; the name only labels it.
template <typename C, typename M>
constexpr Field<C, M> Index(std::string_view name, M C::*member) {
  return {name, member, false};
}

template <typename T>
concept Record = requires {
  { T::kName } -> std::convertible_to<std::string_view>;
  { T::kForm } -> std::convertible_to<RecordForm>;
  T::Fields();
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

// Names of the enumerations that travel as ints.
template <typename E>
struct EnumInfo;

}  // namespace kestrova::api
