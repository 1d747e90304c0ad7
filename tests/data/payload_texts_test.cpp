// Texts of a compressed read refer into its inflated payload, which the read's
// arena keeps; texts of a plain file are copied, as the file's bytes are the
// caller's. A payload freed or reused while a text still refers into it shows
// as a use after free under ASan or as a changed text here; one never freed,
// as a leak.

#include <gtest/gtest.h>

#include <libdeflate.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "data/binary_serializer.h"
#include "data/story_records.h"

namespace kestrova::data {
namespace {

using player::Chapter;
namespace ui = player::commands::ui;

// A chapter of long, unique texts (copied rather than pooled by the writer).
Chapter PtChapter(const std::string& tag, int lines) {
  Chapter chapter;
  chapter.id = "chapter " + tag + " with an identifier past the short size";
  Chapter::CommandState state;
  state.id = "state " + tag;
  for (int i = 0; i < lines; ++i) {
    auto text = std::make_shared<ui::Text>();
    text->id = tag + " line id " + std::to_string(i) + " long enough to need bytes";
    text->text = "Line " + std::to_string(i) + " of chapter " + tag + ", told at some length.";
    state.commands.push_back(text);
  }
  chapter.states.push_back(std::move(state));
  return chapter;
}

std::vector<uint8_t> PtWrite(const Chapter& chapter, Compression c) {
  WriteOptions o;
  o.compression = c;
  return BinarySerializer::Serialize(chapter, o).value();
}

std::vector<std::string> PtTexts(const Chapter& chapter) {
  std::vector<std::string> texts{chapter.id.str()};
  for (const auto& state : chapter.states) {
    for (const auto& command : state.commands) {
      texts.push_back(command->id.str());
      if (const auto* text = dynamic_cast<const ui::Text*>(command.get())) texts.push_back(text->text.str());
    }
  }
  return texts;
}

struct PtCase {
  const char* name;
  Compression compression;
  friend void PrintTo(const PtCase& c, std::ostream* os) { *os << c.name; }
};

class PayloadTextsTest : public ::testing::TestWithParam<PtCase> {};

TEST_P(PayloadTextsTest, AKeptChapterOutlivesItsFileAndTheReadsAfterIt) {
  const Compression c = GetParam().compression;
  const Chapter made = PtChapter("first", 40);
  auto file = std::make_unique<std::vector<uint8_t>>(PtWrite(made, c));
  const std::vector<uint8_t> written = *file;
  auto kept = BinarySerializer::DeserializeRecord<Chapter>(*file);
  ASSERT_TRUE(kept);
  file.reset();  // a plain file's texts were copied out of it

  // Reads that follow on this thread: another chapter (the same size, then a
  // larger one), and a root with no record text, which keeps nothing.
  for (int lines : {40, 400}) {
    const std::vector<uint8_t> other = PtWrite(PtChapter("other", lines), c);
    auto read = BinarySerializer::DeserializeRecord<Chapter>(other);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->states[0].commands.size(), static_cast<size_t>(lines));
  }
  WriteOptions o;
  o.compression = c;
  const std::vector<std::string> words(50, "a word in a list of plain strings");
  const auto list = BinarySerializer::Serialize(words, o).value();
  EXPECT_EQ(BinarySerializer::Deserialize<std::vector<std::string>>(list), words);
  EXPECT_EQ(BinarySerializer::Deserialize<std::vector<std::string>>(list), words);

  EXPECT_EQ(PtTexts(*kept), PtTexts(made));
  EXPECT_EQ(PtWrite(*kept, c), written);
  // A text taken out keeps its bytes after the chapter goes.
  const records::RecordText taken = dynamic_cast<const ui::Text&>(*kept->states[0].commands[7]).text;
  kept.reset();
  EXPECT_EQ(taken, "Line 7 of chapter first, told at some length.");
}

INSTANTIATE_TEST_SUITE_P(Compressions, PayloadTextsTest,
                         ::testing::Values(PtCase{"Deflate", Compression::Deflate}, PtCase{"Zlib", Compression::Zlib},
                                           PtCase{"Plain", Compression::None}),
                         [](const ::testing::TestParamInfo<PtCase>& info) { return std::string(info.param.name); });

// A version 2 file holding `payload`, deflated or not, with a right header.
std::vector<uint8_t> PtContainer(const std::vector<uint8_t>& payload, bool deflate) {
  std::vector<uint8_t> body = payload;
  if (deflate) body = BinarySerializer::CompressDeflate(payload).value();
  std::vector<uint8_t> out(BinarySerializer::Magic, BinarySerializer::Magic + 4);
  out.push_back(2);
  out.push_back(deflate ? 2 : 0);
  const uint32_t words[2] = {static_cast<uint32_t>(payload.size()),
                             static_cast<uint32_t>(libdeflate_crc32(0, payload.data(), payload.size()))};
  for (uint32_t w : words) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
  }
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

struct PtRead {
  bool ok = false;
  std::vector<std::string> errors;
  std::vector<uint8_t> writtenBack;
};

PtRead PtReadChapter(const std::vector<uint8_t>& file) {
  PtRead r;
  ReadOptions o;
  o.onError = [&r](const std::string& e) { r.errors.push_back(e); };
  auto chapter = BinarySerializer::DeserializeRecord<Chapter>(file, o);
  r.ok = chapter != nullptr;
  if (chapter) r.writtenBack = PtWrite(*chapter, Compression::None);
  return r;
}

// A payload cut short fails once some texts were read: the read that kept the
// payload lets it go with what it made, and reports what a plain file of the
// same payload reports.
TEST(PayloadTextsTest, APayloadCutShortReadsAsTheSamePlainPayload) {
  const std::vector<uint8_t> whole = PtWrite(PtChapter("cut", 6), Compression::None);
  const std::vector<uint8_t> payload(whole.begin() + BinarySerializer::kHeaderSize, whole.end());
  for (size_t n = 0; n <= payload.size(); n += n < 64 ? 1 : 7) {
    const std::vector<uint8_t> cut(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(n));
    const PtRead plain = PtReadChapter(PtContainer(cut, false));
    const PtRead deflated = PtReadChapter(PtContainer(cut, true));
    EXPECT_EQ(deflated.ok, plain.ok) << n;
    EXPECT_EQ(deflated.errors, plain.errors) << n;
    EXPECT_EQ(deflated.writtenBack, plain.writtenBack) << n;
  }
  const PtRead full = PtReadChapter(PtContainer(payload, true));
  EXPECT_TRUE(full.ok);
  EXPECT_TRUE(full.errors.empty());
  EXPECT_EQ(full.writtenBack, whole);
}

}  // namespace
}  // namespace kestrova::data
