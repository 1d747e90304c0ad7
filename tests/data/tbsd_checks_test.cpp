// The author's side of tbsd and read_chapter: a chapter's keys in any order
// pack to the same bytes, and each slip in a small chapter is named with its
// file, line, column and the record's class and id, by `tbsd pack` and by
// `read_chapter --check` alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "data/binary_serializer.h"
#include "data/story_records.h"

namespace kestrova::data {
namespace {

namespace fs = std::filesystem;

// Runs tbsd and read_chapter as child processes on small JSON files and judges them by exit
// status, printed text and the bytes of what they pack. Every test writes its input into a scratch
// folder, hands the paths to the tool as one argument string, compares the result and removes the
// folder at its end. The folder and capture names carry the process id, so test processes may run
// side by side, while tests within one process share the folder and must run one after another. A
// failed ASSERT returns before the removal and leaves the files there.
struct ToolRun {
  // What std::system returned, which on Linux is a wait status and not the plain exit code: a tool
  // that exits with 1 gives 256 here. Compare it with zero only.
  int rc;
  // Standard output and standard error together, so a test can't tell from it which stream a
  // message came through.
  std::string said;
};

// The shell splits args as it stands, so callers quote nothing and paths must be free of spaces
// and shell characters. Tool("tbsd", "pack --help") runs tools/tbsd/tbsd under the build folder
// with two arguments.
ToolRun Tool(const std::string& tool, const std::string& args) {
  // A shell redirect makes no folders, so tests/data must exist in the build folder by now. The
  // tests call Dir first, which creates it on the way to their own folder.
  const std::string out = std::string(KESTROVA_BINARY_DIR) + "/tests/data/" + tool + "_checks." + std::to_string(getpid()) + ".out";
  // The order of the redirects matters: 2>&1 copies where standard output points at that moment,
  // so it has to follow the redirect to the file or error messages would miss the capture.
  const std::string cmd = std::string(KESTROVA_BINARY_DIR) + "/tools/" + tool + "/" + tool + " " + args + " > " + out + " 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream in(out);
  // The extra parentheses round the first iterator keep the line from being read as the
  // declaration of a function named said.
  std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(out);
  return {rc, said};
}

// Safe to call again, since an existing folder is no error, but nothing in it is cleared. Files
// left by an earlier test in the same process would still be there.
fs::path Dir() {
  fs::path dir = fs::path(KESTROVA_BINARY_DIR) / "tests" / "data" / ("tbsd_checks." + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir;
}

// A file that can't be opened gives an empty vector, not an error, so two missing files would
// compare equal. Check the tool's status before comparing.
std::vector<uint8_t> Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keys in any order, two records of one class in different orders and a
// class with no description among them: the bytes are the declaration-order
// chapter's, which are what the player writes. The output folder is made.
TEST(TbsdPack, KeysInAnyOrderPackToTheDeclarationOrderBytes) {
  const fs::path dir = Dir();
  const std::string ordered =
      R"({"$type": "Kestrova.Player.Chapter", "id": "c1", "states": [)"
      R"({"$type": "Kestrova.Player.Chapter+CommandState", "id": "s1", "commands": [)"
      R"({"$type": "Kestrova.Player.Commands.UI.Text", "id": "t1", "startTime": 0.0, "speaker": "Ai", "text": "Hi", "disableTyping": 0},)"
      R"({"$type": "Kestrova.Player.Commands.UI.Text", "id": "t2", "startTime": 0.5, "speaker": "", "text": "Bye", "disableTyping": 1},)"
      R"({"$type": "Kestrova.Player.Commands.UI.Choice", "id": "o1", "startTime": 1.0, "condition": "", "nextID": "s1", "text": "Again", "purchaseID": null},)"
      R"({"$type": "Kestrova.Player.Commands.UI.WaitInput", "id": "w1", "startTime": 1.0, "nextID": "s1"}]}]})";
  // Besides the key order, this differs from the ordered text in writing some times as 0 and 1
  // where that has 0.0 and 1.0, so a whole number in a float member must pack as the same float.
  // $type often comes after the members it describes.
  const std::string shuffled =
      R"({"states": [{"commands": [)"
      R"({"text": "Hi", "disableTyping": 0, "startTime": 0, "$type": "Kestrova.Player.Commands.UI.Text", "speaker": "Ai", "id": "t1"},)"
      R"({"speaker": "", "id": "t2", "disableTyping": 1, "$type": "Kestrova.Player.Commands.UI.Text", "text": "Bye", "startTime": 0.5},)"
      R"({"purchaseID": null, "text": "Again", "nextID": "s1", "condition": "", "startTime": 1, "id": "o1", "$type": "Kestrova.Player.Commands.UI.Choice"},)"
      R"({"nextID": "s1", "$type": "Kestrova.Player.Commands.UI.WaitInput", "startTime": 1.0, "id": "w1"}],)"
      R"( "id": "s1", "$type": "Kestrova.Player.Chapter+CommandState"}], "id": "c1", "$type": "Kestrova.Player.Chapter"})";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the tool opens it. A named stream would need closing first.
  std::ofstream(dir / "ordered.json") << ordered;
  std::ofstream(dir / "shuffled.json") << shuffled;
  // Clears what an earlier run may have left, so that pack itself has to create made and, for the
  // first file, the second level made/a.
  fs::remove_all(dir / "made");
  ToolRun a = Tool("tbsd", "pack " + (dir / "ordered.json").string() + " " + (dir / "made" / "a" / "ordered.tbsd").string());
  ToolRun b = Tool("tbsd", "pack " + (dir / "shuffled.json").string() + " " + (dir / "made" / "shuffled.tbsd").string());
  ASSERT_EQ(a.rc, 0) << a.said;
  ASSERT_EQ(b.rc, 0) << b.said;
  EXPECT_EQ(Bytes(dir / "made" / "shuffled.tbsd"), Bytes(dir / "made" / "a" / "ordered.tbsd"));

  // The same chapter again, built from the player's own types. Any change to the JSON above has to
  // be repeated here, or the byte comparison at the end fails.
  player::Chapter chapter;
  chapter.id = "c1";
  auto& state = chapter.states.emplace_back();
  state.id = "s1";
  auto text = [](const char* id, float t, const char* speaker, const char* words, bool instant) {
    auto c = std::make_shared<player::commands::ui::Text>();
    c->id = id;
    c->startTime = t;
    c->speaker = speaker;
    c->text = words;
    c->disableTyping = instant;
    return c;
  };
  state.commands.push_back(text("t1", 0, "Ai", "Hi", false));
  state.commands.push_back(text("t2", 0.5f, "", "Bye", true));
  auto option = std::make_shared<player::commands::ui::Choice>();
  option->id = "o1";
  option->startTime = 1;
  // The condition is set to the empty text that the JSON gives, while purchaseID is left as
  // constructed to match the JSON's null.
  option->condition = "";
  option->nextID = "s1";
  option->text = "Again";
  state.commands.push_back(option);
  auto wait = std::make_shared<player::commands::ui::WaitInput>();
  wait->id = "w1";
  wait->startTime = 1;
  wait->nextID = "s1";
  state.commands.push_back(wait);
  // Comparing one file is enough: the shuffled one was held equal to it above, so this ties both
  // to the serializer's bytes.
  EXPECT_EQ(Bytes(dir / "made" / "a" / "ordered.tbsd"), BinarySerializer::Serialize(chapter).value());

  // A class no description has keeps the order of its first record.
  std::ofstream(dir / "unknown.json") << R"([{"$type": "Some.Record", "a": 1, "b": "x"}, {"$type": "Some.Record", "b": "y", "a": 2}])";
  std::ofstream(dir / "unknown_ordered.json") << R"([{"$type": "Some.Record", "a": 1, "b": "x"}, {"$type": "Some.Record", "a": 2, "b": "y"}])";
  // Some.Record is no known class, and pack refuses such a record without --allow-unknown, as the
  // "unknown" case in the next test shows.
  a = Tool("tbsd", "pack --allow-unknown " + (dir / "unknown.json").string() + " " + (dir / "made" / "u1.tbsd").string());
  b = Tool("tbsd", "pack --allow-unknown " + (dir / "unknown_ordered.json").string() + " " + (dir / "made" / "u2.tbsd").string());
  ASSERT_EQ(a.rc, 0) << a.said;
  ASSERT_EQ(b.rc, 0) << b.said;
  EXPECT_EQ(Bytes(dir / "made" / "u1.tbsd"), Bytes(dir / "made" / "u2.tbsd"));
  fs::remove_all(dir);
}

// One small chapter per slip. `@` marks where the message points; the
// expected text follows "FILE:LINE:COLUMN: ". Both tools say the same.
TEST(TbsdPack, EachSlipIsNamedWithItsLineColumnAndId) {
  const std::string head =
      "{\"$type\": \"Kestrova.Player.Chapter\", \"id\": \"c1\", \"states\": [\n"
      "{\"$type\": \"Kestrova.Player.Chapter+CommandState\", \"id\": \"s1\", \"commands\": [\n";
  // Supplies the targets the cases jump to: s2 is a state and so a valid target, while end is a
  // command inside s2 and out of reach from s1.
  const std::string tail =
      "]},\n{\"$type\": \"Kestrova.Player.Chapter+CommandState\", \"id\": \"s2\", \"commands\": [\n"
      "{\"$type\": \"Kestrova.Player.Commands.UI.ChapterEnd\", \"id\": \"end\", \"startTime\": 0.0}]}]}\n";
  // A Text record without its braces and without text and disableTyping, so that a case can add
  // those two with its slip.
  const std::string text = R"("$type": "Kestrova.Player.Commands.UI.Text", "id": "t1", "startTime": 0.0, "speaker": "")";
  struct Case {
    const char* name;
    // Needs an `@`, and only one: the first is taken out before the file is written, and a second
    // would stay in the JSON as a fault of its own.
    std::string commands;
    // FILE stands for the case's path. A column inside an expression counts from 1 at the
    // expression's own start: in "love > > 1" the second > is at 8.
    std::string said;  // after the place
    const char* flags = "";
    // False means the message is still expected, as a warning, but both tools must exit with zero
    // and pack must write its file.
    bool fails = true;
  } cases[] = {
      {"syntax", "{" + text + ", \"text\": \"Hi\" @\"disableTyping\": 0}", "expected ',' or '}', found '\"'"},
      {"boolean", "{" + text + ", \"text\": \"Hi\", \"disableTyping\": @true}", "booleans have no stored form: write 1 or 0"},
      {"type", "{" + text + ", \"text\": \"Hi\", \"disableTyping\": @\"no\"}",
       R"(Kestrova.Player.Commands.UI.Text id "t1": disableTyping must be a whole number, got the string "no")"},
      {"range", "{" + text + ", \"text\": \"Hi\", \"disableTyping\": @2}",
       R"(Kestrova.Player.Commands.UI.Text id "t1": disableTyping must be 0 or 1, got 2)"},
      {"extra", R"({"$type": "Kestrova.Player.Commands.Jump", "id": "j1", "startTime": 0.0, "nextId": @"s2"})",
       R"(Kestrova.Player.Commands.Jump id "j1": no member "nextId" in this class (it has id, nextID, startTime))"},
      {"missing", "{\"$type\": \"Kestrova.Player.Commands.Jump\", \"id\": \"j1\", \"startTime\": 0.0, \"nextID\": \"s2\"},\n"
                  "@{\"$type\": \"Kestrova.Player.Commands.Jump\", \"id\": \"j2\", \"startTime\": 0.0}",
       R"(Kestrova.Player.Commands.Jump id "j2": members differ from the first Kestrova.Player.Commands.Jump at FILE:3:1; missing nextID)"},
      {"unknown", R"(@{"$type": "Kestrova.Player.Commands.UI.Txet", "id": "t1", "startTime": 0.0})",
       R"(Kestrova.Player.Commands.UI.Txet id "t1": no class has this $type; the player would read it as a command that does nothing (--allow-unknown packs it anyway))"},
      {"unknown-allowed", R"(@{"$type": "Kestrova.Player.Commands.UI.Txet", "id": "t1", "startTime": 0.0})",
       R"(warning: Kestrova.Player.Commands.UI.Txet id "t1": no class has this $type; the player would read it as a command that does nothing)",
       "--allow-unknown", false},
      {"jump", R"({"$type": "Kestrova.Player.Commands.UI.WaitInput", "id": "w1", "startTime": 0.0, "nextID": @"s9"})",
       R"(Kestrova.Player.Commands.UI.WaitInput id "w1": nextID "s9" names no state or command of this chapter)"},
      {"jump-across", R"({"$type": "Kestrova.Player.Commands.Jump", "id": "j1", "startTime": 0.0, "nextID": @"end"})",
       R"(Kestrova.Player.Commands.Jump id "j1": nextID "end" names a command of state "s2": a jump reaches a command only within its own state; name that state instead)"},
      {"expression", R"({"$type": "Kestrova.Player.Commands.Expression", "id": "e1", "startTime": 0.0, "expression": @"warmth = = 2"})",
       R"(Kestrova.Player.Commands.Expression id "e1": expression "warmth = = 2" does not parse at column 10: expected a value, found '=')"},
      {"condition", R"({"$type": "Kestrova.Player.Commands.Condition", "id": "k1", "startTime": 0.0, "condition": @"love > > 1", "nextID": "s2", "elseID": "s2"})",
       R"(Kestrova.Player.Commands.Condition id "k1": condition "love > > 1" does not parse at column 8: expected a value, found '>')"},
      {"no-else", R"(@{"$type": "Kestrova.Player.Commands.Condition", "id": "k1", "startTime": 0.0, "condition": "love > 1", "nextID": "s2", "elseID": null})",
       R"(Kestrova.Player.Commands.Condition id "k1": elseID is missing: a false condition has nowhere to go)"},
      {"option-words", R"(@{"$type": "Kestrova.Player.Commands.UI.Choice", "id": "o1", "startTime": 0.0, "condition": "", "nextID": "s2", "text": "", "purchaseID": null})",
       R"(Kestrova.Player.Commands.UI.Choice id "o1": text is missing: the option would show no words)"},
      {"option-target", R"(@{"$type": "Kestrova.Player.Commands.UI.Choice", "id": "o1", "startTime": 0.0, "condition": "", "nextID": null, "text": "Go", "purchaseID": null})",
       R"(Kestrova.Player.Commands.UI.Choice id "o1": nextID is missing: taking the option would do nothing)"},
      {"price", R"(@{"$type": "Kestrova.Player.Commands.UI.PremiumChoice", "id": "o1", "startTime": 0.0, "condition": "", "nextID": "s2", "text": "Buy", "purchaseID": ""})",
       R"(Kestrova.Player.Commands.UI.PremiumChoice id "o1": purchaseID is missing: a priced option takes its price from its purchase)"},
  };
  const fs::path dir = Dir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string json = head + c.commands + "\n" + tail;
    const size_t at = json.find('@');
    ASSERT_NE(at, std::string::npos);
    const int line = 1 + static_cast<int>(std::count(json.begin(), json.begin() + static_cast<long>(at), '\n'));
    // The distance from the last newline, so a mark right after one is column 1. This counts
    // bytes, which equals characters as long as the cases stay ASCII.
    const int column = static_cast<int>(at - json.rfind('\n', at));
    // Done only after the place is worked out. The character behind the mark moves into its
    // position, so line and column hold for the written file.
    json.erase(at, 1);
    const fs::path file = dir / (std::string(c.name) + ".json");
    std::ofstream(file) << json;
    std::string said = c.said;
    for (size_t p = said.find("FILE"); p != std::string::npos; p = said.find("FILE", p)) said.replace(p, 4, file.string());
    const std::string expected = file.string() + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + said;

    const fs::path out = dir / "out" / "c.tbsd";
    // Without this, a file packed by an earlier case would make the existence check below speak of
    // the wrong run.
    fs::remove_all(dir / "out");
    const ToolRun pack = Tool("tbsd", "pack " + std::string(c.flags) + " " + file.string() + " " + out.string());
    EXPECT_EQ(pack.rc != 0, c.fails) << pack.said;
    // The newline in the searched text pins the end of the message, so a longer message that
    // merely starts the same way doesn't pass.
    EXPECT_NE(pack.said.find("tbsd: " + expected + "\n"), std::string::npos) << pack.said;
    // A refused pack must leave no output file behind.
    EXPECT_EQ(fs::exists(out), !c.fails);
    const ToolRun check = Tool("read_chapter", "--check " + file.string() + " " + std::string(c.flags));
    EXPECT_EQ(check.rc != 0, c.fails) << check.said;
    EXPECT_NE(check.said.find("read_chapter: " + expected + "\n"), std::string::npos) << check.said;
  }
  fs::remove_all(dir);
}

// A packed chapter has no JSON behind it: --check names the record's path.
TEST(TbsdPack, CheckOfAPackedChapterNamesThePath) {
  const fs::path dir = Dir();
  std::ofstream(dir / "c.json")
      << R"({"$type": "Kestrova.Player.Chapter", "id": "c1", "states": [{"$type": "Kestrova.Player.Chapter+CommandState", "id": "s1", "commands": [)"
      << R"({"$type": "Kestrova.Player.Commands.UI.WaitInput", "id": "w1", "startTime": 0.0, "nextID": "s9"}]}]})";
  // pack refuses the slip, so the packed file is written from the typed chapter.
  player::Chapter chapter;
  chapter.id = "c1";
  auto& state = chapter.states.emplace_back();
  state.id = "s1";
  auto wait = std::make_shared<player::commands::ui::WaitInput>();
  wait->id = "w1";
  wait->nextID = "s9";
  state.commands.push_back(wait);
  {
    const auto bytes = BinarySerializer::Serialize(chapter).value();
    std::ofstream(dir / "c.tbsd", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Both files go into one run, so the packed file's message and the JSON file's can be seen side
  // by side in the same output.
  const ToolRun check = Tool("read_chapter", "--check " + (dir / "c.tbsd").string() + " " + (dir / "c.json").string());
  EXPECT_NE(check.rc, 0);
  // Where a JSON file gets line and column, the packed one gets the path to the member, with
  // indexes counted from 0.
  EXPECT_NE(check.said.find((dir / "c.tbsd").string() +
                            R"(: states[0].commands[0].nextID: Kestrova.Player.Commands.UI.WaitInput id "w1": nextID "s9" names no state or command of this chapter)"),
            std::string::npos)
      << check.said;
  EXPECT_NE(check.said.find((dir / "c.json").string() + ":1:"), std::string::npos) << check.said;
  fs::remove_all(dir);
}

// The JSON reader's own edges: escapes and UTF-8 read as written, numbers at
// the ends of 32 bits; what it refuses is told with its place.
TEST(TbsdPack, JsonTextsAndNumbersReadAsWrittenAndFaultsTellTheirPlace) {
  const fs::path dir = Dir();
  std::ofstream(dir / "ok.json") << "[\"caf\\u00e9 \\ud83d\\ude00 \u00e9\", \"a\\t\\\"b\\\\\", 2147483647, -2147483648, 1.5e3, -0.25]";
  const ToolRun pack = Tool("tbsd", "pack " + (dir / "ok.json").string() + " " + (dir / "ok.tbsd").string());
  ASSERT_EQ(pack.rc, 0) << pack.said;
  const ToolRun dump = Tool("tbsd", "dump " + (dir / "ok.tbsd").string());
  // The dump writes é and the emoji as themselves and escapes only the tab, quote and backslash
  // here. 1.5e3 returns as 1500.0, with a decimal point that keeps it a float, while the whole
  // numbers stay integers.
  EXPECT_EQ(dump.said, "[\n  \"caf\u00e9 \U0001F600 \u00e9\",\n  \"a\\t\\\"b\\\\\",\n  2147483647,\n  -2147483648,\n  1500.0,\n  -0.25\n]\n");
  struct Case {
    const char* json;
    // Starts with line and column, the path being added below. Columns count characters, not
    // bytes: in ["é", 1 2] the 2 is the ninth character but the tenth byte. A fault at the end of
    // the file points one past the last character, so "[1, " gives 5.
    const char* said;
  } cases[] = {
      {"[1,\n 2147483648]", "2:2: integer 2147483648 does not fit 32 bits"},
      {"[\"\\ud83d x\"]", "1:3: a lone surrogate in a text"},
      {"[\"a\\q\"]", "1:4: unknown escape '\\q'"},
      {"[\"\u00e9\", 1 2]", "1:9: expected ',' or ']', found '2'"},
      {"{\"$type\": \"X\", \"a\": 1, \"a\": 2}", "1:24: member \"a\" given twice"},
      {"[1, ", "1:5: a value is missing before the end of the file"},
      {"[1] 2", "1:5: text after the end of the JSON value"},
      {"{\"a\": 1}", "1:1: an object needs a \"$type\" text or a \"$dict\" array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::ofstream(dir / "bad.json") << c.json;
    const ToolRun r = Tool("tbsd", "pack " + (dir / "bad.json").string() + " " + (dir / "bad.tbsd").string());
    EXPECT_NE(r.rc, 0);
    // The whole output is compared, not searched as above, so a fault in the JSON must give this
    // one message and nothing more.
    EXPECT_EQ(r.said, "tbsd: " + (dir / "bad.json").string() + ":" + c.said + "\n");
  }
  fs::remove_all(dir);
}

// A refused option pair says why in the message and in the usage.
TEST(TbsdPack, VersionOneRefusesCompressionAndSaysWhy) {
  const fs::path dir = Dir();
  std::ofstream(dir / "v.json") << "null";
  // The options follow the paths here, while --allow-unknown came before them in the other tests,
  // so pack has to accept options in both places.
  const ToolRun r = Tool("tbsd", "pack " + (dir / "v.json").string() + " " + (dir / "v.tbsd").string() + " --version 1 --compression 2");
  EXPECT_NE(r.rc, 0);
  EXPECT_NE(r.said.find("version 1 files hold no compression"), std::string::npos) << r.said;
  const ToolRun help = Tool("tbsd", "pack --help");
  // Only the text is checked, not the status help exits with. Rewording this part of the usage
  // means changing the test too.
  EXPECT_NE(help.said.find("version 1: 0 only"), std::string::npos) << help.said;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kestrova::data
