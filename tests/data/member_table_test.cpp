// One member table serves both walks: the compile-time one the MessagePack
// codec runs (MembersOf) and the RecordType the binary serializer runs.

#include <gtest/gtest.h>

#include <string_view>
#include <tuple>
#include <vector>

#include "data/binary_serializer.h"

namespace kestrova::data::table {

struct Pad {
  virtual ~Pad() = default;
  double pad[3] = {};
};
struct Base {
  virtual ~Base() = default;
  int32_t a = 1;
  std::optional<std::string> b;
};
KESTROVA_RECORD(Base, void, "Test.Table.Base", KESTROVA_FIELD(a), KESTROVA_PROPERTY(b))

// Base sits after Pad, away from the start of the object.
struct Derived : Pad, Base {
  int32_t c = 3;
  std::vector<int32_t> d;
};
KESTROVA_RECORD(Derived, Base, "Test.Table.Derived", KESTROVA_FIELD(c), KESTROVA_ARRAY(d))

namespace {

TEST(MemberTable, CompileTimeAndStoredWalksAgree) {
  constexpr auto members = records::MembersOf<Derived>();
  static_assert(std::tuple_size_v<decltype(members)> == 4);
  std::vector<std::string_view> names;
  std::vector<records::MemberKind> kinds;
  std::apply([&](const auto&... m) { ((names.push_back(m.name), kinds.push_back(m.kind)), ...); }, members);
  using K = records::MemberKind;
  EXPECT_EQ(names, (std::vector<std::string_view>{"c", "d", "a", "b"}));  // own first, then the base's
  EXPECT_EQ(kinds, (std::vector<K>{K::Field, K::Array, K::Field, K::Property}));

  // The stored walk: own fields, inherited fields, then properties; here the
  // same order. Each slot reaches the member the table's pointer names, also
  // through a base that is not at the start of the object.
  const RecordType& type = RecordOf<Derived>();
  ASSERT_EQ(type.members.size(), 4u);
  Derived x;
  std::vector<const void*> addresses;
  std::apply([&](const auto&... m) { (addresses.push_back(&(x.*m.pointer)), ...); }, members);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(type.members[i].name, names[i]);
    EXPECT_EQ(type.members[i].Slot(static_cast<void*>(&x)), addresses[i]) << names[i];
  }
  EXPECT_TRUE(type.members[1].type->isArray);
  EXPECT_TRUE(type.members[3].property);

  // And the binary format reads back what the table wrote.
  auto original = std::make_shared<Derived>();
  original->a = -4;
  original->b = "bee";
  original->c = 12;
  original->d = {5, 6};
  RecordRegistry registry;
  registry.Add<Base>();
  registry.Add<Derived>();
  auto bytes = BinarySerializer::Serialize(std::shared_ptr<Base>(original), {.registry = &registry});
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  ReadOptions read;
  read.registry = &registry;
  auto back = std::dynamic_pointer_cast<Derived>(BinarySerializer::DeserializeRecord<Base>(*bytes, read));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->a, -4);
  EXPECT_EQ(back->b, "bee");
  EXPECT_EQ(back->c, 12);
  EXPECT_EQ(back->d, (std::vector<int32_t>{5, 6}));
}

}  // namespace
}  // namespace kestrova::data::table
