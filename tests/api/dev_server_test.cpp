// The game service against the local game server over real HTTP: money and
// progress under faults, and the server's own state.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "api/config_strings.h"
#include "api/game_service.h"
#include "data/binary_serializer.h"
#include "data/file_store.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/net/http_client.h"
#include "tools/dev_server/dev_server.h"

namespace kestrova::api {
namespace {

using tools::DevAccount;
using tools::DevServer;
using tools::FaultRule;
using tools::FaultRules;
using SavePtr = GameService::SavePtr;

std::string Scratch(const char* name) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string("kestrova-dev-") + name + "-XXXXXX")).string();
  return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// A drama of two episodes (c11, c12 and c21) as the content folder's data file.
void WriteDrama(const std::string& folder) {
  data::EnsureLocalRecords();
  player::drama::DramaData drama;
  drama.id = "drama-1";
  for (auto [episode, chapters] : {std::pair{"ep1", 2}, std::pair{"ep2", 1}}) {
    player::drama::DramaData::Episode e;
    e.id = episode;
    for (int c = 1; c <= chapters; ++c) {
      player::drama::DramaData::Chapter ch;
      ch.id = "c" + std::string(1, episode[2]) + std::to_string(c);
      ch.path = std::string(episode) + "/" + *ch.id + ".tbsd";
      e.chapters.push_back(ch);
    }
    drama.episodes.push_back(e);
  }
  auto bytes = data::BinarySerializer::Serialize(drama);
  ASSERT_TRUE(bytes);
  std::ofstream(folder + "/drama.tbsd", std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()),
                                                               static_cast<std::streamsize>(bytes->size()));
  std::filesystem::create_directories(folder + "/ep1");
  std::ofstream(folder + "/ep1/c11.tbsd", std::ios::binary) << "chapter bytes";
}

class DevServerTest : public ::testing::Test {
 protected:
  DevServerTest() : world(platform::WorldSettings{0.25, 0.25}) {}

  void SetUp() override {
    platform::Log::SetConsoleEnabled(false);
    ApiClient::ResetForTesting();
    content = Scratch("content");
    dataFolder = Scratch("data");
    WriteDrama(content);
    data::FileStore::ResetForTesting();
    platform::Application::SetPersistentDataPath(dataFolder);
    platform::HttpClient::Instance().options().connectTimeoutSeconds = 2;
    platform::HttpClient::Instance().options().stallTimeoutSeconds = 1;
    ApiTransport::requestTimeoutSeconds = 1;
    tools::DevServerOptions options;
    options.contentDir = content;
    options.stateFile = content + "-state.json";
    auto made = DevServer::Create(options);
    ASSERT_TRUE(made) << made.error();
    server = std::move(*made);
    ASSERT_TRUE(server->Start());
    ConfigStrings::Reset();
    ConfigStrings::SetServerOrigin(server->Origin());
    service = std::make_unique<GameService>(std::string("dev.test.story"), "user-1", "pw", nullptr);
  }
  void TearDown() override {
    service.reset();
    platform::HttpClient::Instance().AbortAll();
    platform::HttpClient::Instance().Poll();
    ApiClient::ResetForTesting();
    if (server) server->Stop();
    ApiTransport::requestTimeoutSeconds = 60;
    ConfigStrings::Reset();
    data::FileStore::ResetForTesting();
    platform::Application::Reset();
    std::error_code ec;
    std::filesystem::remove_all(content, ec);
    std::filesystem::remove(content + "-state.json", ec);
    std::filesystem::remove_all(dataFolder, ec);
  }

