#pragma once
// Member tables of records, and the type descriptions the binary serializer
// builds from them. One table per record serves every codec: the binary object
// format (data/) walks the RecordType made from it, the server's MessagePack
// codec (api/) walks the table itself at compile time.
//
// Contents:
//   Member<C, M>      one table entry: name, member pointer, MemberKind
//   MemberTable       a record's own entries and the record its table continues with
//   MembersOf<T>()    T's entries, own first, then its bases' (constexpr)
//   TypeInfo          a declared type (number, text, enum, list, dictionary, record)
//   RecordType        one stored record class: stored name, base, members, maker
//   RecordInstance    a record made by name (typed object + its RecordType)
//   TypeOf<T>() / RecordOf<T>() / EnumOf<E>()
//   KESTROVA_MEMBERS  a member table alone, for records with no stored form
//   KESTROVA_RECORD / KESTROVA_FIELD / KESTROVA_ARRAY / KESTROVA_PROPERTY
//   KESTROVA_ENUM / KESTROVA_ENUMERATOR
//   (record_type_detail.h holds the template bodies)
//
// A record is a plain struct; its table is written once, next to it, at the
// namespace of the struct:
//
//   struct Jump : Command { std::optional<std::string> nextID; };
//   KESTROVA_RECORD(Jump, Command, "Kestrova.Player.Commands.Jump", KESTROVA_FIELD(nextID))
//
// Each record lists only its own members; inherited ones come from the base's
// table. Nullable texts are std::optional<std::string> (or RecordText, whose
// read bytes stay in the read's arena), nullable containers
// std::optional<std::vector<...>>; polymorphic members are std::shared_ptr<Base>.

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "records/ordered_map.h"
#include "records/record_arena.h"
#include "records/record_text.h"
#include "records/value.h"

namespace kestrova::records {

enum class TypeKind : uint8_t {
  Int32, Bool, Int8, UInt8, Int16, UInt16, Char16,  // written as tag 248
  Float,                                            // tag 249
  Text,                                             // tag 250 / 251
  Enum,                                             // 248, or text when enums are written by name
  Sequence,                                         // 252 (array or list)
  Dictionary,                                       // 253
  Record,                                           // a type-table index
  Dynamic,                                          // a Value: whatever it holds
  Null,                                             // always 255
  Unsupported,                                      // 64-bit integers, doubles, unsigned 32-bit
};

class RecordType;

// How codecs treat one member of a table.
enum class MemberKind : uint8_t {
  Field,            // a stored field, or a member on the wire
  Array,            // a std::vector field stored as an array rather than a list
  Property,         // stored as a read/write property: after the fields, in its own sorted group
  DroppedOnDecode,  // read and dropped by decoders, so the constructor's value stays
};

template <typename C, typename M>
struct Member {
  using Class = C;
  using Type = M;
  std::string_view name;  // the stored member name, or the wire key or element label
  M C::*pointer;
  MemberKind kind = MemberKind::Field;
};

template <typename C, typename M>
constexpr Member<C, M> MemberEntry(std::string_view name, M C::*pointer, MemberKind kind = MemberKind::Field) {
  return {name, pointer, kind};
}

// The table of record T: its own entries, in declared order, and the record
// (void: none) whose table continues it.
template <typename T, typename Base, typename... M>
struct MemberTable {
  using Record = T;
  using BaseRecord = Base;
  std::tuple<M...> own;
};

template <typename T, typename Base, typename... M>
constexpr MemberTable<T, Base, M...> MakeMemberTable(M... members);

namespace detail {
template <typename T> struct Exact {};
// T, named through a template parameter so a body using it is compiled only when used.
template <typename T, typename> struct Later { using Type = T; };
}  // namespace detail

// Whether T has a member table (KESTROVA_MEMBERS or KESTROVA_RECORD).
template <typename T>
concept HasMemberTable = requires { DescribeMembers(static_cast<const T*>(nullptr), detail::Exact<T>{}); };

// T's entries flattened: its own first, then its base's, and so on up.
template <HasMemberTable T>
constexpr auto MembersOf();

// Positions in MembersOf<T>() in T's stored order (RecordType::writeOrder):
// fields sorted by name, then properties sorted by name.
template <HasMemberTable T>
constexpr auto StoredOrderOf();

// An enum's member names and values.
struct EnumInfo {
  std::string fullName;
  std::vector<std::pair<std::string, int32_t>> members;

  std::string ShortName() const;
  const std::string* NameOf(int32_t value) const;
  // A member name compared ignoring case, or a decimal number.
  std::optional<int32_t> Parse(std::string_view text) const;
};

// A record made by name: the object (most-derived pointer) and its type.
struct RecordInstance {
  std::shared_ptr<void> object;
  const RecordType* type = nullptr;

