// Whole chapters read through the headless reader (the real engine and story
// modules with the text-only UI), compared with expected transcripts. The
// chapters are tbsd JSON: the example drama and small fixtures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/web_res_provider.h"
#include "data/binary_serializer.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "tools/content/content_server.h"
#include "tools/read_chapter/chapter_reader.h"
#include "tools/tbsd/tbsd_json.h"

namespace kestrova::tools {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exact, which matters when the result is hashed below. A file that
// cannot be opened gives an empty string, not an error.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test a temporary folder that serves as its content root. Pack writes a chapter there
// and returns its relative name, the test puts that name in the options, and Read plays it and
// collects the output, so Pack has to come first.
class Transcript : public testing::Test {
 public:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kestrova-transcript-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the string must be writable and folder
    // can take its value only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    // The input source is set through a static call, so it is cleared here to keep one test's
    // source from reaching the next.
    platform::Input::SetSource(nullptr);
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing out of TearDown.
    fs::remove_all(folder, ec);
  }
  // Packs a JSON chapter into the story file format under the content folder.
  std::string Pack(const fs::path& json, const std::string& name) {
    auto value = FromJson(Slurp(json));
    // EXPECT is used because the fatal ASSERT macros return without a value and cannot stand in a
    // function that returns a string.
    EXPECT_TRUE(value) << json << ": " << (value ? "" : value.error());
    auto bytes = data::BinarySerializer::Serialize(value.value(), data::WriteOptions{});
    EXPECT_TRUE(bytes);
    const fs::path out = folder / name;
    // A name such as "ep1/ch1.tbsd" needs its ep1 folder made first, since opening an output
    // stream does not create folders.
    fs::create_directories(out.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before a reader opens it.
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.value().data()), static_cast<std::streamsize>(bytes.value().size()));
    return name;
  }
  // Story lines and errors go into one string in the order they arrive, errors marked with "ERROR
  // ". The options are taken by value, so filling in the content folder leaves the caller's copy
  // alone. The tests below expect code 0 for a finished reading, 1 for refused or unreadable input
  // and 2 for a stalled story.
  std::string Read(ReaderOptions options, int* code = nullptr) {
    // A caller that sets content, as the provider test does with its "dir:", "zip:" and "web:"
    // forms, keeps its own value.
    if (options.content.empty()) options.content = folder.string();
    std::string out;
    platform::LogCapture quiet;
    const int rc = ReadChapter(
        options, [&](const std::string& line) { out += line + "\n"; },
        [&](const std::string& message) { out += "ERROR " + message + "\n"; });
    if (code) *code = rc;
    return out;
  }
  fs::path folder;
};

const fs::path kExamples = fs::path(KESTROVA_SOURCE_DIR) / "examples" / "drama";
const fs::path kFixtures = fs::path(KESTROVA_SOURCE_DIR) / "tests" / "fixtures" / "story_ui";

