// The example drama played through against the local game server reaches
// what the player has: every node type the player registers is built, every
// command class a chapter can hold is run and every dialog kind the layouts
// build is shown. A type added without content that reaches it fails here (a
// type may be listed as not reached yet; a listed one that the run comes to
// reach fails too, so the lists only shrink). The run, and the next start
// that goes through the menus and uploads what the first queued, leave the
// server holding the analytics events and the device headers the player sent.
// A third reader, short of rubies and tickets, meets the dialogs that only
// such a reader sees.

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

// What the run does not reach yet, by kind.
const std::set<std::string> kNodesNotYetBuilt = {};
const std::set<std::string> kCommandsNotYetRun = {};
const std::set<std::string> kDialogsNotYetShown = {};

// A reader with no rubies and no tickets whose chapter ends pay rubies: the
// ad when the menu is closed, the paid choice refused, the shop it offers,
// the chapter's bonus and the next chapter refused for want of a ticket.
const char* const kShortReader = R"({"ruby": 0, "ticket": 0, "chapter_bonus_ticket": 0, "chapter_bonus_ruby": 5})";
const char* const kShortReaderTaps =
    "wait text Choose your language.\n"
    "wait frames 3\n"
    "press OK\n"
    "wait screen seasons\n"
    "wait frames 5\n"
    "tap 360 990\n"  // the first season's tile
    "wait text Your name\n"
    "press OK\n"
    "wait text Rain taps\n"
    "wait frames 30\n"
    "press =\n"
    "wait screen main menu\n"
    "wait frames 5\n"
    "press X\n"  // the reader closes the menu: the ad, once its picture is in
    "press Close\n"
    "wait frames 10\n"
    "tap 360 150\n"
    "wait text What do you say?\n"
    "wait frames 40\n"
    "press Buy her a coffee\n"
    "wait text You do not have enough rubies for this choice.\n"
    "wait frames 5\n"
    "press Get rubies\n"
    "wait screen shop\n"
    "wait frames 5\n"
    "press X\n"
    "wait frames 10\n"
    "press Smile back\n"
    "wait text Ai likes you\n"
    "wait frames 10\n"
    "press OK\n"
    "wait text She waves\n"
    "wait frames 30\n"
    "tap 360 150\n"
    "wait text Chapter bonus\n"
    "wait frames 5\n"
    "press OK\n"
    "wait frames 10\n"
    "press Next chapter\n"
    "wait text You are out of tickets.\n"
    "wait frames 10\n"
    "quit\n";

