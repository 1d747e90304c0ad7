// Round trips over random record graphs: what is written reads back equal,
// and writing the copy gives the same bytes.

#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "data/binary_serializer.h"

namespace kestrova::data::roundtrip {

// The gap between 1 and 7 makes a value differ from its position: High is the third enumerator but
// has the value 7.
enum class Tone : int32_t { Low = 0, Mid = 1, High = 7 };
KESTROVA_ENUM(Tone, "Test.Tone", KESTROVA_ENUMERATOR(Low), KESTROVA_ENUMERATOR(Mid), KESTROVA_ENUMERATOR(High))

struct Node {
  // Makes Node polymorphic, which ExpectEqual needs for typeid and dynamic_cast to see a Leaf
  // behind a Node pointer.
  virtual ~Node() = default;
  int32_t i = 0;
  float f = 0;
  std::optional<std::string> s;
  Tone tone = Tone::Low;
  std::vector<std::shared_ptr<Node>> kids;
  OrderedMap<std::string, std::vector<int32_t>> lists;
  OrderedMap<std::string, OrderedMap<std::string, std::string>> nested;
  std::deque<bool> flags;
  std::optional<std::vector<std::string>> texts;
  int8_t small = 0;
  uint16_t wide = 0;
};
KESTROVA_RECORD(Node, void, "Test.Node",
                KESTROVA_FIELD(i), KESTROVA_FIELD(f), KESTROVA_FIELD(s), KESTROVA_FIELD(tone), KESTROVA_FIELD(kids),
                KESTROVA_FIELD(lists), KESTROVA_FIELD(nested), KESTROVA_FIELD(flags), KESTROVA_ARRAY(texts),
                KESTROVA_FIELD(small), KESTROVA_PROPERTY(wide))

struct Leaf : Node {
  std::optional<std::string> extra;
  std::vector<Tone> tones;
};
KESTROVA_RECORD(Leaf, Node, "Test.Node+Leaf", KESTROVA_FIELD(extra), KESTROVA_FIELD(tones))

struct SynBase {
  virtual ~SynBase() = default;
};
KESTROVA_RECORD(SynBase, void, "Test.SynBase")

template <int N> struct Syn : SynBase {
  // Starts at the type's own number, so the value tells which of the Syn types an object is.
  int32_t v = N;
};
// One template describes every Syn<N>, where Node and Leaf each need a macro call. It names
// SynBase as the base, which lets these records stand in a list of SynBase pointers.
template <int N>
constexpr auto DescribeMembers(const Syn<N>*, records::detail::Exact<Syn<N>>) {
  return records::MakeMemberTable<Syn<N>, SynBase>(records::MemberEntry("v", &Syn<N>::v));
}
template <int N>
const RecordType& DescribeRecord(const Syn<N>*, records::detail::Exact<Syn<N>>) {
  // A static in a function template exists once per N, so each type gets its own descriptor, built
  // on the first call, and the returned reference stays valid. N = 5 is named "Test.Syn5".
  static const RecordType t = RecordType::Make<Syn<N>>("Test.Syn" + std::to_string(N));
  return t;
}

namespace {

template <int... N> void AddSyn(RecordRegistry& r, std::integer_sequence<int, N...>) { (r.Add<Syn<N>>(), ...); }
// The pack expands in order, so element k of the result is a Syn<k>.
template <int... N> std::vector<std::shared_ptr<SynBase>> MakeSyn(std::integer_sequence<int, N...>) {
  return {std::make_shared<Syn<N>>()...};
}

// Built on the first call and never deleted, so the pointer put in the options stays valid for the
// whole run. It holds all 128 Syn types, one more than TypeCountsAroundTheLimit can write into one
// file.
const RecordRegistry& Registry() {
  static RecordRegistry* r = [] {
    auto* reg = new RecordRegistry();
    reg->Add<Node>();
    reg->Add<Leaf>();
    reg->Add<SynBase>();
    AddSyn(*reg, std::make_integer_sequence<int, 128>());
    return reg;
  }();
  return *r;
}

class Gen {
 public:
  // The seed alone decides the graph, so a failing seed can be run again with the same standard
  // library. The vocabulary must be at least 1, as Word subtracts 1 from an unsigned size.
  Gen(uint32_t seed, size_t vocabulary) : rng_(seed), vocabulary_(vocabulary) {}