  // Runs an operation to its end: "" after onFinished, else the failure text.
  template <typename Start>
  std::string Run(Start start, double seconds = 30) {
    auto outcome = std::make_shared<std::optional<std::string>>();
    auto calls = std::make_shared<int>(0);
    start([outcome, calls](std::string failure) {
      ++*calls;
      if (!*outcome) *outcome = failure;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!*outcome && std::chrono::steady_clock::now() < end) {
      world.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    for (int i = 0; i < 20; ++i) world.Step();  // a second callback would come now
    EXPECT_EQ(*calls, 1);
    return outcome->value_or("<timed out>");
  }

  void LoginAndLoad() {
    ASSERT_EQ(Run([&](auto done) { service->DownloadLanguageList([done](auto) { done(""); }, done); }), "");
    ASSERT_EQ(Run([&](auto done) { service->SetLanguage(std::string("English"), [done] { done(""); }, done); }), "");
    ASSERT_EQ(Run([&](auto done) {
                service->Login(std::string("user-1"), std::string("dev.test.story"), {},
                               [done](auto, auto, auto, auto) { done(""); }, done);
              }),
              "");
    ASSERT_EQ(Run([&](auto done) {
                service->LoadGameProgress(std::string("ep1"),
                                          [this, done](SavePtr s) {
                                            save = s;
                                            done("");
                                          },
                                          done);
              }),
              "");
    ASSERT_TRUE(save);
  }

  std::string Save(const SavePtr& s) {
    return Run([&](auto done) { service->SaveGameProgress(s, [done](SavePtr) { done(""); }, done); });
  }
  SavePtr SaveAt(const char* chapter) {
    auto s = std::make_shared<player::lisquet::SaveData>(*save);
    s->chapterId = chapter;
    return s;
  }
  std::string StoredChapter() {
    const DevAccount a = server->Account();
    if (a.progress.size() != 1 || !a.progress[0].data) return "<" + std::to_string(a.progress.size()) + " entries>";
    const std::string& text = *a.progress[0].data;
    const auto at = text.find("\"chapterId\":\"");
    return at == std::string::npos ? text : text.substr(at + 13, text.find('"', at + 13) - at - 13);
  }
  void PlayFault(FaultRule rule) {
    FaultRules rules;
    rules.Add(std::move(rule));
    server->SetFaults(std::move(rules));
  }

  platform::World world;
  std::string content, dataFolder;
  std::unique_ptr<DevServer> server;
  std::unique_ptr<GameService> service;
  SavePtr save;
};

// Purchase, exchange and spin, each met by a failure of its one request: the
// caller gets one failure, the server one request, the account one charge at most.
TEST_F(DevServerTest, MoneyUnderFaultsIsChargedAtMostOnce) {
  struct Op {
    const char* name;
    const char* api;
    std::function<void(GameService&, std::function<void(std::string)>)> start;
    std::function<int(const DevAccount&)> spent;  // of the balance it pays with
    int price;
  };
  const Op ops[] = {
      {"purchase", "080002",
       [](GameService& gs, auto done) {
         gs.RequestLocalPurchase(std::string("coffee"), 1, [done](auto, auto) { done(""); }, done);
       },
       [](const DevAccount& a) { return 100 - a.ruby; }, 30},
      {"exchange", "060004",
       [](GameService& gs, auto done) { gs.RequestExchange(std::string("0"), [done](auto) { done(""); }, done); },
       [](const DevAccount& a) { return 100 - a.ruby; }, 10},
      {"spin", "013001",
       [](GameService& gs, auto done) { gs.RequestMinigameStart([done](auto, auto) { done(""); }, done); },
       [](const DevAccount& a) { return 10 - a.ticket; }, 1},
  };
  struct FaultCase {
    const char* name;
    FaultRule rule;
    bool fails;    // for the caller
    bool applied;  // the server made the change
  };
  FaultRule http500, closed, stalled, lost, dropped, nil, garbage;
  http500.httpStatus = 500;
  closed.closeMidBody = true;
  stalled.stallSeconds = 3;  // the client gives up after 1 s; the server goes on
  lost.lostAfterApply = true;  // closed without a byte: the HTTP layer must not resend it
  dropped.dropReused = true;   // the spend goes on a connection of its own, so it is served
  nil.nilBody = true;
  garbage.garbageBody = true;
  const FaultCase faults[] = {{"HTTP 500", http500, true, false},
                              {"closed mid-body", closed, true, true},
                              {"stalled", stalled, true, true},
                              {"answer lost after applying", lost, true, true},
                              {"dropped on a reused connection", dropped, false, true},
                              {"nil body", nil, true, true},
                              {"garbage body", garbage, true, true}};
  LoginAndLoad();
  for (const Op& op : ops) {
    for (const FaultCase& f : faults) {
      SCOPED_TRACE(std::string(op.name) + ", " + f.name);
      server->SetAccount(DevAccount{});
      FaultRule rule = f.rule;
      rule.api = op.api;
      PlayFault(rule);
      const int before = server->RequestCount(op.api);
      EXPECT_EQ(Run([&](auto done) { op.start(*service, done); }) != "", f.fails);
      std::this_thread::sleep_for(std::chrono::milliseconds(f.rule.stallSeconds > 0 ? 2500 : 100));
      for (int i = 0; i < 40; ++i) world.Step();
      EXPECT_EQ(server->RequestCount(op.api) - before, 1);
      EXPECT_EQ(op.spent(server->Account()), f.applied ? op.price : 0);
    }
  }
}

// A spend left without an answer, checked the way the reader's next step
// checks it (the chapter end's stored save, the item list), and sent again
// only when the check finds it not there. The server sits on the stalled one
// past the client's limit and applies it afterwards: a check that believes
// the server at once pays the bonus or charges the item twice.
TEST_F(DevServerTest, ASpendLeftWithoutAnAnswerIsSentAgainOnlyWhenItCannotLandAnyMore) {
  struct Case {
    const char* name;
    const char* api;
    FaultRule rule;
    bool landed;  // the first one took effect
  };
  ApiTransport::requestTimeoutSeconds = 2;
  FaultRule stalled, refused;
  stalled.stallSeconds = 3;  // the client gives up after 2 s
  refused.httpStatus = 500;  // unknown to the client, never applied
  const Case cases[] = {{"chapter end stalled", "050017", stalled, true},
                        {"chapter end refused by the gateway", "050017", refused, false},
                        {"purchase stalled", "080002", stalled, true},
                        {"purchase refused by the gateway", "080002", refused, false}};
  LoginAndLoad();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->SetAccount(DevAccount{});
    FaultRule rule = c.rule;
    rule.api = c.api;
    rule.nth = server->RequestCount(c.api) + 1;
    PlayFault(rule);
    if (std::string(c.api) == "050017") {
      const SavePtr end = SaveAt("c11");
      end->commandId = "end";
      const auto report = [&] {
        return Run([&](auto done) { service->EndChapter(end, [done](auto, auto) { done(""); }, done); });
      };
      EXPECT_TRUE(GameService::IsUnconfirmed(report()));
      const int sequence = service->saveCounter();
      std::optional<bool> stored;
      ASSERT_EQ(Run([&](auto done) {
                  service->IsChapterEndStored(end, [&, done](bool s) { stored = s; done(""); }, done);
                }),
                "");
      EXPECT_EQ(stored, c.landed);
      if (!*stored) {
        EXPECT_EQ(report(), "");
      }
      EXPECT_EQ(server->Account().counts["chapter_ends"], 1);
      // The report sent again names the same upload for the server.
      ASSERT_EQ(server->Account().progress.size(), 1u);
      EXPECT_EQ(server->Account().progress[0].command_id, sequence);
    } else {
      const auto buy = [&] {
        return Run([&](auto done) {
          service->RequestLocalPurchase(std::string("coffee"), 1, [done](auto, auto) { done(""); }, done);
        });
      };
      EXPECT_TRUE(GameService::IsUnconfirmed(buy()));
      GameService::LocalProducts list;
      ASSERT_EQ(Run([&](auto done) {
                  service->RefreshLocalProducts([&, done](auto l, auto) { list = l; done(""); }, done);
                }),
                "");
      int owned = -1;
      for (const auto& item : list.value_or(std::vector<GameService::LocalProduct>{}))
        if (item.key == "coffee") owned = item.owned;
      EXPECT_EQ(owned, c.landed ? 1 : 0);
      if (owned == 0) {
        EXPECT_EQ(buy(), "");
      }
      EXPECT_EQ(server->Account().items["coffee"], 1);
      EXPECT_EQ(server->Account().counts["purchases"], 1);
    }
  }
}

// The app ends while its chapter end sits on the server; the next run, given
// the time the first one kept, takes the server's word only once the report
// can no longer land.
TEST_F(DevServerTest, ASpendOutWhenTheAppEndedHoldsTheNextRunsCheck) {
  LoginAndLoad();
  FaultRule stalled;
  stalled.api = "050017";
  stalled.nth = server->RequestCount("050017") + 1;
  ApiTransport::requestTimeoutSeconds = 2;
  stalled.stallSeconds = 2.5;  // within twice the client's limit
  PlayFault(stalled);
  GameService::WallClock::time_point kept{};
  service->OnSpendsSettleAtChanged([&kept](GameService::WallClock::time_point at) { kept = at; });
  const SavePtr end = SaveAt("c11");
  end->commandId = "end";
  service->EndChapter(end, [](auto, auto) {}, [](const std::string&) {});
  const auto sent = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (server->RequestCount("050017") < stalled.nth && std::chrono::steady_clock::now() < sent) world.Step();
  // The first run is gone for this test; its request ends on its own.
  std::unique_ptr<GameService> first = std::move(service);
  service = std::make_unique<GameService>(std::string("dev.test.story"), "user-1", "pw", nullptr);
  service->RestoreSpendsSettleAt(kept);
  LoginAndLoad();
  std::optional<bool> stored;
  ASSERT_EQ(Run([&](auto done) {
              service->IsChapterEndStored(end, [&, done](bool s) { stored = s; done(""); }, done);
            }),
            "");
  EXPECT_EQ(stored, true);
  EXPECT_EQ(server->Account().counts["chapter_ends"], 1);
}

// A chapter end grants what the reader's account says: a ticket unless the
// state gives this reader another bonus (rubies and no ticket here).
TEST_F(DevServerTest, AChapterEndGrantsTheAccountsBonus) {
  struct Case {
    const char* name;
    int ticket, ruby;
    bool defaults;
  } cases[] = {{"default", 1, 0, true}, {"rubies, no ticket", 0, 5, false}};
  LoginAndLoad();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DevAccount account;
    if (!c.defaults) {
      account.chapterBonusTicket = c.ticket;
      account.chapterBonusRuby = c.ruby;
    }
    server->SetAccount(account);
    std::optional<GameService::Bonus> bonus;
    std::optional<GameService::Status> status;
    ASSERT_EQ(Run([&](auto done) {
                service->EndChapter(SaveAt("c11"),
                                    [&, done](GameService::Bonus b, GameService::OptionalStatus s) {
                                      bonus = b;
                                      if (s) status = *s;
                                      done("");
                                    },
                                    done);
              }),
              "");
    ASSERT_TRUE(bonus && status);
    EXPECT_EQ(bonus->ticket, c.ticket);
    EXPECT_EQ(bonus->ruby, c.ruby);
    EXPECT_EQ(status->ticket, 10 + c.ticket);
    EXPECT_EQ(status->ruby, 100 + c.ruby);
  }
}

