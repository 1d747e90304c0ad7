// A save on disk that points past a popup and a quick-time event of the same
// segment: the player resumes at the saved text, and what the reader already
// went through before it is not asked again.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/e2e/player_run.h"

namespace kestrova::e2e {
namespace {

std::string Tbsd() { return std::string(KESTROVA_BINARY_DIR) + "/tools/tbsd/tbsd"; }

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

fs::path FindSave(const fs::path& data) {
  for (const auto& entry : fs::recursive_directory_iterator(data))
    if (entry.path().filename() == "save.data") return entry.path();
  return {};
}

class ResumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DevServerProcess::Available()) GTEST_SKIP() << "no dev_server at " << DevServerProcess::Binary();
    folder = TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    if (!HasFailure() && !folder.empty()) fs::remove_all(folder);
  }
  fs::path folder;
};

TEST_F(ResumeTest, ASaveAfterAPopupAndACountEventResumesAtItsTextWithoutEither) {
  // The example drama with a first chapter of our own.
  const fs::path content = folder / "content";
  fs::copy(DevServerProcess::ExampleContent(), content, fs::copy_options::recursive);
  ASSERT_TRUE(Shell(Tbsd() + " pack " + Quote(std::string(KESTROVA_SOURCE_DIR) + "/tests/e2e/stories/resume_ch1.json") +
                    " " + Quote((content / "ep1" / "ch1.tbsd").string()) + " >/dev/null"));
  DevServerProcess server(folder / "server", "", 0, content);
  ASSERT_FALSE(server.origin().empty());

  // A first run names the reader and stops at the chapter's first text.
  std::ofstream(folder / "stop.taps") << "wait text The door creaks\nquit\n";
  PlayerResult first = RunPlayer(server.origin(), folder / "data", folder / "first",
                                 "--autoplay 1 --taps " + Quote((folder / "stop.taps").string()));
  ASSERT_EQ(first.status, 0) << "see " << (folder / "first" / "player.log");

  // Its save is moved on to the text after the popup and the count event.
  const fs::path save = FindSave(folder / "data");
  ASSERT_FALSE(save.empty());
  const fs::path json = folder / "save.json";
  ASSERT_TRUE(Shell(Tbsd() + " dump --filestore " + Quote(save.string()) + " >" + Quote(json.string())));
  nlohmann::json record = nlohmann::json::parse(std::ifstream(json), nullptr, false);
  ASSERT_TRUE(record.is_object() && record.contains("data")) << "see " << json;
  ASSERT_EQ(record["data"].value("chapterId", ""), "ep1_ch1");
  record["data"]["commandId"] = "t3";
  std::ofstream(json) << record.dump();
  ASSERT_TRUE(Shell(Tbsd() + " pack --filestore " + Quote(json.string()) + " " + Quote(save.string()) + " >/dev/null"));

  PlayerResult second = RunPlayer(server.origin(), folder / "data", folder / "second", "--autoplay 1 --frames 3000");
  ASSERT_EQ(second.status, 0) << "see " << (folder / "second" / "player.log");
  // The texts before it are laid down again on the way (the transcript tells
  // them) but the first one the reader is shown is the saved one.
  const int saved = FindLine(second.transcript, "TEXT |The save was made here.");
  ASSERT_GE(saved, 0) << "see " << (folder / "second" / "transcript.txt");
  for (int i = 0; i < saved; ++i) {
    EXPECT_EQ(second.transcript[i].find("-text.png"), std::string::npos) << "a text shown before the saved one";
    EXPECT_NE(second.transcript[i].rfind("DIALOG", 0), 0u) << second.transcript[i];
  }
  EXPECT_FALSE(HasLine(second.transcript, "POPUP")) << "the popup before the save opened again";
  EXPECT_FALSE(HasLine(second.transcript, "TEXT |Too slow.")) << "the count event before the save ran unseen";
  EXPECT_FALSE(HasLine(second.transcript, "TEXT |You held it."));
  EXPECT_TRUE(HasLine(second.transcript, "CHAPTER_END"));
}

}  // namespace
}  // namespace kestrova::e2e
