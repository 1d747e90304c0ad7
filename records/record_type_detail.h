/*
 * Picks a TypeInfo for a C++ member type at compile time and turns a constant member table into
 * run-time declarations. RecordType::Make resolves the base record first, pairs each own entry
 * with a type description and a slot function, and leaves merging and sorting to Finish. The
 * descriptions are function-local statics, created on first use and shared through plain pointers.
 * Containers are filled in a set order: reset the slot, then add through the container pointer
 * that the reset returned. MembersOf and StoredOrderOf work from the same tables but need no
 * RecordType.
 */
#pragma once
// Template bodies of records/record_type.h: the type descriptions of member
// types, the walk from a member table to a RecordType, and the flattening of
// tables. Include records/record_type.h, not this.

#include "records/record_type.h"

namespace kestrova::records {

namespace detail {

// The Exact<T> argument keeps a derived record from matching its base's DescribeRecord: the
// pointer would convert to the base's, but Exact<Derived> does not convert to Exact<Base>. The
// answer for a type is fixed when it is first asked for, so the table must be declared before
// that.
template <typename T, typename = void> struct HasRecord : std::false_type {};
template <typename T>
struct HasRecord<T, std::void_t<decltype(DescribeRecord(static_cast<const T*>(nullptr), Exact<T>{}))>>
    : std::true_type {};

template <typename T, typename = void> struct HasEnum : std::false_type {};
template <typename T>
struct HasEnum<T, std::void_t<decltype(DescribeEnum(static_cast<const T*>(nullptr), Exact<T>{}))>>
    : std::true_type {};

template <typename T> const RecordType& RecordOf() {
  static_assert(HasRecord<T>::value, "record type has no KESTROVA_RECORD table");
  return DescribeRecord(static_cast<const T*>(nullptr), Exact<T>{});
}
template <typename T> const EnumInfo& EnumOf() {
  return DescribeEnum(static_cast<const T*>(nullptr), Exact<T>{});
}

// A base reached without a virtual step: the derived class can be cast back from it.
template <typename D, typename B>
concept NonVirtualBase = requires(B* b) { static_cast<D*>(b); };

// The address must be that of an object of the first type. Casting through that type lets the
// compiler move the address to the base part, which need not start where the object does. With a
// virtual base the step depends on the object itself, not on a constant offset.
template <typename D, typename B> void* Upcast(void* p) {
  return static_cast<B*>(static_cast<D*>(p));
}

template <typename T> struct IsSharedPtr : std::false_type {};
template <typename T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};

// Storage helpers over a container that may be wrapped in std::optional.
template <typename S> struct Storage {
  using Inner = S;
  static const Inner* Get(const S& s) { return &s; }
  static Inner& Engage(S& s) { return s; }
  // A plain container cannot hold null, so storing null leaves it empty and IsNull still answers
  // false afterwards. Only the std::optional form below keeps null and empty apart.
  static void Reset(S& s) { s = S{}; }
  static bool IsNull(const S&) { return false; }
};
template <typename S> struct Storage<std::optional<S>> {
  using Inner = S;
  static const Inner* Get(const std::optional<S>& s) { return s ? &*s : nullptr; }
  static Inner& Engage(std::optional<S>& s) {
    // An engaged optional keeps its present content, so callers that need an empty container clear
    // it themselves.
    if (!s) s.emplace();
    return *s;
  }
  static void Reset(std::optional<S>& s) { s.reset(); }
  static bool IsNull(const std::optional<S>& s) { return !s.has_value(); }
};

template <typename T> struct IsOrderedMap : std::false_type {};
template <typename K, typename V> struct IsOrderedMap<OrderedMap<K, V>> : std::true_type {};

// The returned pointer is typed void, but std::make_shared<T> has recorded how to destroy a T, so
// the right destructor runs. The other branch lets this compile for abstract types, since
// RecordType::Make takes this function's address for every record.
template <typename T> std::shared_ptr<void> MakeDefault() {
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    return std::make_shared<T>();
  } else {
    return nullptr;
  }
}
template <typename T> std::shared_ptr<void> MakeDefaultIn(RecordArena* arena) {
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    // A single allocation through the arena's allocator holds both the object and its reference
    // counts.
    return std::allocate_shared<T>(ArenaAllocator<T>(arena));
  } else {
    return nullptr;
  }
}

