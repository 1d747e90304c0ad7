// Run after run of the whole player (headless, --autoplay) against the local
// game server on 127.0.0.1, on one data folder and one server account: fault
// rules drawn from a seed over the API ids the road sends, a SIGKILL at a
// random moment in some runs, and after every run the money and story state
// checked from the server's state file and the local save:
//
//   - each story item charged at most once, and never more owned than bought;
//   - each chapter bonus paid at most once per reading of the chapter;
//   - the stored progress never older than after the run before, nor older
//     than the place stored before it unless a restart or a jump came between
//     (an upload landing late over a newer one);
//   - the variables of every stored save (server and local) as the example
//     drama's own commands give them at that place;
//   - the local save reads (tbsd dump --filestore);
//   - the player exits within its limit, with status 0 or 3 (autoplay stalled).
//
// A failure prints the seed, the run and its fault rules, so it replays:
//
//   test_soak [--runs N] [--seed S] [--keep]     (CTest runs 20)

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/player_run.h"

namespace kestrova::soak {
namespace {

using e2e::DevServerProcess;
using e2e::ReadLines;
using Json = nlohmann::json;
namespace fs = std::filesystem;

struct SoakOptions {
  int runs = 20;
  uint64_t seed = 20261231;
  bool keep = false;  // the folder stays for a look afterwards
};
SoakOptions g_options;

// What every run adds up to, printed at the end.
struct Figures {
  int runs = 0;
  int rulesDrawn = 0;
  int faultsFired = 0;
  int kills = 0;
  int stalledExits = 0;
  int chargesChecked = 0;
  int bonusesChecked = 0;
  int savesChecked = 0;
  int storesChecked = 0;
  std::map<std::string, int> firedByKind;
};

// The API ids a road from the login into a chapter and through it sends.
// (by its first command), with the purchase of the premium option.
const std::vector<std::string> kRoadApis = {"oauth",  "070001", "050007", "070002", "010001",
                                            "020002", "050008", "050004", "050017", "080002"};
const std::vector<std::string> kKinds = {"http_status", "stall",       "close_mid_body", "drop_reused",
                                         "lost_after_apply", "nil_body", "garbage_body", "maintenance",
                                         "without_items"};

constexpr double kRequestTimeout = 2;  // the player's, so a stall of 3 s runs past it
constexpr double kRunLimit = 90;       // seconds a run may take before it counts as hung
constexpr int kSeriesLength = 3;       // runs on one data folder and account

Json DrawRules(std::mt19937_64& rng) {
  Json rules = Json::array();
  const int count = std::uniform_int_distribution<int>(0, 3)(rng);
  for (int i = 0; i < count; ++i) {
    Json rule;
    const std::string kind = kKinds[std::uniform_int_distribution<size_t>(0, kKinds.size() - 1)(rng)];
    // A refused price list only exists for the progress load.
    rule["api"] = kind == "without_items" ? "050008"
                                          : kRoadApis[std::uniform_int_distribution<size_t>(0, kRoadApis.size() - 1)(rng)];
    rule["nth"] = std::uniform_int_distribution<int>(1, 3)(rng);
    if (kind == "http_status") rule["http_status"] = std::uniform_int_distribution<int>(0, 1)(rng) ? 500 : 503;
    else if (kind == "stall") rule["stall"] = kRequestTimeout + 1;
    else if (kind == "maintenance") rule["maintenance"] = {{"till", static_cast<int64_t>(std::time(nullptr))}};
    else rule[kind] = true;
    rules.push_back(rule);
  }
  return rules;
}

// Command ids of a chapter in story order, and what "love" may be there.
struct ChapterModel {
  std::vector<std::string> commands;
  std::map<std::string, int> index;
};

ChapterModel ReadChapter(const fs::path& json) {
  ChapterModel model;
  std::ifstream in(json);
  const Json chapter = Json::parse(in, nullptr, false);
  std::function<void(const Json&)> walk = [&](const Json& j) {
    if (j.is_object()) {
      const std::string type = j.value("$type", "");
      if (type.find("Commands.") != std::string::npos && j.contains("id") && j["id"].is_string()) {
        model.index.emplace(j["id"].get<std::string>(), static_cast<int>(model.commands.size()));
        model.commands.push_back(j["id"].get<std::string>());
      }
      for (const auto& [key, value] : j.items()) walk(value);
    } else if (j.is_array()) {
      for (const auto& value : j) walk(value);
    }
  };
  walk(chapter);
  return model;
}

// A save as both sides store it: the place and the two variable maps.
struct StoredSave {
  std::string where;  // for messages
  std::string episode, chapter, command;
  std::map<std::string, std::string> variables, variablesInit;
  bool hasInit = false;
};

// A map as the save text writes it ({"name": "value"}) or as tbsd dumps it ({"$dict": [[name, value]]}).
std::map<std::string, std::string> VarsOf(const Json& j) {
  std::map<std::string, std::string> out;
  const auto text = [](const Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); };
  if (!j.is_object()) return out;
  if (auto dict = j.find("$dict"); dict != j.end() && dict->is_array()) {
    for (const auto& pair : *dict)
      if (pair.is_array() && pair.size() == 2 && pair[0].is_string()) out[pair[0].get<std::string>()] = text(pair[1]);
    return out;
  }
  for (const auto& [name, value] : j.items()) out[name] = text(value);
  return out;
}

std::optional<StoredSave> FromSaveText(const std::string& where, const Json& text) {
  if (!text.is_object()) return std::nullopt;
  StoredSave s;
  s.where = where;
  s.episode = text.value("episodeId", "");
  s.chapter = text.value("chapterId", "");
  s.command = text.contains("commandId") && text["commandId"].is_string() ? text["commandId"].get<std::string>() : "";
  if (text.contains("variables")) s.variables = VarsOf(text["variables"]);
  if (text.contains("variablesInit")) {
    s.variablesInit = VarsOf(text["variablesInit"]);
    s.hasInit = true;
  }
  return s;
}

class Soak : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DevServerProcess::Available()) GTEST_SKIP() << "no dev_server at " << DevServerProcess::Binary();
    folder_ = e2e::TempFolder("soak");
    const fs::path source = fs::path(KESTROVA_SOURCE_DIR) / "examples" / "drama";
    for (const char* name : {"ep1/ch1", "ep1/ch2", "ep2/ch1"}) {
      const fs::path file = source / (std::string(name) + ".json");
      std::ifstream in(file);
      const Json chapter = Json::parse(in, nullptr, false);
      chapters_[chapter.value("id", std::string(name))] = ReadChapter(file);
    }
  }
  void TearDown() override {
    if (!g_options.keep && !HasFailure()) {
      std::error_code ec;
      fs::remove_all(folder_, ec);
    } else {
      std::cout << "soak folder kept: " << folder_ << "\n";
    }
  }

  // The love the example drama gives at a place: none before the first
  // chapter's choice, 1 or 5 from it on (one option a reading), and the same
  // as at the chapter's start in the chapters after it, which set nothing.
  std::string CheckVariables(const StoredSave& s) const {
    const auto love = [](const std::map<std::string, std::string>& m) -> std::string {
      auto it = m.find("love");
      return it == m.end() ? "" : it->second;
    };
    const auto chapter = chapters_.find(s.chapter);
    if (chapter == chapters_.end()) return s.where + ": unknown chapter " + s.chapter;
    const std::string now = love(s.variables);
    const std::string init = love(s.variablesInit);
    const auto taken = [](const std::string& v) { return v == "1" || v == "5"; };
    if (s.chapter == "ep1_ch1") {
      if (!init.empty()) return s.where + ": ep1_ch1 begins with love=" + init;
      const auto at = chapter->second.index.find(s.command);
      const int place = s.command.empty() || at == chapter->second.index.end() ? -1 : at->second;
      const int choice = chapter->second.index.at("e1");
      if (place < choice && !now.empty()) return s.where + ": love=" + now + " before the choice at " + s.command;
      if (place > choice && !taken(now)) return s.where + ": love=\"" + now + "\" after the choice at " + s.command;
      return "";
    }
    if (s.episode == "ep1" && !taken(init)) return s.where + ": " + s.chapter + " begins with love=\"" + init + "\"";
    if (now != init) return s.where + ": love=\"" + now + "\" in " + s.chapter + ", which began with \"" + init + "\"";
    return "";
  }

  // Every save.data below the data folder, as the tbsd tool reads it.
  std::vector<StoredSave> LocalSaves(std::vector<std::string>& failures) const {
    std::vector<StoredSave> out;
    const fs::path data = folder_ / "data";
    if (!fs::exists(data)) return out;
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
      if (!entry.is_regular_file() || entry.path().filename() != "save.data") continue;
      const fs::path dump = folder_ / "dump.json";
      const std::string command = std::string(KESTROVA_BINARY_DIR) + "/tools/tbsd/tbsd dump --filestore " +
                                  e2e::Quote(entry.path().string()) + " >" + e2e::Quote(dump.string()) + " 2>&1";
      const int raw = std::system(command.c_str());
      if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0) {
        failures.push_back("the local save " + entry.path().string() + " does not read");
        continue;
      }
      std::ifstream in(dump);
      const Json j = Json::parse(in, nullptr, false);
      const Json* record = j.is_object() && j.contains("data") ? &j["data"] : nullptr;
      if (!record || record->is_null()) continue;
      if (auto s = FromSaveText("local " + entry.path().parent_path().filename().string(), *record)) out.push_back(*s);
    }
    return out;
  }

  fs::path folder_;
  std::map<std::string, ChapterModel> chapters_;
};