  std::string Word() {
    return "w" + std::to_string(std::uniform_int_distribution<size_t>(0, vocabulary_ - 1)(rng_));
  }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  // Builds a random node with up to depth levels of kids below it. Each draw moves the one
  // generator on, so adding, removing or reordering draws changes the graphs of all seeds.
  std::shared_ptr<Node> Make(int depth) {
    std::shared_ptr<Node> n;
    if (Int(0, 2) == 0) {
      auto leaf = std::make_shared<Leaf>();
      if (Int(0, 1)) leaf->extra = Word();
      // Draws a position and looks the value up, so only the declared values 0, 1 and 7 occur.
      for (int k = Int(0, 3); k > 0; --k) leaf->tones.push_back(static_cast<Tone>(std::array{0, 1, 7}[Int(0, 2)]));
      n = leaf;
    } else {
      n = std::make_shared<Node>();
    }
    n->i = Int(-1000000, 1000000);
    // Dividing by 64 is exact in a float for whole numbers this small, for example 100000 / 64 =
    // 1562.5, so the values can be compared for equality.
    n->f = static_cast<float>(Int(-100000, 100000)) / 64.0f;
    if (Int(0, 3)) n->s = Word();
    n->tone = static_cast<Tone>(std::array{0, 1, 7}[Int(0, 2)]);
    n->small = static_cast<int8_t>(Int(-128, 127));
    n->wide = static_cast<uint16_t>(Int(0, 65535));
    for (int k = Int(0, 3); k > 0; --k) n->flags.push_back(Int(0, 1));
    for (int k = Int(0, 2); k > 0; --k) {
      auto& l = n->lists[Word()];
      for (int m = Int(0, 3); m > 0; --m) l.push_back(Int(-5, 5));
    }
    // Since C++17 the right side of an assignment is evaluated first, so the value is drawn before
    // the two keys.
    if (Int(0, 3) == 0) n->nested[Word()][Word()] = Word();
    // Half of the nodes leave texts null, and some of the others get an empty list; the two must
    // not be confused on reading.
    if (Int(0, 1)) {
      n->texts.emplace();
      for (int k = Int(0, 4); k > 0; --k) n->texts->push_back(Word());
    }
    if (depth > 0) {
      // About one kid in six is null, and a null must keep its place in the list.
      for (int k = Int(0, 3); k > 0; --k) n->kids.push_back(Int(0, 5) ? Make(depth - 1) : nullptr);
    }
    return n;
  }

 private:
  std::mt19937 rng_;
  size_t vocabulary_;
};

// Compares two graphs node by node. A failed ASSERT leaves only the current call, so the siblings
// of a bad node are still compared. The path names the place: "seed 3/0/2" is the third kid of the
// root's first kid.
void ExpectEqual(const Node* a, const Node* b, const std::string& path) {
  ASSERT_EQ(a == nullptr, b == nullptr) << path;
  if (!a) return;
  const Node& ra = *a;
  const Node& rb = *b;
  // On a reference to a polymorphic type typeid gives the type of the object itself, so a Leaf
  // read back as a plain Node fails here. It also means lb below cannot be null when la is set.
  ASSERT_EQ(typeid(ra), typeid(rb)) << path;
  EXPECT_EQ(a->i, b->i) << path;
  EXPECT_EQ(a->f, b->f) << path;
  EXPECT_EQ(a->s, b->s) << path;
  EXPECT_EQ(a->tone, b->tone) << path;
  EXPECT_EQ(a->lists, b->lists) << path;
  EXPECT_EQ(a->nested, b->nested) << path;
  EXPECT_EQ(a->flags, b->flags) << path;
  EXPECT_EQ(a->texts, b->texts) << path;
  EXPECT_EQ(a->small, b->small) << path;
  EXPECT_EQ(a->wide, b->wide) << path;
  if (auto la = dynamic_cast<const Leaf*>(a)) {
    auto lb = dynamic_cast<const Leaf*>(b);
    EXPECT_EQ(la->extra, lb->extra) << path;
    EXPECT_EQ(la->tones, lb->tones) << path;
  }
  ASSERT_EQ(a->kids.size(), b->kids.size()) << path;
  for (size_t k = 0; k < a->kids.size(); ++k) ExpectEqual(a->kids[k].get(), b->kids[k].get(), path + "/" + std::to_string(k));
}

TEST(RoundTripProperty, RandomGraphs) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    // Every third seed draws from four words only, w0 to w3, so texts repeat often; the others
    // have 400 to draw from.
    Gen gen(seed, seed % 3 == 0 ? 4 : 400);
    auto root = gen.Make(4);
    WriteOptions w;
    w.registry = &Registry();
    w.compression = static_cast<Compression>(seed % 3);
    // Compression goes by the seed modulo 3 and this by modulo 2, so six seeds in a row cover
    // every pairing, and 60 seeds cover each ten times.
    w.enumsAsStrings = seed % 2 == 0;
    auto bytes = BinarySerializer::Serialize(root, w);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    std::vector<std::string> errors;
    ReadOptions r;
    r.registry = &Registry();
    r.onError = [&](const std::string& e) { errors.push_back(e); };
    auto back = BinarySerializer::DeserializeRecord<Node>(bytes.value(), r);
    ASSERT_TRUE(back) << seed;
    // GoogleTest evaluates the streamed part only on failure, when there is at least one error, so
    // front() is never called on an empty list.
    EXPECT_TRUE(errors.empty()) << seed << ": " << errors.front();
    ExpectEqual(root.get(), back.get(), "seed " + std::to_string(seed));
    auto again = BinarySerializer::Serialize(back, w);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), bytes.value()) << seed;
  }
}

