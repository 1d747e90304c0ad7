/*
 * Converts typed object graphs and untyped Value trees to and from a tagged binary payload: a type
 * table, a text pool, then one value tree, all inside a versioned container. Writer walks the
 * graph twice, because the tables precede the values: the first walk numbers record types and
 * counts texts, the second writes with those numbers. Reader loads the tables, then decodes by tag
 * and matches stored members to record types by name, through plans cached for the whole read. On
 * both sides the first error is kept and stops the work after it.
 */
#include "data/binary_serializer.h"

#include <libdeflate.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <deque>
#include <string_view>
#include <limits>
#include <utility>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "data/member_reader.h"
#include "engine/command.h"

namespace kestrova::data {

namespace {

using Bytes = std::vector<uint8_t>;

// Assembled byte by byte, so the pointer needs no alignment and the result does not depend on the
// host's byte order. The caller must know that four bytes are there.
uint32_t LoadLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

const RecordRegistry& RegistryOf(const RecordRegistry* r) { return r ? *r : RecordRegistry::Global(); }

// Must give the same text that CountEnumText counted for the value, since WriteText looks the pool
// index up by that text. A value without a name becomes its decimal digits.
std::string EnumText(const TypeInfo* t, const void* s) {
  int32_t v = t->GetInt(s);
  const std::string* name = t->enumInfo->NameOf(v);
  return name ? *name : std::to_string(v);
}

// ---------------------------------------------------------------------------
// Writing.

class Writer {
 public:
  // One Writer serves one Run: the tables, counts and output build up in its members. The options
  // are held by reference and must outlive it.
  Writer(const WriteOptions& options) : options_(options), registry_(RegistryOf(options.registry)) {}

  platform::Result<Bytes> Run(const TypeInfo* type, const void* value) {
    // The pre-pass has to finish before the first byte is written: the type table precedes the
    // values, and the width of a pool index depends on the final size of the pool.
    Visit(type, value);
    if (!error_.empty()) return platform::Result<Bytes>::Fail(error_);
    // A record is tagged with its index in this table, in the same byte that holds the type codes
    // of other values, so 127 types use the tags 0 to 126.
    if (entries_.size() > 127) {
      return platform::Result<Bytes>::Fail(
          fmt::format("BinarySerializer: {} record types, at most 127 fit", entries_.size()));
    }
    NumberPool();

    // An entry is its name, one byte for the member count, then the member names. A type "A" with
    // the member "x" comes out as 01 'A' 01 01 'x'. The count fits a byte because both registering
    // methods refuse more than 255 members.
    PutI32(static_cast<int32_t>(entries_.size()));
    for (const Entry& e : entries_) {
      PutString(e.name);
      out_.push_back(static_cast<uint8_t>(e.members.size()));
      for (const std::string& m : e.members) PutString(m);
    }
    PutI32(static_cast<int32_t>(pool_.size()));
    for (std::string_view text : pool_) PutString(text);
    Write(type, value);
    // The second pass can fail by itself, for instance on a text or collection whose size does not
    // fit an int32, and the partial output is then dropped.
    if (!error_.empty()) return platform::Result<Bytes>::Fail(error_);
    return std::move(out_);
  }

 private:
  struct Entry {
    std::string name;
    std::vector<std::string> members;
  };
  struct TextCount {
    uint32_t count = 0;
    // Negative means the text has no place in the pool and is written inline.
    int64_t poolIndex = -1;
  };
  // Counts the nesting of the pre-pass for as long as it is in scope, so early returns restore the
  // level too. It also ends the walk of a graph that contains itself. The second pass has no such
  // guard, because it runs only after the pre-pass went through the same graph within the limit.
  struct Depth {
    explicit Depth(Writer& w) : w_(w) {
      if (++w_.depth_ > BinarySerializer::kMaxDepth && w_.error_.empty()) {
        w_.error_ = fmt::format("BinarySerializer: graph nested deeper than {} levels",
                                BinarySerializer::kMaxDepth);
      }
    }
    ~Depth() { --w_.depth_; }
    Writer& w_;
  };

  void Fail(std::string message) {
    // Later messages are dropped: they tend to follow from the first.
    if (error_.empty()) error_ = std::move(message);
  }

  // Texts are counted by view: the graph being written outlives the write.
  void CountText(std::string_view text) {
    // Map nodes do not move when the table grows, so order_ can keep pointers to them. The map
    // itself has no useful order, and order_ is what makes the pool come out the same for the same
    // graph.
    auto [it, added] = counts_.try_emplace(text);
    if (added) order_.push_back(&*it);
    ++it->second.count;
  }
  // An enum written by name: its member name, or a number kept for the write.
  void CountEnumText(const TypeInfo* t, const void* s) {
    int32_t v = t->GetInt(s);
    if (const std::string* name = t->enumInfo->NameOf(v)) {
      CountText(*name);
    } else {
      // The digits need an owner, as the counts hold views. A deque does not move its elements
      // when one is added at the end; in a vector, short strings would move and leave the views
      // dangling.
      CountText(numbers_.emplace_back(std::to_string(v)));
    }
  }

  // A text seen once costs less inline than a pool entry plus an index. For the texts a, b, a, c,
  // c the pool is a = 0 and c = 1, while b keeps -1.
  void NumberPool() {
    for (auto* entry : order_) {
      TextCount& c = entry->second;
      if (c.count >= 2) {
        c.poolIndex = static_cast<int64_t>(pool_.size());
        pool_.push_back(entry->first);
      }
    }
  }

  // Finds the type the object really has, which may be derived from the declared one. The declared
  // type itself needs no registry entry; a derived one that is not registered is an error.
  const RecordType* Resolve(const TypeInfo* t, std::type_index dynamicType) {
    const RecordType& declared = t->Record();
    if (declared.type == dynamicType) return &declared;
    const RecordType* r = registry_.Find(dynamicType);
    if (!r) Fail(std::string("BinarySerializer: unsupported type ") + dynamicType.name());
    return r;
  }

  bool Register(const RecordType* r) {
    if (typeIndex_.count(r)) return true;
    if (r->members.size() > 255) {
      Fail(fmt::format("BinarySerializer: {} has {} members, at most 255 fit", r->name, r->members.size()));
      return false;
    }
    // The index given at first sight becomes the tag of the type's records, so entries_ may only
    // grow at its end.
    typeIndex_.emplace(r, static_cast<uint32_t>(entries_.size()));
    Entry e{r->name, {}};
    // Member names are listed in writeOrder, the order in which Write emits the values; the reader
    // pairs names and values by position alone.
    for (uint32_t i : r->writeOrder) e.members.push_back(r->members[i].name);
    entries_.push_back(std::move(e));
    return true;
  }

  // Untyped records are known by type name only, and one table entry has to describe them all. A
  // second instance must therefore have the same names in the same order: after {x, y}, an
  // instance {y, x} is refused.
  bool RegisterValue(const Value::Record& rec) {
    auto it = valueIndex_.find(rec.type);
    if (it != valueIndex_.end()) {
      const Entry& e = entries_[it->second];
      bool same = e.members == rec.names && rec.values.size() == rec.names.size();
      if (!same) Fail("BinarySerializer: instances of " + rec.type + " have different members");
      return same;
    }
    if (rec.names.size() > 255 || rec.values.size() != rec.names.size()) {
      Fail(fmt::format("BinarySerializer: {} has {} members, at most 255 fit", rec.type, rec.names.size()));
      return false;
    }
    valueIndex_.emplace(rec.type, static_cast<uint32_t>(entries_.size()));
    entries_.push_back(Entry{rec.type, rec.names});
    return true;
  }

  // The pre-pass: numbers record types in order of first sight and counts texts.
  void Visit(const TypeInfo* t, const void* s) {
    if (!error_.empty()) return;
    Depth depth(*this);
    switch (t->kind) {
      case TypeKind::Unsupported:
        Fail("BinarySerializer: unsupported type " + t->FullName());
        return;
      case TypeKind::Text:
        // A null text is not counted; Write gives it the Null tag.
        if (auto text = t->GetText(s)) CountText(*text);
        return;
      case TypeKind::Enum:
        if (options_.enumsAsStrings) CountEnumText(t, s);
        return;
      // Stops at the first error, so a failing element does not cost a walk over the rest of a
      // long sequence.
      case TypeKind::Sequence: {
        size_t n = t->Size(s);
        for (size_t i = 0; i < n && error_.empty(); ++i) Visit(t->element, t->At(s, i));
        return;
      }
      case TypeKind::Dictionary:
        t->ForEach(s, [&](const void* k, const void* v) {
          Visit(t->element, k);
          Visit(t->mapped, v);
        });
        return;
      case TypeKind::Record: {
        std::type_index dyn = typeid(void);
        const void* obj = t->GetObject(s, &dyn);
        // A null record adds nothing to the tables, so a type that occurs only as null pointers
        // has no entry.
        if (!obj) return;
        const RecordType* r = Resolve(t, dyn);
        // The type is registered before its members are visited, so an outer type gets a lower
        // number than the types first met inside it.
        if (!r || !Register(r)) return;
        // This walk follows the order of members, not writeOrder. That settles only the numbering
        // of types and pooled texts; the values are written in writeOrder.
        for (const MemberInfo& m : r->members) Visit(m.type, m.Slot(obj));
        return;
      }
      case TypeKind::Dynamic:
        // A dynamic value counts as two levels in the pre-pass, one here and one in VisitValue.
        VisitValue(*t->GetValue(s));
        return;
      default:
        return;
    }
  }