TEST(ReachTest, TheExampleReachesEveryNodeCommandAndDialogAndTheServerKeepsWhatThePlayerTold) {
  if (!DevServerProcess::Available()) GTEST_SKIP() << "no dev_server at " << DevServerProcess::Binary();
  const fs::path folder = TempFolder("reach");
  DevServerProcess server(folder / "server");
  ASSERT_FALSE(server.origin().empty()) << "the server did not start";
  const fs::path report = folder / "reach.json";
  // Both chapters of the first season, then through its end dialog into the second and through it.
  std::ofstream(folder / "next.taps") << "wait text Restart the episode\n"
                                         "wait frames 2\n"
                                         "press Seasons\n"
                                         "wait screen seasons\n"
                                         "tap 360 700\n"  // the second season's item
                                         "wait text A new season\n"
                                         "wait text The lights go down\n"
                                         "wait frames 90\n"
                                         "quit\n";
  PlayerResult run = RunPlayer(server.origin(), folder / "data", folder / "run",
                               "--autoplay 3 --frames 12000 --reach " + Quote(report.string()) + " --taps " +
                                   Quote((folder / "next.taps").string()));
  ASSERT_EQ(run.status, 0) << "see " << (folder / "run" / "player.log");

  // The next start goes through the menus: an exchange, a refused one, the
  // jackpot played to its end. Its login uploads what the first run queued
  // (events ride on the login and status requests).
  std::ofstream(folder / "menus.taps") << "wait frames 60\n"
                                          "press =\n"
                                          "wait screen main menu\n"
                                          "wait frames 5\n"
                                          "press Shop\n"
                                          "wait screen shop\n"
                                          "press Exchange\n"
                                          "wait frames 5\n"
                                          "press 5 tickets\n"  // for 10 rubies
                                          "wait text The exchange is complete.\n"
                                          "press OK\n"
                                          "wait frames 5\n"
                                          "press 10 rubies\n"  // for points the reader does not have
                                          "wait frames 20\n"
                                          "key escape\n"
                                          "wait frames 10\n"
                                          "press X\n"
                                          "wait screen main menu\n"
                                          "wait frames 5\n"
                                          "press Lucky slot\n"
                                          "wait screen minigame\n"
                                          "wait text Tap to spin!\n"
                                          "tap 360 640\n"  // a round, a tap for each reel, one to close it
                                          "wait frames 30\n"
                                          "tap 360 640\n"
                                          "wait frames 30\n"
                                          "tap 360 640\n"
                                          "wait frames 30\n"
                                          "tap 360 640\n"
                                          "wait frames 60\n"
                                          "tap 360 640\n"
                                          "wait frames 90\n"
                                          "quit\n";
  const fs::path menusReport = folder / "menus.json";
  PlayerResult again = RunPlayer(server.origin(), folder / "data", folder / "again",
                                 "--frames 6000 --reach " + Quote(menusReport.string()) + " --taps " +
                                     Quote((folder / "menus.taps").string()));
  ASSERT_EQ(again.status, 0) << "see " << (folder / "again" / "player.log");
  server.Stop();

  // The short reader on a server of its own.
  fs::create_directories(folder / "short");
  std::ofstream(folder / "short" / "state.json") << kShortReader;
  DevServerProcess shortServer(folder / "short");
  ASSERT_FALSE(shortServer.origin().empty()) << "the server did not start";
  std::ofstream(folder / "short.taps") << kShortReaderTaps;
  const fs::path shortReport = folder / "short.json";
  PlayerResult poor = RunPlayer(shortServer.origin(), folder / "short-data", folder / "short-run",
                                "--frames 6000 --reach " + Quote(shortReport.string()) + " --taps " +
                                    Quote((folder / "short.taps").string()));
  ASSERT_EQ(poor.status, 0) << "see " << (folder / "short-run" / "player.log");
  shortServer.Stop();

  nlohmann::json reach = ReadJson(report);
  ASSERT_TRUE(reach.is_object()) << "no report at " << report;
  for (const fs::path& other : {menusReport, shortReport}) {
    const nlohmann::json more = ReadJson(other);
    ASSERT_TRUE(more.is_object()) << "no report at " << other;
    for (const char* key : {"nodes", "commands", "dialogs"})
      for (const auto& name : more["reached"][key]) reach["reached"][key].push_back(name);
  }
  struct Kind {
    const char* key;
    size_t atLeast;  // what the program had when this was written: an empty list fails too
    const std::set<std::string>* notYet;
  };
  for (const Kind& kind : {Kind{"nodes", 19, &kNodesNotYetBuilt}, Kind{"commands", 50, &kCommandsNotYetRun},
                           Kind{"dialogs", 11, &kDialogsNotYetShown}}) {
    SCOPED_TRACE(kind.key);
    const std::set<std::string> registered = Names(reach["registered"][kind.key]);
    const std::set<std::string> reached = Names(reach["reached"][kind.key]);
    EXPECT_GE(registered.size(), kind.atLeast);
    for (const std::string& type : registered) {
      if (kind.notYet->count(type))
        EXPECT_FALSE(reached.count(type)) << type << " is reached now: take it off the list";
      else
        EXPECT_TRUE(reached.count(type)) << "the example does not reach " << type;
    }
    for (const std::string& type : reached) EXPECT_TRUE(registered.count(type)) << type << " is not registered";
  }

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
