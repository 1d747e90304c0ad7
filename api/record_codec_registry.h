#pragma once
// The table RecordCodecResolver searches: every record's codec, then the codec
// of each list, map and enumeration their members carry, in registration
// order. The walk over the members is split between two units
// (record_codec_resolver.cpp and record_codec_registry.cpp), each taking part
// of the records, so neither grows too large to compile on a small machine.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "api/record_codecs.h"

namespace kestrova::api {

class RecordCodecRegistry {
 public:
  struct Entry {
    std::type_index type;
    const IRecordCodec& (*codec)();
    bool isRecord;
  };

  RecordCodecRegistry();

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  template <typename L>
  struct Count;
  template <typename... T>
  struct Count<TypeList<T...>> : std::integral_constant<size_t, sizeof...(T)> {};
  static constexpr size_t kRecords = Count<AllRecords>::value;
  // Where the second unit's part of the walk starts: the first unit also
  // registers every record, so it walks the smaller part.
  static constexpr size_t kLaterRecords = kRecords / 3;

  template <typename M>
  struct IsCollection : std::false_type {};
  template <typename E>
  struct IsCollection<std::optional<std::vector<E>>> : std::true_type {};
  template <typename V>
  struct IsCollection<std::optional<OrderedMap<V>>> : std::true_type {};

  template <typename M>
  struct Bare {
    using type = M;
  };
  template <typename M>
  struct Bare<std::optional<M>> {
    using type = M;
  };

  // The value types of the members of records [kLaterRecords, kRecords).
  void WalkLaterRecords();

  template <typename... T>
  void AddRecords(TypeList<T...>) {
    (AddRecord<T>(), ...);
  }

  // The value types of the members of records [Begin, End) of AllRecords.
  template <size_t Begin, size_t End>
  void WalkRecords() {
    WalkRange<Begin, End>(AllRecords{}, std::make_index_sequence<kRecords>{});
  }
  template <size_t Begin, size_t End, typename... T, size_t... I>
  void WalkRange(TypeList<T...>, std::index_sequence<I...>) {
    (WalkIfIn<Begin, End, I, T>(), ...);
  }
  template <size_t Begin, size_t End, size_t I, typename T>
  void WalkIfIn() {
    if constexpr (I >= Begin && I < End) WalkFields<T>();
  }

  template <typename... E>
  void RegisterEnums(TypeList<E...>) {
    (AddValueType<E>(), ...);
  }

  template <typename T>
  void AddRecord() {
    Add(typeid(T), [] () -> const IRecordCodec& { return RecordCodec<T>::Instance(); }, true);
  }

  template <typename M>
  void AddValueType() {
    if constexpr (IsCollection<M>::value) {
      using Inner = typename Bare<M>::type;
      Add(typeid(Inner), [] () -> const IRecordCodec& { return ValueCodec<Inner>::Instance(); }, false);
      if constexpr (requires { typename Inner::value_type::value_type; }) {
        // a list: its element type may itself be a collection
        AddValueType<typename Inner::value_type>();
      }
    } else if constexpr (std::is_enum_v<M>) {
      Add(typeid(M), [] () -> const IRecordCodec& { return ValueCodec<M>::Instance(); }, false);
    }
  }

  template <typename T>
  void WalkFields() {
    using Tuple = decltype(records::MembersOf<T>());
    WalkTuple<Tuple>(std::make_index_sequence<std::tuple_size_v<Tuple>>{});
  }
  template <typename Tuple, size_t... I>
  void WalkTuple(std::index_sequence<I...>) {
    (AddValueType<typename std::tuple_element_t<I, Tuple>::Type>(), ...);
  }

  void Add(std::type_index type, const IRecordCodec& (*codec)(), bool isRecord) {
    const bool known = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.type == type; });
    if (!known) entries_.push_back({type, codec, isRecord});
  }

  std::vector<Entry> entries_;
};

}  // namespace kestrova::api