  void VisitValue(const Value& v) {
    if (!error_.empty()) return;
    Depth depth(*this);
    if (const auto* text = std::get_if<std::string>(&v.data)) {
      CountText(*text);
    } else if (const auto* list = std::get_if<Value::List>(&v.data)) {
      for (const Value& e : *list) VisitValue(e);
    } else if (const auto* dict = std::get_if<Value::Dict>(&v.data)) {
      for (size_t i = 0; i < dict->keys.size(); ++i) {
        VisitValue(dict->keys[i]);
        // A missing value is skipped here; WriteValue refuses a dictionary whose keys and values
        // do not pair up.
        if (i < dict->values.size()) VisitValue(dict->values[i]);
      }
    } else if (const auto* rec = std::get_if<Value::Record>(&v.data)) {
      if (!RegisterValue(*rec)) return;
      const RecordType* known = registry_.Find(rec->type);
      // Without a registered type there is no other order to follow, so the members are visited as
      // they are stored.
      if (!known) {
        for (const Value& m : rec->values) VisitValue(m);
        return;
      }
      // A known type is visited in its own walk order, as the typed pre-pass
      // does, so type table and text pool come out as the player writes them.
      std::vector<bool> seen(rec->names.size(), false);
      // For a known type with the members a, b and a record holding b, a, the values are visited
      // as a, b. WriteValue still emits them as b, a, in step with the names in the table.
      for (const MemberInfo& member : known->members) {
        for (size_t i = 0; i < rec->names.size(); ++i) {
          // A stored member already taken is passed over, so a repeated name does not visit one
          // value twice.
          if (seen[i] || rec->names[i] != member.name) continue;
          seen[i] = true;
          VisitValue(rec->values[i]);
          break;
        }
      }
      // Members the known type does not have are visited last; left out, their texts would miss
      // the pool and any record type among them would have no index.
      for (size_t i = 0; i < rec->names.size(); ++i) {
        if (!seen[i]) VisitValue(rec->values[i]);
      }
    }
  }

  void PutI32(int32_t v) {
    // Shifting the unsigned form gives the two's complement bytes, lowest first: -2 is written as
    // FE FF FF FF.
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  void PutF32(float f) {
    uint32_t u;
    // The bit pattern is copied, so negative zero and NaN values come back exactly.
    std::memcpy(&u, &f, 4);
    PutI32(static_cast<int32_t>(u));
  }
  // The length comes first, seven bits per byte, lowest first, with the top bit set while more
  // follow. 300 is AC 02: the low bits 2C with the top bit set, then 300 >> 7 = 2. An empty text
  // is the single byte 00.
  void PutString(std::string_view s) {
    if (s.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
      Fail("BinarySerializer: text too long");
      return;
    }
    uint32_t n = static_cast<uint32_t>(s.size());
    do {
      uint8_t b = n & 0x7F;
      n >>= 7;
      out_.push_back(n ? (b | 0x80) : b);
    } while (n);
    out_.insert(out_.end(), s.begin(), s.end());
  }
  // Counts are signed 32-bit values in the format. When this returns false the caller must stop,
  // as the elements would follow without a count.
  bool PutCount(size_t n) {
    if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
      Fail("BinarySerializer: collection too large");
      return false;
    }
    PutI32(static_cast<int32_t>(n));
    return true;
  }

  void WriteText(std::string_view text) {
    auto it = counts_.find(text);
    if (it != counts_.end() && it->second.poolIndex >= 0) {
      uint32_t index = static_cast<uint32_t>(it->second.poolIndex);
      out_.push_back(static_cast<uint8_t>(TypeCode::PooledString));
      // The width follows from the size of the pool, not from the index, because the reader knows
      // only the size when it picks the width. In a pool of 300 texts, index 5 is written as 05
      // 00.
      if (pool_.size() < 256) {
        out_.push_back(static_cast<uint8_t>(index));
      } else if (pool_.size() < 65536) {
        out_.push_back(static_cast<uint8_t>(index));
        out_.push_back(static_cast<uint8_t>(index >> 8));
      } else {
        PutI32(static_cast<int32_t>(index));
      }
      return;
    }
    // Reached for texts seen once.
    out_.push_back(static_cast<uint8_t>(TypeCode::String));
    PutString(text);
  }

  // Writes the tag, then the content. It has to follow the same graph, with the same options, as
  // Visit did: types and texts are looked up in the tables made then, so the graph must not change
  // between the passes.
  void Write(const TypeInfo* t, const void* s) {
    if (!error_.empty()) return;
    switch (t->kind) {
      case TypeKind::Int32:
      case TypeKind::Bool:
      case TypeKind::Int8:
      case TypeKind::UInt8:
      case TypeKind::Int16:
      case TypeKind::UInt16:
      case TypeKind::Char16:
        // All these kinds share one four-byte form, whatever their own size; the reader stores the
        // number into the member's real type.
        out_.push_back(static_cast<uint8_t>(TypeCode::Int));
        PutI32(t->GetInt(s));
        return;
      case TypeKind::Float:
        out_.push_back(static_cast<uint8_t>(TypeCode::Float));
        PutF32(t->GetFloat(s));
        return;
      case TypeKind::Text:
        if (auto text = t->GetText(s)) {
          WriteText(*text);
        } else {
          out_.push_back(static_cast<uint8_t>(TypeCode::Null));
        }
        return;
      case TypeKind::Enum:
        if (options_.enumsAsStrings) {
          WriteText(EnumText(t, s));
        } else {
          out_.push_back(static_cast<uint8_t>(TypeCode::Int));
          PutI32(t->GetInt(s));
        }
        return;
      case TypeKind::Sequence: {
        // Null and empty are kept apart: a null sequence is the Null tag alone, an empty one is a
        // List tag with the count 0.
        if (t->IsNull(s)) {
          out_.push_back(static_cast<uint8_t>(TypeCode::Null));
          return;
        }
        size_t n = t->Size(s);
        out_.push_back(static_cast<uint8_t>(TypeCode::List));
        if (!PutCount(n)) return;
        for (size_t i = 0; i < n; ++i) Write(t->element, t->At(s, i));
        return;
      }
      case TypeKind::Dictionary: {
        if (t->IsNull(s)) {
          out_.push_back(static_cast<uint8_t>(TypeCode::Null));
          return;
        }
        out_.push_back(static_cast<uint8_t>(TypeCode::Dictionary));
        if (!PutCount(t->Size(s))) return;
        t->ForEach(s, [&](const void* k, const void* v) {
          Write(t->element, k);
          Write(t->mapped, v);
        });
        return;
      }
      case TypeKind::Record: {
        std::type_index dyn = typeid(void);
        const void* obj = t->GetObject(s, &dyn);
        if (!obj) {
          out_.push_back(static_cast<uint8_t>(TypeCode::Null));
          return;
        }
        const RecordType* r = Resolve(t, dyn);
        if (!r) return;
        out_.push_back(static_cast<uint8_t>(typeIndex_.at(r)));
        // The values carry no names, so this order must be the one Register used for the member
        // names.
        for (uint32_t i : r->writeOrder) {
          const MemberInfo& m = r->members[i];
          Write(m.type, m.Slot(obj));
        }
        return;
      }
      case TypeKind::Dynamic:
        WriteValue(*t->GetValue(s));
        return;
      case TypeKind::Null:
        out_.push_back(static_cast<uint8_t>(TypeCode::Null));
        return;
      case TypeKind::Unsupported:
        Fail("BinarySerializer: unsupported type " + t->FullName());
        return;
    }
  }

  // The untyped counterpart of Write, using the same tags, so the bytes do not tell whether a
  // value came from a typed member or from a Value.
  void WriteValue(const Value& v) {
    if (!error_.empty()) return;
    if (const auto* i = std::get_if<int32_t>(&v.data)) {
      out_.push_back(static_cast<uint8_t>(TypeCode::Int));
      PutI32(*i);
    } else if (const auto* f = std::get_if<float>(&v.data)) {
      out_.push_back(static_cast<uint8_t>(TypeCode::Float));
      PutF32(*f);
    } else if (const auto* text = std::get_if<std::string>(&v.data)) {
      WriteText(*text);
    } else if (const auto* list = std::get_if<Value::List>(&v.data)) {
      out_.push_back(static_cast<uint8_t>(TypeCode::List));
      if (!PutCount(list->size())) return;
      for (const Value& e : *list) WriteValue(e);
    } else if (const auto* dict = std::get_if<Value::Dict>(&v.data)) {
      out_.push_back(static_cast<uint8_t>(TypeCode::Dictionary));
      // Checked before the count is written, since the loop below indexes both lists with one
      // counter. The tag already written does no harm, because Run returns the error instead of
      // the bytes.
      if (dict->values.size() != dict->keys.size()) {
        Fail("BinarySerializer: dictionary with unpaired keys");
        return;
      }
      if (!PutCount(dict->keys.size())) return;
      for (size_t i = 0; i < dict->keys.size(); ++i) {
        WriteValue(dict->keys[i]);
        WriteValue(dict->values[i]);
      }
    } else if (const auto* rec = std::get_if<Value::Record>(&v.data)) {
      // RegisterValue has made sure that the instances of one type name share their member list,
      // so the index found by name describes this record's values too.
      out_.push_back(static_cast<uint8_t>(valueIndex_.at(rec->type)));
      for (const Value& m : rec->values) WriteValue(m);
    } else {
      out_.push_back(static_cast<uint8_t>(TypeCode::Null));
    }
  }

  const WriteOptions& options_;
  const RecordRegistry& registry_;
  std::vector<Entry> entries_;
  std::unordered_map<const RecordType*, uint32_t> typeIndex_;
  // Kept apart from typeIndex_: a type name that occurs both as a typed and as an untyped record
  // takes two table entries.
  std::unordered_map<std::string, uint32_t> valueIndex_;
  // The keys are views into the graph or into numbers_, so neither may lose a text before Run
  // returns.
  std::unordered_map<std::string_view, TextCount> counts_;
  std::vector<std::pair<const std::string_view, TextCount>*> order_;  // first sight order
  std::vector<std::string_view> pool_;
  std::deque<std::string> numbers_;  // enum values with no name, written by number
  Bytes out_;
  std::string error_;
  int depth_ = 0;
};

// Lowest byte first, as LoadLE32 reads the header back.
void PutHeaderI32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// ---------------------------------------------------------------------------
// Reading.

// What the values take is estimated as they are made: a payload whose values
// would take more than 7 times its size plus 100 MB (with the payload itself,
// 8 times) is refused before it is built.
static_assert(MemberReader::kMaxDepth == BinarySerializer::kMaxDepth);

// Decodes one payload front to back: ReadTypeTable, ReadStringPool, then one ReadValue or
// ReadUntyped. The tables come first because record tags and pooled texts are indices into them.
// Two kinds of trouble are kept apart: Fail sets failed_ and ends the whole read, while a value of
// the wrong type is reported, left out, and the read goes on behind it.
class Reader final : public MemberReader {
 public:
  // The base class gets the range to read and the limit for the estimated memory: a payload of 10
  // MB may take up to 7 * 10 + 100 = 170 MB. The offsets in messages count from begin_.
  Reader(std::span<const uint8_t> payload, const ReadOptions& options)
      : MemberReader(payload.data(), payload.data() + payload.size(),
                     7 * static_cast<uint64_t>(payload.size()) + (uint64_t{100} << 20)),
        begin_(payload.data()), options_(options), registry_(RegistryOf(options.registry)) {}