TEST_F(Soak, MoneyAndStoryStateHoldAcrossFaultsAndKills) {
  Figures figures;
  std::mt19937_64 rng(g_options.seed);
  std::map<int, std::pair<int, int>> lastProgress;  // episode id -> (chapter number, command index)
  const auto started = std::chrono::steady_clock::now();
  const fs::path state = folder_ / "server" / "state.json";
  for (int run = 0; run < g_options.runs; ++run) {
    const Json rules = DrawRules(rng);
    const bool kill = std::uniform_int_distribution<int>(0, 9)(rng) < 3;
    const double killAfter = std::uniform_real_distribution<double>(1.5, 15.0)(rng);
    const bool premium = std::uniform_int_distribution<int>(0, 2)(rng) > 0;  // the choice bought, when it can be
    const std::string replay = "seed " + std::to_string(g_options.seed) + ", run " + std::to_string(run + 1) +
                               (kill ? ", killed after " + std::to_string(killAfter) + " s" : "") +
                               (premium ? ", last option first" : "") + ", rules " + rules.dump();
    // A new reader (data folder and account) every few runs, so the story and its purchase come round again.
    if (run % kSeriesLength == 0) {
      std::error_code ec;
      fs::remove_all(folder_ / "data", ec);
      fs::remove_all(folder_ / "server", ec);
      lastProgress.clear();
    }
    SCOPED_TRACE(replay);
    figures.rulesDrawn += static_cast<int>(rules.size());

    int firedBefore = 0;
    std::map<std::string, int> kindsBefore;
    {
      std::ifstream in(state);
      const Json before = Json::parse(in, nullptr, false);
      if (before.is_object() && before.contains("counts")) {
        for (const auto& [name, value] : before["counts"].items())
          if (name.rfind("fault:", 0) == 0) kindsBefore[name.substr(6)] = value.get<int>();
        firedBefore = before["counts"].value("faults_fired", 0);
      }
    }

    DevServerProcess server(folder_ / "server", rules.empty() ? "" : rules.dump());
    ASSERT_FALSE(server.origin().empty()) << "the server did not come up";
    const fs::path work = folder_ / ("run" + std::to_string(run + 1));
    std::vector<std::string> args = {"--autoplay", "1", "--request-timeout", std::to_string(kRequestTimeout)};
    if (premium) args.push_back("--last-option-first");
    const pid_t player = e2e::SpawnPlayer(server.origin(), folder_ / "data", work, args);
    const auto begin = std::chrono::steady_clock::now();
    int status = 0;
    bool exited = false, killed = false;
    while (true) {
      const pid_t done = waitpid(player, &status, WNOHANG);
      if (done == player) {
        exited = true;
        break;
      }
      const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      if (kill && took >= killAfter) {
        ::kill(player, SIGKILL);
        waitpid(player, &status, 0);
        killed = true;
        break;
      }
      if (took >= kRunLimit) {
        ::kill(player, SIGKILL);
        waitpid(player, &status, 0);
        break;
      }
      usleep(20'000);
    }
    server.Stop();
    ++figures.runs;
    if (killed) ++figures.kills;

    std::vector<std::string> failures;
    if (!killed) {
      if (!exited) {
        failures.push_back("the player did not end within " + std::to_string(kRunLimit) + " s");
      } else {
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (code == 3) ++figures.stalledExits;
        if (code != 0 && code != 3) failures.push_back("the player exited with " + std::to_string(code));
      }
    }

    std::ifstream in(state);
    Json account = Json::parse(in, nullptr, false);
    if (!account.is_object()) {
      // A new reader killed before the first request reached the server left nothing there.
      ASSERT_TRUE(killed && run % kSeriesLength == 0 && !fs::exists(state)) << "no state file";
      account = Json::object();
    }
    const Json counts = account.value("counts", Json::object());
    figures.faultsFired += counts.value("faults_fired", 0) - firedBefore;
    for (const auto& [name, value] : counts.items())
      if (name.rfind("fault:", 0) == 0) figures.firedByKind[name.substr(6)] += value.get<int>() - kindsBefore[name.substr(6)];

    // Money: each story item bought once at most, and owned as bought.
    std::map<std::string, int> bought;
    const Json journal = account.value("journal", Json::array());
    for (const auto& e : journal) {
      if (e.value("api", "") != "080002") continue;
      ++figures.chargesChecked;
      if (++bought[e.value("key", "")] > 1)
        failures.push_back("item " + e.value("key", "") + " charged again at " + std::to_string(e.value("ms", 0LL)));
    }
    const Json items = account.value("items", Json::object());
    for (const auto& [key, owned] : items.items())
      if (owned.get<int>() > bought[key]) failures.push_back("item " + key + " owned more than bought");

    // Chapter bonuses: once per reading; a restart starts a new one.
    std::map<std::string, bool> ended;  // chapter -> its reading was paid
    for (const auto& e : journal) {
      const std::string api = e.value("api", "");
      if (api == "050009" || api == "050006") {
        ended.clear();
      } else if (api == "050017") {
        ++figures.bonusesChecked;
        const std::string chapter = e.value("episode", "") + "/" + e.value("chapter", "");
        if (ended[chapter]) failures.push_back("chapter " + chapter + " paid twice for one reading");
        ended[chapter] = true;
      }
    }

    // The place of a save: its chapter's number and its command's index there (-1 at the start).
    const auto indexOf = [this](const std::string& chapterId, const std::string& command) {
      const auto chapter = chapters_.find(chapterId);
      return chapter == chapters_.end() || command.empty() || !chapter->second.index.count(command)
                 ? -1
                 : chapter->second.index.at(command);
    };

    // Progress as stored, one store after the other: older only after a restart or a jump.
    std::map<int, std::pair<int, int>> storedAt;  // episode id -> (chapter number, command index)
    for (const auto& e : journal) {
      const std::string api = e.value("api", "");
      if (api == "050009" || api == "050006" || api == "050019") {
        storedAt.clear();
        continue;
      }
      if (api != "store") continue;
      ++figures.storesChecked;
      const int episode = e.value("episode", 0);
      const std::pair<int, int> place{e.value("chapter", 0),
                                      indexOf(e.value("save_chapter", ""), e.value("save_command", ""))};
      if (auto last = storedAt.find(episode); last != storedAt.end() && place < last->second)
        failures.push_back("the stored place of episode " + std::to_string(episode) + " went back to " +
                           e.value("save_chapter", "") + "/" + e.value("save_command", "") + " (" +
                           e.value("by", "") + ", sequence " + std::to_string(e.value("sequence", 0)) + ") at " +
                           std::to_string(e.value("ms", 0LL)));
      storedAt[episode] = place;
    }

    // Progress: never older than after the run before; variables as the story gives them.
    std::vector<StoredSave> saves;
    for (const auto& p : account.value("progress", Json::array())) {
      const int episode = p.value("episode_id", 0);
      const Json text = Json::parse(p.value("data", std::string("null")), nullptr, false);
      auto s = FromSaveText("server episode " + std::to_string(episode), text);
      if (!s) {
        failures.push_back("the server save of episode " + std::to_string(episode) + " does not read");
        continue;
      }
      const std::pair<int, int> now{p.value("chapter_id", 0), indexOf(s->chapter, s->command)};
      if (auto last = lastProgress.find(episode); last != lastProgress.end() && now < last->second)
        failures.push_back("the server save of episode " + std::to_string(episode) + " went back to " + s->chapter +
                           "/" + s->command);
      lastProgress[episode] = now;
      saves.push_back(*s);
    }
    for (auto& s : LocalSaves(failures)) saves.push_back(s);
    for (const auto& s : saves) {
      ++figures.savesChecked;
      if (std::string why = CheckVariables(s); !why.empty()) failures.push_back(why);
    }

    for (const auto& f : failures) ADD_FAILURE() << f << "\n  (" << replay << "; see " << work << ")";
    if (!failures.empty()) break;
  }
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::ostringstream kinds;
  for (const auto& [kind, n] : figures.firedByKind) kinds << " " << kind << "=" << n;
  std::cout << "soak: seed " << g_options.seed << ", " << figures.runs << " runs in " << static_cast<int>(took)
            << " s, " << figures.rulesDrawn << " rules drawn, " << figures.faultsFired << " faults fired (" << kinds.str()
            << " ), " << figures.kills << " kills, " << figures.stalledExits << " autoplay stalls, "
            << figures.chargesChecked << " charges, " << figures.bonusesChecked << " chapter bonuses, "
            << figures.storesChecked << " stores and " << figures.savesChecked << " saves checked\n";
}

}  // namespace
}  // namespace kestrova::soak

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) kestrova::soak::g_options.runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--seed" && i + 1 < argc) kestrova::soak::g_options.seed = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--keep") kestrova::soak::g_options.keep = true;
    else {
      std::cerr << "usage: test_soak [--runs N] [--seed S] [--keep]\n";
      return 2;
    }
  }
  return RUN_ALL_TESTS();
}
