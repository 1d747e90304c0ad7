// The record arena lives exactly as long as its maker or any record in it:
// an arena freed early shows as a use after free under ASan, one never freed
// as a leak.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "records/record_arena.h"

namespace kestrova::records {
namespace {

struct Probe {
  int value = 0;
  std::string text;
};

struct ArenaCase {
  const char* name;
  int made;          // records made while the maker holds the arena
  int freedEarly;    // of those, freed before the maker lets go
  bool keepOneLast;  // one record outlives the rest (else all go right after release)
  friend void PrintTo(const ArenaCase& c, std::ostream* os) { *os << c.name; }
};

class RecordArenaTest : public ::testing::TestWithParam<ArenaCase> {};

TEST_P(RecordArenaTest, LivesUntilTheMakerAndEveryRecordHaveLetGo) {
  const ArenaCase& c = GetParam();
  RecordArena* arena = RecordArena::Open();
  std::vector<std::shared_ptr<Probe>> records;
  for (int i = 0; i < c.made; ++i) {
    auto p = std::allocate_shared<Probe>(ArenaAllocator<Probe>(arena));
    p->value = i;
    p->text = "record number " + std::to_string(i) + " with a text past the short-string size";
    records.push_back(std::move(p));
  }
  for (int i = 0; i < c.freedEarly; ++i) records[static_cast<size_t>(i)].reset();
  arena->Release();

  std::shared_ptr<Probe> last;
  if (c.keepOneLast && !records.empty()) {
    last = records.back();
    records.back().reset();
  }
  for (int i = c.freedEarly; i < c.made; ++i) {
    const auto& p = records[static_cast<size_t>(i)];
    if (!p) continue;
    EXPECT_EQ(p->value, i);
    EXPECT_EQ(p->text.substr(0, 14), "record number ");
  }
  records.clear();
  if (last) {
    EXPECT_EQ(last->value, c.made - 1);
  }
}

// Holds are taken in batches while filling: the counts around a batch's size
// are where a miscount shows.
INSTANTIATE_TEST_SUITE_P(
    Counts, RecordArenaTest,
    ::testing::Values(ArenaCase{"Empty", 0, 0, false}, ArenaCase{"One", 1, 0, false},
                      ArenaCase{"OneFreedBeforeRelease", 1, 1, false}, ArenaCase{"FullBatch", 256, 0, true},
                      ArenaCase{"OneOverABatch", 257, 0, true}, ArenaCase{"OneOverAllFreedEarly", 257, 257, false},
                      ArenaCase{"ManyBatchesHalfFreedEarly", 1000, 500, true},
                      ArenaCase{"ManyBatchesAllButOneFreedEarly", 1000, 999, false}),
    [](const ::testing::TestParamInfo<ArenaCase>& info) { return std::string(info.param.name); });

// A record that takes others with it when it goes.
struct ArenaHolder {
  std::vector<std::shared_ptr<ArenaHolder>> held;
  std::string text = "a text past the short-string size, owned by the record";
};

std::shared_ptr<ArenaHolder> MakeArenaHolder(RecordArena* arena) {
  return std::allocate_shared<ArenaHolder>(ArenaAllocator<ArenaHolder>(arena));
}

// Records of one arena going with the record that held them give their holds
// back in one step: one kept elsewhere, and records of another arena among
// them (each holding records of the first), must each stay exactly as long
// as their last holder.
TEST(RecordArenaTest, RecordsGoingWithTheirHolderLeaveTheOnesKeptElsewhere) {
  for (int keptAt : {-1, 0, 150, 299}) {
    RecordArena* first = RecordArena::Open();
    RecordArena* second = RecordArena::Open();
    auto root = MakeArenaHolder(first);
    std::shared_ptr<ArenaHolder> kept;
    for (int i = 0; i < 300; ++i) {
      auto child = MakeArenaHolder(i % 10 == 0 ? second : first);
      child->held.push_back(MakeArenaHolder(first));
      child->held.push_back(MakeArenaHolder(i % 2 ? second : first));
      if (i == keptAt) kept = child;
      root->held.push_back(std::move(child));
    }
    auto alsoKept = root->held[5]->held[0];
    first->Release();
    second->Release();
    root.reset();
    if (kept) {
      ASSERT_EQ(kept->held.size(), 2u);
      EXPECT_EQ(kept->held[1]->text.substr(0, 6), "a text");
    }
    EXPECT_EQ(alsoKept->text.substr(0, 6), "a text");
    kept.reset();
    alsoKept.reset();
  }
}

}  // namespace
}  // namespace kestrova::records