// Pools of exactly 255, 256, 65,535 and 65,536 texts read back through every index width.
TEST(RoundTripProperty, PoolSizesAroundTheWidthSteps) {
  for (size_t size : {255u, 256u, 65535u, 65536u}) {
    auto root = std::make_shared<Node>();
    root->texts.emplace();
    for (size_t k = 0; k < size; ++k) root->texts->push_back("p" + std::to_string(k));
    // The second pass repeats each text in reverse, so every pool entry is referred to again, from
    // the highest index down: for 255 texts, p254 first and p0 last.
    for (size_t k = 0; k < size; ++k) root->texts->push_back("p" + std::to_string(size - 1 - k));
    WriteOptions w;
    w.registry = &Registry();
    w.compression = Compression::Deflate;
    auto bytes = BinarySerializer::Serialize(root, w);
    ASSERT_TRUE(bytes.ok());
    ReadOptions r;
    r.registry = &Registry();
    auto back = BinarySerializer::DeserializeRecord<Node>(bytes.value(), r);
    ASSERT_TRUE(back) << size;
    EXPECT_EQ(back->texts, root->texts) << size;
  }
}

// Lengths are written in 7-bit groups; texts across the group steps, as a
// member, pooled (a second occurrence), as a dictionary key and value, typed
// and untyped.
TEST(RoundTripProperty, TextsAcrossTheLengthSteps) {
  // One group holds up to 127, two up to 16383 and three up to 2097151, so the sizes sit on both
  // sides of the first two steps and just past the third.
  for (size_t size : {0u, 127u, 128u, 16383u, 16384u, 1u << 21}) {
    const std::string text(size, 'a'), other(size, 'b');
    auto root = std::make_shared<Node>();
    root->s = text;
    root->texts = std::vector<std::string>{other, other};
    root->nested[other][text] = other;
    root->i = 7;  // a member after the texts: a wrong length shifts it
    WriteOptions w;
    w.registry = &Registry();
    w.compression = Compression::None;
    auto bytes = BinarySerializer::Serialize(root, w);
    ASSERT_TRUE(bytes.ok()) << size;
    if (size == 128) {
      // 128 has its low seven bits clear, so the first byte is only the continuation bit, 80, and
      // the second holds the remaining 1. The search works because this file is not compressed.
      const std::string written(bytes->begin(), bytes->end());
      EXPECT_NE(written.find("\x80\x01" + text), std::string::npos) << "128 is written as 80 01";
    }
    ReadOptions r;
    r.registry = &Registry();
    auto back = BinarySerializer::DeserializeRecord<Node>(bytes.value(), r);
    ASSERT_TRUE(back) << size;
    EXPECT_EQ(back->s, root->s) << size;
    EXPECT_EQ(back->texts, root->texts) << size;
    EXPECT_EQ(back->nested, root->nested) << size;
    EXPECT_EQ(back->i, 7) << size;
    auto untyped = BinarySerializer::DeserializeUntyped(bytes.value(), r);
    ASSERT_TRUE(untyped) << size;
    // The untyped copy must still carry the type names and members, or the file written from it
    // could not be read as a Node again.
    auto again = BinarySerializer::Serialize(*untyped, w);
    ASSERT_TRUE(again.ok()) << size;
    auto backAgain = BinarySerializer::DeserializeRecord<Node>(again.value(), r);
    ASSERT_TRUE(backAgain) << size;
    EXPECT_EQ(backAgain->s, root->s) << size;
    EXPECT_EQ(backAgain->nested, root->nested) << size;
  }
}

TEST(RoundTripProperty, TypeCountsAroundTheLimit) {
  auto all = MakeSyn(std::make_integer_sequence<int, 128>());
  WriteOptions w;
  w.registry = &Registry();
  // Takes Syn<0> to Syn<126>, one object each, so the file holds 127 different Syn types.
  std::vector<std::shared_ptr<SynBase>> first127(all.begin(), all.begin() + 127);
  auto bytes = BinarySerializer::Serialize(first127, w);
  ASSERT_TRUE(bytes.ok());
  ReadOptions r;
  r.registry = &Registry();
  auto back = BinarySerializer::Deserialize<std::vector<std::shared_ptr<SynBase>>>(bytes.value(), r);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 127u);
  EXPECT_EQ(static_cast<Syn<126>*>(back->back().get())->v, 126);
  EXPECT_TRUE(std::dynamic_pointer_cast<Syn<126>>(back->back()));

  // One more type, the 128th, must make the write return an error instead of a file.
  EXPECT_FALSE(BinarySerializer::Serialize(all, w).ok());
}

}  // namespace
}  // namespace kestrova::data::roundtrip
