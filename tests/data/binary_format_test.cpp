// The byte format: the worked example, the container's acceptance rules and
// every way a damaged file must fail cleanly.

#include <gtest/gtest.h>

#include <libdeflate.h>

#include <fstream>
#include <iterator>

#include "data/binary_serializer.h"
#include "data/story_records.h"
#include "tests/data/serializer_test_util.h"

namespace kestrova::data {
namespace {

using testing::Errors;
using testing::Hex;
using testing::Pack;
using testing::Rec;

// The payload written out by hand, so that the writer and the reader are each checked against
// fixed bytes and not just against each other. The order is the type table, the text pool, then
// the root value.
std::vector<uint8_t> WorkedExamplePayload() {
  // The number of types, 2, as four bytes with the low byte first. Each type then gives its name,
  // its member count and its member names.
  auto payload = Hex("02000000");
  // One length byte is enough because the longest text here has 36 characters; longer lengths take
  // a prefix of several bytes.
  auto str = [&](const std::string& s) {
    payload.push_back(static_cast<uint8_t>(s.size()));
    payload.insert(payload.end(), s.begin(), s.end());
  };
  str("Kestrova.Player.Chapter");
  payload.push_back(2);
  str("id");
  str("states");
  str("Kestrova.Player.Chapter+CommandState");
  payload.push_back(2);
  // Member names are stored in this order, and the values of each record follow the same order
  // without repeating the names.
  str("commands");
  str("id");
  // The pool holds one text, "c1". The root is tag 00, the first type: its id is FB 00, pool index
  // 0, and its states are FC with a count of 1. That one element is tag 01, the second type, with
  // an empty commands list and then FB 00 again for its id.
  for (uint8_t b : Hex("01000000 02 63 31 00 FB 00 FC 01000000 01 FC 00000000 FB 00")) payload.push_back(b);
  return payload;
}

// Both ids are the same text on purpose: a text enters the pool only when it occurs more than
// once.
player::Chapter WorkedExampleChapter() {
  player::Chapter chapter;
  chapter.id = "c1";
  player::Chapter::CommandState state;
  state.id = "c1";
  chapter.states.push_back(state);
  return chapter;
}

// Leaves the payload readable from offset 14, behind the header. A failed write is reported and
// gives an empty vector, so callers go on to a failed comparison and not to a missing value.
std::vector<uint8_t> Uncompressed(const player::Chapter& c) {
  WriteOptions options;
  options.compression = Compression::None;
  auto bytes = BinarySerializer::Serialize(c, options);
  EXPECT_TRUE(bytes.ok());
  return bytes.ok() ? bytes.value() : std::vector<uint8_t>{};
}

TEST(BinaryFormat, WorkedExampleByteForByte) {
  // The 14-byte header: four magic bytes, version 2, compression 0, the payload length and its
  // checksum. The length 70 00 00 00 is 0x70, the 112 bytes asserted below.
  std::vector<uint8_t> expected = Hex("54 42 53 44 02 00 70 00 00 00 0C 6D 10 1D");
  auto payload = WorkedExamplePayload();
  ASSERT_EQ(payload.size(), 112u);
  expected.insert(expected.end(), payload.begin(), payload.end());
  EXPECT_EQ(Uncompressed(WorkedExampleChapter()), expected);

  // Reads the handmade bytes, not the writer's output, so a mistake shared by writer and reader
  // would still show.
  auto back = BinarySerializer::DeserializeRecord<player::Chapter>(expected);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id, "c1");
  ASSERT_EQ(back->states.size(), 1u);
  EXPECT_EQ(back->states[0].id, "c1");
  EXPECT_TRUE(back->states[0].commands.empty());
}

TEST(BinaryFormat, NullRootIs23Bytes) {
  WriteOptions options;
  options.compression = Compression::None;
  auto bytes = BinarySerializer::Serialize(nullptr, options);
  ASSERT_TRUE(bytes.ok());
  // No types, no pooled texts, then the null tag FF: 9 bytes, which with the 14 of the header make
  // 23.
  auto payload = Hex("00000000 00000000 FF");
  std::vector<uint8_t> expected = Hex("54425344 02 00 09000000");
  uint32_t crc = libdeflate_crc32(0, payload.data(), payload.size());
  // The checksum covers the payload alone and is stored low byte first.
  for (int i = 0; i < 4; ++i) expected.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  expected.insert(expected.end(), payload.begin(), payload.end());
  EXPECT_EQ(bytes.value(), expected);
  EXPECT_EQ(bytes.value().size(), 23u);

  Errors errors;
  auto root = BinarySerializer::DeserializeUntyped(bytes.value(), errors.Options());
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->IsNull());
  // A null root holds no record to return, yet it is not damage: the typed read gives nothing and
  // reports no error.
  EXPECT_FALSE(BinarySerializer::DeserializeRecord<player::Chapter>(bytes.value(), errors.Options()));
  EXPECT_TRUE(errors.texts.empty());
}

