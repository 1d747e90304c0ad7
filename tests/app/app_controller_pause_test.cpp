// Save upload and what going to the background and back does.

#include <gtest/gtest.h>

#include "app_controller_fixture.h"
#include "platform/core/log.h"

namespace kestrova::player::testing {
namespace {

// Checks when the controller sends the save to the server and what ProcessApplicationPause does on
// the way out and back. StartedChapter brings the controller to a state in which it may upload;
// UploadSave or a pause then records an upload, which stays open until the test fires uploadDone
// or uploadFailed. The controller compares the live save with its copy of the last uploaded one to
// decide whether there is anything to send. The resume tests share the enginePaused flag and the
// recorded menu events.
class PauseTest : public AppControllerTest {
 protected:
  // A local save with a name, in a started chapter.
  void StartedChapter(std::string commandId = "c1") {
    // Has to come first, because the save is replaced inside the local save that this call loads.
    controller->LoadLocalSave(std::string("user-1"), std::string("English"), nullptr);
    auto save = std::make_shared<lisquet::SaveData>();
    save->nickName = "Mia";
    save->episodeId = "e1";
    save->chapterId = "ch1";
    save->commandId = std::move(commandId);
    save->variables = lisquet::SaveData::Variables{{"love", "3"}};
    controller->localSave()->ReplaceSave(save);
    // Without a started chapter UploadSave sends nothing.
    controller->SetChapterStarted(true);
  }
  void AnswerUpload() {
    // Answers the newest upload with an object of its own, as a server reply would be, so no test
    // passes merely because two pointers are the same. There must be an upload before this is
    // called.
    auto stored = std::make_shared<lisquet::SaveData>(*server->uploads.back());
    server->uploadDone(stored);
  }
};

// The callback runs in any case: at once when there is nothing to send, otherwise when the server
// has answered. The counter therefore shows which way each call took.
TEST_F(PauseTest, UploadSendsOnlyAChangedSaveOfAStartedChapter) {
  int done = 0;
  controller->UploadSave([&] { ++done; }, true);  // no local save yet
  EXPECT_EQ(done, 1);
  StartedChapter();
  // A save is there but no chapter is started, so the callback runs at once and nothing goes out.
  controller->SetChapterStarted(false);
  controller->UploadSave([&] { ++done; }, true);
  EXPECT_EQ(done, 2);
  EXPECT_TRUE(server->uploads.empty());

  controller->SetChapterStarted(true);
  controller->UploadSave([&] { ++done; }, true);
  ASSERT_EQ(server->uploads.size(), 1u);
  EXPECT_EQ(done, 2);  // the answer finishes it
  AnswerUpload();
  EXPECT_EQ(done, 3);
  ASSERT_TRUE(controller->lastUploadedSave());
  EXPECT_NE(controller->lastUploadedSave().get(), server->uploads[0].get());  // a copy, not the live save

  // Only the variables changed: nothing to send.
  controller->localSave()->GetSave()->variables = lisquet::SaveData::Variables{{"love", "9"}};
  controller->UploadSave([&] { ++done; }, true);
  EXPECT_EQ(server->uploads.size(), 1u);
  EXPECT_EQ(done, 4);
  // The live save moves on while the copy stays.
  controller->localSave()->GetSave()->commandId = "c2";
  EXPECT_EQ(controller->lastUploadedSave()->commandId, "c1");
  controller->UploadSave(nullptr, true);
  EXPECT_EQ(server->uploads.size(), 2u);
}

// The server's answer replaces the live save only while the reader is still at the place it was
// sent for. A late answer updates just the record of the last upload.
TEST_F(PauseTest, ASlowUploadAnswerDoesNotTakeTheSaveBack) {
  StartedChapter("c1");
  controller->UploadSave(nullptr, false);
  ASSERT_EQ(server->uploads.size(), 1u);
  // The reader reaches the next chapter before the server answers for c1.
  auto later = std::make_shared<lisquet::SaveData>(*controller->localSave()->GetSave());
  later->chapterId = "ch2";
  later->commandId = "d1";
  controller->localSave()->ReplaceSave(later);
  auto stale = std::make_shared<lisquet::SaveData>(*server->uploads.back());
  // Chapter and command are set by hand so that the answer names the old place for certain.
  stale->chapterId = "ch1";
  stale->commandId = "c1";
  server->uploadDone(stale);
  EXPECT_EQ(controller->localSave()->GetSave()->chapterId, "ch2");
  EXPECT_EQ(controller->localSave()->GetSave()->commandId, "d1");
  EXPECT_EQ(controller->lastUploadedSave()->commandId, "c1");  // what the server holds
  // So the newer place goes up next time.
  controller->UploadSave(nullptr, false);
  // The live save is at d1 and the record says c1, so they differ and an upload follows. Had the
  // answer taken the live save back, both would match and the newer place would never be sent.
  ASSERT_EQ(server->uploads.size(), 2u);
  EXPECT_EQ(server->uploads.back()->chapterId, "ch2");

  // An answer for the place the reader is still at is adopted.
  auto stored = std::make_shared<lisquet::SaveData>(*server->uploads.back());
  // The place stays the same and only the variable differs, 5 against 3, so the adoption can be
  // seen.
  stored->variables = lisquet::SaveData::Variables{{"love", "5"}};
  server->uploadDone(stored);
  EXPECT_EQ(controller->localSave()->GetSave()->variables, stored->variables);
}

// The state from before the background is what the resume restores, so a story paused by a menu
// does not start running behind it.
TEST_F(PauseTest, ResumeKeepsAStoryThatTheMenusPausedPaused) {
  controller->LoadLocalSave(std::string("user-1"), std::string("English"), nullptr);
  struct Case {
    bool pausedBeforeBackground;
    bool pausedAfterResume;
  } cases[] = {{false, false}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pausedBeforeBackground);
    enginePaused = c.pausedBeforeBackground;
    controller->ProcessApplicationPause(true);
    controller->ProcessApplicationPause(false);
    EXPECT_EQ(enginePaused, c.pausedAfterResume);
  }
}

TEST_F(PauseTest, TheResumeAdHoldsTheStoryWhileItIsUp) {
  controller->LoadLocalSave(std::string("user-1"), std::string("English"), nullptr);
  // The first resume shows no ad, so the controller is told that one has already happened.
  controller->SetResumedOnce(true);
  // Keeps the ad open until CloseAd; if it closed at once, the pause behind it could not be
  // observed.
  menus->adsCloseAtOnce = false;
  enginePaused = false;
  controller->ProcessApplicationPause(true);
  controller->ProcessApplicationPause(false);
  ASSERT_EQ(menus->adsUp.size(), 1u);
  EXPECT_TRUE(enginePaused) << "the story runs behind the ad";
  menus->CloseAd();
  EXPECT_FALSE(enginePaused);
}

// Without the prompt a failure still runs the callback, so the caller can go on. With it, the
// callback waits until the reader presses OK.
TEST_F(PauseTest, UploadFailureShowsThePromptOnlyWhenAsked) {
  StartedChapter();
  int done = 0;
  controller->UploadSave([&] { ++done; }, false);
  server->uploadFailed("timeout");
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(loading->messages.empty());
  controller->UploadSave([&] { ++done; }, true);
  server->uploadFailed("timeout");
  // Still 1: the prompt is up and the second callback has not run yet.
  EXPECT_EQ(done, 1);
  ASSERT_EQ(loading->messages.size(), 1u);
  loading->PressOk();
  EXPECT_EQ(done, 2);
  // A failed upload is not recorded as the last one, so the same save still counts as unsent.
  EXPECT_FALSE(controller->lastUploadedSave());
}

TEST_F(PauseTest, PauseUploadsWhenTheLastUploadIsOlderThanFiveMinutes) {
  StartedChapter();
  controller->ProcessApplicationPause(true);  // never uploaded: at once
  ASSERT_EQ(server->uploads.size(), 1u);
  // The answer completes the upload, and the clock has not moved since, so the times below count
  // from here.
  AnswerUpload();
  struct Case {
    double after;  // seconds since the upload
    // The limit is exclusive: exactly 300 seconds is still too soon.
    bool uploads;
  } cases[] = {{180, false}, {300, false}, {3900, true}};
  double at = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    // The cases give times since the upload, so the clock moves by the difference: 180, then 120,
    // then 3600 seconds.
    clock->Advance(c.after - at);
    at = c.after;
    // An unchanged save is never sent, so each round moves the place; only the age of the last
    // upload then decides.
    controller->localSave()->GetSave()->commandId = "moved " + std::to_string(c.after);
    size_t before = server->uploads.size();
    controller->ProcessApplicationPause(true);
    EXPECT_EQ(server->uploads.size(), before + (c.uploads ? 1 : 0));
  }
}