  const std::string& failure() const { return failure_; }

  // Passes a message on without stopping the read; without a handler it is dropped.
  void Report(const std::string& text) const {
    if (options_.onError) options_.onError(text);
  }

  // limit < 0: no limit on the type count (the untyped reader).
  bool ReadTypeTable(int32_t limit) {
    int32_t count = I32();
    if (failed_) return false;
    if (count < 0) {
      Fail(fmt::format("negative type count {}", count));
      return false;
    }
    if (limit >= 0 && count > limit) {
      // Told through Report and not Fail, so failed_ stays unset and the caller, which reports a
      // failure once more at the end, does not print this twice.
      Report(fmt::format("unimplemented extended types {} > 127\n", count));
      return false;
    }
    // Each entry takes at least two bytes (an empty name and a member count).
    if (!CheckCount(count, 2)) return false;
    // Charged before the resize, so a count that would take too much is refused before the memory
    // is taken.
    if (!Spend(static_cast<uint64_t>(count) * (sizeof(TypeEntry) + sizeof(EntryCache)))) return false;
    types_.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && !failed_; ++i) {
      TypeEntry& e = types_[static_cast<size_t>(i)];
      e.index = static_cast<uint32_t>(i);
      String(e.name);
      uint8_t members = U8();
      if (!Spend(TextBytes(e.name.size()) + members * sizeof(std::string))) return false;
      e.members.resize(members);
      for (std::string& m : e.members) {
        if (String(m) && !Spend(TextBytes(m.size()))) return false;
      }
    }
    // Sized once, with one cache for each type entry. Nested reads hold references into it while
    // they run, so it must not be resized after this.
    cache_.resize(types_.size());
    return !failed_;
  }

  // Must follow the type table, as the pool lies behind it. Its size settles the width of pooled
  // indices, and Pooled hands out pointers into it, so it stays unchanged for the rest of the
  // read.
  bool ReadStringPool() {
    int32_t count = I32();
    if (failed_) return false;
    if (count < 0) {
      Fail(fmt::format("negative string pool count {}", count));
      return false;
    }
    if (!CheckCount(count, 1)) return false;
    if (!Spend(static_cast<uint64_t>(count) * sizeof(std::string))) return false;
    pool_.resize(static_cast<size_t>(count));
    for (std::string& s : pool_) {
      if (!String(s) || !Spend(TextBytes(s.size()))) return false;
    }
    return true;
  }

  // Tells where a value is going. It selects the wording of a mismatch, keeps integers from
  // turning into floats inside dictionaries, and marks values that are read to be dropped. The
  // name is set for members.
  struct Ctx {
    enum Kind { Root, Member, Array, List, DictKey, DictValue, Drop } kind;
    const std::string* name = nullptr;
  };

  // Reads one value into `slot` of declared type `d` (null: read and drop).
  Got ReadValue(const TypeInfo* d, void* slot, const Ctx& ctx) {
    if (failed_) return Got::Null;
    // The level is taken back on both ways out, so depth_ equals the number of values now open.
    if (++depth_ > BinarySerializer::kMaxDepth) {
      Fail(fmt::format("values nested deeper than {} levels", BinarySerializer::kMaxDepth));
      --depth_;
      return Got::Null;
    }
    Got got = ReadTagged(d, slot, ctx, U8());
    --depth_;
    // A stored null overwrites whatever default the slot was made with. A mismatch does not: the
    // slot keeps what it had.
    if (got == Got::Null && d && ctx.kind != Ctx::Drop && !failed_) d->SetNull(slot);
    return got;
  }

  // Builds a Value without a declared type, under the same depth limit. After a failure the result
  // may be partial, and DeserializeUntyped discards it.
  Value ReadUntyped() {
    if (failed_) return Value();
    if (++depth_ > BinarySerializer::kMaxDepth) {
      Fail(fmt::format("values nested deeper than {} levels", BinarySerializer::kMaxDepth));
      --depth_;
      return Value();
    }
    Value v = UntypedBody(U8());
    --depth_;
    return v;
  }

 private:
  size_t Remaining() const { return static_cast<size_t>(end_ - p_); }
  size_t Offset() const { return static_cast<size_t>(p_ - begin_); }

  bool Need(size_t n) {
    if (failed_) return false;
    // Compared with what remains instead of adding n to the pointer, so a very large n cannot
    // overflow it.
    if (Remaining() < n) {
      Fail(fmt::format("unexpected end of data at offset {}", Offset()));
      return false;
    }
    return true;
  }
  // A count of items that take at least `minBytes` each must fit the rest of the input.
  bool CheckCount(int32_t count, size_t minBytes) {
    // Refuses a count before anything is allocated for it: 1,000 entries of at least 2 bytes do
    // not fit into 1,500 remaining bytes. Callers deal with negative counts themselves.
    if (!failed_ && count <= BinarySerializer::kMaxCount &&
        static_cast<size_t>(count) * minBytes <= Remaining()) [[likely]] {
      return true;
    }
    return CountTooLarge(count);
  }
  [[gnu::noinline]] bool CountTooLarge(int32_t count) {
    // The position is just behind the four-byte count, so 4 less points at the count itself.
    if (!failed_) Fail(fmt::format("count {} at offset {} exceeds the remaining input", count, Offset() - 4));
    return false;
  }

  [[gnu::noinline]] bool Overspent() override {
    if (!failed_) Fail(fmt::format("the data would take more than {} MB (the limit for this file)", limit_ >> 20));
    return false;
  }
  // A slot of a container of t.
  static uint64_t SlotBytes(const TypeInfo* t) {
    // These are estimates for the memory limit, not exact sizes. Records count as a pointer pair
    // here, and their objects are charged when they are made.
    if (!t) return 0;
    switch (t->kind) {
      case TypeKind::Text: return kTextSlotBytes;
      case TypeKind::Record: return 16;
      case TypeKind::Sequence: return 32;
      case TypeKind::Dictionary: return 56;
      case TypeKind::Dynamic: return sizeof(Value);
      default: return 8;
    }
  }

  uint8_t U8() {
    // Returns 0 at the end of the data, which is also a valid value and the tag of the first
    // record type. Callers have to look at failed_ before trusting a 0.
    if (!Need(1)) return 0;
    return *p_++;
  }
  uint16_t U16() {
    if (!Need(2)) return 0;
    uint16_t v = static_cast<uint16_t>(p_[0] | (p_[1] << 8));
    p_ += 2;
    return v;
  }
  int32_t I32() {
    if (!Need(4)) return 0;
    uint32_t v = static_cast<uint32_t>(p_[0]) | (static_cast<uint32_t>(p_[1]) << 8) |
                 (static_cast<uint32_t>(p_[2]) << 16) | (static_cast<uint32_t>(p_[3]) << 24);
    p_ += 4;
    return static_cast<int32_t>(v);
  }
  float F32() {
    uint32_t u = static_cast<uint32_t>(I32());
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  bool String(std::string& out) {
    uint32_t length = 0;
    for (int i = 0;; ++i) {
      if (!Need(1)) return false;
      uint8_t b = *p_++;
      // The fifth byte may carry three more bits, 4 * 7 + 3 = 31 in all. A higher bit or a
      // continuation flag there is refused, which also bounds the loop at five bytes.
      if (i == 4 && (b & 0xF8)) {
        Fail(fmt::format("malformed length prefix at offset {}", Offset() - 5));
        return false;
      }
      length |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) break;
    }
    if (length > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
      Fail(fmt::format("malformed length prefix at offset {}", Offset()));
      return false;
    }
    // The bytes must be there before the text is allocated, so a large length in a short file
    // costs nothing.
    if (!Need(length)) return false;
    out.assign(reinterpret_cast<const char*>(p_), length);
    p_ += length;
    return true;
  }
  const std::string* Pooled() {
    uint32_t index;
    // The width has to match the one WriteText chose for a pool of this size.
    if (pool_.size() < 256) {
      index = U8();
    } else if (pool_.size() < 65536) {
      index = U16();
    } else {
      index = static_cast<uint32_t>(I32());
    }
    if (failed_) return nullptr;
    if (index >= pool_.size()) {
      Fail(fmt::format("string pool index {} out of range at offset {}", index, Offset()));
      return nullptr;
    }
    return &pool_[index];
  }

  // Called after the value's bytes were consumed, so reading can go on with the next value.
  // Dictionary keys and values get no message here, because ReadDictionary reports the entry as a
  // whole and takes the type name from produced_.
  Got Mismatch(std::string produced, const TypeInfo* d, const Ctx& ctx) {
    switch (ctx.kind) {
      case Ctx::Root:
        Report("Invalid cast: " + produced + " to " + d->ShortName());
        break;
      case Ctx::Member:
        Report("Invalid cast: " + produced + " to " + d->ShortName() + " in " + *ctx.name);
        break;
      case Ctx::Array:
        Report("Invalid cast: " + produced + " to " + d->ShortName() + " in array");
        break;
      case Ctx::List:
        Report("Invalid cast: " + produced + " to " + d->ShortName() + " in list");
        break;
      default:
        break;
    }
    produced_ = std::move(produced);
    return Got::Mismatch;
  }

  static bool IntLike(TypeKind k) {
    return k == TypeKind::Int32 || k == TypeKind::Int8 || k == TypeKind::UInt8 || k == TypeKind::Int16 ||
           k == TypeKind::UInt16 || k == TypeKind::Char16 || k == TypeKind::Bool || k == TypeKind::Enum;
  }

  // Converting a float outside the int32 range is undefined, so it is clamped first: 3.9 gives 3,
  // -3.9 gives -3, 1e10 gives 2147483647 and NaN gives 0. The bound is 2^31 because the largest
  // int32 itself has no exact float.
  static int32_t Truncate(float f) {
    if (std::isnan(f)) return 0;
    if (f >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);
  }