// Int-like kinds.
template <typename T, TypeKind K>
class IntType final : public TypeInfo {
 public:
  IntType(const char* shortName, const char* fullName)
      : TypeInfo(K), short_(shortName), full_(fullName) {}
  std::string ShortName() const override { return short_; }
  std::string FullName() const override { return full_; }
  std::shared_ptr<void> NewTemp() const override { return std::make_shared<T>(); }
  // Each T that TypeOfImpl uses with this class fits in int32_t, so widening loses nothing: a
  // char16_t of 0xFFFF gives 65535.
  int32_t GetInt(const void* s) const override { return static_cast<int32_t>(*static_cast<const T*>(s)); }
  void SetInt(void* s, int32_t v) const override {
    if constexpr (std::is_same_v<T, bool>) {
      *static_cast<T*>(s) = v > 0;
    } else {
      *static_cast<T*>(s) = static_cast<T>(v);
    }
  }

 private:
  const char* short_;
  const char* full_;
};

class FloatType final : public TypeInfo {
 public:
  FloatType() : TypeInfo(TypeKind::Float) {}
  std::string ShortName() const override { return "Single"; }
  std::string FullName() const override { return "System.Single"; }
  std::shared_ptr<void> NewTemp() const override { return std::make_shared<float>(); }
  float GetFloat(const void* s) const override { return *static_cast<const float*>(s); }
  void SetFloat(void* s, float v) const override { *static_cast<float*>(s) = v; }
};

template <typename T>
class UnsupportedType final : public TypeInfo {
 public:
  // A member of such a type still gets a description, so its record compiles. The value accessors
  // stay those of TypeInfo, so GetInt answers 0 and SetInt does nothing; callers have to look at
  // kind.
  UnsupportedType(const char* shortName, const char* fullName)
      : TypeInfo(TypeKind::Unsupported), short_(shortName), full_(fullName) {}
  std::string ShortName() const override { return short_; }
  std::string FullName() const override { return full_; }
  std::shared_ptr<void> NewTemp() const override { return std::make_shared<T>(); }

 private:
  const char* short_;
  const char* full_;
};

template <typename S>
class TextType final : public TypeInfo {
 public:
  // A reader that sees String or Nullable may cast the slot to that exact type and skip the
  // virtual calls, so textSlot must agree with S.
  TextType() : TypeInfo(TypeKind::Text) {
    if constexpr (std::is_same_v<S, std::string>) textSlot = TextSlot::String;
    if constexpr (std::is_same_v<S, std::optional<std::string>>) textSlot = TextSlot::Nullable;
  }
  std::string ShortName() const override { return "String"; }
  std::string FullName() const override { return "System.String"; }
  std::shared_ptr<void> NewTemp() const override { return std::make_shared<S>(); }
  bool IsNull(const void* s) const override { return Storage<S>::IsNull(*static_cast<const S*>(s)); }
  void SetNull(void* s) const override { Storage<S>::Reset(*static_cast<S*>(s)); }
  std::optional<std::string_view> GetText(const void* s) const override {
    const std::string* text = Storage<S>::Get(*static_cast<const S*>(s));
    if (!text) return std::nullopt;
    // The view points into the slot's own string and copies nothing.
    return std::string_view(*text);
  }
  void SetText(void* s, std::string v) const override { *static_cast<S*>(s) = std::move(v); }
  // Makes a null text an empty one first, but does not clear text that is already there.
  std::string* MutableText(void* s) const override { return &Storage<S>::Engage(*static_cast<S*>(s)); }
};

class RecordTextType final : public TypeInfo {
 public:
  // MutableText is not overridden and so returns null for this type. A reader has to check
  // textSlot, or use SetText, before it tries to fill the text in place.
  RecordTextType() : TypeInfo(TypeKind::Text) { textSlot = TextSlot::Record; }
  std::string ShortName() const override { return "String"; }
  std::string FullName() const override { return "System.String"; }
  std::shared_ptr<void> NewTemp() const override { return std::make_shared<RecordText>(); }
  bool IsNull(const void* s) const override { return !static_cast<const RecordText*>(s)->has_value(); }
  void SetNull(void* s) const override { static_cast<RecordText*>(s)->reset(); }
  std::optional<std::string_view> GetText(const void* s) const override {
    const auto* text = static_cast<const RecordText*>(s);
    if (!text->has_value()) return std::nullopt;
    return text->view();
  }
  void SetText(void* s, std::string v) const override { *static_cast<RecordText*>(s) = RecordText(v); }
};