TEST(BinaryFormat, EveryCompressionReadsBack) {
  for (Compression c : {Compression::None, Compression::Zlib, Compression::Deflate}) {
    WriteOptions options;
    options.compression = c;
    auto bytes = BinarySerializer::Serialize(WorkedExampleChapter(), options);
    ASSERT_TRUE(bytes.ok());
    // The byte at offset 5 names the compression, which is how the reader can pick the right
    // method with no options passed.
    EXPECT_EQ(bytes.value()[5], static_cast<uint8_t>(c));
    if (c == Compression::Zlib) {
      EXPECT_EQ(bytes.value()[14], 0x78);  // zlib header
    }
    auto back = BinarySerializer::DeserializeRecord<player::Chapter>(bytes.value());
    ASSERT_TRUE(back) << static_cast<int>(c);
    EXPECT_EQ(back->states.at(0).id, "c1");
  }
}

TEST(BinaryFormat, VersionOneIsTheBarePayload) {
  // Version 1 has only the magic and the version byte in front of the payload: no compression
  // byte, length or checksum. Tests below use this form to bring damaged payloads straight to the
  // reader.
  auto v1 = Hex("54425344 01");
  auto payload = WorkedExamplePayload();
  v1.insert(v1.end(), payload.begin(), payload.end());
  auto back = BinarySerializer::DeserializeRecord<player::Chapter>(v1);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id, "c1");

  WriteOptions options;
  options.compression = Compression::None;
  options.version = 1;
  auto written = BinarySerializer::Serialize(WorkedExampleChapter(), options);
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(written.value(), v1);
}

TEST(BinaryFormat, TextsArePooledFromTheSecondOccurrence) {
  // A single "" is written in place as FA 00. Two of them make a pool of one text and two
  // references FB 00. "ab" and "cd" differ, so both stay in place and the pool stays empty. The
  // rule counts occurrences only: even an empty text is pooled, though that saves nothing.
  struct Case {
    Value root;
    std::string payloadHex;
  } cases[] = {
      {Value(""), "00000000 00000000 FA 00"},
      {Value(Value::List{Value(""), Value("")}), "00000000 01000000 00 FC 02000000 FB 00 FB 00"},
      {Value(Value::List{Value("ab"), Value("cd")}), "00000000 00000000 FC 02000000 FA 02 6162 FA 02 6364"},
  };
  for (const Case& c : cases) {
    auto bytes = Pack(c.root);
    ASSERT_GE(bytes.size(), 14u);
    // Skips the 14-byte header to compare the payload alone.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 14, bytes.end()), Hex(c.payloadHex)) << c.payloadHex;
  }
}