  // Reads the content behind a tag the caller has already consumed. The bytes are consumed before
  // the declared type is considered, so a dropped or mismatched value leaves the position right
  // for the next one. A null d means drop.
  Got ReadTagged(const TypeInfo* d, void* slot, const Ctx& ctx, uint8_t tag) {
    if (failed_) return Got::Null;
    // A dynamic slot takes a value of any tag and is filled from the untyped reader.
    if (d && d->kind == TypeKind::Dynamic) {
      Value v = UntypedBody(tag);
      if (failed_) return Got::Null;
      if (v.IsNull()) return Got::Null;
      *d->MutableValue(slot) = std::move(v);
      return Got::Set;
    }
    switch (tag) {
      case static_cast<uint8_t>(TypeCode::Int): {
        int32_t v = I32();
        if (failed_ || !d) return Got::Null;
        if (IntLike(d->kind)) {
          d->SetInt(slot, v);  // booleans: true above 0
          return Got::Set;
        }
        // An integer fits a float member, list element or root, so 3 becomes 3.0. As a dictionary
        // key or value it is a mismatch.
        if (d->kind == TypeKind::Float && ctx.kind != Ctx::DictKey && ctx.kind != Ctx::DictValue) {
          d->SetFloat(slot, static_cast<float>(v));
          return Got::Set;
        }
        return Mismatch("Int32", d, ctx);
      }
      case static_cast<uint8_t>(TypeCode::Float): {
        float f = F32();
        if (failed_ || !d) return Got::Null;
        if (d->kind == TypeKind::Float) {
          d->SetFloat(slot, f);
          return Got::Set;
        }
        // Floats convert to Int32 but not to the narrower integers, booleans or enums; those count
        // as a mismatch.
        if (d->kind == TypeKind::Int32) {
          d->SetInt(slot, Truncate(f));
          return Got::Set;
        }
        return Mismatch("Single", d, ctx);
      }
      case static_cast<uint8_t>(TypeCode::String):
      case static_cast<uint8_t>(TypeCode::PooledString): {
        std::string inline_;
        const std::string* text;
        if (tag == static_cast<uint8_t>(TypeCode::String)) {
          if (!String(inline_)) return Got::Null;
          text = &inline_;
        } else {
          text = Pooled();
          if (!text) return Got::Null;
        }
        if (!d) return Got::Null;
        if (d->kind == TypeKind::Text) {
          if (!Spend(TextBytes(text->size()))) return Got::Null;
          if (d->textSlot == TypeInfo::TextSlot::Record) {
            StoreText(slot, text->data(), text->size());
          } else {
            // An inline text can be moved out; a pooled one has to be copied, as other values may
            // refer to it.
            d->SetText(slot, text == &inline_ ? std::move(inline_) : *text);
          }
          return Got::Set;
        }
        if (d->kind == TypeKind::Enum) {
          auto v = d->enumInfo->Parse(*text);
          if (!v) {
            // An unknown enum name ends the whole read, unlike a value of the wrong type, which is
            // skipped with a report.
            Fail("Requested value '" + *text + "' was not found in " + d->enumInfo->fullName);
            return Got::Null;
          }
          d->SetInt(slot, *v);
          return Got::Set;
        }
        return Mismatch("String", d, ctx);
      }
      case static_cast<uint8_t>(TypeCode::List):
        return ReadList(d, slot);
      case static_cast<uint8_t>(TypeCode::Dictionary):
        return ReadDictionary(d, slot);
      case static_cast<uint8_t>(TypeCode::Reserved):
      case static_cast<uint8_t>(TypeCode::Null):
        return Got::Null;
      default:
        break;
    }
    // What is left after the type codes is an index into the type table.
    if (tag >= types_.size()) {
      Fail(fmt::format("record tag {} at offset {} names no type (the file has {})", tag, Offset() - 1,
                       types_.size()));
      return Got::Null;
    }
    // The record is read completely before it is tested against the declared type, since its
    // members must be consumed either way.
    RecordInstance inst = ReadRecord(tag);
    if (failed_ || !inst || !d) return Got::Null;
    if (d->kind == TypeKind::Record && d->SetRecord(slot, std::move(inst))) return Got::Set;
    return Mismatch(inst.type->ShortName(), d, ctx);
  }

  // The tag is already read. A list that meets a slot which is no sequence is read through and
  // dropped, so the values behind it are still found.
  Got ReadList(const TypeInfo* d, void* slot) {
    int32_t n = I32();
    if (failed_) return Got::Null;
    if (n > 0 && !CheckCount(n, 1)) return Got::Null;
    if (d && d->kind == TypeKind::Sequence) {
      // A negative count in a sequence slot is reported and yields null; the read does not fail.
      if (n < 0) {
        Report("Unable to instantiate array of type " + d->element->FullName());
        return Got::Null;
      }
      if (n > 0 && !Spend(static_cast<uint64_t>(n) * SlotBytes(d->element))) return Got::Null;
      void* c = d->ResetSequence(slot);
      d->Reserve(c, static_cast<size_t>(n));
      Ctx ec{d->isArray ? Ctx::Array : Ctx::List};
      if (d->element->kind == TypeKind::Record && !d->element->InlineRecord()) {
        ReadRecordElements(d, c, n, ec);
      } else {
        // The slot is appended before the element is known, so a null or mismatched element still
        // takes its place: 1, "x", 3 read into a list of integers gives three elements.
        for (int32_t i = 0; i < n && !failed_; ++i) ReadValue(d->element, d->Append(c), ec);
      }
      return Got::Set;
    }
    Report("Array deserialisation failed: " + (d ? d->ShortName() : std::string()) + " is not an array nor list");
    // Consumes the elements to keep the position in step; a negative count runs no turn. The
    // report above is made for dropped lists too, then with an empty type name.
    for (int32_t i = 0; i < n && !failed_; ++i) ReadValue(nullptr, nullptr, Ctx{Ctx::Drop});
    return Got::Null;
  }

  // The elements of a sequence of record pointers: a record tag is read here
  // and its record stored through the upcast its plan keeps; anything else
  // goes through ReadValue, so results and errors are the same.
  void ReadRecordElements(const TypeInfo* d, void* c, int32_t n, const Ctx& ec) {
    const TypeInfo* e = d->element;
    const RecordType& declared = e->Record();
    for (int32_t i = 0; i < n && !failed_; ++i) {
      // The tag is looked at without being consumed, because ReadValue reads it itself. End of
      // data, unknown tags, type codes and a full depth all go that way and get its error
      // handling.
      const uint8_t tag = p_ != end_ ? *p_ : 0;
      if (p_ == end_ || tag >= types_.size() || tag >= static_cast<uint8_t>(TypeCode::Int) ||
          depth_ >= BinarySerializer::kMaxDepth) {
        ReadValue(e, d->Append(c), ec);
        continue;
      }
      EntryCache& entry = cache_[tag];
      // The quick plan leads to a fixed upcast, so it serves just the element type it was measured
      // for. One level is for the record and one more must be left for its members, as the
      // compiled reads do not test the depth before each member.
      if (Plan* quick = entry.quick; quick && quick->upTarget == &declared && depth_ + 1 < BinarySerializer::kMaxDepth) {
        ++p_;
        ++depth_;
        std::shared_ptr<void> object = ReadQuickRecord(entry, *quick);
        --depth_;
        // The element pointer refers to the declared base, which need not start at the object's
        // first byte, so the offset kept in the plan is added.
        void* as = object ? static_cast<char*>(object.get()) + quick->upOffset : nullptr;
        d->AppendRecord(c, std::move(object), as);  // null when the read failed
        continue;
      }
      // Appended before the record is read, so that a dropped or unfitting record leaves a null
      // element and the later ones keep their positions.
      void* slot = d->Append(c);
      ++p_;
      // Stands in for the level ReadValue would have counted.
      ++depth_;
      Plan* plan = nullptr;
      RecordInstance inst = ReadRecord(tag, &plan);
      --depth_;
      if (failed_ || !inst) continue;  // the slot stays null
      void* as = nullptr;
      if (plan && plan->fixed && plan->type == inst.type) {
        // With a fixed layout the upcast moves the pointer by the same distance for all objects of
        // the type, so it is done once and kept. A list of another declared type meets a different
        // upTarget and measures again.
        if (plan->upTarget != &declared) {
          void* up = inst.type->UpcastTo(inst.object.get(), &declared);
          plan->upTarget = &declared;
          // A null upcast means the record does not derive from the declared type. That answer is
          // kept too, so later records go straight to the mismatch.
          plan->upFits = up != nullptr;
          plan->upOffset = up ? static_cast<char*>(up) - static_cast<char*>(inst.object.get()) : 0;
        }
        if (plan->upFits) as = static_cast<char*>(inst.object.get()) + plan->upOffset;
      } else {
        as = inst.type->UpcastTo(inst.object.get(), &declared);
      }
      if (!as) {
        Mismatch(inst.type->ShortName(), e, ec);
        continue;
      }
      // The entry's next records can be read the quick way.
      if (plan && plan->compiled && plan->makeAndRead && plan->upFits && plan->upTarget == &declared &&
          inst.type == entry.type && entry.type->makeIn) {
        // The pointer stays good because plans is a deque that only grows at its end.
        entry.quick = plan;
      }
      e->StoreRecord(slot, std::move(inst.object), as);
    }
  }


  // The tag is already read. An entry takes at least two bytes, one tag for the key and one for
  // the value, which is what the count is checked against.
  Got ReadDictionary(const TypeInfo* d, void* slot) {
    int32_t n = I32();
    if (failed_) return Got::Null;
    if (n > 0 && !CheckCount(n, 2)) return Got::Null;
    if (d && d->kind == TypeKind::Dictionary) {
      // A tree or hash node per entry, with its key and value.
      if (n > 0 && !Spend(static_cast<uint64_t>(n) * (kEntryNodeBytes + SlotBytes(d->element) + SlotBytes(d->mapped)))) {
        return Got::Null;
      }
      void* c = d->ResetDictionary(slot);
      if (n > 0) d->Reserve(c, static_cast<size_t>(n));
      // QuickText does not count a level, so it is tried only when ReadValue would have found room
      // for one more.
      const bool roomy = depth_ < BinarySerializer::kMaxDepth;
      const bool quickKey = roomy && d->element->kind == TypeKind::Text;
      const bool quickValue = roomy && d->mapped->kind == TypeKind::Text;
      for (int32_t i = 0; i < n && !failed_; ++i) {
        void* key = nullptr;
        void* value = nullptr;
        void* entry = d->BeginEntry(c, &key, &value);
        Got k, v;
        // When QuickText declines it has consumed nothing, so ReadValue starts at the same tag.
        if (!quickKey || !QuickText(d->element, key, k)) k = ReadValue(d->element, key, Ctx{Ctx::DictKey});
        if (!quickValue || !QuickText(d->mapped, value, v)) v = ReadValue(d->mapped, value, Ctx{Ctx::DictValue});
        if (failed_) {
          // The entry is open at this point and has to be ended even though the read has failed.
          d->EndEntry(c, entry, false);
          break;
        }
        // Asks for the entry to be kept when the key was set and the value did not mismatch. A
        // null value is accepted, a null key is not.
        if (!d->EndEntry(c, entry, k == Got::Set && v != Got::Mismatch)) {
          std::string produced = v == Got::Mismatch ? produced_ : v == Got::Null ? "" : d->mapped->ShortName();
          Report("Invalid cast: " + produced + " to " + d->mapped->ShortName() + " in dictionary");
        }
      }
      return Got::Set;
    }
    Report("Dictionary deserialisation failed: " + (d ? d->ShortName() : std::string()) + " is not a dictionary");
    // Both halves of each entry are dropped; the 64-bit product cannot overflow, and a negative
    // count runs no turn.
    for (int64_t i = 0; i < 2 * static_cast<int64_t>(n) && !failed_; ++i) ReadValue(nullptr, nullptr, Ctx{Ctx::Drop});
    return Got::Null;
  }