template <typename E>
class EnumType final : public TypeInfo {
 public:
  EnumType() : TypeInfo(TypeKind::Enum) { enumInfo = &EnumOf<E>(); }
  std::string ShortName() const override { return enumInfo->ShortName(); }
  std::string FullName() const override { return enumInfo->fullName; }
  std::shared_ptr<void> NewTemp() const override { return std::make_shared<E>(); }
  int32_t GetInt(const void* s) const override { return static_cast<int32_t>(*static_cast<const E*>(s)); }
  // The number is not checked against the member list, in line with EnumInfo::Parse, which also
  // accepts a number that names no member.
  void SetInt(void* s, int32_t v) const override { *static_cast<E*>(s) = static_cast<E>(v); }
};

template <typename T> const TypeInfo* TypeOfImpl();

template <typename S, bool kArray>
class SequenceType final : public TypeInfo {
  using C = typename Storage<S>::Inner;
  using E = typename C::value_type;

 public:
  // Building this description builds the element's too, so a list of lists is resolved from the
  // inside out. Record elements stop the recursion, because their descriptions do not touch the
  // record's table when constructed.
  SequenceType() : TypeInfo(TypeKind::Sequence) {
    isArray = kArray;
    element = TypeOfImpl<E>();
  }
  std::string ShortName() const override {
    // For int32_t elements this gives "Int32[]" as an array and "List<Int32>" as a list.
    return kArray ? element->ShortName() + "[]" : "List<" + element->ShortName() + ">";
  }
  std::string FullName() const override {
    return kArray ? element->FullName() + "[]" : "List<" + element->FullName() + ">";
  }
  std::shared_ptr<void> NewTemp() const override { return std::make_shared<S>(); }
  bool IsNull(const void* s) const override { return Storage<S>::IsNull(*static_cast<const S*>(s)); }
  void SetNull(void* s) const override { Storage<S>::Reset(*static_cast<S*>(s)); }
  size_t Size(const void* s) const override {
    const C* c = Storage<S>::Get(*static_cast<const S*>(s));
    return c ? c->size() : 0;
  }
  const void* At(const void* s, size_t i) const override {
    // Neither null nor range is checked: i must be below Size(). Size() is 0 for a null container,
    // so a loop bounded by it does not get here.
    return &(*Storage<S>::Get(*static_cast<const S*>(s)))[i];
  }
  void* ResetSequence(void* s) const override {
    C& c = Storage<S>::Engage(*static_cast<S*>(s));
    // Engage keeps an existing container, so old elements would otherwise stay in front of the
    // ones being read.
    c.clear();
    return &c;
  }
  // Takes the container pointer from ResetSequence, not the slot, whose type may be a
  // std::optional around it. In a std::vector the returned address holds only until the next
  // append, which may move the elements.
  void* Append(void* c) const override { return &static_cast<C*>(c)->emplace_back(); }
  void AppendRecord(void* c, std::shared_ptr<void>&& object, void* asElement) const override {
    if constexpr (IsSharedPtr<E>::value) {
      using R = typename E::element_type;
      // The aliasing constructor shares ownership of the whole object while pointing at its R
      // part. The two addresses can differ, so asElement must already be upcast; casting the void
      // pointer straight to R would be wrong for a base that sits at an offset.
      static_cast<C*>(c)->emplace_back(std::move(object), static_cast<R*>(asElement));
    } else {
      (void)c;
      (void)object;
      (void)asElement;
    }
  }
  void Reserve(void* c, size_t n) const override {
    // Counts come from the file: reserve at most about a megabyte up front.
    if constexpr (std::is_same_v<C, std::vector<E>>) {
      // With 4-byte elements the limit is 1048576 / 4 = 262144. A larger count is still read in
      // full, as the vector grows while elements are appended. The lower bound of 1 covers
      // elements bigger than a megabyte.
      constexpr size_t kMost = std::max<size_t>(1, (size_t{1} << 20) / sizeof(E));
      static_cast<C*>(c)->reserve(std::min(n, kMost));
    }
  }
};

