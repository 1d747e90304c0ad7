// How stored values map onto record members: member order, derived records,
// conversions on reading and every reported error text.

#include <gtest/gtest.h>

#include "data/binary_serializer.h"
#include "data/story_records.h"
#include "tests/data/serializer_test_util.h"

namespace kestrova::data::mapping {

// Angry is 3 although it is the second enumerator, so a stored 3 or "3" can only be right if it is
// taken as the value and not as a position.
enum class Mood : int32_t { Calm = 0, Angry = 3 };
KESTROVA_ENUM(Mood, "Test.Mood", KESTROVA_ENUMERATOR(Calm), KESTROVA_ENUMERATOR(Angry))

struct Base {
  virtual ~Base() = default;
  int32_t b = 0;
};
KESTROVA_RECORD(Base, void, "Test.Base", KESTROVA_FIELD(b))

struct Derived : Base {
  std::optional<std::string> d;
};
KESTROVA_RECORD(Derived, Base, "Test.Derived", KESTROVA_FIELD(d))

struct Other {
  int32_t o = 0;
};
KESTROVA_RECORD(Other, void, "Test.Other", KESTROVA_FIELD(o))

struct Holder {
  bool flag = false;
  // The starting values differ from what a zeroed member would hold, so the tests can tell a
  // member left alone (5, "keep") from one that was set to zero or null.
  int32_t count = 5;
  float ratio = 0.5f;
  Mood mood = Mood::Calm;
  std::optional<std::string> name = "keep";
  std::shared_ptr<Base> base;
  std::deque<bool> bools;
  std::vector<Mood> moods;
  std::vector<std::vector<int32_t>> nested;
  std::optional<std::vector<int32_t>> maybeList;
  std::vector<int32_t> fixed;
  OrderedMap<std::string, OrderedMap<std::string, std::string>> deep;
  OrderedMap<std::string, float> floats;
  int64_t wide = 0;  // not registered unless asked: see WideHolder
};
// The member wide is left out because one registered int64_t makes the whole write fail, as the
// WideHolder test shows. fixed is registered as an array, so its reports end in "in array" where
// those of the vectors say "in list".
KESTROVA_RECORD(Holder, void, "Test.Holder",
                KESTROVA_FIELD(flag), KESTROVA_FIELD(count), KESTROVA_FIELD(ratio), KESTROVA_FIELD(mood),
                KESTROVA_FIELD(name), KESTROVA_FIELD(base), KESTROVA_FIELD(bools), KESTROVA_FIELD(moods),
                KESTROVA_FIELD(nested), KESTROVA_FIELD(maybeList), KESTROVA_ARRAY(fixed), KESTROVA_FIELD(deep),
                KESTROVA_FIELD(floats))

// A record whose Base part does not start the object, and one reached
// through a virtual base: both are stored in lists of Base pointers.
struct Tag {
  virtual ~Tag() = default;
  int64_t tag = 77;
};
// Tag comes first and has data of its own, so a pointer to the Base part differs from a pointer to
// the object and has to be adjusted on conversion. Only Base and o are registered: tag is not
// stored, and finding 77 in it after a read shows that the object was properly constructed and not
// written over.
struct Offset : Tag, Base {
  std::optional<std::string> o;
};
KESTROVA_RECORD(Offset, Base, "Test.Offset", KESTROVA_FIELD(o))

struct Shared : virtual Base {
  float s = 0;
};
KESTROVA_RECORD(Shared, Base, "Test.Shared", KESTROVA_FIELD(s))

struct ListHolder {
  // Three declared element types for the same family of records: the reader has to check and
  // convert each element against the type of the list it stands in.
  std::vector<std::shared_ptr<Base>> items;
  std::vector<std::shared_ptr<Derived>> derived;
  std::vector<std::shared_ptr<Offset>> offsets;
};
KESTROVA_RECORD(ListHolder, void, "Test.ListHolder", KESTROVA_FIELD(items), KESTROVA_FIELD(derived),
                KESTROVA_FIELD(offsets))

struct WideHolder {
  int64_t wide = 0;
};
KESTROVA_RECORD(WideHolder, void, "Test.WideHolder", KESTROVA_FIELD(wide))

// Fields sort before properties; each group by name, ignoring case.
struct Ordered {
  // Alpha and alpha differ only in case, and b2 and b10 would swap places if digits were compared
  // as numbers.
  int32_t zeta = 0, Alpha = 0, alpha = 0, b2 = 0, b10 = 0;
  int32_t prop = 0, aProp = 0;
};
KESTROVA_RECORD(Ordered, void, "Test.Ordered",
                KESTROVA_FIELD(zeta), KESTROVA_FIELD(Alpha), KESTROVA_FIELD(alpha), KESTROVA_FIELD(b2),
                KESTROVA_FIELD(b10), KESTROVA_PROPERTY(prop), KESTROVA_PROPERTY(aProp))

namespace {

using testing::Dict;
using testing::Errors;
using testing::Pack;
using testing::Rec;

// Built on the first call and never deleted, so the pointer in the read and write options stays
// valid. Test.Gone, which several tests store, is left out on purpose of this list, so a read has
// to report it as not found.
const RecordRegistry& Registry() {
  static RecordRegistry* r = [] {
    auto* reg = new RecordRegistry();
    reg->Add<Base>();
    reg->Add<Derived>();
    reg->Add<Other>();
    reg->Add<Holder>();
    reg->Add<WideHolder>();
    reg->Add<Ordered>();
    reg->Add<Offset>();
    reg->Add<Shared>();
    reg->Add<ListHolder>();
    return reg;
  }();
  return *r;
}

// Packs a hand-built value into a file and reads it as a Holder, which allows stored values that
// writing a Holder would not produce. The reports go to errors; the result is null if the read
// ends early.
std::shared_ptr<Holder> ReadHolder(const Value& stored, Errors& errors) {
  return BinarySerializer::DeserializeRecord<Holder>(Pack(stored), errors.Options(&Registry()));
}

TEST(SerializerMapping, MemberOrderSortsFieldsThenProperties) {
  const RecordType& t = RecordOf<Ordered>();
  std::vector<std::string> order;
  // writeOrder holds positions in members, which itself need not be sorted, so the names are
  // looked up through it.
  for (uint32_t i : t.writeOrder) order.push_back(t.members[i].name);
  // Names are compared character by character, so b10 comes before b2, and of two names that
  // differ only in case the lower-case one comes first. aProp follows zeta because properties
  // start a new group.
  EXPECT_EQ(order, (std::vector<std::string>{"alpha", "Alpha", "b10", "b2", "zeta", "aProp", "prop"}));

  const RecordType& choice = RecordOf<player::commands::ui::Choice>();
  order.clear();
  for (uint32_t i : choice.writeOrder) order.push_back(choice.members[i].name);
  // The same rule on a story record: the alphabet starts again at purchaseID, which is where the
  // properties begin.
  EXPECT_EQ(order, (std::vector<std::string>{"condition", "id", "nextID", "startTime", "purchaseID", "text"}));
}

TEST(SerializerMapping, DerivedRecordInBaseMemberKeepsItsType) {
  Holder h;
  auto d = std::make_shared<Derived>();
  d->b = 4;
  d->d = "x";
  // The member is declared as a pointer to Base, so the writer has to go by the object's own type
  // or d would be lost.
  h.base = d;
  WriteOptions w;
  w.registry = &Registry();
  auto bytes = BinarySerializer::Serialize(h, w);
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  Errors errors;
  auto back = BinarySerializer::DeserializeRecord<Holder>(bytes.value(), errors.Options(&Registry()));
  ASSERT_TRUE(back);
  auto asDerived = std::dynamic_pointer_cast<Derived>(back->base);
  ASSERT_TRUE(asDerived);
  EXPECT_EQ(asDerived->b, 4);
  EXPECT_EQ(asDerived->d, "x");
  EXPECT_TRUE(errors.texts.empty());
}

// Stored value -> member value, and the report it gives (if any).
TEST(SerializerMapping, ReadSideConversions) {
  // Each case stores one value under one member name and checks the Holder and the exact report;
  // an empty report means none is expected. A single value that cannot be cast leaves the member
  // as it was, so count stays 5. A list stored for name is different: it leaves name null instead
  // of "keep". Floats are cut toward zero, so 2.9 gives 2 and -2.9 gives -2, and a flag stored as
  // -1 reads as false.
  struct Case {
    const char* member;
    Value stored;
    std::function<bool(const Holder&)> check;
    std::string report;
  } cases[] = {
      {"flag", Value(1), [](const Holder& h) { return h.flag; }, ""},
      {"flag", Value(0), [](const Holder& h) { return !h.flag; }, ""},
      {"flag", Value(-1), [](const Holder& h) { return !h.flag; }, ""},
      {"count", Value(2.9f), [](const Holder& h) { return h.count == 2; }, ""},
      {"count", Value(-2.9f), [](const Holder& h) { return h.count == -2; }, ""},
      {"ratio", Value(3), [](const Holder& h) { return h.ratio == 3.0f; }, ""},
      {"mood", Value("angry"), [](const Holder& h) { return h.mood == Mood::Angry; }, ""},
      {"mood", Value("3"), [](const Holder& h) { return h.mood == Mood::Angry; }, ""},
      {"mood", Value(3), [](const Holder& h) { return h.mood == Mood::Angry; }, ""},
      {"name", Value(), [](const Holder& h) { return !h.name; }, ""},
      {"name", Value(7), [](const Holder& h) { return h.name == "keep"; }, "Invalid cast: Int32 to String in name"},
      {"count", Value("7"), [](const Holder& h) { return h.count == 5; }, "Invalid cast: String to Int32 in count"},
      {"flag", Value(1.0f), [](const Holder& h) { return !h.flag; }, "Invalid cast: Single to Boolean in flag"},
      {"base", Rec("Test.Other", {{"o", Value(1)}}), [](const Holder& h) { return !h.base; },
       "Invalid cast: Other to Base in base"},
      {"name", Value(Value::List{}), [](const Holder& h) { return !h.name; },
       "Array deserialisation failed: String is not an array nor list"},
      {"count", Dict({}), [](const Holder& h) { return h.count == 5; },
       "Dictionary deserialisation failed: Int32 is not a dictionary"},
      {"renamedAway", Value(Value::List{Value(1)}), [](const Holder& h) { return h.count == 5; },
       "Array deserialisation failed:  is not an array nor list"},
      {"bools", Value(Value::List{Value(1), Value(0), Value("x")}),
       [](const Holder& h) { return h.bools == std::deque<bool>{true, false, false}; },
       "Invalid cast: String to Boolean in list"},
      {"fixed", Value(Value::List{Value(1), Value("x")}),
       [](const Holder& h) { return h.fixed == std::vector<int32_t>{1, 0}; }, "Invalid cast: String to Int32 in array"},
      {"moods", Value(Value::List{Value("Calm"), Value("ANGRY")}),
       [](const Holder& h) { return h.moods == std::vector<Mood>{Mood::Calm, Mood::Angry}; }, ""},
      {"nested", Value(Value::List{Value(Value::List{Value(1)}), Value(Value::List{})}),
       [](const Holder& h) { return h.nested == std::vector<std::vector<int32_t>>{{1}, {}}; }, ""},
      {"maybeList", Value(Value::List{}), [](const Holder& h) { return h.maybeList && h.maybeList->empty(); }, ""},
      {"maybeList", Value(), [](const Holder& h) { return !h.maybeList; }, ""},
      {"deep", Dict({{Value("a"), Dict({{Value("k"), Value("v")}})}}),
       [](const Holder& h) { return h.deep.find("a") != h.deep.end() && h.deep.find("a")->second.find("k")->second == "v"; },
       ""},
      {"deep", Dict({{Value("a"), Dict({})}, {Value("a"), Dict({{Value("k"), Value("v")}})}}),
       [](const Holder& h) { return h.deep.size() == 1 && h.deep.find("a")->second.empty(); },
       "Invalid cast: Dictionary<String,String> to Dictionary<String,String> in dictionary"},
      // Dictionaries take exact number kinds: no int-to-float widening.
      {"floats", Dict({{Value("a"), Value(1)}, {Value("b"), Value(2.5f)}}),
       [](const Holder& h) { return h.floats.size() == 1 && h.floats.find("b")->second == 2.5f; },
       "Invalid cast: Int32 to Single in dictionary"},
      {"floats", Dict({{Value(), Value(1.5f)}}), [](const Holder& h) { return h.floats.empty(); },
       "Invalid cast: Single to Single in dictionary"},
  };
  for (const Case& c : cases) {
    Errors errors;
    // Every case reads into a new Holder with a new error list, so no case sees what an earlier
    // one left. For a key stored twice, as "a" in deep, the first value stays and the second is
    // reported.
    auto h = ReadHolder(Rec("Test.Holder", {{c.member, c.stored}}), errors);
    ASSERT_TRUE(h) << c.member;
    EXPECT_TRUE(c.check(*h)) << c.member << " " << c.report;
    std::vector<std::string> expected;
    if (!c.report.empty()) expected.push_back(c.report);
    // Compares the whole list, so an extra report fails the case just as a missing one does.
    EXPECT_EQ(errors.texts, expected) << c.member;
  }
}

// Records in lists: each element keeps its own type, seen as the declared
// one wherever that part sits in it; a record of another type, an unknown
// type or a null leaves its element null.
TEST(SerializerMapping, RecordListElements) {
  // The kinds are mixed and Offset, Shared and Derived each come back after other types, so the
  // conversion to Base has to be right for every element and not just for the first of its kind.
  Value items(Value::List{
      Rec("Test.Derived", {{"b", Value(1)}, {"d", Value("x")}}),
      Rec("Test.Offset", {{"b", Value(2)}, {"o", Value("y")}}),
      Rec("Test.Other", {{"o", Value(3)}}),
      Rec("Test.Gone", {{"b", Value(4)}}),
      Value(),
      Rec("Test.Shared", {{"b", Value(5)}, {"s", Value(0.5f)}}),
      Rec("Test.Base", {{"b", Value(6)}}),
      Rec("Test.Offset", {{"b", Value(7)}, {"o", Value()}}),
      Rec("Test.Derived", {{"b", Value(8)}, {"d", Value("x")}}),
      Rec("Test.Shared", {{"b", Value(9)}, {"s", Value(1.5f)}}),
  });
  // A plain Base is not a Derived, so the first element must be refused and left null while the
  // second is still read.
  Value derived(Value::List{Rec("Test.Base", {{"b", Value(10)}}), Rec("Test.Derived", {{"b", Value(11)}, {"d", Value()}})});
  Value offsets(Value::List{Rec("Test.Offset", {{"b", Value(12)}, {"o", Value("z")}})});
  Errors errors;
  auto h = BinarySerializer::DeserializeRecord<ListHolder>(
      Pack(Rec("Test.ListHolder", {{"items", items}, {"derived", derived}, {"offsets", offsets}})),
      errors.Options(&Registry()));
  ASSERT_TRUE(h);
  ASSERT_EQ(h->items.size(), 10u);
  // The expected b of each element, with -1 for one that must be null: the record of another type,
  // the unknown type and the stored null, at 2, 3 and 4.
  const int32_t b[] = {1, 2, -1, -1, -1, 5, 6, 7, 8, 9};
  for (size_t i = 0; i < 10; ++i) {
    if (b[i] < 0) {
      EXPECT_FALSE(h->items[i]) << i;
    } else {
      ASSERT_TRUE(h->items[i]) << i;
      EXPECT_EQ(h->items[i]->b, b[i]) << i;
    }
  }
  auto d0 = std::dynamic_pointer_cast<Derived>(h->items[0]);
  auto o1 = std::dynamic_pointer_cast<Offset>(h->items[1]);
  auto s5 = std::dynamic_pointer_cast<Shared>(h->items[5]);
  auto o7 = std::dynamic_pointer_cast<Offset>(h->items[7]);
  auto s9 = std::dynamic_pointer_cast<Shared>(h->items[9]);
  ASSERT_TRUE(d0 && o1 && s5 && o7 && s9);
  EXPECT_EQ(d0->d, "x");
  EXPECT_EQ(o1->o, "y");
  EXPECT_EQ(o1->tag, 77);
  EXPECT_FALSE(o7->o);
  EXPECT_EQ(o7->tag, 77);
  EXPECT_EQ(s5->s, 0.5f);
  EXPECT_EQ(s9->s, 1.5f);
  // Bound to a reference so that typeid gives the object's own type: this element must be exactly
  // a Base.
  const Base& plain = *h->items[6];
  EXPECT_EQ(typeid(plain), typeid(Base));
  ASSERT_EQ(h->derived.size(), 2u);
  EXPECT_FALSE(h->derived[0]);
  ASSERT_TRUE(h->derived[1]);
  EXPECT_EQ(h->derived[1]->b, 11);
  ASSERT_EQ(h->offsets.size(), 1u);
  ASSERT_TRUE(h->offsets[0]);
  EXPECT_EQ(h->offsets[0]->b, 12);
  EXPECT_EQ(h->offsets[0]->o, "z");
  EXPECT_EQ(h->offsets[0]->tag, 77);
  // The stored null at position 4 is a valid value and gives no report, so four null elements in
  // the two lists make only three reports.
  EXPECT_EQ(errors.texts, (std::vector<std::string>{"Invalid cast: Other to Base in list", "type not found: Test.Gone",
                                                    "Invalid cast: Base to Derived in list"}));
}

// Unlike a failed cast, which skips the value and reads on, a text that names no enumerator ends
// the read: no Holder comes back, and the one report quotes the text.
TEST(SerializerMapping, EnumTextNamingNoMemberEndsTheRead) {
  Errors errors;
  EXPECT_FALSE(ReadHolder(Rec("Test.Holder", {{"mood", Value("sleepy")}}), errors));
  ASSERT_EQ(errors.texts.size(), 1u);
  EXPECT_NE(errors.texts[0].find("'sleepy'"), std::string::npos);
}

TEST(SerializerMapping, UnknownTypesAndFactories) {
  // count is stored after the unknown record, so reading 2 into it shows that the reader passed
  // over the whole of that record and went on at the right place.
  Value stored = Rec("Test.Holder", {{"base", Rec("Test.Gone", {{"b", Value(9)}, {"d", Value("z")}})},
                                     {"count", Value(2)}});
  {
    Errors errors;
    auto h = ReadHolder(stored, errors);
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->base);
    EXPECT_EQ(h->count, 2);
    EXPECT_EQ(errors.texts, std::vector<std::string>{"type not found: Test.Gone"});
  }
  {
    Errors errors;
    ReadOptions o = errors.Options(&Registry());
    // The factory supplies a type for a name the registry lacks and returns an empty instance for
    // any other. Test.Holder is such a name, yet the root is still read, so an empty instance does
    // not stop a registered type from being found.
    o.typeFactory = [](const std::string& name) {
      return name == "Test.Gone" ? RecordInstance::Make<Derived>() : RecordInstance{};
    };
    auto h = BinarySerializer::DeserializeRecord<Holder>(Pack(stored), o);
    ASSERT_TRUE(h);
    auto d = std::dynamic_pointer_cast<Derived>(h->base);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->b, 9);
    EXPECT_EQ(d->d, "z");
    EXPECT_TRUE(errors.texts.empty());
  }
  {
    Errors errors;
    ReadOptions o = errors.Options(&Registry());
    // An empty instance for an unknown type drops the record without a report, whereas with no
    // factory the same file gives "type not found".
    o.typeFactory = [](const std::string&) { return RecordInstance{}; };
    auto h = BinarySerializer::DeserializeRecord<Holder>(Pack(stored), o);
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->base);
    EXPECT_EQ(h->count, 2);
    EXPECT_TRUE(errors.texts.empty());
  }
}