  // How one stored member is read into records of one type. Plain numbers and
  // texts have a short path that falls back to ReadValue for anything unusual
  // (another tag, short data, a bad length or index), so errors stay the same.
  struct Step {
    // Float and Int32 are written straight into the slot. IntLike covers the narrower integers,
    // booleans and enums, which need SetInt to convert. None leaves the member to ReadValue.
    enum class Fast : uint8_t { None, Float, Int32, IntLike, Text };
    const MemberInfo* member = nullptr;  // null: the stored member is dropped
    ptrdiff_t offset = 0;                // object to slot, when the plan's layout is fixed
    Fast fast = Fast::None;
    uint64_t freshBit = 0;               // bit k: this is EntryCache::fresh[k] of a deferred plan
  };
  // An entry's stored members matched to the members of one record type.
  struct Plan {
    const RecordType* type = nullptr;
    // When set, the offsets measured on one object hold for all objects of the type.
    bool fixed = false;
    // One step for each stored member, in stored order.
    std::vector<Step> steps;
    // The object seen as upTarget is upOffset bytes on (when upFits); kept for fixed layouts.
    const RecordType* upTarget = nullptr;
    ptrdiff_t upOffset = 0;
    bool upFits = false;
    // Set when the stored members are the type's own, in its stored order,
    // and the type was added with its compiled reads.
    CompiledMemberReads compiled = nullptr;
    CompiledRecordReads makeAndRead = nullptr;  // with compiled: a record made and read in one step
    uint64_t freshBits = 0;  // every step's freshBit
    uint64_t cost = 0;       // what a record of the type is estimated to take
  };

  struct EntryCache {
    // Tells a type not looked up yet from one that was looked up and is not registered; both have
    // a null type.
    bool looked = false;
    const RecordType* type = nullptr;
    // Records of `type` are made without fresh ids when every id its
    // constructor makes lands in a text member listed in `fresh`; the read
    // then gives a fresh id to each of those the stored data left alone.
    bool probed = false;
    bool deferIds = false;
    // The position in this list is the bit number used in freshMask and freshBit.
    std::vector<const MemberInfo*> fresh;
    uint64_t freshMask = 0;  // a bit for each of fresh
    // One plan per type the entry's records are made as (a type factory may
    // make several); a deque, so a nested read adding one keeps the others in place.
    std::deque<Plan> plans;
    Plan* lastPlan = nullptr;  // the plan the entry's last record was read by
    // Set once a record of `type` was read with compiled reads into a list:
    // the plan the entry's records are then read by without ReadRecord.
    Plan* quick = nullptr;
    // For records read without types: whether a member name repeats (the first repeat).
    bool namesChecked = false;
    const std::string* repeatedName = nullptr;
  };

  static Step::Fast FastOf(const TypeInfo* t) {
    switch (t->kind) {
      case TypeKind::Float:
        return Step::Fast::Float;
      case TypeKind::Int32:
        return Step::Fast::Int32;
      case TypeKind::Text:
        return Step::Fast::Text;
      default:
        return IntLike(t->kind) ? Step::Fast::IntLike : Step::Fast::None;
    }
  }

  // Matches names once for a type entry and record type; later records reuse the plan. A stored
  // member the type lacks gets a null step and is dropped. A member of the type that is not stored
  // has no step and keeps its default.
  Plan& PlanFor(EntryCache& c, const TypeEntry& e, const RecordType* t, void* obj) {
    // Records of one entry mostly share a type, so the last plan is tried before the search.
    if (c.lastPlan && c.lastPlan->type == t) return *c.lastPlan;
    for (Plan& p : c.plans) {
      if (p.type == t) return *(c.lastPlan = &p);
    }
    Plan& p = c.plans.emplace_back();
    c.lastPlan = &p;
    p.type = t;
    p.fixed = t->fixedLayout;
    p.cost = RecordCost(*t);
    // The fresh members belong to the entry's registered type, so a record a factory made as
    // another type has no fresh bits.
    const bool deferred = c.deferIds && t == c.type;
    p.steps.resize(e.members.size());
    for (size_t j = 0; j < e.members.size(); ++j) {
      Step& s = p.steps[j];
      s.member = t->FindMember(e.members[j]);
      if (!s.member) continue;
      // Measured on the object at hand, which must therefore be fully made.
      if (p.fixed) s.offset = static_cast<char*>(s.member->Slot(obj)) - static_cast<char*>(obj);
      s.fast = FastOf(s.member->type);
      for (size_t k = 0; deferred && k < c.fresh.size(); ++k) {
        // The third fresh member, fresh[2], gets the bit 4.
        if (c.fresh[k] == s.member) s.freshBit = uint64_t{1} << k;
      }
      p.freshBits |= s.freshBit;
    }
    if (CompiledMemberReads compiled = registry_.CompiledReadsOf(t); compiled && t->makeIn &&
        e.members.size() == t->writeOrder.size()) {
      bool own = true;
      // Compiled reads go through the members in the type's own stored order without looking at
      // names. One missing, extra or moved member rules them out, and the steps are used instead.
      for (size_t j = 0; own && j < e.members.size(); ++j) own = p.steps[j].member == &t->members[t->writeOrder[j]];
      if (own) {
        p.compiled = compiled;
        p.makeAndRead = registry_.CompiledRecordReadsOf(t);
      }
    }
    return p;
  }

 public:
  // The general read of one member for the compiled reads (which pass the plan).
  Got ReadMemberAt(const void* read, size_t position, void* obj) override {
    // The pointer is the plan that was passed in when the compiled reads were started.
    const Plan& plan = *static_cast<const Plan*>(read);
    const Step& s = plan.steps[position];
    // Both flags can be fixed at true, because compiled reads are used just for arena objects and
    // when the depth leaves room for the members.
    const Got got = ReadStep(plan, s, obj, true, true);
    // ReadRecord and ReadQuickRecord take the planned ids as set and subtract the mismatched ones,
    // so a mismatch has to be noted here.
    if (got == Got::Mismatch) mismatchedIds_ |= s.freshBit;
    return got;
  }

 private:

  // Sets a std::string or std::optional<std::string> slot. A nullable text is
  // made afresh: cheaper than assigning over the short default a record is made with.
  template <typename... A>
  [[gnu::always_inline]] static void SetTextIn(const TypeInfo* t, void* slot, A&&... text) {
    if (t->textSlot == TypeInfo::TextSlot::Nullable) {
      static_cast<std::optional<std::string>*>(slot)->emplace(std::forward<A>(text)...);
    } else if (t->textSlot == TypeInfo::TextSlot::String) {
      static_cast<std::string*>(slot)->assign(std::forward<A>(text)...);
    } else {
      t->MutableText(slot)->assign(std::forward<A>(text)...);
    }
  }

  // A plain or pooled text, or a null one for a nullable slot, read into text
  // slot `slot` of type t as ReadValue would; false (nothing read) for
  // anything else. The caller checks the depth leaves room for one more value.
  // borrow: the slot is a direct member of a record made in the arena.
  [[gnu::always_inline]] bool QuickText(const TypeInfo* t, void* slot, Got& got, bool borrow = false) {
    // False means that nothing was consumed. True with Null can also mean that the memory limit
    // was passed; failed_ is then set and the caller must not read the value again.
    if (p_ == end_) return false;
    const uint8_t tag = *p_;
    if (tag == static_cast<uint8_t>(TypeCode::String)) {
      // Works on a copy of the position. p_ moves once the text is stored, so a bad length leaves
      // the tag in place for ReadValue to report.
      const uint8_t* q = p_ + 1;
      uint32_t length;
      if (!PeekLength(q, length)) return false;
      got = Got::Null;
      // A short text costs nothing to spend (and an unfailed read is within its limit).
      if (const uint64_t cost = TextBytes(length); cost && !Spend(cost)) return true;
      if (t->textSlot == TypeInfo::TextSlot::Record) {
        StorePayloadText(slot, reinterpret_cast<const char*>(q), static_cast<size_t>(length), borrow);
      } else {
        SetTextIn(t, slot, reinterpret_cast<const char*>(q), static_cast<size_t>(length));
      }
      p_ = q + length;
      got = Got::Set;
      return true;
    }
    if (tag == static_cast<uint8_t>(TypeCode::PooledString)) {
      const size_t width = pool_.size() < 256 ? 1 : pool_.size() < 65536 ? 2 : 4;
      // The tag and the index need width + 1 bytes; with a one-byte index and one byte left, only
      // the tag is there.
      if (Remaining() <= width) return false;
      uint32_t index = width == 1   ? p_[1]
                       : width == 2 ? static_cast<uint32_t>(p_[1] | (p_[2] << 8))
                                    : LoadLE32(p_ + 1);
      // Left to ReadValue, which reports the index with its offset.
      if (index >= pool_.size()) return false;
      got = Got::Null;
      if (const uint64_t cost = TextBytes(pool_[index].size()); cost && !Spend(cost)) return true;
      if (t->textSlot == TypeInfo::TextSlot::Record) {
        StorePooled(slot, index, borrow);
      } else {
        SetTextIn(t, slot, pool_[index]);
      }
      p_ += 1 + width;
      got = Got::Set;
      return true;
    }
    // Other text slots have no null form to reset here, so they fall through and the caller
    // applies SetNull.
    if (tag == static_cast<uint8_t>(TypeCode::Null) && t->textSlot == TypeInfo::TextSlot::Nullable) {
      ++p_;
      static_cast<std::optional<std::string>*>(slot)->reset();
      got = Got::Null;
      return true;
    }
    if (tag == static_cast<uint8_t>(TypeCode::Null) && t->textSlot == TypeInfo::TextSlot::Record) {
      ++p_;
      static_cast<records::RecordText*>(slot)->reset();
      got = Got::Null;
      return true;
    }
    return false;
  }