  explicit operator bool() const { return object != nullptr; }
  template <typename T> static RecordInstance Make();
  template <typename T> std::shared_ptr<T> As() const;
};

// A declared type and the storage operations the serializer needs on a slot
// of that type. Slots are raw pointers to the member's storage.
class TypeInfo {
 public:
  explicit TypeInfo(TypeKind k) : kind(k) {}
  virtual ~TypeInfo() = default;
  TypeInfo(const TypeInfo&) = delete;
  TypeInfo& operator=(const TypeInfo&) = delete;

  const TypeKind kind;
  bool isArray = false;                // a Sequence stored as an array (else a list)
  const TypeInfo* element = nullptr;   // Sequence element, Dictionary key
  const TypeInfo* mapped = nullptr;    // Dictionary value
  const EnumInfo* enumInfo = nullptr;  // Enum
  // Text: how the slot holds it, so a reader can fill it without a virtual call.
  // std::string, std::optional<std::string>, RecordText
  enum class TextSlot : uint8_t { Other, String, Nullable, Record };
  TextSlot textSlot = TextSlot::Other;

  virtual std::string ShortName() const = 0;
  virtual std::string FullName() const = 0;

  // Null handling: texts, containers and record pointers can be null.
  virtual bool IsNull(const void*) const { return false; }
  virtual void SetNull(void*) const {}
  // A fresh default value, for dictionary keys and values being read.
  virtual std::shared_ptr<void> NewTemp() const = 0;

  // Int-like kinds and enums.
  virtual int32_t GetInt(const void*) const { return 0; }
  virtual void SetInt(void*, int32_t) const {}
  // Float.
  virtual float GetFloat(const void*) const { return 0; }
  virtual void SetFloat(void*, float) const {}
  // Text: nothing for a null text; the view lasts while the slot is unchanged.
  virtual std::optional<std::string_view> GetText(const void*) const { return std::nullopt; }
  virtual void SetText(void*, std::string) const {}
  // The text made non-null, for the reader to fill in place (not for a RecordText slot).
  virtual std::string* MutableText(void*) const { return nullptr; }
  // Sequence.
  virtual size_t Size(const void*) const { return 0; }
  virtual const void* At(const void*, size_t) const { return nullptr; }
  virtual void* ResetSequence(void* slot) const { return slot; }  // non-null, empty; gives the container
  virtual void* Append(void*) const { return nullptr; }             // on the container
  virtual void Reserve(void*, size_t) const {}                      // sequence or dictionary
  // A sequence of record pointers: appends `object` seen as the element's
  // record (`asElement`), or a null element when object is null.
  virtual void AppendRecord(void*, std::shared_ptr<void>&& object, void* asElement) const {
    (void)object;
    (void)asElement;
  }
  // Dictionary.
  virtual void ForEach(const void*, const std::function<void(const void*, const void*)>&) const {}
  virtual void* ResetDictionary(void* slot) const { return slot; }
  virtual bool Add(void*, void*, void*) const { return false; }  // container, key temp, value temp
  // An entry being read: Begin gives the slots of a default key and value;
  // End adds it when `keep` and its key is neither null nor already present,
  // else drops it, and says whether it was added.
  virtual void* BeginEntry(void*, void** key, void** value) const {
    *key = *value = nullptr;
    return nullptr;
  }
  virtual bool EndEntry(void*, void*, bool) const { return false; }
  // Record: the most-derived object (null when null) and its dynamic type.
  virtual const RecordType& Record() const;
  virtual const void* GetObject(const void*, std::type_index* dynamicType) const { (void)dynamicType; return nullptr; }
  // Takes the instance's object when it fits the slot (the instance is left
  // as it was when it does not).
  virtual bool SetRecord(void*, RecordInstance&&) const { return false; }
  // Record pointer: stores `object` as `asDeclared`, the object already seen as
  // the declared record (RecordType::UpcastTo to Record()).
  virtual void StoreRecord(void*, std::shared_ptr<void>&&, void* asDeclared) const { (void)asDeclared; }
  virtual bool InlineRecord() const { return false; }
  // Dynamic.
  virtual const Value* GetValue(const void*) const { return nullptr; }
  virtual Value* MutableValue(void*) const { return nullptr; }
};

// One member of a record type.
struct MemberInfo {
  std::string name;
  const TypeInfo* type = nullptr;
  bool property = false;
  void* (*slot)(void*) = nullptr;        // on an object of the declaring class
  std::vector<void* (*)(void*)> ups;     // from the described class up to the declaring class

  void* Slot(void* obj) const {
    for (auto up : ups) obj = up(obj);
    return slot(obj);
  }
  const void* Slot(const void* obj) const { return Slot(const_cast<void*>(obj)); }
};

// One entry of a stored record's table at run time, before inheritance is flattened.
struct MemberDecl {
  std::string_view name;
  const TypeInfo* type;
  bool property;
  void* (*slot)(void*);  // on an object of the record the table belongs to
};

class RecordType {
 public:
  std::string name;                      // exactly as stored, nested names joined with "+"
  const RecordType* base = nullptr;
  std::type_index type = typeid(void);
  std::shared_ptr<void> (*make)() = nullptr;  // null: cannot be made (abstract)
  // The same record with its memory in `arena`; null where make is null.
  std::shared_ptr<void> (*makeIn)(RecordArena* arena) = nullptr;
  void* (*toBase)(void*) = nullptr;
  // No virtual base up the chain: every member sits at a fixed offset from
  // the object, the same for all objects of this type.
  bool fixedLayout = true;

