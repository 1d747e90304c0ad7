// A save on disk that points past a popup and a quick-time event of the same
// segment: the player resumes at the saved text, and what the reader already
// went through before it is not asked again.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>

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

// Plays the chapter of our own to its first text, moves its save on to
// `commandId`, and plays again from that save; nothing (a failure added) when a step fails.
std::optional<PlayerResult> ResumeAt(const fs::path& folder, const std::string& commandId) {
  // The example drama with a first chapter of our own.
  const fs::path content = folder / "content";
  fs::copy(DevServerProcess::ExampleContent(), content, fs::copy_options::recursive);
  if (!Shell(Tbsd() + " pack " + Quote(std::string(KESTROVA_SOURCE_DIR) + "/tests/e2e/stories/resume_ch1.json") + " " +
             Quote((content / "ep1" / "ch1.tbsd").string()) + " >/dev/null"))
    return ADD_FAILURE() << "cannot pack the chapter", std::nullopt;
  DevServerProcess server(folder / "server", "", 0, content);
  if (server.origin().empty()) return ADD_FAILURE() << "no dev_server", std::nullopt;

  // A first run names the reader and stops at the chapter's first text.
  std::ofstream(folder / "stop.taps") << "wait text The door creaks\nquit\n";
  PlayerResult first = RunPlayer(server.origin(), folder / "data", folder / "first",
                                 "--autoplay 1 --taps " + Quote((folder / "stop.taps").string()));
  if (first.status != 0) return ADD_FAILURE() << "see " << (folder / "first" / "player.log"), std::nullopt;

  // Its save is moved on.
  const fs::path save = FindSave(folder / "data");
  if (save.empty()) return ADD_FAILURE() << "no save", std::nullopt;
  const fs::path json = folder / "save.json";
  if (!Shell(Tbsd() + " dump --filestore " + Quote(save.string()) + " >" + Quote(json.string())))
    return ADD_FAILURE() << "cannot dump " << save, std::nullopt;
  nlohmann::json record = nlohmann::json::parse(std::ifstream(json), nullptr, false);
  if (!record.is_object() || !record.contains("data") || record["data"].value("chapterId", "") != "ep1_ch1")
    return ADD_FAILURE() << "see " << json, std::nullopt;
  record["data"]["commandId"] = commandId;
  std::ofstream(json) << record.dump();
  if (!Shell(Tbsd() + " pack --filestore " + Quote(json.string()) + " " + Quote(save.string()) + " >/dev/null"))
    return ADD_FAILURE() << "cannot pack " << json, std::nullopt;

  PlayerResult second = RunPlayer(server.origin(), folder / "data", folder / "second", "--autoplay 1 --frames 3000");
  EXPECT_EQ(second.status, 0) << "see " << (folder / "second" / "player.log");
  return second;
}

// The save points past a popup and a quick-time event of the same segment.
TEST_F(ResumeTest, ASaveAfterAPopupAndACountEventResumesAtItsTextWithoutEither) {
  const std::optional<PlayerResult> resumed = ResumeAt(folder, "t3");
  ASSERT_TRUE(resumed);
  const PlayerResult& second = *resumed;
  // The texts before it are laid down again on the way (the transcript tells
  // them) but the first one the reader is shown is the saved one.
  const int saved = FindLine(second.transcript, "TEXT |The save was made here.");
  ASSERT_GE(saved, 0) << "see " << (folder / "second" / "transcript.txt");
  for (int i = 0; i < saved; ++i) {
    EXPECT_EQ(second.transcript[i].find("-text-"), std::string::npos) << "a text shown before the saved one";
    EXPECT_NE(second.transcript[i].rfind("DIALOG", 0), 0u) << second.transcript[i];
  }
  EXPECT_FALSE(HasLine(second.transcript, "POPUP")) << "the popup before the save opened again";
  EXPECT_FALSE(HasLine(second.transcript, "TEXT |Too slow.")) << "the count event before the save ran unseen";
  EXPECT_FALSE(HasLine(second.transcript, "TEXT |You held it."));
  EXPECT_TRUE(HasLine(second.transcript, "CHAPTER_END"));
}

// A save at the chapter's end command: the chapter ends in the frame its
// session is set up, and the transcript still tells it, before its dialog's picture.
TEST_F(ResumeTest, ASaveAtTheChaptersEndTellsTheEnd) {
  const std::optional<PlayerResult> resumed = ResumeAt(folder, "end1");
  ASSERT_TRUE(resumed);
  const int end = FindLine(resumed->transcript, "CHAPTER_END");
  ASSERT_GE(end, 0) << "see " << (folder / "second" / "transcript.txt");
  EXPECT_FALSE(HasLine(resumed->transcript, "TEXT |The save was made here."));
  int dialog = -1;
  for (size_t i = 0; i < resumed->transcript.size() && dialog < 0; ++i)
    if (resumed->transcript[i].find("-chapter-end.png") != std::string::npos) dialog = static_cast<int>(i);
  EXPECT_GT(dialog, end) << "see " << (folder / "second" / "transcript.txt");
}

}  // namespace
}  // namespace kestrova::e2e