  // shortPath: the depth leaves room for one more value (the same for every member of a record).
  // inArena: obj was made in the read's arena.
  Got ReadStep(const Plan& plan, const Step& s, void* obj, bool shortPath, bool inArena) {
    const MemberInfo* m = s.member;
    // A fixed layout saves the call to Slot for each member.
    void* slot = plan.fixed ? static_cast<char*>(obj) + s.offset : m->Slot(obj);
    if (s.fast != Step::Fast::None && shortPath && p_ != end_) {
      const uint8_t tag = *p_;
      const size_t left = Remaining();
      switch (s.fast) {
        case Step::Fast::Float:
          // Five bytes are the tag and the four-byte number. With fewer left, ReadValue takes over
          // and reports the end of the data.
          if (tag == static_cast<uint8_t>(TypeCode::Float) && left >= 5) {
            std::memcpy(slot, p_ + 1, 4);
            p_ += 5;
            return Got::Set;
          }
          // Members accept integers for floats here just as ReadTagged does.
          if (tag == static_cast<uint8_t>(TypeCode::Int) && left >= 5) {
            *static_cast<float*>(slot) = static_cast<float>(static_cast<int32_t>(LoadLE32(p_ + 1)));
            p_ += 5;
            return Got::Set;
          }
          break;
        case Step::Fast::Int32:
        case Step::Fast::IntLike:
          if (tag == static_cast<uint8_t>(TypeCode::Int) && left >= 5) {
            int32_t v = static_cast<int32_t>(LoadLE32(p_ + 1));
            p_ += 5;
            if (s.fast == Step::Fast::Int32) {
              *static_cast<int32_t*>(slot) = v;
            } else {
              // Goes through the type because the slot is not four bytes wide for all these kinds,
              // and booleans are true only above 0.
              m->type->SetInt(slot, v);
            }
            return Got::Set;
          }
          break;
        case Step::Fast::Text: {
          Got got;
          if (QuickText(m->type, slot, got, inArena)) return got;
          break;
        }
        case Step::Fast::None:
          break;
      }
      // Same result as ReadValue gives for a stored null, without opening a level.
      if (tag == static_cast<uint8_t>(TypeCode::Null)) {
        ++p_;
        m->type->SetNull(slot);
        return Got::Null;
      }
    }
    // Nothing was consumed on the way here, so the value is read from its tag with the full
    // checks.
    return ReadValue(m->type, slot, Ctx{Ctx::Member, &m->name});
  }

  // The object with its control block: about a slot per member.
  static uint64_t RecordCost(const RecordType& t) { return 32 + 32 * static_cast<uint64_t>(t.members.size()); }

  // Makes one record of the entry's type with ids deferred and sees where they went.
  void ProbeIds(EntryCache& c) {
    // Set first, so one read probes a type once, whatever the outcome.
    c.probed = true;
    std::shared_ptr<void> probe;
    int calls = 0;
    {
      // Scoped to the construction: identifiers made later are real ones again. While it lives,
      // the constructor's ids come out as the mark and are counted.
      player::Command::DeferIds defer;
      probe = c.type->make();
      calls = defer.calls;
    }
    if (!probe || calls == 0) return;
    const std::string_view mark = player::Command::DeferIds::kDeferredId;
    std::vector<const MemberInfo*> fresh;
    for (const MemberInfo& m : c.type->members) {
      if (m.type->kind != TypeKind::Text) continue;
      const std::optional<std::string_view> text = m.type->GetText(m.Slot(probe.get()));
      if (!text) continue;
      if (*text == mark) {
        // The member holds exactly the mark, so a fresh id can be put there afterwards.
        fresh.push_back(&m);
      } else if (text->find(mark) != std::string_view::npos) {
        // The mark is part of a longer text that could not be rebuilt later, so ids are not
        // deferred for this type.
        return;
      }
    }
    // Deferral is given up when an id went somewhere the loop did not find it, for example into a
    // nested object: two calls with one marked member leave one id unaccounted for. The mask has
    // room for 64.
    if (static_cast<size_t>(calls) != fresh.size() || fresh.size() > 64) return;
    // Three fresh members give the mask 111 in binary. A shift by 64 would be undefined, so the
    // full mask is written out.
    c.freshMask = fresh.size() == 64 ? ~uint64_t{0} : (uint64_t{1} << fresh.size()) - 1;
    c.fresh = std::move(fresh);
    c.deferIds = true;
  }

  // The records of one read share an arena: most are small and die together.
  std::shared_ptr<void> Make(const RecordType& t) {
    // Types without an arena constructor get an object of their own.
    if (!t.makeIn) return t.make();
    return t.makeIn(Arena());
  }

  // A record of the entry's own type with compiled reads, as ReadRecord reads
  // it; null when the read fails.
  std::shared_ptr<void> ReadQuickRecord(EntryCache& c, const Plan& plan) {
    // Records nest, and the bits are numbered per type. The outer record's bits are put aside here
    // and restored below, so a nested record cannot mark members of its parent.
    const uint64_t outer = std::exchange(mismatchedIds_, 0);
    // One object returned on every path: made in the caller's slot, not moved there.
    std::shared_ptr<void> object = plan.makeAndRead(*this, &plan, c.deferIds, plan.cost);
    // Compiled reads go through all the planned members, so all their ids count as set except
    // those that mismatched.
    const uint64_t idsSet = plan.freshBits & ~mismatchedIds_;
    mismatchedIds_ = outer;
    if (failed_) {
      // A half-read object is not handed out.
      object.reset();
    } else if (c.deferIds && (idsSet & c.freshMask) != c.freshMask) {
      GiveFreshIds(c, idsSet, object.get());
    }
    return object;
  }
  // Fresh ids for the deferred ones the stored data left alone.
  static void GiveFreshIds(const EntryCache& c, uint64_t idsSet, void* obj) {
    // With two fresh members and idsSet 01, fresh[1] gets a new id and fresh[0] keeps what was
    // stored.
    for (size_t k = 0; k < c.fresh.size(); ++k) {
      if (!(idsSet & (uint64_t{1} << k))) c.fresh[k]->type->SetText(c.fresh[k]->Slot(obj), player::Command::NewId());
    }
  }

  // planOut: where the plan the record was read by is told (none when it was dropped).
  RecordInstance ReadRecord(uint32_t index, Plan** planOut = nullptr) {
    // Makes the object, matches the stored members to its type and fills them in. The result is
    // empty when the type is unknown or the limit is passed; after a failure within the members it
    // may be partly filled, so callers test failed_.
    const TypeEntry& e = types_[index];
    EntryCache& c = cache_[index];
    if (!c.looked) {
      c.looked = true;
      c.type = registry_.Find(e.name);
    }
    RecordInstance inst;
    bool inArena = false;
    // A registered type goes before the factory, which is asked only for names the registry does
    // not know.
    if (c.type) {
      if (c.type->make) {
        // Tells the text reads whether the object is in the arena, since that decides if a text
        // may be borrowed.
        inArena = c.type->makeIn != nullptr;
        if (!c.probed) ProbeIds(c);
        if (c.deferIds) {
          // Lives just for this construction, so ids made while the members are read are not
          // deferred.
          player::Command::DeferIds defer;
          inst = RecordInstance{Make(*c.type), c.type};
        } else {
          inst = RecordInstance{Make(*c.type), c.type};
        }
      } else {
        Report("type not found: " + e.name);
      }
    } else if (options_.typeFactory) {
      inst = options_.typeFactory(e.name);
      // An object without a type cannot be matched to members, so it counts as none.
      if (!inst.type) inst.object.reset();
    } else {
      Report("type not found: " + e.name);
    }
    if (!inst) {
      // No object to fill, but the member values must still be consumed or the next value would
      // start at the wrong byte.
      for (size_t j = 0; j < e.members.size() && !failed_; ++j) ReadValue(nullptr, nullptr, Ctx{Ctx::Drop});
      return {};
    }
    // A type with 5 members is charged 32 + 5 * 32 = 192 bytes.
    if (!Spend(RecordCost(*inst.type))) return {};
    void* obj = inst.object.get();
    Plan& plan = PlanFor(c, e, inst.type, obj);
    if (planOut) *planOut = &plan;
    const bool deferred = c.deferIds && inst.type == c.type;
    // Worked out once, as all the members are read at this same level.
    const bool shortPath = depth_ < BinarySerializer::kMaxDepth;
    uint64_t idsSet = 0;  // bit k: fresh[k] was set (or nulled) by the stored data
    // Besides the plan, the compiled reads need room for the members' level and an arena object of
    // the entry's own type. Otherwise the steps are run one by one, with the same result.
    if (plan.compiled && shortPath && inArena && inst.type == c.type) {
      const uint64_t outer = std::exchange(mismatchedIds_, 0);
      plan.compiled(*this, &plan, obj);
      idsSet = plan.freshBits & ~mismatchedIds_;
      mismatchedIds_ = outer;
    } else {
      for (const Step& s : plan.steps) {
        if (failed_) break;
        if (s.member) {
          Got got = ReadStep(plan, s, obj, shortPath, inArena);
          // A stored null counts as set, because the data said so and no fresh id may replace it.
          // A mismatch left the deferred mark in place, so its bit stays clear.
          if (got != Got::Mismatch) idsSet |= s.freshBit;
        } else {
          ReadValue(nullptr, nullptr, Ctx{Ctx::Drop});
        }
      }
    }
    // Without this step a record could leave here with the mark in place of an id.
    if (deferred && (idsSet & c.freshMask) != c.freshMask && !failed_) GiveFreshIds(c, idsSet, obj);
    return inst;
  }
  // A key's identity for dictionaries read without types, when it has a simple one.
  static std::optional<std::string> KeyPrint(const Value& v) {
    // The leading letter keeps the kinds apart: the integer 1 gives "i1", the text "1" gives "s1".
    // Lists, dictionaries and records give nothing and are compared as whole values.
    if (const auto* i = std::get_if<int32_t>(&v.data)) return "i" + std::to_string(*i);
    if (const auto* s = std::get_if<std::string>(&v.data)) return "s" + *s;
    if (const auto* f = std::get_if<float>(&v.data)) {
      uint32_t u;
      std::memcpy(&u, f, 4);
      // Uses the bits, so 0.0 and -0.0 are different keys here, "f0" and "f2147483648", while a
      // NaN repeats itself.
      return "f" + std::to_string(u);
    }
    return std::nullopt;
  }

