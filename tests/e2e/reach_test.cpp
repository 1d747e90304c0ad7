// The example drama played through against the local game server reaches
// what the player has: every node type the player registers is built by some
// chapter. A node type added without content that builds it fails here; the
// few the example does not stage yet are listed, and a listed one that the
// example comes to build fails too, so the list only shrinks. The same run
// leaves the server holding the analytics events the player uploaded and the
// device headers it sent.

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

// Node types no chapter of the example builds yet.
const std::set<std::string> kNotYetStaged = {
    "Kestrova.Player.Scene2DNodes.AnchorNode+Description",
    "Kestrova.Player.Scene2DNodes.AnimationNode+Description",
    "Kestrova.Player.Scene2DNodes.DragonbonesAnchorNode+Description",
    "Kestrova.Player.Scene2DNodes.DragonbonesSkinNode+Description",
    "Kestrova.Player.Scene2DNodes.DragonbonesVariantsNode+Description",
    "Kestrova.Player.Scene2DNodes.Legacy.DragonbonesTagsNode+Description",
    "Kestrova.Player.Scene2DNodes.SpineSkinNode+Description",
};

TEST(ReachTest, TheExampleBuildsEveryNodeTypeAndTheServerKeepsWhatThePlayerTold) {
  if (!DevServerProcess::Available()) GTEST_SKIP() << "no dev_server at " << DevServerProcess::Binary();
  const fs::path folder = TempFolder("reach");
  DevServerProcess server(folder / "server");
  ASSERT_FALSE(server.origin().empty()) << "the server did not start";
  const fs::path report = folder / "reach.json";
  PlayerResult run = RunPlayer(server.origin(), folder / "data", folder / "run",
                               "--autoplay 3 --frames 12000 --reach " + Quote(report.string()));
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
