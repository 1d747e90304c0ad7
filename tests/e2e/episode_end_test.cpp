// The end of an episode: the story's episode end is reported like a chapter's
// end and brings up the episode-end dialog, whose season button leads to the
// season list and on into the next episode.

#include <gtest/gtest.h>

#include "tests/e2e/player_run.h"

namespace kestrova::e2e {
namespace {

TEST(EpisodeEndTest, TheEpisodeEndDialogLeadsThroughTheSeasonListIntoTheNextEpisode) {
  if (!DevServerProcess::Available()) GTEST_SKIP() << "no dev_server at " << DevServerProcess::Binary();
  const fs::path folder = TempFolder("TheEpisodeEndDialogLeadsThroughTheSeasonListIntoTheNextEpisode");
  DevServerProcess server(folder / "server");
  ASSERT_FALSE(server.origin().empty());
  std::ofstream(folder / "next.taps") << "wait text Restart the episode\n"
                                         "wait frames 2\n"
                                         "press Seasons\n"
                                         "wait screen seasons\n"
                                         "tap 360 700\n"  // the second season's item
                                         "wait text A new season\n"
                                         "wait text Green or my own\n"  // autoplay reads on, unless an end dialog is still up
                                         "quit\n";
  PlayerResult run = RunPlayer(server.origin(), folder / "data", folder / "run",
                               "--autoplay 3 --frames 6000 --taps " + Quote((folder / "next.taps").string()));
  ASSERT_EQ(run.status, 0) << "see " << (folder / "run" / "player.log");
  const auto& lines = run.transcript;
  const int end = FindLine(lines, "EPISODE_END");
  const int dialog = FindLine(lines, "DIALOG The end|");
  const int seasons = FindLine(lines, "SCREEN seasons");
  const int next = FindLine(lines, "TEXT Ai|A new season, Alex.");
  ASSERT_GE(end, 0) << "see " << (folder / "run" / "transcript.txt");
  EXPECT_GT(dialog, end);
  if (dialog >= 0) {
    EXPECT_NE(lines[dialog].find("[Seasons]"), std::string::npos) << lines[dialog];
  }
  // The season list shown at the start comes before; this one after the dialog.
  int again = -1;
  for (int i = dialog + 1; dialog >= 0 && i < static_cast<int>(lines.size()); ++i)
    if (lines[i] == "SCREEN seasons") again = i;
  EXPECT_GT(again, dialog) << seasons;
  EXPECT_GT(next, again);
  // Read on: no end dialog stays over the next episode.
  EXPECT_GT(FindLine(lines, "TEXT Ai|Green or my own dress tonight?"), next);
  if (!::testing::Test::HasFailure()) fs::remove_all(folder);
}

}  // namespace
}  // namespace kestrova::e2e