  // Values that compare equal hash alike.
  static size_t KeyHash(const Value& v) {
    auto mix = [](size_t h, size_t x) { return h ^ (x + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); };
    // Starts from the kind of value, so an empty list and an empty dictionary begin differently.
    size_t h = v.data.index();
    if (const auto* i = std::get_if<int32_t>(&v.data)) return mix(h, static_cast<size_t>(*i));
    if (const auto* s = std::get_if<std::string>(&v.data)) return mix(h, std::hash<std::string>{}(*s));
    if (const auto* f = std::get_if<float>(&v.data)) {
      // Inside composite keys floats are compared by value, so both zeros must hash alike.
      const float x = *f == 0.0f ? 0.0f : *f;  // -0 equals 0
      uint32_t u;
      std::memcpy(&u, &x, 4);
      return mix(h, u);
    }
    if (const auto* l = std::get_if<Value::List>(&v.data)) {
      for (const Value& e : *l) h = mix(h, KeyHash(e));
      return mix(h, l->size());
    }
    if (const auto* d = std::get_if<Value::Dict>(&v.data)) {
      for (size_t j = 0; j < d->keys.size(); ++j) h = mix(mix(h, KeyHash(d->keys[j])), KeyHash(d->values[j]));
      return mix(h, d->keys.size());
    }
    if (const auto* r = std::get_if<Value::Record>(&v.data)) {
      // Member names are left out of the hash. Records that differ only there meet in one bucket
      // and are told apart by the comparison.
      h = mix(h, std::hash<std::string>{}(r->type));
      for (const Value& e : r->values) h = mix(h, KeyHash(e));
      return h;
    }
    return h;
  }

  // The untyped twin of ReadTagged: the tag is consumed, and the content becomes a Value that owns
  // its texts.
  Value UntypedBody(uint8_t tag) {
    if (failed_) return Value();
    switch (tag) {
      case static_cast<uint8_t>(TypeCode::Int):
        return Value(I32());
      case static_cast<uint8_t>(TypeCode::Float):
        return Value(F32());
      case static_cast<uint8_t>(TypeCode::String): {
        std::string s;
        String(s);
        if (!Spend(TextBytes(s.size()))) return Value();
        return Value(std::move(s));
      }
      case static_cast<uint8_t>(TypeCode::PooledString): {
        const std::string* s = Pooled();
        if (!s || !Spend(TextBytes(s->size()))) return Value();
        return Value(*s);
      }
      case static_cast<uint8_t>(TypeCode::List): {
        int32_t n = I32();
        if (failed_) return Value();
        // A negative count passes and gives an empty list.
        if (n > 0 && !CheckCount(n, 1)) return Value();
        if (n > 0 && !Spend(static_cast<uint64_t>(n) * sizeof(Value))) return Value();
        Value::List list;
        if (n > 0) list.reserve(static_cast<size_t>(n));
        for (int32_t i = 0; i < n && !failed_; ++i) list.push_back(ReadUntyped());
        return Value(std::move(list));
      }
      case static_cast<uint8_t>(TypeCode::Dictionary): {
        int32_t n = I32();
        if (failed_) return Value();
        if (n > 0 && !CheckCount(n, 2)) return Value();
        // Key, value and the node that finds a repeated key.
        if (n > 0 && !Spend(static_cast<uint64_t>(n) * (2 * sizeof(Value) + 64))) return Value();
        Value::Dict dict;
        if (n > 0) {
          dict.keys.reserve(static_cast<size_t>(n));
          dict.values.reserve(static_cast<size_t>(n));
        }
        // Both maps lead to a position in dict.keys: seen by the print of a simple key, composite
        // by the hash of any other.
        std::unordered_map<std::string, size_t> seen;
        std::unordered_multimap<size_t, size_t> composite;
        for (int32_t i = 0; i < n && !failed_; ++i) {
          Value k = ReadUntyped();
          Value v = ReadUntyped();
          if (failed_) break;
          if (k.IsNull()) {
            // A null key ends an untyped read, whereas a typed dictionary reports the entry and
            // goes on.
            Fail(fmt::format("null dictionary key before offset {}", Offset()));
            break;
          }
          std::optional<std::string> print = KeyPrint(k);
          // The position behind the last key stands for a new key; anything lower is the place of
          // an equal one.
          size_t at = dict.keys.size();
          if (print) {
            // The insert does nothing for a known key and returns its position. For the keys a, b,
            // a the third gets position 0, so its value replaces the first and the order stays a,
            // b.
            auto [it, added] = seen.emplace(*print, dict.keys.size());
            at = it->second;
          } else {
            // Keys of lists, maps and records: compared only where their hashes meet.
            auto [first, last] = composite.equal_range(KeyHash(k));
            for (auto it = first; it != last; ++it) {
              if (dict.keys[it->second] == k) at = it->second;
            }
            if (at == dict.keys.size()) composite.emplace(KeyHash(k), at);
          }
          if (at < dict.keys.size()) {
            dict.values[at] = std::move(v);  // a repeated key keeps the last value
          } else {
            dict.keys.push_back(std::move(k));
            dict.values.push_back(std::move(v));
          }
        }
        return Value(std::move(dict));
      }
      case static_cast<uint8_t>(TypeCode::Reserved):
      case static_cast<uint8_t>(TypeCode::Null):
        return Value();
      default:
        break;
    }
    if (tag >= types_.size()) {
      Fail(fmt::format("record tag {} at offset {} names no type (the file has {})", tag, Offset() - 1,
                       types_.size()));
      return Value();
    }
    const TypeEntry& e = types_[tag];
    // The names are copied into every record.
    uint64_t cost = 80 + e.members.size() * (sizeof(Value) + 32);
    for (const std::string& name : e.members) cost += TextBytes(name.size());
    if (!Spend(cost)) return Value();
    // A name that repeats is found once per type, not once per record.
    EntryCache& c = cache_[tag];
    if (!c.namesChecked) {
      c.namesChecked = true;
      std::unordered_set<std::string_view> names;
      for (const std::string& name : e.members) {
        // The name "$type" is refused like a repeated one.
        if (name == "$type" || !names.insert(name).second) {
          c.repeatedName = &name;
          break;
        }
      }
    }
    Value::Record rec{e.name, {}, {}};
    rec.names.reserve(e.members.size());
    rec.values.reserve(e.members.size());
    for (const std::string& name : e.members) {
      if (failed_) break;
      // Compares addresses, not texts: the first of two equal names is read normally and the
      // second fails. A type with such names does no harm until one of its records is read.
      if (&name == c.repeatedName) {
        Fail("member name " + name + " repeats a key in " + e.name);
        break;
      }
      rec.names.push_back(name);
      rec.values.push_back(ReadUntyped());
    }
    return Value(std::move(rec));
  }

  const uint8_t* begin_;
  const ReadOptions& options_;
  const RecordRegistry& registry_;
  // types_ and cache_ run in parallel; a record tag indexes both.
  std::vector<TypeEntry> types_;
  std::vector<EntryCache> cache_;
  // Type name of the last mismatched value, kept for the message ReadDictionary builds.
  std::string produced_;
  // Fresh-id bits of the members the record being read with compiled reads
  // got a mismatch for.
  uint64_t mismatchedIds_ = 0;
};

void Report(const ReadOptions& options, const std::string& text) {
  if (options.onError) options.onError(text);
}

// What inflating needs, kept per thread for the next read: the decompressor
// and the payload buffer (unless it grew past kKeptBytes, or the records read
// kept it for their texts). A read takes them out while it runs, so a nested
// read makes its own. Reusing them also spares the allocator a large free
// after a read that kept nothing.
class InflateScratch {
 public:
  static constexpr size_t kKeptBytes = size_t{8} << 20;

  // Moving does not clear the plain size field, so the thread's copy is reset outright. A nested
  // read then finds no buffer and makes its own.
  InflateScratch() : kept_(std::move(Kept())) { Kept() = Parts{}; }
  ~InflateScratch() {
    if (kept_.size > kKeptBytes) {
      kept_.buffer.reset();
      kept_.size = 0;
    }
    // When reads were nested, the outer one ends last, and its parts replace and free those the
    // inner one put back.
    Kept() = std::move(kept_);
  }
  InflateScratch(const InflateScratch&) = delete;
  InflateScratch& operator=(const InflateScratch&) = delete;

  libdeflate_decompressor* Decompressor() {
    // May be null when the allocation fails; the caller tests it.
    if (!kept_.decompressor) kept_.decompressor.reset(libdeflate_alloc_decompressor());
    return kept_.decompressor.get();
  }
  // Room for n bytes, left uninitialised: the inflater writes all it reports.
  uint8_t* Buffer(size_t n) {
    // A larger buffer is reused for a smaller payload, so size is the capacity and not the
    // payload's length.
    if (kept_.size < n || !kept_.buffer) {
      // The old buffer is freed before the new one is allocated, so both do not exist at once.
      kept_.buffer.reset();
      kept_.buffer.reset(new std::byte[std::max<size_t>(n, 1)]);
      kept_.size = n;
    }
    return reinterpret_cast<uint8_t*>(kept_.buffer.get());
  }
  // Whether `p` is the buffer's start (the payload was inflated here).
  bool Holds(const uint8_t* p) const {
    // False for a payload stored without compression, which lies in the caller's bytes.
    return kept_.buffer && reinterpret_cast<const std::byte*>(p) == kept_.buffer.get();
  }
  // The buffer handed over (to the read, for its records to keep), with its size.
  std::unique_ptr<std::byte[]> Take(size_t& size) {
    size = std::exchange(kept_.size, 0);
    return std::move(kept_.buffer);
  }
  void GiveBack(std::unique_ptr<std::byte[]> buffer, size_t size) {
    kept_.buffer = std::move(buffer);
    kept_.size = size;
  }