template <typename S>
class DictionaryType final : public TypeInfo {
  using C = typename Storage<S>::Inner;
  using K = std::remove_const_t<typename C::value_type::first_type>;
  using V = typename C::value_type::second_type;

 public:
  DictionaryType() : TypeInfo(TypeKind::Dictionary) {
    element = TypeOfImpl<K>();
    mapped = TypeOfImpl<V>();
  }
  std::string ShortName() const override {
    return "Dictionary<" + element->ShortName() + "," + mapped->ShortName() + ">";
  }
  std::string FullName() const override {
    return "Dictionary<" + element->FullName() + "," + mapped->FullName() + ">";
  }
  std::shared_ptr<void> NewTemp() const override { return std::make_shared<S>(); }
  bool IsNull(const void* s) const override { return Storage<S>::IsNull(*static_cast<const S*>(s)); }
  void SetNull(void* s) const override { Storage<S>::Reset(*static_cast<S*>(s)); }
  size_t Size(const void* s) const override {
    const C* c = Storage<S>::Get(*static_cast<const S*>(s));
    return c ? c->size() : 0;
  }
  void ForEach(const void* s, const std::function<void(const void*, const void*)>& fn) const override {
    const C* c = Storage<S>::Get(*static_cast<const S*>(s));
    // A null dictionary is visited like an empty one; callers that must tell them apart ask IsNull
    // first.
    if (!c) return;
    for (const auto& [k, v] : *c) fn(&k, &v);
  }
  void* ResetDictionary(void* s) const override {
    C& c = Storage<S>::Engage(*static_cast<S*>(s));
    c.clear();
    return &c;
  }
  bool Add(void* c, void* k, void* v) const override {
    // Tested before the lookup, so a null key is refused and never compared with the keys present.
    if (element->IsNull(k)) return false;
    auto& map = *static_cast<C*>(c);
    if (map.find(*static_cast<K*>(k)) != map.end()) return false;
    // The temporaries are moved from only once the key is known to be new, so a refused entry
    // leaves both intact. The first entry for a key wins.
    map.emplace(std::move(*static_cast<K*>(k)), std::move(*static_cast<V*>(v)));
    return true;
  }
  void* BeginEntry(void* c, void** key, void** value) const override {
    if constexpr (IsOrderedMap<C>::value) {
      // Read in place at the end of the map; End takes it back if it is not kept.
      auto& entry = static_cast<C*>(c)->append_unchecked();
      *key = &entry.first;
      *value = &entry.second;
      // The key and value addresses point into the map itself, so nothing else may be added to
      // this map until EndEntry has settled the entry.
      return &entry;
    } else {
      // A std::map key is const once inside the map, so the entry is read into a separate pair
      // with a writable key. The caller holds it as a plain pointer, and EndEntry must be called,
      // even with keep false, to free it.
      auto* entry = new std::pair<K, V>();
      *key = &entry->first;
      *value = &entry->second;
      return entry;
    }
  }
  void Reserve(void* c, size_t n) const override {
    if constexpr (IsOrderedMap<C>::value) {
      // Limited by the size of a whole entry: at 64 bytes each, at most 16384 entries are reserved
      // up front.
      constexpr size_t kMost = std::max<size_t>(1, (size_t{1} << 20) / sizeof(typename C::value_type));
      static_cast<C*>(c)->reserve(std::min(n, kMost));
    }
  }
  bool EndEntry(void* c, void* e, bool keep) const override {
    auto& map = *static_cast<C*>(c);
    if constexpr (IsOrderedMap<C>::value) {
      // The entry is already in the map, so the duplicate test has to leave out the last position,
      // or each key would match itself. The handle from BeginEntry is not needed here: the entry
      // is the map's last.
      keep = keep && !element->IsNull(&map.back().first) && !map.contains_before_last(map.back().first);
      if (!keep) map.pop_back();
      return keep;
    } else {
      // Takes ownership before anything else, so the pair is freed whether it is added, refused or
      // dropped.
      std::unique_ptr<std::pair<K, V>> entry(static_cast<std::pair<K, V>*>(e));
      return keep && Add(c, &entry->first, &entry->second);
    }
  }
};