TEST(SerializerMapping, RootOfAnotherTypeGivesNothing) {
  Errors errors;
  EXPECT_FALSE(BinarySerializer::DeserializeRecord<Holder>(Pack(Rec("Test.Other", {})), errors.Options(&Registry())));
  // A root has no member or list around it, so the report ends after the type names, without an
  // "in" part.
  EXPECT_EQ(errors.texts, std::vector<std::string>{"Invalid cast: Other to Holder"});
}

TEST(SerializerMapping, DictionaryRoot) {
  OrderedMap<std::string, std::string> map{{"b", "1"}, {"a", "2"}};
  // Neither call passes options: a map of strings contains no records, so no registry has to be
  // named.
  auto bytes = BinarySerializer::Serialize(map);
  ASSERT_TRUE(bytes.ok());
  auto back = BinarySerializer::Deserialize<OrderedMap<std::string, std::string>>(bytes.value());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, map);
}

TEST(SerializerMapping, UnsupportedPrimitiveFailsTheWrite) {
  WriteOptions w;
  w.registry = &Registry();
  auto bytes = BinarySerializer::Serialize(WideHolder{}, w);
  ASSERT_FALSE(bytes.ok());
  // The write returns an error that names the type and gives no file, so one such member is enough
  // to lose the whole write.
  EXPECT_EQ(bytes.error(), "BinarySerializer: unsupported type System.Int64");
}