TEST_F(PauseTest, CrashKeysFollowThePauseAndTheResumeShowsAnAdOnlyAfterAResume) {
  controller->ProcessApplicationPause(true);  // before any local save
  EXPECT_EQ(crash->keys["suspend"], "pn");
  // Before a local save is loaded the menus are not told about the pause.
  EXPECT_TRUE(menus->events.empty());

  controller->LoadLocalSave(std::string("user-1"), std::string("English"), nullptr);
  controller->ProcessApplicationPause(true);
  EXPECT_EQ(crash->keys["suspend"], "pe");
  EXPECT_EQ(menus->events, std::vector<std::string>{"paused 1"});

  struct Case {
    bool resumedOnce;
    bool enginePaused;
    bool ad;
  } cases[] = {{false, false, false}, {true, true, false}, {true, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.resumedOnce << c.enginePaused);
    menus->events.clear();
    server->calls.clear();
    controller->SetResumedOnce(c.resumedOnce);
    enginePaused = c.enginePaused;
    controller->ProcessApplicationPause(false);
    EXPECT_EQ(server->calls, std::vector<std::string>{"GetUserStatus"});
    std::vector<std::string> expected;
    // The ad comes before the menus are told to go on.
    if (c.ad) expected.push_back("ad 3");
    expected.push_back("paused 0");
    EXPECT_EQ(menus->events, expected);
    // The flag was set after the pause call, so it is not the state to restore, and the story runs
    // in all three cases.
    EXPECT_FALSE(enginePaused);
    // The key may be either gone or empty after a resume.
    EXPECT_EQ(crash->keys.count("suspend") ? crash->keys["suspend"] : "", "");
  }
  // The resumed status restarts the refill timer.
  Status status;
  status.freeTicketTimeStamp = static_cast<int>(kNow + 600);
  // Each resume asks for the user status; this answers the last request with a refill 600 seconds
  // ahead.
  server->statusDone(status);
  EXPECT_TRUE(controller->ticketRoutineRunning());
}

}  // namespace
}  // namespace kestrova::player::testing
