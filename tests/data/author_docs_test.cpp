// The author's reference in docs/ says what the tools do: its examples are
// the files in docs/examples/, which pack and check cleanly; the transcripts
// it shows are what read_chapter prints for them; the record reference is
// what `tbsd schema` prints.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ToolRun {
  int rc;
  std::string out, err;
};

ToolRun Tool(const std::string& tool, const std::string& args) {
  const std::string base = std::string(KESTROVA_BINARY_DIR) + "/tests/data/docs_" + tool + "." + std::to_string(getpid());
  const std::string cmd = std::string(KESTROVA_BINARY_DIR) + "/tools/" + tool + "/" + tool + " " + args + " > " + base +
                          ".out 2> " + base + ".err";
  const int rc = std::system(cmd.c_str());
  ToolRun r{rc, Slurp(base + ".out"), Slurp(base + ".err")};
  fs::remove(base + ".out");
  fs::remove(base + ".err");
  return r;
}

// The fenced block after each "<!-- KIND: ARGS -->" line of the page, by ARGS.
std::vector<std::pair<std::string, std::string>> Blocks(const std::string& page, const std::string& kind) {
  std::vector<std::pair<std::string, std::string>> out;
  const std::string open = "<!-- " + kind + ": ";
  for (size_t at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
    const size_t argsEnd = page.find(" -->", at);
    const std::string args = page.substr(at + open.size(), argsEnd - at - open.size());
    const size_t fence = page.find("```", argsEnd);
    const size_t body = page.find('\n', fence) + 1;
    const size_t close = page.find("```", body);
    out.emplace_back(args, page.substr(body, close - body));
  }
  return out;
}

const fs::path kSource = KESTROVA_SOURCE_DIR;

TEST(AuthorDocs, ExamplesAreTheFilesAndTheirTranscriptsAreWhatTheReaderPrints) {
  const std::string page = Slurp(kSource / "docs" / "authoring.md");
  ASSERT_FALSE(page.empty());
  const auto examples = Blocks(page, "example");
  EXPECT_GE(examples.size(), 5u);
  for (const auto& [file, shown] : examples) {
    SCOPED_TRACE(file);
    EXPECT_EQ(shown, Slurp(kSource / file));
  }

  // Every example packs and checks without a word.
  const fs::path content = fs::path(KESTROVA_BINARY_DIR) / "tests" / "data" / ("docs_content." + std::to_string(getpid()));
  fs::remove_all(content);
  for (const auto& entry : fs::directory_iterator(kSource / "docs" / "examples")) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string stem = entry.path().stem().string();
    const std::string packed = (content / ((stem == "scene" ? "staged_scene" : stem) + ".tbsd")).string();
    const ToolRun pack = Tool("tbsd", "pack " + entry.path().string() + " " + packed);
    EXPECT_EQ(pack.rc, 0);
    EXPECT_EQ(pack.out + pack.err, "");
    const ToolRun check = Tool("read_chapter", "--check " + entry.path().string() + " " + packed);
    EXPECT_EQ(check.rc, 0);
    EXPECT_EQ(check.out + check.err, "");
  }

  const auto transcripts = Blocks(page, "read_chapter");
  EXPECT_GE(transcripts.size(), 4u);
  for (const auto& [args, shown] : transcripts) {
    SCOPED_TRACE(args);
    const ToolRun read = Tool("read_chapter", "--content " + content.string() + " " + args);
    EXPECT_EQ(read.rc, 0) << read.err;
    EXPECT_EQ(read.out, shown);
  }
  fs::remove_all(content);
}

// docs/records.md is generated: `tbsd schema > docs/records.md` after a change to a record.
TEST(AuthorDocs, RecordReferenceIsTheGeneratedOne) {
  const ToolRun schema = Tool("tbsd", "schema");
  ASSERT_EQ(schema.rc, 0) << schema.err;
  EXPECT_EQ(Slurp(kSource / "docs" / "records.md"), schema.out)
      << "docs/records.md differs from `tbsd schema`: regenerate it with tbsd schema > docs/records.md";
  // One class alone is the same section.
  const ToolRun one = Tool("tbsd", "schema Kestrova.Player.Commands.Condition");
  ASSERT_EQ(one.rc, 0) << one.err;
  EXPECT_NE(schema.out.find(one.out), std::string::npos);
  EXPECT_NE(one.out.find("| elseID | text | null |"), std::string::npos) << one.out;
  EXPECT_NE(Tool("tbsd", "schema Nothing").rc, 0);
}

}  // namespace