  // Walk order: own fields, inherited fields, then own and inherited properties.
  std::vector<MemberInfo> members;
  size_t fieldCount = 0;
  // Stored order: fields sorted by name, then properties sorted by name.
  std::vector<uint32_t> writeOrder;

  std::string ShortName() const;
  // Fields first, then properties of that name.
  const MemberInfo* FindMember(const std::string& memberName) const;
  bool DerivesFrom(const RecordType* other) const;
  // The object seen as `target` (a base or itself), or null when it is not one.
  void* UpcastTo(void* obj, const RecordType* target) const;

  // The stored type of T, from its member table.
  template <typename T>
  static RecordType Make(std::string storedName);

 private:
  void Finish(const std::vector<MemberDecl>& own);
  std::unordered_map<std::string, uint32_t> byName_;
};

namespace detail {
constexpr char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// Punctuation, then digits, then letters (ignoring case).
constexpr int StoredNameRank(char c) {
  if (c >= '0' && c <= '9') return 0x100 + c;
  char l = LowerAscii(c);
  if (l >= 'a' && l <= 'z') return 0x200 + l;
  return static_cast<unsigned char>(c);
}
}  // namespace detail

// The member order of stored records: letters ignoring case, lower case first
// where two names differ only in case, digits before letters. Constant, so
// readers compiled per record know the order too.
constexpr bool StoredNameLess(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int pa = detail::StoredNameRank(a[i]), pb = detail::StoredNameRank(b[i]);
    if (pa != pb) return pa < pb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Same letters: the first case difference decides, lower case first.
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] > b[i];
  }
  return false;
}

template <typename T> const TypeInfo* TypeOf();
template <typename T> const RecordType& RecordOf();
template <typename E> const EnumInfo& EnumOf();

}  // namespace kestrova::records

#include "records/record_type_detail.h"

// The member table of TYPE (its own entries; BASE, or void, continues it),
// for records with no stored form. Use it in the namespace of TYPE, after the
// struct; entries name members through Self. Tables and stored types are
// templates (called with their default argument) so that a unit compiles
// only those it uses, not every record of every header it includes.
#define KESTROVA_MEMBERS(TYPE, BASE, ...)                                           \
  template <typename Lazy = void>                                                   \
  constexpr auto DescribeMembers(const TYPE*, ::kestrova::records::detail::Exact<TYPE>) { \
    using Self [[maybe_unused]] = typename ::kestrova::records::detail::Later<TYPE, Lazy>::Type; \
    return ::kestrova::records::MakeMemberTable<TYPE, BASE>(__VA_ARGS__);             \
  }

// Member table and stored type of TYPE (derived from BASE, or void), stored as
// NAME. Use it in the namespace of TYPE, after the struct.
#define KESTROVA_RECORD(TYPE, BASE, NAME, ...)                                   \
  KESTROVA_MEMBERS(TYPE, BASE, __VA_ARGS__)                                      \
  template <typename Lazy = void>                                                \
  const ::kestrova::records::RecordType& DescribeRecord(                         \
      const TYPE*, ::kestrova::records::detail::Exact<TYPE>) {                   \
    static const ::kestrova::records::RecordType type =                          \
        ::kestrova::records::RecordType::Make<                                   \
            typename ::kestrova::records::detail::Later<TYPE, Lazy>::Type>(NAME); \
    return type;                                                                 \
  }

#define KESTROVA_FIELD(m) ::kestrova::records::MemberEntry(#m, &Self::m)
// A std::vector member stored as an array rather than a list.
#define KESTROVA_ARRAY(m) ::kestrova::records::MemberEntry(#m, &Self::m, ::kestrova::records::MemberKind::Array)
// A member stored as a read/write property: after the fields, in its own sorted group.
#define KESTROVA_PROPERTY(m) \
  ::kestrova::records::MemberEntry(#m, &Self::m, ::kestrova::records::MemberKind::Property)

// Enum table of TYPE stored as NAME (used in errors and when written by name).
#define KESTROVA_ENUM(TYPE, NAME, ...)                                                   \
  inline const ::kestrova::records::EnumInfo& DescribeEnum(                                \
      const TYPE*, ::kestrova::records::detail::Exact<TYPE>) {                              \
    using Self [[maybe_unused]] = TYPE;                                                  \
    static const ::kestrova::records::EnumInfo info{NAME, {__VA_ARGS__}};                   \
    return info;                                                                         \
  }
#define KESTROVA_ENUMERATOR(e) {#e, static_cast<int32_t>(Self::e)}