template <typename T>
class RecordRefType final : public TypeInfo {
 public:
  // The record's table is not looked up here but in Record() and the name methods. A record can
  // hold a pointer to its own type, and asking for RecordOf<T>() now would re-enter the static
  // that is still being initialized.
  RecordRefType() : TypeInfo(TypeKind::Record) {}
  std::string ShortName() const override;
  std::string FullName() const override;
  const RecordType& Record() const override { return RecordOf<T>(); }
  std::shared_ptr<void> NewTemp() const override { return std::make_shared<std::shared_ptr<T>>(); }
  bool IsNull(const void* s) const override { return *static_cast<const std::shared_ptr<T>*>(s) == nullptr; }
  void SetNull(void* s) const override { static_cast<std::shared_ptr<T>*>(s)->reset(); }
  const void* GetObject(const void* s, std::type_index* dyn) const override {
    const T* p = static_cast<const std::shared_ptr<T>*>(s)->get();
    // For a null pointer the caller's type_index is left as it was, so it may be read only when
    // the result is not null.
    if (!p) return nullptr;
    if constexpr (std::is_polymorphic_v<T>) {
      *dyn = typeid(*p);
      // Casting to const void* gives the start of the most-derived object, which is the address
      // the slot functions of its dynamic type expect. The pointer to T may lie inside that
      // object.
      return dynamic_cast<const void*>(p);
    } else {
      *dyn = typeid(T);
      // Without virtual functions the dynamic type cannot be found, so an object of a derived
      // record is described as a plain T.
      return p;
    }
  }
  bool SetRecord(void* s, RecordInstance&& inst) const override;
  void StoreRecord(void* s, std::shared_ptr<void>&& object, void* asDeclared) const override {
    *static_cast<std::shared_ptr<T>*>(s) = std::shared_ptr<T>(std::move(object), static_cast<T*>(asDeclared));
  }
};

template <typename T>
class RecordInlineType final : public TypeInfo {
 public:
  RecordInlineType() : TypeInfo(TypeKind::Record) {}
  std::string ShortName() const override;
  std::string FullName() const override;
  const RecordType& Record() const override { return RecordOf<T>(); }
  std::shared_ptr<void> NewTemp() const override { return std::make_shared<T>(); }
  bool InlineRecord() const override { return true; }
  const void* GetObject(const void* s, std::type_index* dyn) const override {
    *dyn = typeid(T);
    // The slot is the object itself, so it is never null and its type is exactly T.
    return s;
  }
  bool SetRecord(void* s, RecordInstance&& inst) const override {
    // Only the exact type is taken: moving a derived record into this storage would cut off its
    // own members. Comparing addresses is enough because each record has one static RecordType.
    if (inst.type != &RecordOf<T>()) return false;
    *static_cast<T*>(s) = std::move(*static_cast<T*>(inst.object.get()));
    return true;
  }
};

class DynamicType final : public TypeInfo {
 public:
  DynamicType() : TypeInfo(TypeKind::Dynamic) {}
  std::string ShortName() const override { return "Object"; }
  std::string FullName() const override { return "System.Object"; }
  std::shared_ptr<void> NewTemp() const override { return std::make_shared<Value>(); }
  bool IsNull(const void* s) const override { return static_cast<const Value*>(s)->IsNull(); }
  void SetNull(void* s) const override { *static_cast<Value*>(s) = Value(); }
  const Value* GetValue(const void* s) const override { return static_cast<const Value*>(s); }
  // The caller gets the Value itself to read into; nothing is converted on the way.
  Value* MutableValue(void* s) const override { return static_cast<Value*>(s); }
};

class NullType final : public TypeInfo {
 public:
  NullType() : TypeInfo(TypeKind::Null) {}
  std::string ShortName() const override { return "Object"; }
  std::string FullName() const override { return "System.Object"; }
  std::shared_ptr<void> NewTemp() const override { return std::make_shared<std::nullptr_t>(); }
  // The slot holds nothing worth reading, so the answer does not depend on it.
  bool IsNull(const void*) const override { return true; }
};

