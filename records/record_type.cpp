/*
 * Answers name and value lookups on enum descriptions and turns a record's own declarations into
 * its complete member list. Finish copies the base's finished list, so the base must be complete
 * first, and it fills the write order and name index that later lookups read. Upcasts and
 * inherited slots both rely on the same toBase steps, one per level of the chain.
 */
#include "records/record_type.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdlib>

namespace kestrova::records {

namespace {

char Lower(char c) { return detail::LowerAscii(c); }

// The text after the last '.' or '+': "A.B+C" gives "C", and a name with neither comes back whole.
std::string AfterLastSeparator(const std::string& name) {
  size_t cut = name.find_last_of(".+");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

}  // namespace

std::string EnumInfo::ShortName() const { return AfterLastSeparator(fullName); }

const std::string* EnumInfo::NameOf(int32_t value) const {
  for (const auto& [name, v] : members) {
    if (v == value) return &name;
  }
  return nullptr;
}

std::optional<int32_t> EnumInfo::Parse(std::string_view text) const {
  for (const auto& [name, v] : members) {
    if (name.size() == text.size() &&
        std::equal(name.begin(), name.end(), text.begin(),
                   [](char x, char y) { return Lower(x) == Lower(y); })) {
      return v;
    }
  }
  // A decimal number names that value, member or not.
  std::string_view digits = text;
  while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t')) digits.remove_prefix(1);
  while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t')) digits.remove_suffix(1);
  // std::from_chars accepts a minus sign but not a plus, so one plus is dropped here.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int32_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size()) return value;
  return std::nullopt;
}

const RecordType& TypeInfo::Record() const {
  assert(false && "not a record type");
  std::abort();
}

std::string RecordType::ShortName() const { return AfterLastSeparator(name); }

const MemberInfo* RecordType::FindMember(const std::string& memberName) const {
  auto it = byName_.find(memberName);
  return it == byName_.end() ? nullptr : &members[it->second];
}

bool RecordType::DerivesFrom(const RecordType* other) const {
  for (const RecordType* t = this; t; t = t->base) {
    if (t == other) return true;
  }
  return false;
}

void* RecordType::UpcastTo(void* obj, const RecordType* target) const {
  for (const RecordType* t = this; t; t = t->base) {
    if (t == target) return obj;
    // The top of the chain has no toBase, so an unrelated target ends here.
    if (!t->toBase) return nullptr;
    obj = t->toBase(obj);
  }
  return nullptr;
}

void RecordType::Finish(const std::vector<MemberDecl>& own) {
  auto declared = [&](bool property) {
    std::vector<MemberInfo> out;
    for (const MemberDecl& d : own) {
      if (d.property == property) out.push_back(MemberInfo{std::string(d.name), d.type, d.property, d.slot, {}});
    }
    if (base) {
      size_t from = property ? base->fieldCount : 0;
      size_t to = property ? base->members.size() : base->fieldCount;
      for (size_t i = from; i < to; ++i) {
        MemberInfo m = base->members[i];
        // The new step goes first because Slot applies ups in order: for Leaf over Mid over Root,
        // a member of Root gets Leaf to Mid, then Mid to Root.
        m.ups.insert(m.ups.begin(), toBase);
        out.push_back(std::move(m));
      }
    }
    return out;
  };
  members = declared(false);
  // Taken before the properties are appended, so it marks where they begin.
  fieldCount = members.size();
  for (MemberInfo& m : declared(true)) members.push_back(std::move(m));

  auto sortedIndexes = [&](size_t from, size_t to) {
    std::vector<uint32_t> idx;
    for (size_t i = from; i < to; ++i) idx.push_back(static_cast<uint32_t>(i));
    std::stable_sort(idx.begin(), idx.end(), [&](uint32_t x, uint32_t y) {
      return StoredNameLess(members[x].name, members[y].name);
    });
    return idx;
  };
  writeOrder = sortedIndexes(0, fieldCount);
  for (uint32_t i : sortedIndexes(fieldCount, members.size())) writeOrder.push_back(i);

  // emplace keeps the first index for a repeated name, so an own field hides an inherited one in
  // FindMember, though both stay in writeOrder.
  for (size_t i = 0; i < members.size(); ++i) byName_.emplace(members[i].name, static_cast<uint32_t>(i));
}

}  // namespace kestrova::records
