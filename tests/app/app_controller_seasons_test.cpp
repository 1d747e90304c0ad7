// The season and chapter steps of the start sequence: which episode's save is
// fetched, when the reader must pick, where a chapter is found, and which
// backlog an episode reads.

#include <gtest/gtest.h>

#include "app_controller_fixture.h"
#include "platform/core/prefs.h"
#include "platform/core/screen.h"

namespace kestrova::player::testing {
namespace {

std::shared_ptr<drama::DramaData> Drama(int episodes) {
  auto d = std::make_shared<drama::DramaData>();
  d->defaultPlayerName = "Alex";
  for (int e = 1; e <= episodes; ++e) {
    drama::DramaData::Episode episode;
    episode.id = "ep" + std::to_string(e);
    for (int c = 1; c <= 2; ++c) {
      drama::DramaData::Chapter chapter;
      chapter.id = "ep" + std::to_string(e) + "_ch" + std::to_string(c);
      chapter.path = "ep" + std::to_string(e) + "/ch" + std::to_string(c) + ".tbsd";
      episode.chapters.push_back(chapter);
    }
    d->episodes.push_back(episode);
  }
  return d;
}

GS::SavePtr Save(const std::string& episode, const std::string& chapter) {
  auto save = std::make_shared<lisquet::SaveData>();
  save->nickName = "Mia";
  save->episodeId = episode;
  save->chapterId = chapter;
  return save;
}

using SeasonStepTest = AppControllerTest;

TEST_F(SeasonStepTest, OneEpisodeFetchesItsSaveAtOnce) {
  controller->LoadLocalSave(std::string("u"), std::string("English"), nullptr);
  std::shared_ptr<lisquet::SaveData> delivered;
  controller->SetupSeasons(Drama(1), [&](auto save) { delivered = save; });
  ASSERT_EQ(server->progressAsked.size(), 1u);
  EXPECT_EQ(server->progressAsked[0], "ep1");
  server->progressDone(Save("ep1", "ep1_ch2"));
  ASSERT_TRUE(delivered);
  EXPECT_EQ(delivered->chapterId, "ep1_ch2");
  EXPECT_EQ(delivered, controller->localSave()->GetSave());  // the local save, not the server's record
}

TEST_F(SeasonStepTest, SeveralEpisodesWaitForAPickUnlessTheLastOneResumes) {
  controller->LoadLocalSave(std::string("u"), std::string("English"), nullptr);
  int delivered = 0;
  controller->SetupSeasons(Drama(2), [&](auto) { ++delivered; });
  EXPECT_TRUE(server->progressAsked.empty());
  EXPECT_EQ(loading->events.back(), "visible 0");

  // Once an episode was chosen with two episodes on the server, its save resumes by itself.
  controller->SelectEpisode(std::string("ep2"), 2, [&](auto) { ++delivered; });
  server->progressDone(Save("ep2", "ep2_ch1"));
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(platform::Prefs::GetInt(AppController::kEpisodeCountKey, -1), 2);
  server->progressAsked.clear();
  controller->SetupSeasons(Drama(2), [&](auto) { ++delivered; });
  ASSERT_EQ(server->progressAsked.size(), 1u);
  EXPECT_EQ(server->progressAsked[0], "ep2");

  // A third episode on the server: the reader picks again.
  server->progressAsked.clear();
  controller->SetupSeasons(Drama(3), [&](auto) { ++delivered; });
  EXPECT_TRUE(server->progressAsked.empty());
}

TEST_F(SeasonStepTest, ProgressFailureShowsThePromptAndOkAsksAgain) {
  controller->LoadLocalSave(std::string("u"), std::string("English"), nullptr);
  controller->SelectEpisode(std::string("ep1"), 1, nullptr);
  server->progressFailed("NETWORK_DEFAULT_ERROR");
  ASSERT_EQ(loading->messages.size(), 1u);
  loading->PressOk();
  EXPECT_EQ(server->progressAsked.size(), 2u);
  EXPECT_EQ(server->progressAsked[1], "ep1");
}

TEST_F(SeasonStepTest, ChaptersAndBacklogsAreFoundByExactIds) {
  auto drama = Drama(2);
  struct Case {
    std::optional<std::string> episode, chapter;
    std::optional<std::string> found;
  } cases[] = {
      {"ep1", "ep1_ch2", "ep1_ch2"}, {"ep2", std::nullopt, "ep2_ch1"}, {std::nullopt, "ep2_ch2", "ep2_ch2"},
      {"ep1", "ep2_ch1", std::nullopt}, {"EP1", "ep1_ch1", std::nullopt}, {"ep3", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.episode.value_or("-") + " " + c.chapter.value_or("-"));
    const auto* chapter = AppController::FindChapter(*drama, c.episode, c.chapter);
    EXPECT_EQ(chapter ? chapter->id : std::nullopt, c.found);
  }
  EXPECT_EQ(AppController::BacklogKey(*drama, "English", std::string("ep1")), "English/backlog");
  EXPECT_EQ(AppController::BacklogKey(*drama, "English", std::string("ep2")), "English/backlog2");
}

// Play turns the screen first, whatever follows (here: no chapter to play).
TEST_F(SeasonStepTest, PlayTurnsTheScreenToTheDramasOrientation) {
  using platform::Screen;
  using platform::ScreenOrientation;
  using O = drama::DramaData::Orientation;
  controller->LoadLocalSave(std::string("u"), std::string("English"), nullptr);
  controller->SetupSeasons(Drama(1), [](auto) {});
  server->progressDone(Save("ep1", "ep1_ch1"));
  ASSERT_TRUE(controller->localSave()->GetSave());
  Screen::SetSize(720, 1280);
  struct Case {
    O orientation;
    ScreenOrientation screen;
    int width, height;
    bool turnsLandscape, turnsPortrait;
  } cases[] = {
      {O::Landscape, ScreenOrientation::LandscapeLeft, 1280, 720, true, false},
      {O::Landscape, ScreenOrientation::LandscapeLeft, 1280, 720, true, false},  // once turned, stays
      {O::Portrait, ScreenOrientation::Portrait, 720, 1280, false, true},
  };
  for (const Case& c : cases) {
    auto drama = Drama(0);
    drama->orientation = c.orientation;
    controller->Play(nullptr, drama, "English");
    EXPECT_EQ(Screen::orientation(), c.screen);
    EXPECT_EQ(Screen::width(), c.width);
    EXPECT_EQ(Screen::height(), c.height);
    EXPECT_EQ(Screen::autorotateToLandscapeLeft, c.turnsLandscape);
    EXPECT_EQ(Screen::autorotateToLandscapeRight, c.turnsLandscape);
    EXPECT_EQ(Screen::autorotateToPortrait, c.turnsPortrait);
    EXPECT_EQ(Screen::autorotateToPortraitUpsideDown, c.turnsPortrait);
  }
  Screen::Reset();
}

// A chapter is played from the local save; with none (before the save is
// read, or a reader without one yet) the reader is told and sent to the
// episode list rather than the chapter being looked up from nothing.
TEST_F(SeasonStepTest, PlayWithoutASaveIsAnErrorThatLeadsToTheEpisodes) {
  for (const bool read : {false, true}) {
    SCOPED_TRACE(read ? "save read, none there" : "save not read");
    if (read) controller->LoadLocalSave(std::string("u"), std::string("English"), nullptr);
    loading->messages.clear();
    loading->events.clear();
    controller->Play(nullptr, Drama(1), "English");
    ASSERT_EQ(loading->messages.size(), 1u);  // the generic error's text
    loading->PressOk();
    EXPECT_EQ(loading->events.back(), "visible 0");
  }
  platform::Screen::Reset();
}

}  // namespace
}  // namespace kestrova::player::testing