// Sequences: std::vector, and std::deque for booleans (std::vector<bool> has
// no addressable elements).
template <typename T> struct IsVector : std::false_type {};
template <typename T> struct IsVector<std::vector<T>> : std::true_type {
  static_assert(!std::is_same_v<T, bool>, "store a list of booleans as std::deque<bool>");
};
template <typename T> struct IsVector<std::deque<T>> : std::true_type {};
template <typename T> struct IsMap : std::false_type {};
template <typename K, typename V> struct IsMap<std::map<K, V>> : std::true_type {};
template <typename K, typename V> struct IsMap<OrderedMap<K, V>> : std::true_type {};

// The branches compare T itself for numbers, enums and record pointers, but Inner for text and
// containers. So std::optional<std::string> is a nullable text, while std::optional<int32_t>
// matches no branch and stops at the static_assert at the end. Each branch owns one static object,
// so a type's description keeps the same address for the whole run.
template <typename T> const TypeInfo* TypeOfImpl() {
  using Inner = typename Storage<T>::Inner;
  if constexpr (std::is_same_v<T, int32_t>) {
    static const IntType<int32_t, TypeKind::Int32> t("Int32", "System.Int32");
    return &t;
  } else if constexpr (std::is_same_v<T, bool>) {
    static const IntType<bool, TypeKind::Bool> t("Boolean", "System.Boolean");
    return &t;
  } else if constexpr (std::is_same_v<T, int8_t>) {
    static const IntType<int8_t, TypeKind::Int8> t("SByte", "System.SByte");
    return &t;
  } else if constexpr (std::is_same_v<T, uint8_t>) {
    static const IntType<uint8_t, TypeKind::UInt8> t("Byte", "System.Byte");
    return &t;
  } else if constexpr (std::is_same_v<T, int16_t>) {
    static const IntType<int16_t, TypeKind::Int16> t("Int16", "System.Int16");
    return &t;
  } else if constexpr (std::is_same_v<T, uint16_t>) {
    static const IntType<uint16_t, TypeKind::UInt16> t("UInt16", "System.UInt16");
    return &t;
  } else if constexpr (std::is_same_v<T, char16_t>) {
    static const IntType<char16_t, TypeKind::Char16> t("Char", "System.Char");
    return &t;
  } else if constexpr (std::is_same_v<T, float>) {
    static const FloatType t;
    return &t;
  } else if constexpr (std::is_same_v<T, int64_t>) {
    static const UnsupportedType<T> t("Int64", "System.Int64");
    return &t;
  } else if constexpr (std::is_same_v<T, uint64_t>) {
    static const UnsupportedType<T> t("UInt64", "System.UInt64");
    return &t;
  } else if constexpr (std::is_same_v<T, uint32_t>) {
    static const UnsupportedType<T> t("UInt32", "System.UInt32");
    return &t;
  } else if constexpr (std::is_same_v<T, double>) {
    static const UnsupportedType<T> t("Double", "System.Double");
    return &t;
  } else if constexpr (std::is_same_v<T, RecordText>) {
    static const RecordTextType t;
    return &t;
  } else if constexpr (std::is_same_v<Inner, std::string>) {
    // TextType gets the full T, not Inner, so that the optional and plain forms differ in how they
    // treat null.
    static const TextType<T> t;
    return &t;
  } else if constexpr (std::is_enum_v<T>) {
    static const EnumType<T> t;
    return &t;
  } else if constexpr (IsVector<Inner>::value) {
    static const SequenceType<T, false> t;
    return &t;
  } else if constexpr (IsMap<Inner>::value) {
    static const DictionaryType<T> t;
    return &t;
  } else if constexpr (IsSharedPtr<T>::value) {
    static const RecordRefType<typename T::element_type> t;
    return &t;
  } else if constexpr (std::is_same_v<T, Value>) {
    static const DynamicType t;
    return &t;
  } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
    static const NullType t;
    return &t;
  } else {
    static_assert(HasRecord<T>::value, "type has no stored form");
    // Constructing this does not build the record's table either; that waits until the record is
    // first asked for.
    static const RecordInlineType<T> t;
    return &t;
  }
}