TEST_F(DevServerTest, AnswersWithoutFaultsChargeOnceAndReportTheNewBalance) {
  LoginAndLoad();
  std::optional<GameService::Status> status;
  ASSERT_EQ(Run([&](auto done) {
              service->RequestLocalPurchase(std::string("coffee"), 2,
                                            [&status, done](auto, auto s) {
                                              status = s;
                                              done("");
                                            },
                                            done);
            }),
            "");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->ruby, 40);
  EXPECT_EQ(server->Account().items.at("coffee"), 2);
  EXPECT_EQ(server->Account().counts.at("purchases"), 1);
}

// Uploads go one at a time: a slow first one is not overtaken by the second,
// so the server keeps the newer place.
TEST_F(DevServerTest, ProgressUploadsArriveInOrder) {
  LoginAndLoad();
  ApiTransport::requestTimeoutSeconds = 5;
  FaultRule slow;
  slow.api = "050004";
  slow.nth = server->RequestCount("050004") + 1;
  slow.stallSeconds = 1;
  PlayFault(slow);
  std::string first = "<pending>", second = "<pending>";
  service->SaveGameProgress(SaveAt("c11"), [&](SavePtr) { first = ""; }, [&](std::string e) { first = e; });
  service->SaveGameProgress(SaveAt("c12"), [&](SavePtr) { second = ""; }, [&](std::string e) { second = e; });
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((first == "<pending>" || second == "<pending>") && std::chrono::steady_clock::now() < end) {
    world.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(first, "");
  EXPECT_EQ(second, "");
  EXPECT_EQ(StoredChapter(), "c12");
}

// A save whose upload failed, repeated by its caller after a newer one was
// stored, does not put the older place back.
TEST_F(DevServerTest, ARepeatedOlderSaveDoesNotReplaceANewerOne) {
  LoginAndLoad();
  FaultRule refused;
  refused.api = "050004";
  refused.nth = server->RequestCount("050004") + 1;
  refused.httpStatus = 500;
  PlayFault(refused);
  const SavePtr older = SaveAt("c11");
  EXPECT_NE(Save(older), "");
  EXPECT_EQ(Save(SaveAt("c12")), "");
  const int uploads = server->RequestCount("050004");
  EXPECT_EQ(Save(older), "");
  EXPECT_EQ(server->RequestCount("050004"), uploads);
  EXPECT_EQ(StoredChapter(), "c12");
  // A save that changed since its failure is a new upload.
  older->commandId = "cmd-5";
  EXPECT_EQ(Save(older), "");
  EXPECT_EQ(StoredChapter(), "c11");
}

TEST_F(DevServerTest, ARefusedTokenIsRenewedAndTheUploadSentOnceMore) {
  LoginAndLoad();
  FaultRule refused;
  refused.api = "050004";
  refused.nth = server->RequestCount("050004") + 1;
  refused.xStatus = "4";
  PlayFault(refused);
  const int grants = server->RequestCount("oauth");
  EXPECT_EQ(Save(SaveAt("c12")), "");
  EXPECT_EQ(server->RequestCount("oauth"), grants + 1);
  EXPECT_EQ(StoredChapter(), "c12");
}

// Queries one after another go over one kept-alive connection. Each answer
// must come as soon as the server wrote it: a body held back until its headers
// are acknowledged waits out the client's delayed acknowledgement (40 ms).
TEST_F(DevServerTest, QueriesOnAKeptAliveConnectionAreAnsweredWithoutWaiting) {
  LoginAndLoad();
  constexpr int kQueries = 30;
  const auto begin = std::chrono::steady_clock::now();
  for (int i = 0; i < kQueries; ++i) {
    ASSERT_EQ(Run([&](auto done) { service->GetUserStatus([done](auto) { done(""); }, done); }), "");
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_LT(seconds, kQueries * 0.040 * 0.6);
}

TEST_F(DevServerTest, TheStateFileKeepsTheAccountAcrossRestarts) {
  LoginAndLoad();
  ASSERT_EQ(Run([&](auto done) { service->RequestExchange(std::string("0"), [done](auto) { done(""); }, done); }), "");
  ASSERT_EQ(Save(SaveAt("c12")), "");
  server->Stop();
  server.reset();
  tools::DevServerOptions options;
  options.contentDir = content;
  options.stateFile = content + "-state.json";
  auto again = DevServer::Create(options);
  ASSERT_TRUE(again) << again.error();
  const DevAccount a = (*again)->Account();
  EXPECT_EQ(a.ruby, 90);
  EXPECT_EQ(a.ticket, 15);
  EXPECT_EQ(a.counts.at("exchanges"), 1);
  ASSERT_EQ(a.progress.size(), 1u);
  EXPECT_NE(a.progress[0].data->find("\"chapterId\":\"c12\""), std::string::npos);
}

// The queue and device texts a player hands its game service.
class QueuedEvents : public GameAnalytics {
 public:
  std::vector<std::string> ids{"ev-1", "ev-2"};
  std::vector<std::set<std::string>> removed;
  bool HasPendingEvents() override { return !ids.empty(); }
  std::string GetPayload() override {
    std::string text = "{\"list\":[";
    for (size_t i = 0; i < ids.size(); ++i)
      text += (i ? "," : "") + std::string("{\"id\":\"") + ids[i] + "\",\"type\":\"metric\"}";
    return text + "]}";
  }
  void Remove(const std::optional<std::set<std::string>>& eventIds) override {
    if (!eventIds) return;
    removed.push_back(*eventIds);
    std::erase_if(ids, [&](const std::string& id) { return eventIds->count(id) > 0; });
  }
  void Disable() override {}
  void SetChapterContext(int, int, std::optional<std::map<std::string, std::string>>) override {}
};

class Device : public GameDeviceInfo {
 public:
  String GetAppVersion() override { return std::string("1.2.3"); }
  String GetDeviceName() override { return std::string("test-host"); }
  String GetCountryCode() override { return std::string("NZ"); }
};

// Uploads ride on the ordinary requests: the server keeps each event once in
// its state, acknowledges the ids so the queue empties, and keeps the
// device headers the login sent.
TEST_F(DevServerTest, AnalyticsUploadsAndDeviceHeadersAreKeptInTheState) {
  auto events = std::make_shared<QueuedEvents>();
  service = std::make_unique<GameService>(std::string("dev.test.story"), "user-1", "pw", events,
                                          std::make_shared<Device>());
  LoginAndLoad();
  ASSERT_FALSE(events->removed.empty()) << "the server acknowledged nothing";
  EXPECT_EQ(events->removed.front(), (std::set<std::string>{"ev-1", "ev-2"}));
  EXPECT_TRUE(events->ids.empty());

  events->ids = {"ev-2", "ev-3"};  // an event sent again is kept once
  ASSERT_EQ(Run([&](auto done) { service->GetUserStatus([done](auto) { done(""); }, done); }), "");
  const DevAccount a = server->Account();
  std::vector<std::string> kept;
  for (const auto& e : a.analytics) kept.push_back(e.value("id", ""));
  EXPECT_EQ(kept, (std::vector<std::string>{"ev-1", "ev-2", "ev-3"}));
  EXPECT_EQ(a.device.at("X-appVersion"), "1.2.3");
  EXPECT_EQ(a.device.at("X-deviceName"), "test-host");
  EXPECT_EQ(a.device.at("X-countryCode"), "NZ");

  auto restarted = DevAccount::Load(content + "-state.json");
  ASSERT_TRUE(restarted) << restarted.error();
  EXPECT_EQ(restarted->analytics.size(), 3u);
  EXPECT_EQ(restarted->device.size(), a.device.size());
}

TEST(FaultRulesTest, ParseAndMatch) {
  auto rules = FaultRules::Parse(
      R"([{"api":"060004","nth":2,"http_status":503},{"api":"060004","x_status":"4"},
          {"api":"050001","maintenance":{"till":1900000000,"fb":"f"}},{"api":"oauth","stall":1.5},
          {"api":"content:images/sky.png","nth":1,"stall":3}])");
  ASSERT_TRUE(rules) << rules.error();
  EXPECT_EQ(rules->Find("060004", 1)->xStatus, "4");
  EXPECT_EQ(rules->Find("060004", 2)->httpStatus, 503);
  EXPECT_TRUE(rules->Find("050001", 7)->maintenance);
  EXPECT_EQ(rules->Find("050001", 7)->maintenanceTill, 1900000000);
  EXPECT_DOUBLE_EQ(rules->Find("oauth", 1)->stallSeconds, 1.5);
  EXPECT_EQ(rules->Find("013001", 1), nullptr);
  EXPECT_DOUBLE_EQ(rules->Find("content:images/sky.png", 1)->stallSeconds, 3.0);
  EXPECT_EQ(rules->Find("content:images/sky.png", 2), nullptr);
  for (const char* bad : {"{}", "[{\"nth\":1}]", "[{\"api\":\"1\",\"http_status\":42}]", "not json"}) {
    EXPECT_FALSE(FaultRules::Parse(bad)) << bad;
  }
}

}  // namespace
}  // namespace kestrova::api
