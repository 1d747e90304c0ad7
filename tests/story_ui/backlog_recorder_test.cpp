/*
 * Plays a small chapter through the engine with a recorder registered as a module, then compares
 * the recorded text in memory with what the file store gives back. Each test gets its own
 * temporary data folder, set before the recorder is registered and removed after the engine is
 * done with it. Line formatting and key building are checked by direct calls, without playing a
 * chapter.
 */
#include "story_ui/backlog_recorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "data/file_store.h"
#include "platform/core/application.h"
#include "tests/story_ui/story_ui_fixture.h"

namespace kestrova::player::test {
namespace {

class Backlog : public StoryUiFixture {
 public:
  void SetUp() override {
    StoryUiFixture::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-backlog-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so the folder is taken from the pattern
    // only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    data::FileStore::ResetForTesting();
    platform::Application::SetPersistentDataPath(folder.string());
    Engine::RegisterModule(&recorder, true, 0);
  }
  void TearDown() override {
    // The engine was given the address of a fixture member, so the recorder is taken out before
    // the base fixture tears down.
    Engine::UnregisterModule(&recorder);
    StoryUiFixture::TearDown();
    data::FileStore::ResetForTesting();
    platform::Application::Reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::filesystem::path folder;
  BacklogRecorder recorder;
};

TEST_F(Backlog, RecordsLinesAndCommitsThemAtTheNextSegment) {
  recorder.Read("English/backlog");
  Start(MakeChapter({{"s1",
                      {Text("t1", 0, "<variable player/>", "Hi"), Text("t2", 0, "", "plain"), Text("t3", 0, "<variable nobody/>", "alone"),
                       Text("t4", 0, "", "same", true), Text("t5", 0, "", "same", true), Text("t6", 0, "", "typed"),
                       Text("t7", 0, "", "typed"), Text("t8", 0, "", "same", true), Wait("w", 0, "s2")}},
                     {"s2", {Text("u1", 0, "Ai", "<b>next</b>"), Wait("w2", 0, std::nullopt)}}}),
        {{"player", "Mia"}, {"nobody", ""}});
  // An empty speaker, written so or from a variable, leaves out the "name: " prefix. t4 and t5
  // carry the flag and repeat each other, giving one "same"; t6 and t7 lack it, so both stay; t8
  // follows "typed" and is recorded again.
  const std::string first = "Mia: Hi\nplain\nalone\nsame\ntyped\ntyped\nsame\n";
  EXPECT_EQ(recorder.GetText(), first);
  recorder.Save();  // the lines of the segment still playing are stored too
  EXPECT_EQ(data::FileStore::ReadText("English/backlog").value_or("?"), first);
  Tap();
  Frames(4);
  EXPECT_EQ(recorder.committed(), first);
  EXPECT_EQ(recorder.GetText(), first + "Ai: <b>next</b>\n");
  recorder.SaveUpTo(first);  // as the save point set before the new segment has it
  // A second recorder shows what the store holds, not what the first still has in memory.
  BacklogRecorder reread;
  reread.Read("English/backlog");
  EXPECT_EQ(reread.GetText(), first);
  recorder.Clear();
  recorder.Save();
  reread.Read("English/backlog");
  EXPECT_EQ(reread.GetText(), "");
}

TEST_F(Backlog, JapaneseLayoutWrapsPlainText) {
  recorder.wrapJapanese = true;
  const std::string long20 = "あいうえおかきくけこさしすせそたちつてと";
  // With wrapping on, the tags are dropped and the 20 characters break after 18, leaving two for
  // the next row.
  EXPECT_EQ(recorder.FormatLine("", "<b>" + long20 + "</b>"), "あいうえおかきくけこさしすせそたちつ\nてと");
  EXPECT_EQ(recorder.FormatLine("", "<b></b>"), "");
  // A long run without spaces keeps all of its text.
  const std::string run(200, 'x');
  std::string wrapped = recorder.FormatLine("Ai", run);
  std::erase(wrapped, '\n');
  EXPECT_EQ(wrapped, "Ai: " + run);
  recorder.wrapJapanese = false;
  EXPECT_EQ(recorder.FormatLine("", "<b>" + long20 + "</b>"), "<b>" + long20 + "</b>");
}

TEST_F(Backlog, KeysByEpisode) {
  // The flag, not the number, decides the suffix: with false even episode 0 gets one.
  EXPECT_EQ(BacklogRecorder::KeyFor("English", 1, true), "English/backlog");
  EXPECT_EQ(BacklogRecorder::KeyFor("English", 2, false), "English/backlog2");
  EXPECT_EQ(BacklogRecorder::KeyFor("日本語", 0, false), "日本語/backlog0");
  BacklogRecorder unopened;
  unopened.Save();  // no key: the store refuses, nothing written
  EXPECT_FALSE(std::filesystem::exists(folder / "usrdata" / ".backup"));
}

}  // namespace
}  // namespace kestrova::player::test