TEST_F(Transcript, ExampleDramaAndFixtures) {
  struct Case {
    const char* name;
    fs::path json;
    ReaderOptions options;
    const char* expected;
  };
  // Builds the options of one table row. A script is given by its bare file name and resolved
  // under the fixtures folder; without one the script option keeps its default.
  auto opts = [](std::vector<int> choose, std::vector<std::pair<std::string, std::string>> vars, bool autoMode = false,
                 std::map<std::string, int> products = {}, std::optional<std::string> script = std::nullopt) {
    ReaderOptions o;
    o.choose = std::move(choose);
    o.variables = std::move(vars);
    o.autoMode = autoMode;
    o.products = std::move(products);
    if (script) o.script = (kFixtures / *script).string();
    return o;
  };
  // Options are numbered as shown, not as stored. With courage set and the coffee product priced
  // at 5, the coffee is "PREMIUM 3 5"; without either, the hidden question drops out and the
  // coffee becomes plain "CHOICE 2". Where the choose list is empty, the first option is taken.
  // Transcripts are compared whole, so line order counts too: "Three 7" comes before "VAR mood=7".
  const std::vector<Case> cases = {
      {"premium choice bought, condition true", kExamples / "ep1/ch1.json",
       opts({3}, {{"player", "Mia"}, {"courage", "1"}}, false, {{"coffee", 5}}),
       "TEXT |Rain taps on the café window.\n"
       "TEXT Ai|Hello, Mia!\n"
       "TEXT |What do you say?\n"
       "CHOICE 1 Smile back\n"
       "CHOICE 2 Ask her name\n"
       "PREMIUM 3 5 Buy her a coffee\n"
       "CHOSE 3\n"
       "TEXT Ai|You're sweet, Mia.\n"
       "VAR love=5\n"
       "POPUP Ai likes you a little more.\n"
       "TEXT |She waves from the door.\n"
       "TEXT Ai|Let's meet again tomorrow!\n"
       "CHAPTER_END\n"},
      {"condition false hides an option; choose list runs out", kExamples / "ep1/ch1.json",
       opts({}, {{"player", "Mia"}}),
       "TEXT |Rain taps on the café window.\n"
       "TEXT Ai|Hello, Mia!\n"
       "TEXT |What do you say?\n"
       "CHOICE 1 Smile back\n"
       "CHOICE 2 Buy her a coffee\n"
       "CHOSE 1\n"
       "TEXT Ai|You're sweet, Mia.\n"
       "VAR love=1\n"
       "POPUP Ai likes you a little more.\n"
       "TEXT |She waves from the door.\n"
       "CHAPTER_END\n"},
      {"yes/no popup, count and rhythm events, episode end", kExamples / "ep1/ch2.json", opts({}, {}),
       "TEXT |Ai hurries into the crowd.\n"
       "POPUP Follow her?\n"
       "TEXT |Tap fast to keep up!\n"
       "QTE count success\n"
       "TEXT Ai|You caught up!\n"
       "TEXT |Music starts. Tap to the beat.\n"
       "QTE rythm success\n"
       "TEXT |The end of the first episode.\n"
       "EPISODE_END\n"},
      {"a choice, then a jump to another chapter in auto mode", kExamples / "ep2/ch1.json", opts({}, {{"player", "Mia"}}, true),
       "TEXT Ai|A new season, Mia.\n"
       "TEXT Ai|Green or my own dress tonight?\n"
       "CHOICE 1 The green one\n"
       "CHOICE 2 Your own\n"
       "CHOSE 1\n"
       "TEXT Ai|Green it is. Ren, bring the cake!\n"
       "TEXT |The lights go down and the screen plays.\n"
       "JUMP_TO_CHAPTER ep1_ch1\n"},
      {"scripted taps and Space presses pass the event (the tap that starts it counts); Escape does nothing", kFixtures / "qte_script.json",
       opts({}, {}, false, {}, "qte_script_pass.txt"),
       "TEXT |Press twice!\n"
       "QTE count success\n"
       "TEXT |Quick hands.\n"
       "CHAPTER_END\n"},
      {"a press outside the screen does not count", kFixtures / "qte_script.json",
       opts({}, {}, false, {}, "qte_script_fail.txt"),
       "TEXT |Press twice!\n"
       "QTE count fail\n"
       "TEXT |Too slow.\n"
       "CHAPTER_END\n"},
      {"auto mode goes on by itself and comes back after a choice", kFixtures / "auto_mode.json",
       opts({}, {{"mood", "2"}}, true),
       "TEXT Ai|One\n"
       "TEXT Ai|Two 2\n"
       "CHOICE 1 On\n"
       "CHOSE 1\n"
       "TEXT |Three 7\n"
       "VAR mood=7\n"
       "POPUP Stop?\n"
       "EPISODE_END\n"},
  };
  for (const auto& c : cases) {
    // The table is const, so the chapter path goes into a copy.
    ReaderOptions options = c.options;
    // Each row overwrites the same file, so a row must be packed just before it is read.
    options.chapterPath = Pack(c.json, "chapter.tbsd");
    // Starts at -1, a value no reading here is expected to return, so a code that was not written
    // cannot pass for success.
    int code = -1;
    EXPECT_EQ(Read(options, &code), c.expected) << c.name;
    EXPECT_EQ(code, 0) << c.name;
  }
}

// Covers a path that climbs out of the folder, an absolute path, a missing file and a file with
// the wrong contents. Each must end with code 1.
TEST_F(Transcript, BadInputIsRefused) {
  ReaderOptions options;
  int code = 0;
  options.chapterPath = "../outside.tbsd";
  EXPECT_EQ(Read(options, &code), "ERROR chapter path ../outside.tbsd is not inside the content folder\n");
  EXPECT_EQ(code, 1);
  options.chapterPath = "/etc/passwd";
  Read(options, &code);
  EXPECT_EQ(code, 1);
  options.chapterPath = "missing.tbsd";
  EXPECT_NE(Read(options, &code).find("ERROR cannot read"), std::string::npos);
  EXPECT_EQ(code, 1);
  // This file exists and can be read, so the refusal has to come from its contents, unlike the
  // missing file above.
  std::ofstream(folder / "junk.tbsd") << "not a story file";
  options.chapterPath = "junk.tbsd";
  EXPECT_NE(Read(options, &code).find("is not a chapter file"), std::string::npos);
  EXPECT_EQ(code, 1);
}