template <typename T> const TypeInfo* ArrayTypeOfImpl() {
  static_assert(IsVector<typename Storage<T>::Inner>::value, "KESTROVA_ARRAY needs a std::vector member");
  // A separate object from the list description of the same C++ type, since isArray and the names
  // differ. The two must not be taken for one another by address.
  static const SequenceType<T, true> t;
  return &t;
}

template <typename T> constexpr auto TableOf() {
  return DescribeMembers(static_cast<const T*>(nullptr), Exact<T>{});
}

// The slot of T's I-th own member, on an object of T.
template <typename T, size_t I> void* SlotAt(void* obj) {
  constexpr auto member = std::get<I>(TableOf<T>().own);
  return &(static_cast<T*>(obj)->*member.pointer);
}

template <typename T, size_t I> MemberDecl DeclAt() {
  constexpr auto member = std::get<I>(TableOf<T>().own);
  using M = typename decltype(member)::Type;
  // The table that MESSAGE codecs walk may use this kind, but a record with a stored form that
  // does so fails to compile here.
  static_assert(member.kind != MemberKind::DroppedOnDecode, "stored records keep every member they read");
  const TypeInfo* type;
  if constexpr (member.kind == MemberKind::Array) {
    type = ArrayTypeOfImpl<M>();
  } else {
    type = TypeOfImpl<M>();
  }
  // SlotAt is instantiated per member, so a plain function pointer is enough to carry the member's
  // position.
  return MemberDecl{member.name, type, member.kind == MemberKind::Property, &SlotAt<T, I>};
}

template <typename T, size_t... I> std::vector<MemberDecl> DeclsOf(std::index_sequence<I...>) {
  // Elements of a braced list are evaluated left to right, so the declarations keep the table's
  // order, which Finish uses to order equal names.
  return {DeclAt<T, I>()...};
}

}  // namespace detail

template <typename T, typename Base, typename... M>
constexpr MemberTable<T, Base, M...> MakeMemberTable(M... members) {
  if constexpr (!std::is_void_v<Base>) {
    static_assert(std::is_base_of_v<Base, T>, "the base named in a record table must be a base");
  }
  // The entries are copied by value, which lets the whole table be a constant.
  return {std::tuple<M...>(members...)};
}

template <HasMemberTable T>
constexpr auto MembersOf() {
  using Base = typename decltype(detail::TableOf<T>())::BaseRecord;
  if constexpr (std::is_void_v<Base>) {
    return detail::TableOf<T>().own;
  } else {
    // Inherited entries keep member pointers of the class that declared them, which also apply to
    // an object of T. With two own entries and three in the base, positions 0 and 1 are T's and 2
    // to 4 the base's.
    return std::tuple_cat(detail::TableOf<T>().own, MembersOf<Base>());
  }
}

// The positions are those of MembersOf, not of RecordType::members, which puts all fields first.
// With own field a, own property p and inherited field b, MembersOf gives a, p, b and this returns
// 0, 2, 1; members holds a, b, p and writeOrder is 0, 1, 2. Both name the members in the order a,
// b, p.
template <HasMemberTable T>
constexpr auto StoredOrderOf() {
  constexpr auto members = MembersOf<T>();
  constexpr size_t n = std::tuple_size_v<decltype(members)>;
  std::array<std::string_view, n> names{};
  std::array<bool, n> property{};
  [&]<size_t... I>(std::index_sequence<I...>) {
    ((names[I] = std::get<I>(members).name, property[I] = std::get<I>(members).kind == MemberKind::Property), ...);
  }(std::make_index_sequence<n>{});
  std::array<size_t, n> order{};
  for (size_t i = 0; i < n; ++i) order[i] = i;
  // Stable, as RecordType's sort: members of one name keep their walk order.
  for (size_t i = 1; i < n; ++i) {
    // An insertion sort, because std::stable_sort cannot run in a C++20 constant expression. Each
    // new position moves down until its neighbour no longer has to follow it.
    for (size_t j = i; j > 0; --j) {
      const size_t a = order[j - 1], b = order[j];
      // True when b must come before a. If just one is a property, b goes first exactly when a is
      // that property; otherwise the names decide. Equal names give false, which keeps the sort
      // stable.
      const bool less = property[a] != property[b] ? property[a] : StoredNameLess(names[b], names[a]);
      if (!less) break;
      std::swap(order[j - 1], order[j]);
    }
  }
  return order;
}