TEST(SerializerMapping, EnumsByName) {
  Holder h;
  h.mood = Mood::Angry;
  // 9 belongs to no enumerator, so it has no name to write; it is stored as the text "9" and must
  // come back as the same value.
  h.moods = {Mood::Angry, static_cast<Mood>(9)};
  WriteOptions w;
  w.registry = &Registry();
  w.enumsAsStrings = true;
  auto bytes = BinarySerializer::Serialize(h, w);
  ASSERT_TRUE(bytes.ok());
  // Reading without types shows what is stored in the file, the texts themselves, before any
  // conversion back to Mood could hide a number.
  auto untyped = BinarySerializer::DeserializeUntyped(bytes.value());
  ASSERT_TRUE(untyped);
  const auto& rec = untyped->As<Value::Record>();
  // Looks a member up by name, so the test does not depend on the write order. A missing name
  // gives a null value, which then fails the comparison.
  auto at = [&](const std::string& n) {
    for (size_t i = 0; i < rec.names.size(); ++i) {
      if (rec.names[i] == n) return rec.values[i];
    }
    return Value();
  };
  EXPECT_EQ(at("mood"), Value("Angry"));
  EXPECT_EQ(at("moods"), Value(Value::List{Value("Angry"), Value("9")}));
  // The first two options stay empty and the third is the registry, so the order of ReadOptions'
  // members matters here.
  auto back = BinarySerializer::DeserializeRecord<Holder>(bytes.value(), ReadOptions{{}, {}, &Registry()});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->moods, h.moods);
}

}  // namespace
}  // namespace kestrova::data::mapping
