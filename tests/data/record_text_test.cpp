// Record texts: made by hand they own their bytes; read from a story file
// they refer into the read's arena and hold it. Whatever a copy or a move of
// a read text outlives, its bytes must still be there: a text left pointing
// into a freed arena shows as a use after free under ASan, an arena never
// freed as a leak.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "data/binary_serializer.h"
#include "data/story_records.h"
#include "records/record_text.h"

namespace kestrova::records {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in RecordText's own
// namespace rather than in the tests'. A null text prints without quotes, which keeps it apart
// from an empty one, printed as "", in a failure message.
void PrintTo(const RecordText& t, std::ostream* os) {
  if (t) {
    *os << '"' << *t << '"';
  } else {
    *os << "null";
  }
}
}  // namespace kestrova::records

namespace kestrova::data {
namespace {

using player::Chapter;
using player::CommandPtr;
using records::RecordText;
namespace ui = player::commands::ui;

// A default-made text is null and one made from "" holds an empty text. The two must stay distinct
// here, in comparisons with std::optional and in conversions to it, as a null member and an empty
// one are different values.
TEST(RecordTextTest, NullEmptyAndTextCompareAsTheOptionalTheyReplace) {
  const RecordText null;
  const RecordText empty("");
  const RecordText hello(std::string("hello"));
  EXPECT_FALSE(null.has_value());
  EXPECT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, "");
  EXPECT_NE(null, empty);
  EXPECT_EQ(null, std::nullopt);
  EXPECT_EQ(hello, "hello");
  EXPECT_EQ(hello, std::string("hello"));
  EXPECT_EQ(hello, std::optional<std::string>("hello"));
  EXPECT_NE(null, std::optional<std::string>(""));
  EXPECT_EQ(null.value_or("none"), "none");
  EXPECT_EQ(std::optional<std::string>(empty), std::optional<std::string>(""));
  EXPECT_EQ(std::optional<std::string>(null), std::nullopt);
}

TEST(RecordTextTest, CopiesOfHandMadeTextsOwnTheirBytes) {
  auto original = std::make_unique<RecordText>(std::string(40, 'x'));
  RecordText copy = *original;
  RecordText assigned;
  assigned = *original;
  // The source goes before either copy is looked at, so a copy that only pointed at its bytes
  // would read freed memory.
  original.reset();
  EXPECT_EQ(copy, std::string(40, 'x'));
  EXPECT_EQ(assigned, std::string(40, 'x'));
  RecordText moved = std::move(copy);
  EXPECT_EQ(moved, std::string(40, 'x'));
  RecordText& same = moved;
  moved = same;  // assigned to itself, the text stays
  EXPECT_EQ(moved, std::string(40, 'x'));
}

// A chapter whose texts are long enough to need their own bytes, some of
// them repeated (pooled by the writer).
Chapter MakeTextChapter() {
  Chapter chapter;
  chapter.id = "chapter-with-a-long-enough-identifier";
  // Each state gets four lines and then one choice, so commands[0] to commands[3] are Text and
  // commands[4] is the Choice. The tests below index by this layout.
  for (int s = 0; s < 3; ++s) {
    Chapter::CommandState state;
    for (int c = 0; c < 4; ++c) {
      auto text = std::make_shared<ui::Text>();
      text->speaker = "a speaker named the same on every line";
      text->text = "line " + std::to_string(s * 4 + c) + " of a text too long for a short string";
      state.commands.push_back(text);
    }
    auto choice = std::make_shared<ui::Choice>();
    // Empty, not null; purchaseID is left unset, so the read test sees both kinds in one record.
    choice->text = "";
    // The state's id is not set here; nextID takes the one it was constructed with, and the read
    // test compares the two again.
    choice->nextID = state.id;
    state.commands.push_back(choice);
    chapter.states.push_back(std::move(state));
  }
  return chapter;
}

std::vector<uint8_t> WriteTextChapter(const Chapter& chapter) {
  WriteOptions o;
  // A compressed file makes the read inflate a payload, which is the case where texts refer into
  // it instead of being copied out of the file.
  o.compression = Compression::Deflate;
  return BinarySerializer::Serialize(chapter, o).value();
}

TEST(RecordTextTest, ReadTextsLiveInTheArenaAndWriteBackTheSameBytes) {
  const Chapter made = MakeTextChapter();
  const std::vector<uint8_t> file = WriteTextChapter(made);
  auto read = BinarySerializer::DeserializeRecord<Chapter>(file);
  ASSERT_TRUE(read);
  // Equal characters would not tell a text in the arena from one with bytes of its own, so the
  // place is checked as well as the value.
  EXPECT_TRUE(read->id.InAnArena());
  const auto* first = dynamic_cast<const ui::Text*>(read->states[0].commands[0].get());
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->id.InAnArena());
  EXPECT_TRUE(first->speaker.InAnArena());
  EXPECT_EQ(first->speaker, "a speaker named the same on every line");
  const auto* choice = dynamic_cast<const ui::Choice*>(read->states[2].commands[4].get());
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->text, "");
  EXPECT_FALSE(choice->purchaseID.has_value());
  EXPECT_EQ(choice->nextID, read->states[2].id);
  // Comparing whole files also covers the members that are not checked one by one above.
  EXPECT_EQ(WriteTextChapter(*read), file);
}

