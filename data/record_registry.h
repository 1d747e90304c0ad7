#pragma once
// The table of record types that stored class names resolve to. The data layer
// registers its own records (and the engine's base records) in the global
// registry; folders above register theirs with Add<T>() when they start.

#include <cstddef>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "data/member_reader.h"
#include "records/record_type.h"

namespace kestrova::data {

// The records core's vocabulary, spoken unqualified throughout the data layer
// (and by the binary serializer, which includes this).
using records::EnumInfo;
using records::MemberInfo;
using records::OrderedMap;
using records::RecordInstance;
using records::RecordOf;
using records::RecordType;
using records::TypeInfo;
using records::TypeKind;
using records::TypeOf;
using records::Value;

class RecordRegistry {
 public:
  RecordRegistry() = default;
  RecordRegistry(const RecordRegistry&) = delete;
  RecordRegistry& operator=(const RecordRegistry&) = delete;

  // The process-wide registry, holding every record of the data layer.
  static RecordRegistry& Global();

  // With T known, its members are also read by code compiled for T (data/member_reader.h).
  template <typename T> void Add() {
    Add(RecordOf<T>());
    CompiledRecordReads records = nullptr;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T> &&
                  alignof(T) <= alignof(std::max_align_t)) {
      records = &MakeAndReadOf<T>;  // made as RecordOf<T>().makeIn makes it
    }
    AddCompiled(RecordOf<T>(), CompiledReads{&ReadMembersOf<T>, records}, &StoredNamesOf<T>);
  }
  // Adding a type twice is harmless; a second type under a taken name is an
  // error of the program (asserted) and does not replace the first.
  void Add(const RecordType& type);

  // The compiled member reads of a type added with Add<T>(), or null.
  CompiledMemberReads CompiledReadsOf(const RecordType* type) const {
    auto it = compiled_.find(type);
    return it == compiled_.end() ? nullptr : it->second.members;
  }
  // Its records made and read in one step (MakeAndReadOf<T>), or null.
  CompiledRecordReads CompiledRecordReadsOf(const RecordType* type) const {
    auto it = compiled_.find(type);
    return it == compiled_.end() ? nullptr : it->second.records;
  }

  const RecordType* Find(const std::string& storedName) const;
  const RecordType* Find(std::type_index type) const;
  size_t size() const { return byName_.size(); }
  // Every stored name, sorted.
  std::vector<std::string> Names() const;

 private:
  std::unordered_map<std::string, const RecordType*> byName_;
  std::unordered_map<std::type_index, const RecordType*> byType_;
  struct CompiledReads {
    CompiledMemberReads members;
    CompiledRecordReads records;
  };
  std::unordered_map<const RecordType*, CompiledReads> compiled_;

  // Kept only for the type registered under its name, and only when the
  // compiled order is the description's stored order.
  void AddCompiled(const RecordType& type, CompiledReads reads, std::vector<std::string_view> (*names)());
};

}  // namespace kestrova::data
