// OrderedMap keeps its first entry inside the map and moves to the heap at
// the second: entries, order and lookups must survive every crossing of that
// line, and copies and moves of maps on either side of it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "records/ordered_map.h"

namespace kestrova::records {
namespace {

using OmMap = OrderedMap<std::string, std::string>;

// Keys long enough that a string left pointing into freed room shows under ASan.
std::string OmKey(int i) { return "key number " + std::to_string(i) + " of the ordered map test"; }

OmMap OmFilled(int n) {
  OmMap m;
  for (int i = 0; i < n; ++i) m.Set(OmKey(i), "value " + std::to_string(i));
  return m;
}

void OmExpectFilled(const OmMap& m, int n) {
  ASSERT_EQ(m.size(), static_cast<size_t>(n));
  int i = 0;
  for (const auto& [k, v] : m) {
    EXPECT_EQ(k, OmKey(i));
    EXPECT_EQ(v, "value " + std::to_string(i));
    ++i;
  }
  for (int j = 0; j < n; ++j) {
    const std::string* v = m.Find(OmKey(j));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(*v, "value " + std::to_string(j));
  }
  EXPECT_EQ(m.Find(OmKey(n)), nullptr);
}

class OrderedMapSizeTest : public ::testing::TestWithParam<int> {};

TEST_P(OrderedMapSizeTest, CopiesAndMovesKeepEntriesAndOrder) {
  const int n = GetParam();
  const OmMap source = OmFilled(n);
  OmExpectFilled(source, n);

  OmMap copy(source);
  OmExpectFilled(copy, n);
  EXPECT_EQ(copy, source);

  OmMap moved(std::move(copy));
  OmExpectFilled(moved, n);
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from map is empty and usable
  copy.Set("again", "1");
  EXPECT_EQ(copy.size(), 1u);

  // Assignments over maps of every size, both ways across the inline entry.
  for (int other : {0, 1, 3}) {
    OmMap target = OmFilled(other);
    target = source;
    OmExpectFilled(target, n);
    OmMap into = OmFilled(other);
    OmMap from = source;
    into = std::move(from);
    OmExpectFilled(into, n);
    EXPECT_TRUE(from.empty());
  }

  OmMap self = source;
  const OmMap& alias = self;
  self = alias;
  OmExpectFilled(self, n);
}

INSTANTIATE_TEST_SUITE_P(Sizes, OrderedMapSizeTest, ::testing::Values(0, 1, 2, 5, 17));

TEST(OrderedMapTest, GrowsShrinksAndErasesInOrder) {
  OmMap m;
  EXPECT_TRUE(m.insert({"a", "1"}).second);
  EXPECT_FALSE(m.insert({"a", "other"}).second);  // the first value stays
  EXPECT_TRUE(m.Add(std::string("b"), "2"));
  EXPECT_FALSE(m.Add(std::string("b"), "x"));
  m["c"] = "3";
  m.Set("a", "one");
  m.emplace("d", "4");
  std::vector<std::pair<std::string, std::string>> seen(m.begin(), m.end());
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"a", "one"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}));

  EXPECT_EQ(m.erase("b"), 1u);
  EXPECT_EQ(m.erase("b"), 0u);
  seen.assign(m.begin(), m.end());
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"a", "one"}, {"c", "3"}, {"d", "4"}}));
  EXPECT_EQ(m.erase("a"), 1u);
  EXPECT_EQ(m.erase("d"), 1u);
  EXPECT_EQ(m.erase("c"), 1u);
  EXPECT_TRUE(m.empty());
  m.Set("e", "5");  // back to one entry, on the heap block it kept
  EXPECT_EQ(*m.Find("e"), "5");

  OmMap braces{{"x", "1"}, {"y", "2"}, {"x", "3"}};
  EXPECT_EQ(braces.size(), 2u);
  EXPECT_EQ(*braces.Find("x"), "1");

  OmMap reserved;
  reserved.Set("only", "1");
  reserved.reserve(8);  // the inline entry moves to the heap
  EXPECT_EQ(*reserved.Find("only"), "1");
  reserved.clear();
  EXPECT_TRUE(reserved.empty());
  EXPECT_FALSE(reserved.contains("only"));
}

TEST(OrderedMapTest, AKeyTakenFromItsOwnEntryAddsWhileTheEntriesMove) {
  // The second entry moves the first to the heap: the key it is made from
  // must be read before its bytes move.
  OmMap m;
  m.Set("first", OmKey(7));
  m[m.begin()->second] = "second";
  EXPECT_EQ(m.size(), 2u);
  EXPECT_EQ(m.begin()[1].first, OmKey(7));
  EXPECT_EQ(m.begin()[0].second, OmKey(7));

  OmMap big = OmFilled(4);  // full heap block: the fifth entry moves them all
  big[big.begin()->second] = "x";
  EXPECT_EQ(big.size(), 5u);
  EXPECT_EQ(big.begin()[4].first, "value 0");
}

TEST(OrderedMapTest, ReaderEntriesAreKeptOrTakenBack) {
  OmMap m;
  auto& first = m.append_unchecked();
  first.first = "k";
  EXPECT_FALSE(m.contains_before_last("k"));
  m.append_unchecked(std::piecewise_construct, std::forward_as_tuple("k"), std::forward_as_tuple("again"));
  EXPECT_TRUE(m.contains_before_last(m.back().first));
  m.pop_back();
  EXPECT_EQ(m.size(), 1u);
  EXPECT_EQ(m.back().first, "k");

  // Values that own memory are given back on every path out.
  OrderedMap<std::string, std::shared_ptr<int>> owners;
  auto shared = std::make_shared<int>(1);
  owners.Set("a", shared);
  owners.Set("b", shared);
  auto copy = owners;
  EXPECT_EQ(shared.use_count(), 5);
  copy = OrderedMap<std::string, std::shared_ptr<int>>();
  owners.erase("a");
  EXPECT_EQ(shared.use_count(), 2);
  owners.clear();
  EXPECT_EQ(shared.use_count(), 1);
}

}  // namespace
}  // namespace kestrova::records