// What leaves the read chapter, and how; the chapter then goes at once.
struct TakenOut {
  // Becomes the end of the test's name, so it may hold only what GoogleTest allows there: letters,
  // digits and underscores.
  const char* name;
  // Runs once on the hand-made chapter and once on the read one, so the expected texts come by the
  // same path as the tested ones.
  std::function<std::vector<RecordText>(const Chapter&)> take;
  friend void PrintTo(const TakenOut& c, std::ostream* os) { *os << c.name; }
};

class RecordTextOutOfChapterTest : public ::testing::TestWithParam<TakenOut> {};

TEST_P(RecordTextOutOfChapterTest, OutlivesTheChapterItCameFrom) {
  Chapter made = MakeTextChapter();
  // Written before take runs, because the MovedOutOfTheRecord case takes the texts out of one of
  // made's own lines.
  const std::vector<uint8_t> file = WriteTextChapter(made);
  std::vector<RecordText> expected = GetParam().take(made);
  auto read = BinarySerializer::DeserializeRecord<Chapter>(file);
  ASSERT_TRUE(read);
  std::vector<RecordText> taken = GetParam().take(*read);
  // From here only the taken texts can hold the arena, and every comparison below reads bytes in
  // it.
  read.reset();
  ASSERT_EQ(taken.size(), expected.size());
  for (size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], expected[i]) << i;
}

// Returns copies, so they must outlive the line they are called with, which in two of the cases
// below is a local of the lambda.
std::vector<RecordText> TextsOfLine(const ui::Text& t) { return {t.id, t.speaker, t.text}; }

INSTANTIATE_TEST_SUITE_P(
    Ways, RecordTextOutOfChapterTest,
    ::testing::Values(
        TakenOut{"CopiedText",
                 [](const Chapter& c) {
                   RecordText copy = dynamic_cast<const ui::Text&>(*c.states[1].commands[2]).text;
                   return std::vector<RecordText>{copy};
                 }},
        TakenOut{"CopiedRecord",
                 [](const Chapter& c) {
                   const ui::Text copy = dynamic_cast<const ui::Text&>(*c.states[0].commands[1]);
                   return TextsOfLine(copy);
                 }},
        TakenOut{"MovedOutOfTheRecord",
                 [](const Chapter& c) {
                   // Casting const away is allowed here because the chapter's lines are created as
                   // non-const objects; the const comes only from the parameter.
                   auto& from = const_cast<ui::Text&>(dynamic_cast<const ui::Text&>(*c.states[2].commands[3]));
                   ui::Text moved = std::move(from);
                   return TextsOfLine(moved);
                 }},
        TakenOut{"CopiedState",
                 [](const Chapter& c) {
                   Chapter::CommandState state = c.states[1];
                   return std::vector<RecordText>{state.id, state.commands.back()->id};
                 }},
        TakenOut{"CopiedChapterAssigned",
                 [](const Chapter& c) {
                   Chapter copy;
                   // Assigns over a chapter that already exists, so copy assignment is tested and
                   // not copy construction.
                   copy = c;
                   return std::vector<RecordText>{copy.id, copy.states[0].id};
                 }}),
    [](const ::testing::TestParamInfo<TakenOut>& info) { return std::string(info.param.name); });

TEST(RecordTextTest, ATextKeptFromAReadKeepsItsBytesAfterTheRecordsGo) {
  const Chapter made = MakeTextChapter();
  RecordText kept;
  {
    // The file is a temporary and is gone after this statement; the chapter itself goes at the
    // closing brace.
    auto read = BinarySerializer::DeserializeRecord<Chapter>(WriteTextChapter(made));
    ASSERT_TRUE(read);
    kept = dynamic_cast<const ui::Text&>(*read->states[0].commands[0]).speaker;
  }
  std::vector<RecordText> copies(300, kept);  // more holds than one batch
  // The text the copies were made from gives up its hold first, so the 300 copies must each have
  // counted their own.
  kept.reset();
  for (const RecordText& t : copies) EXPECT_EQ(t, "a speaker named the same on every line");
}

}  // namespace
}  // namespace kestrova::data