// Pool index width follows the pool size alone.
TEST(BinaryFormat, PoolIndexWidthFollowsPoolSize) {
  // Sizes on both sides of each step: 255 still takes one byte per index, 256 takes two, 65535
  // still two, and 65536 four.
  for (size_t poolSize : {255u, 256u, 65535u, 65536u}) {
    Value::List list;
    for (size_t i = 0; i < poolSize; ++i) {
      // Added twice, because a text that occurs once would never reach the pool.
      list.push_back(Value(std::to_string(i)));
      list.push_back(Value(std::to_string(i)));
    }
    auto bytes = Pack(Value(list));
    size_t width = poolSize < 256 ? 1 : poolSize < 65536 ? 2 : 4;
    size_t poolBytes = 0;
    for (size_t i = 0; i < poolSize; ++i) poolBytes += 1 + std::to_string(i).size();
    // Header, type count, pool count, pool texts, list tag and list count, then two references per
    // text, each a tag and an index. For 255 texts the pool takes 910 bytes, so the file has 14 +
    // 4 + 4 + 910 + 1 + 4 + 1020 = 1957.
    EXPECT_EQ(bytes.size(), 14 + 4 + 4 + poolBytes + 1 + 4 + 2 * poolSize * (1 + width)) << poolSize;
    auto back = BinarySerializer::DeserializeUntyped(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, Value(list)) << poolSize;
  }
}

TEST(BinaryFormat, TypeTableHoldsAt127Types) {
  // The records have no members, so the number of distinct type names is all that changes.
  auto graph = [](int types) {
    Value::List list;
    for (int i = 0; i < types; ++i) list.push_back(Rec("T" + std::to_string(i), {}));
    return Value(list);
  };
  EXPECT_TRUE(BinarySerializer::Serialize(graph(127), {}).ok());
  EXPECT_FALSE(BinarySerializer::Serialize(graph(128), {}).ok());

  // A file claiming 128 types is refused by the typed reader.
  auto file = Hex("54425344 01 80000000");
  Errors errors;
  EXPECT_FALSE(BinarySerializer::Deserialize<Value>(file, errors.Options()));
  // The file ends right after the count, so this text also shows that the count is refused before
  // any type entry is read.
  EXPECT_EQ(errors.texts, std::vector<std::string>{"unimplemented extended types 128 > 127\n"});
}

TEST(BinaryFormat, ReservedTagReadsAsNull) {
  Errors errors;
  // A list of two: FE stands alone with no bytes of its own, and F8 07000000 is the number 7. If
  // FE took up any following bytes, the 7 would be lost.
  auto root = BinarySerializer::DeserializeUntyped(Hex("54425344 01 00000000 00000000 FC 02000000 FE F8 07000000"),
                                                   errors.Options());
  ASSERT_TRUE(root);
  EXPECT_EQ(*root, Value(Value::List{Value(), Value(7)}));
  EXPECT_TRUE(errors.texts.empty());
}

