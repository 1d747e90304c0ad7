#include "api/record_codec_resolver.h"

#include <algorithm>

#include "api/record_list.h"

namespace kestrova::api {

namespace {

struct Entry {
  std::type_index type;
  const IRecordCodec& (*codec)();
  bool isRecord;
};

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

class Registry {
 public:
  Registry() {
    RegisterAll(AllRecords{});
    RegisterEnums(ExtraEnums{});
  }

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  template <typename... T>
  void RegisterAll(TypeList<T...>) {
    (AddRecord<T>(), ...);
    (WalkFields<T>(), ...);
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

const Registry& TheRegistry() {
  static const Registry registry;
  return registry;
}

}  // namespace

const IRecordCodec* RecordCodecResolver::GetCodec(std::type_index type) {
  for (const Entry& e : TheRegistry().entries()) {
    if (e.type == type) return &e.codec();
  }
  return nullptr;
}

const IRecordCodec* RecordCodecResolver::FindByName(std::string_view name) {
  for (const Entry& e : TheRegistry().entries()) {
    const IRecordCodec& codec = e.codec();
    if (codec.Name() == name) return &codec;
  }
  return nullptr;
}

std::vector<const IRecordCodec*> RecordCodecResolver::Records() {
  std::vector<const IRecordCodec*> out;
  for (const Entry& e : TheRegistry().entries()) {
    if (e.isRecord) out.push_back(&e.codec());
  }
  return out;
}

std::vector<const IRecordCodec*> RecordCodecResolver::All() {
  std::vector<const IRecordCodec*> out;
  for (const Entry& e : TheRegistry().entries()) out.push_back(&e.codec());
  return out;
}

}  // namespace kestrova::api