// The plain folder reading is the reference, and the other providers must reproduce it line for
// line. It must itself succeed first, or equal failures would count as agreement.
TEST_F(Transcript, EveryContentProviderGivesTheSameReading) {
  ReaderOptions options;
  options.chapterPath = Pack(kExamples / "ep1/ch1.json", "ep1/ch1.tbsd");
  options.variables = {{"player", "Mia"}};
  int code = -1;
  const std::string expected = Read(options, &code);
  ASSERT_EQ(code, 0) << expected;
  const fs::path zip = folder / "content.zip";
  // Changing into the folder first gives the archive entries relative names such as
  // "ep1/ch1.tbsd", matching the chapter path. Naming ep1 keeps the archive from including itself.
  const std::string command = "cd '" + folder.string() + "' && zip -q -r content.zip ep1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "zip (the zip package) is needed to build the archive";
  for (const std::string& content : {"dir:" + folder.string(), "zip:" + zip.string()}) {
    options.content = content;
    EXPECT_EQ(Read(options, &code), expected) << content;
    EXPECT_EQ(code, 0) << content;
  }
  options.content = "zip:" + (folder / "missing.zip").string();
  EXPECT_NE(Read(options, &code).find("ERROR cannot read"), std::string::npos);
  EXPECT_EQ(code, 1);

  // The same chapter fetched from a loopback content server through a download list.
  ContentServer server(folder.string());
  ASSERT_TRUE(server.Start());
  // The list's hash and size are computed from the packed file itself, so they match what the
  // server hands out.
  const std::string bytes = Slurp(folder / "ep1/ch1.tbsd");
  const auto list = folder / "list.json";
  // The size is in units of 1024 bytes, rounded up: 1024 bytes give 1 and 1025 give 2.
  std::ofstream(list) << "[{\"name\": \"ep1/ch1.tbsd\", \"hash\": \""
                      << player::WebResProvider::GetMd5Hex(player::Bytes(bytes.begin(), bytes.end()))
                      << "\", \"url\": \"" << server.Url("/ep1/ch1.tbsd") << "\", \"size\": " << (bytes.size() + 1023) / 1024
                      << "}]";
  options.content = "web:" + list.string();
  EXPECT_EQ(Read(options, &code), expected);
  EXPECT_EQ(code, 0);

  // A body that fails its hash check (the list's hash names other bytes) is never played.
  std::ofstream(list) << "[{\"name\": \"ep1/ch1.tbsd\", \"hash\": \""
                      << player::WebResProvider::GetMd5Hex(player::Bytes(bytes.begin(), bytes.end() - 1))
                      << "\", \"url\": \"" << server.Url("/ep1/ch1.tbsd") << "\", \"size\": " << (bytes.size() + 1023) / 1024
                      << "}]";
  // The retry count is static and shared with later tests, so it is saved, set to 0 to avoid
  // repeated downloads of a body that cannot match, and put back before the result is checked.
  const int retries = player::WebResProvider::downloadRetries;
  player::WebResProvider::downloadRetries = 0;
  const std::string refused = Read(options, &code);
  player::WebResProvider::downloadRetries = retries;
  EXPECT_NE(refused.find("ERROR cannot read"), std::string::npos) << refused;
  EXPECT_EQ(code, 1);
}

// The same chapter and script reach CHAPTER_END in the table above, so the frame limit is what
// stops this run. Code 2 sets a stall apart from the refused input that gives 1.
TEST_F(Transcript, AStoryThatNeverEndsIsReportedAsStalled) {
  ReaderOptions options;
  options.chapterPath = Pack(kFixtures / "qte_script.json", "chapter.tbsd");
  options.script = (kFixtures / "qte_script_fail.txt").string();
  options.maxFrames = 10;  // ends before the script does
  int code = 0;
  const std::string out = Read(options, &code);
  EXPECT_EQ(code, 2);
  // Searches for the message instead of comparing the whole output, since story lines shown before
  // the limit may precede it.
  EXPECT_NE(out.find("ERROR the story stopped before the chapter's end"), std::string::npos);
}

}  // namespace
}  // namespace kestrova::tools