// Every one of these must fail with a clear text and no result.
TEST(BinaryFormat, DamagedContainersAreRefused) {
  auto good = Uncompressed(WorkedExampleChapter());
  auto deflated = [&] {
    WriteOptions o;
    o.compression = Compression::Deflate;
    return BinarySerializer::Serialize(WorkedExampleChapter(), o).value();
  }();
  // Takes the bytes by value, so good and deflated stay intact for the next case. The offsets used
  // are 0 for the magic, 4 for the version, 5 for the compression, 6 to 9 for the length and 10 to
  // 13 for the checksum.
  auto with = [](std::vector<uint8_t> b, size_t at, uint8_t v) {
    b[at] = v;
    return b;
  };
  auto corruptDeflate = deflated;
  // Starts behind the header, which stays valid, so the failure has to come from decompressing.
  for (size_t i = 14; i < corruptDeflate.size(); ++i) corruptDeflate[i] = 0xFF;
  auto badCrc = with(good, 10, good[10] ^ 1);
  // 0x71 declares 113 bytes where 112 follow.
  auto badLength = with(good, 6, 0x71);
  // Sets the two high bytes of the length, which makes it 0x7FFF0070, over two billion bytes, for
  // a tiny file.
  auto hugeLength = with(with(deflated, 9, 0x7F), 8, 0xFF);
  auto extra = good;
  extra.push_back(0);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string error;
  } cases[] = {
      {"empty", {}, "unsupported format"},
      {"short", Hex("54425344 02 00 00"), "unsupported format"},
      {"magic", with(good, 0, 'X'), "unsupported format"},
      {"version 0", with(good, 4, 0), "unsupported version 0"},
      {"version 3", with(good, 4, 3), "unsupported version 3"},
      {"compression 3", with(good, 5, 3), "unsupported compression 3"},
      {"corrupt deflate", corruptDeflate, "unable to decompress data"},
      {"header cut", Hex("54425344 02 00 70000000"), "unexpected end of data"},
      {"checksum", badCrc, "payload checksum mismatch"},
      {"length", badLength, "payload length mismatch"},
      {"trailing byte", extra, "payload length mismatch"},
      // The inflater itself accepts a payload shorter than the room it is given.
      {"deflate shorter than declared", with(deflated, 6, static_cast<uint8_t>(deflated[6] + 1)),
       "payload length mismatch: the header says 113 bytes, the data inflates to 112"},
      {"deflate longer than declared", with(deflated, 6, static_cast<uint8_t>(deflated[6] - 1)),
       "payload length mismatch: the header says 111 bytes, the data inflates to more"},
      {"huge inflated length", hugeLength, "payload length"},
  };
  for (const Case& c : cases) {
    Errors errors;
    EXPECT_FALSE(BinarySerializer::DeserializeRecord<player::Chapter>(c.bytes, errors.Options())) << c.name;
    // Exactly one text per file: a refusal must not set off further errors. It is an assertion
    // because the next line reads the first text.
    ASSERT_EQ(errors.texts.size(), 1u) << c.name;
    // The expected text has to stand at the very start, so the table can leave out details that
    // follow it.
    EXPECT_EQ(errors.texts[0].rfind(c.error, 0), 0u) << c.name << ": " << errors.texts[0];
  }
}

TEST(BinaryFormat, DamagedPayloadsEndTheRead) {
  // Counts are stored low byte first, so FFFFFF7F is 2147483647. Length prefixes carry seven bits
  // per byte: FFFFFFFF07 is also 2147483647, a valid length that runs past the end, while
  // FFFFFFFF0F goes above int32 and is malformed. Index 1 is out of range because that pool holds
  // one text, at index 0.
  struct Case {
    const char* name;
    std::string payloadHex;
    std::string error;
  } cases[] = {
      {"record tag beyond the table", "00000000 00000000 05 FF", "record tag 5"},
      {"negative type count", "FFFFFFFF", "negative type count"},
      {"negative pool count", "00000000 FFFFFFFF", "negative string pool count"},
      {"huge pool count", "00000000 FFFFFF7F", "count 2147483647"},
      {"huge list count", "00000000 00000000 FC FFFFFF7F", "count 2147483647"},
      {"huge dictionary count", "00000000 00000000 FD 00000010 ", "count 268435456"},
      {"huge text length", "00000000 00000000 FA FFFFFFFF07", "unexpected end of data"},
      {"length above int32", "00000000 00000000 FA FFFFFFFF0F", "malformed length prefix"},
      {"long length prefix", "00000000 00000000 FA FFFFFFFF7F", "malformed length prefix"},
      {"text past the end", "00000000 00000000 FA 05 6162", "unexpected end of data"},
      {"pool index out of range", "00000000 01000000 01 61 FB 01", "string pool index 1"},
      {"no root", "00000000 00000000", "unexpected end of data"},
  };
  for (const Case& c : cases) {
    // Version 1 has no length or checksum that would stop these bytes before the payload is read.
    auto file = Hex("54425344 01");
    auto payload = Hex(c.payloadHex);
    file.insert(file.end(), payload.begin(), payload.end());
    Errors typed, untyped;
    EXPECT_FALSE(BinarySerializer::Deserialize<Value>(file, typed.Options())) << c.name;
    EXPECT_FALSE(BinarySerializer::DeserializeUntyped(file, untyped.Options())) << c.name;
    ASSERT_EQ(typed.texts.size(), 1u) << c.name;
    EXPECT_NE(typed.texts[0].find(c.error), std::string::npos) << c.name << ": " << typed.texts[0];
    // The typed and the untyped reader must word the same damage alike.
    EXPECT_EQ(untyped.texts, typed.texts) << c.name;
  }
}