template <typename T> const TypeInfo* TypeOf() { return detail::TypeOfImpl<T>(); }
template <typename T> const RecordType& RecordOf() { return detail::RecordOf<T>(); }
template <typename E> const EnumInfo& EnumOf() { return detail::EnumOf<E>(); }

template <typename T> RecordInstance RecordInstance::Make() {
  // The object is made as T itself, so its address matches the type recorded beside it, as
  // UpcastTo requires.
  return RecordInstance{std::make_shared<T>(), &detail::RecordOf<T>()};
}

template <typename T> std::shared_ptr<T> RecordInstance::As() const {
  if (!object) return nullptr;
  // Starts from the recorded type and climbs towards T, so it can give a base of the object's type
  // but not a type derived from it.
  void* p = type->UpcastTo(object.get(), &detail::RecordOf<T>());
  if (!p) return nullptr;
  // Shares ownership with the instance, which stays usable, and keeps the whole object alive
  // through a pointer to its T part.
  return std::shared_ptr<T>(object, static_cast<T*>(p));
}

template <typename T>
RecordType RecordType::Make(std::string storedName) {
  using Table = decltype(detail::TableOf<T>());
  using Base = typename Table::BaseRecord;
  RecordType r;
  r.name = std::move(storedName);
  r.type = typeid(T);
  r.make = &detail::MakeDefault<T>;
  // An over-aligned record gets no makeIn even though make works, so callers have to test makeIn
  // on its own.
  if constexpr (alignof(T) <= alignof(std::max_align_t)) r.makeIn = &detail::MakeDefaultIn<T>;
  if constexpr (!std::is_void_v<Base>) {
    static_assert(std::is_base_of_v<Base, T>, "the base named in a record table must be a base");
    // Building the base's type first matters: Finish reads its members and fieldCount. The
    // reference is to a static object, so keeping its address is fine.
    r.base = &detail::RecordOf<Base>();
    r.toBase = &detail::Upcast<T, Base>;
    // One virtual step anywhere up the chain makes the member offsets depend on the object, so the
    // flag is passed down from the base.
    r.fixedLayout = detail::NonVirtualBase<T, Base> && r.base->fixedLayout;
  }
  // Clears the makers so that a null pointer tells callers the type cannot be made, instead of a
  // maker that returns null.
  if constexpr (!(std::is_default_constructible_v<T> && !std::is_abstract_v<T>)) {
    r.make = nullptr;
    r.makeIn = nullptr;
  }
  // Must come after base and toBase are set, as Finish uses both to bring in the inherited
  // members.
  r.Finish(detail::DeclsOf<T>(std::make_index_sequence<std::tuple_size_v<decltype(Table::own)>>{}));
  // The name index and write order hold positions rather than addresses, so they stay valid if the
  // record type is moved.
  return r;
}

namespace detail {
template <typename T> std::string RecordRefType<T>::ShortName() const { return RecordOf<T>().ShortName(); }
template <typename T> std::string RecordRefType<T>::FullName() const { return RecordOf<T>().name; }
template <typename T> std::string RecordInlineType<T>::ShortName() const { return RecordOf<T>().ShortName(); }
template <typename T> std::string RecordInlineType<T>::FullName() const { return RecordOf<T>().name; }
template <typename T> bool RecordRefType<T>::SetRecord(void* s, RecordInstance&& inst) const {
  // Found before the object is moved out below, since the upcast needs the instance's address. A
  // record of an unrelated type gives null, and the slot keeps its old value.
  void* p = inst.type->UpcastTo(inst.object.get(), &RecordOf<T>());
  if (!p) return false;
  *static_cast<std::shared_ptr<T>*>(s) = std::shared_ptr<T>(std::move(inst.object), static_cast<T*>(p));
  return true;
}
}  // namespace detail

}  // namespace kestrova::records
