// The example drama played through against the local game server reaches
// what the player has: every node type the player registers is built by some
// chapter. A node type added without content that builds it fails here (a
// type may be listed as not staged yet; a listed one that the example comes
// to build fails too, so the list only shrinks). The run, and the next start
// that uploads what it queued, leave the server holding the analytics events
// and the device headers the player sent.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "tests/e2e/player_run.h"

namespace kestrova::e2e {
namespace {

std::set<std::string> Names(const nlohmann::json& list) {
  std::set<std::string> out;
  if (list.is_array())
    for (const auto& name : list)
      if (name.is_string()) out.insert(name.get<std::string>());
  return out;
}

nlohmann::json ReadJson(const fs::path& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in, nullptr, false);
}

// Node types no chapter of the example builds yet (none now).
const std::set<std::string> kNotYetStaged = {};

TEST(ReachTest, TheExampleBuildsEveryNodeTypeAndTheServerKeepsWhatThePlayerTold) {
  if (!DevServerProcess::Available()) GTEST_SKIP() << "no dev_server at " << DevServerProcess::Binary();
  const fs::path folder = TempFolder("reach");
  DevServerProcess server(folder / "server");
  ASSERT_FALSE(server.origin().empty()) << "the server did not start";
  const fs::path report = folder / "reach.json";
  // Both chapters of the first season, then through its end dialog into the second.
  std::ofstream(folder / "next.taps") << "wait text Restart the episode\n"
                                         "wait frames 2\n"
                                         "press Seasons\n"
                                         "wait screen seasons\n"
                                         "tap 360 700\n"  // the second season's item
                                         "wait text A new season\n"
                                         "wait frames 60\n"
                                         "quit\n";
  PlayerResult run = RunPlayer(server.origin(), folder / "data", folder / "run",
                               "--autoplay 3 --frames 12000 --reach " + Quote(report.string()) + " --taps " +
                                   Quote((folder / "next.taps").string()));
  ASSERT_EQ(run.status, 0) << "see " << (folder / "run" / "player.log");

  const nlohmann::json reach = ReadJson(report);
  ASSERT_TRUE(reach.is_object()) << "no report at " << report;
  const std::set<std::string> registered = Names(reach["registered"]["nodes"]);
  const std::set<std::string> built = Names(reach["reached"]["nodes"]);
  EXPECT_GE(registered.size(), 19u);
  for (const std::string& type : registered) {
    if (kNotYetStaged.count(type)) {
      EXPECT_FALSE(built.count(type)) << type << " is staged now: take it off the list";
    } else {
      EXPECT_TRUE(built.count(type)) << "no chapter of the example builds " << type;
    }
  }
  for (const std::string& type : built) EXPECT_TRUE(registered.count(type)) << type;
  const std::set<std::string> commands = Names(reach["reached"]["commands"]);
  for (const char* command : {"Kestrova.Player.Commands.Scene2D.AddObject", "Kestrova.Player.Commands.Audio.PlayBGM"})
    EXPECT_TRUE(commands.count(command)) << command;

  // Events ride on the login and status requests: the next start's login
  // carries what the first run queued.
  PlayerResult again = RunPlayer(server.origin(), folder / "data", folder / "again", "--frames 300");
  ASSERT_EQ(again.status, 0) << "see " << (folder / "again" / "player.log");
  server.Stop();
  const nlohmann::json state = ReadJson(folder / "server" / "state.json");
  ASSERT_TRUE(state.is_object());
  EXPECT_FALSE(state["analytics"].empty()) << "no analytics event reached the server";
  for (const char* header : {"X-appVersion", "X-deviceName"}) {
    ASSERT_TRUE(state["device"].contains(header)) << header;
    EXPECT_FALSE(state["device"][header].get<std::string>().empty()) << header;
  }
  if (!HasFailure()) fs::remove_all(folder);
}

}  // namespace
}  // namespace kestrova::e2e