TEST(BinaryFormat, DeepNestingIsRefused) {
  auto file = Hex("54425344 01 00000000 00000000");
  // Each round opens a list of one element inside the last. Without a limit on depth, a reader
  // that calls itself for each level could run out of stack.
  for (int i = 0; i < 100000; ++i) {
    for (uint8_t b : Hex("FC 01000000")) file.push_back(b);
  }
  // The innermost element is null, which completes the file: the depth is the only thing wrong
  // with it.
  file.push_back(0xFF);
  Errors errors;
  EXPECT_FALSE(BinarySerializer::DeserializeUntyped(file, errors.Options()));
  ASSERT_EQ(errors.texts.size(), 1u);
  EXPECT_NE(errors.texts[0].find("nested deeper"), std::string::npos);
}

// A file cut at any offset gives an error and no result, never a crash.
TEST(BinaryFormat, TruncatedAtEveryOffset) {
  player::Chapter chapter = WorkedExampleChapter();
  // Puts a command with texts of its own inside the state, so that cuts also fall within a nested
  // record.
  auto text = std::make_shared<player::commands::ui::Text>();
  text->speaker = "Ann";
  text->text = "Hello";
  chapter.states[0].commands.push_back(text);
  for (Compression c : {Compression::None, Compression::Deflate}) {
    WriteOptions o;
    o.compression = c;
    auto full = BinarySerializer::Serialize(chapter, o).value();
    // Stops short of the full size, as the whole file is valid; a cut of 0 tests empty input.
    for (size_t cut = 0; cut < full.size(); ++cut) {
      std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
      Errors errors;
      EXPECT_FALSE(BinarySerializer::DeserializeRecord<player::Chapter>(part, errors.Options())) << cut;
      EXPECT_FALSE(errors.texts.empty()) << cut;
    }
    // The bare payload cut short, without the length check to catch it first.
    std::vector<uint8_t> payload(full.begin() + 14, full.end());
    // Only the uncompressed bytes can stand behind a version 1 header, which has no place to name
    // a compression.
    if (c == Compression::None) {
      for (size_t cut = 0; cut < payload.size(); ++cut) {
        auto v1 = Hex("54425344 01");
        v1.insert(v1.end(), payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(cut));
        Errors errors;
        EXPECT_FALSE(BinarySerializer::DeserializeRecord<player::Chapter>(v1, errors.Options())) << cut;
        // Some error has to be reported at each cut; which one depends on where the cut falls, so
        // the text is not compared.
        ASSERT_FALSE(errors.texts.empty()) << cut;
      }
    }
  }
}

}  // namespace
}  // namespace kestrova::data

namespace kestrova::data {
namespace {

// A file that cannot be opened gives an empty vector, so the comparison fails and nothing is
// thrown.
std::vector<uint8_t> Fixture(const std::string& name) {
  std::ifstream in(std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/data/" + name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The committed files pin the format: today's writer must still make them.
TEST(BinaryFormat, CommittedFixturesMatchTheWriter) {
  // Catches a change made to the writer and the reader together, which tests that write and read
  // back would let through.
  EXPECT_EQ(Fixture("worked_example.tbsd"), Uncompressed(WorkedExampleChapter()));
  WriteOptions options;
  options.compression = Compression::None;
  EXPECT_EQ(Fixture("null_root.tbsd"), BinarySerializer::Serialize(nullptr, options).value());
}

}  // namespace
}  // namespace kestrova::data