 private:
  struct FreeDecompressor {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
  };
  struct Parts {
    std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor;
    std::unique_ptr<std::byte[]> buffer;
    size_t size = 0;
  };
  static Parts& Kept() {
    // One set per thread, so no locking is needed.
    thread_local Parts parts;
    return parts;
  }
  Parts kept_;
};

// Unpacks the container: the payload, or nothing with the error reported.
std::optional<std::span<const uint8_t>> CreateReadStream(std::span<const uint8_t> bytes, InflateScratch& scratch,
                                                         const ReadOptions& options) {
  if (!BinarySerializer::HasMagic(bytes)) {
    Report(options, "unsupported format");
    return std::nullopt;
  }
  // HasMagic has made sure of eight bytes, so this index exists.
  uint8_t version = bytes[4];
  if (version == 0 || version > 2) {
    Report(options, fmt::format("unsupported version {}", version));
    return std::nullopt;
  }
  // Version 1 has a five-byte header with no length or checksum; the rest is the payload as it
  // stands.
  if (version == 1) return bytes.subspan(5);
  if (bytes.size() < BinarySerializer::kHeaderSize) {
    Report(options, fmt::format("unexpected end of data: a version 2 header needs 14 bytes, the input has {}",
                                bytes.size()));
    return std::nullopt;
  }
  uint8_t compression = bytes[5];
  // The header holds the magic in bytes 0 to 3, the version in 4, the compression in 5, the length
  // in 6 to 9 and the checksum in 10 to 13. The length is read as signed, so one with the top bit
  // set is refused below as negative.
  int32_t length = static_cast<int32_t>(LoadLE32(bytes.data() + 6));
  uint32_t checksum = LoadLE32(bytes.data() + 10);
  std::span<const uint8_t> stored = bytes.subspan(BinarySerializer::kHeaderSize);
  if (compression > 2) {
    Report(options, fmt::format("unsupported compression {}", compression));
    return std::nullopt;
  }
  if (length < 0 || length > BinarySerializer::kMaxPayloadBytes) {
    Report(options, fmt::format("payload length {} out of range", length));
    return std::nullopt;
  }
  std::span<const uint8_t> payload = stored;
  if (compression != 0) {
    // Deflate cannot expand data by more than about 1032 to 1, so a larger
    // declared length is a corrupt header; nothing is allocated for it.
    if (static_cast<uint64_t>(length) > static_cast<uint64_t>(stored.size()) * 1032 + 1024) {
      Report(options, "unable to decompress data");
      return std::nullopt;
    }
    // The payload returned later is a view into this buffer, so it is good for as long as the
    // scratch, or the reader that takes the buffer over, keeps it.
    uint8_t* inflated = scratch.Buffer(static_cast<size_t>(length));
    libdeflate_decompressor* d = scratch.Decompressor();
    if (!d) {
      Report(options, "unable to decompress data");
      return std::nullopt;
    }
    size_t actual = 0;
    // Code 1 is deflate in a zlib wrapper, code 2 is bare deflate.
    libdeflate_result r =
        compression == 1
            ? libdeflate_zlib_decompress(d, stored.data(), stored.size(), inflated, static_cast<size_t>(length),
                                         &actual)
            : libdeflate_deflate_decompress(d, stored.data(), stored.size(), inflated, static_cast<size_t>(length),
                                            &actual);
    // Given somewhere to write the size, the inflater reports success for a
    // shorter payload too: the length check is ours.
    if (r == LIBDEFLATE_INSUFFICIENT_SPACE || (r == LIBDEFLATE_SUCCESS && actual != static_cast<size_t>(length))) {
      Report(options, fmt::format("payload length mismatch: the header says {} bytes, the data inflates to {}",
                                  length, r == LIBDEFLATE_SUCCESS ? std::to_string(actual) : "more"));
      return std::nullopt;
    }
    if (r != LIBDEFLATE_SUCCESS) {
      Report(options, "unable to decompress data");
      return std::nullopt;
    }
    payload = std::span<const uint8_t>(inflated, actual);
  } else if (stored.size() != static_cast<size_t>(length)) {
    // Without compression the rest of the file must match exactly, so trailing bytes are refused
    // as well.
    Report(options, fmt::format("payload length mismatch: the header says {} bytes, the file holds {}", length,
                                stored.size()));
    return std::nullopt;
  }
  // Taken over the unpacked payload, as Serialize does, and compared before any of it is decoded.
  uint32_t crc = libdeflate_crc32(0, payload.data(), payload.size());
  if (crc != checksum) {
    Report(options, fmt::format("payload checksum mismatch: the header says {:08X}, the payload has {:08X}",
                                checksum, crc));
    return std::nullopt;
  }
  return payload;
}

}  // namespace

bool BinarySerializer::HasMagic(std::span<const uint8_t> bytes) {
  // Eight bytes are asked for although four are compared. Complete output is longer in any case:
  // even version 1 needs 5 header bytes, two four-byte counts and a tag, 14 in all.
  return bytes.size() >= 8 && std::memcmp(bytes.data(), Magic, 4) == 0;
}

std::optional<Bytes> BinarySerializer::CompressZlib(std::span<const uint8_t> bytes) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(6);
  if (!c) return std::nullopt;
  // The bound is large enough for any result of this input size, so one call does it; the buffer
  // is cut to the real length afterwards.
  Bytes out(libdeflate_zlib_compress_bound(c, bytes.size()));
  size_t n = libdeflate_zlib_compress(c, bytes.data(), bytes.size(), out.data(), out.size());
  libdeflate_free_compressor(c);
  if (n == 0) return std::nullopt;
  out.resize(n);
  return out;
}

std::optional<Bytes> BinarySerializer::CompressDeflate(std::span<const uint8_t> bytes) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(6);
  if (!c) return std::nullopt;
  Bytes out(libdeflate_deflate_compress_bound(c, bytes.size()));
  size_t n = libdeflate_deflate_compress(c, bytes.data(), bytes.size(), out.data(), out.size());
  libdeflate_free_compressor(c);
  if (n == 0) return std::nullopt;
  out.resize(n);
  return out;
}

platform::Result<Bytes> BinarySerializer::Serialize(const TypeInfo* type, const void* value,
                                                    const WriteOptions& options) {
  auto payload = Writer(options).Run(type, value);
  // A failed write returns the writer's own message.
  if (!payload) return payload;
  const Bytes& plain = payload.value();
  uint8_t code = static_cast<uint8_t>(options.compression);
  if (options.version == 1) {
    // The version 1 header has no byte to name a compression, so a reader could not know of it.
    if (code != 0) return platform::Result<Bytes>::Fail("BinarySerializer: version 1 holds no compression");
    Bytes out(Magic, Magic + 4);
    out.push_back(1);
    out.insert(out.end(), plain.begin(), plain.end());
    return out;
  }
  if (options.version != 2) {
    return platform::Result<Bytes>::Fail(fmt::format("BinarySerializer: unsupported version {}", options.version));
  }
  if (code > 2) {
    return platform::Result<Bytes>::Fail(fmt::format("BinarySerializer: unsupported compression {}", code));
  }
  // The reader refuses longer payloads, so they are not written either.
  if (plain.size() > static_cast<size_t>(kMaxPayloadBytes)) {
    return platform::Result<Bytes>::Fail("BinarySerializer: payload too large");
  }
  std::optional<Bytes> packed;
  if (code == 1) packed = CompressZlib(plain);
  if (code == 2) packed = CompressDeflate(plain);
  if (code != 0 && !packed) return platform::Result<Bytes>::Fail("BinarySerializer: compression failed");
  const Bytes& body = code == 0 ? plain : *packed;

  Bytes out;
  out.reserve(kHeaderSize + body.size());
  out.insert(out.end(), Magic, Magic + 4);
  out.push_back(Version);
  out.push_back(code);
  // Length and checksum describe the plain payload, not the packed body: the reader sizes its
  // buffer by the one and checks the inflated bytes with the other.
  PutHeaderI32(out, static_cast<uint32_t>(plain.size()));
  PutHeaderI32(out, libdeflate_crc32(0, plain.data(), plain.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

bool BinarySerializer::DeserializeInto(std::span<const uint8_t> bytes, const TypeInfo* type, void* value,
                                       const ReadOptions& options) {
  // Declared before the reader, so it is destroyed after it and can take the buffer back.
  InflateScratch scratch;
  auto payload = CreateReadStream(bytes, scratch, options);
  if (!payload) return false;
  Reader reader(*payload, options);
  if (scratch.Holds(payload->data())) {
    size_t size = 0;
    std::unique_ptr<std::byte[]> buffer = scratch.Take(size);
    // The reader gets the inflated buffer so that records can keep it for their texts. The payload
    // view stays good, as handing over ownership does not move the bytes.
    reader.OfferPayload(std::move(buffer), size);
  }
  bool ok = reader.ReadTypeTable(127) && reader.ReadStringPool();
  if (ok) {
    auto got = reader.ReadValue(type, value, Reader::Ctx{Reader::Ctx::Root});
    // Both tests are needed: a list reports Set even when an element failed, and a null root fails
    // nothing but sets nothing. After a false return the value may be partly filled.
    ok = got == Reader::Got::Set && !reader.failed();
  }
  if (reader.failed()) reader.Report(reader.failure());
  // Comes back when no record kept the buffer, and then serves the thread's next read.
  if (std::unique_ptr<std::byte[]> unused = reader.UnusedPayload()) {
    scratch.GiveBack(std::move(unused), reader.PayloadBufferSize());
  }
  return ok;
}

std::optional<Value> BinarySerializer::DeserializeUntyped(std::span<const uint8_t> bytes,
                                                          const ReadOptions& options) {
  InflateScratch scratch;
  auto payload = CreateReadStream(bytes, scratch, options);
  if (!payload) return std::nullopt;
  Reader reader(*payload, options);
  std::optional<Value> root;
  // The type count has no limit of its own here. The inflated buffer is not offered to the reader,
  // as the values copy their texts.
  if (reader.ReadTypeTable(-1) && reader.ReadStringPool()) root = reader.ReadUntyped();
  if (reader.failed()) {
    reader.Report(reader.failure());
    // Drops a partly built tree. A stored null is different: it comes back as a null Value and not
    // as nothing.
    return std::nullopt;
  }
  return root;
}

}  // namespace kestrova::data
