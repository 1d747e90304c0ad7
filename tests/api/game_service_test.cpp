#include "api/game_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "api/config_strings.h"
#include "api/msgpack_json.h"
#include "api/record_codec_resolver.h"
#include "api/record_codecs.h"
#include "api/save_data_json.h"
#include "content/digest.h"
#include "content/web_res_provider.h"
#include "data/binary_serializer.h"
#include "data/file_store.h"
#include "platform/core/application.h"
#include "platform/native/crash_metadata.h"
#include "tests/api/fake_game_server.h"
#include "tools/content/content_server.h"

namespace kestrova::api {
namespace {

using test::FakeGameServer;
using test::GameServerFixture;
using SavePtr = GameService::SavePtr;
using player::lisquet::SaveData;

// What the game server answers, by the API id of a request's first command.
class Answers {
 public:
  void Set(const std::string& apiId, std::string_view record, const std::string& json, std::string status = "1") {
    const IRecordCodec* codec = RecordCodecResolver::FindByName(record);
    auto bytes = codec->EncodeJson(Json::parse(json));
    EXPECT_TRUE(bytes) << record << ": " << (bytes ? "" : bytes.error());
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[apiId] = {status, bytes ? std::string(bytes->begin(), bytes->end()) : ""};
  }
  void Fail(const std::string& apiId, const std::string& status) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[apiId] = {status, ""};
  }
  // The first command's id of every request, in arrival order.
  std::vector<std::string> Seen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }
  size_t Count(const std::string& apiId) const {
    auto seen = Seen();
    return static_cast<size_t>(std::count(seen.begin(), seen.end(), apiId));
  }
  // The request bodies of one id, decoded to JSON.
  std::vector<Json> Requests(const std::string& apiId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Json> out;
    for (const auto& [id, body] : bodies_) {
      if (id == apiId) out.push_back(body);
    }
    return out;
  }

  void Serve(const httplib::Request& req, httplib::Response& res) {
    auto text = MsgPackToJson(std::span(reinterpret_cast<const uint8_t*>(req.body.data()), req.body.size()));
    const Json body = text ? Json::parse(*text, nullptr, false) : Json();
    std::string id = "?";
    if (body.is_array() && !body.empty() && body[0].is_object() && body[0].contains("id")) {
      id = body[0]["id"].get<std::string>();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.push_back(id);
    bodies_.emplace_back(id, body);
    auto it = answers_.find(id);
    if (it == answers_.end()) {
      FakeGameServer::Answer(res, std::string("\x80", 1));
      return;
    }
    FakeGameServer::Answer(res, it->second.second, it->second.first);
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::pair<std::string, std::string>> answers_;
  std::vector<std::string> seen_;
  std::vector<std::pair<std::string, Json>> bodies_;
};

class RecordingAnalytics : public GameAnalytics {
 public:
  bool HasPendingEvents() override { return false; }
  std::string GetPayload() override { return ""; }
  void Remove(const std::optional<std::set<std::string>>&) override {}
  void Disable() override {}
  void SetChapterContext(int e, int c, std::optional<std::map<std::string, std::string>> m) override {
    episode = e;
    chapter = c;
    metrics = std::move(m);
  }
  int episode = -1, chapter = -1;
  std::optional<std::map<std::string, std::string>> metrics;
};

class Device : public GameDeviceInfo {
 public:
  String GetAppVersion() override { return std::string("3.1.4"); }
  String GetDeviceName() override { return std::string("Pixel"); }
  String GetCountryCode() override { return std::string("JP"); }
};

// A drama of two episodes (chapters c11, c12, c13 and c21, c22).
player::drama::DramaData MakeDrama(bool withPlayerName = false) {
  player::drama::DramaData drama;
  drama.id = "drama-1";
  if (withPlayerName) drama.defaultPlayerName = "Kai";
  for (auto [episode, chapters] : {std::pair{"ep1", 3}, std::pair{"ep2", 2}}) {
    player::drama::DramaData::Episode e;
    e.id = episode;
    for (int c = 1; c <= chapters; ++c) {
      player::drama::DramaData::Chapter ch;
      ch.id = "c" + std::string(1, episode[2]) + std::to_string(c);
      ch.path = std::string(episode) + "/" + *ch.id + ".chapter";
      e.chapters.push_back(ch);
    }
    drama.episodes.push_back(e);
  }
  return drama;
}

std::string Md5(const std::string& text) { return player::digest::Md5Hex(player::digest::AsBytes(text)); }

class GameServiceTest : public GameServerFixture {
 public:
  static std::string ScratchFolder(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string("kestrova-gs-") + name + "-XXXXXX")).string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
  }

  void SetUp() override {
    GameServerFixture::SetUp();
    dataFolder = ScratchFolder("data");
    data::FileStore::ResetForTesting();
    platform::Application::SetPersistentDataPath(dataFolder);
    crash = std::make_shared<platform::RecordingCrashSink>();
    platform::CrashMetadata::SetSink(crash);
    ASSERT_TRUE(content.Start());
    server.OnApi([this](const httplib::Request& q, httplib::Response& r) { answers.Serve(q, r); });
    ConfigStrings::Reset();
    ConfigStrings::Set(ConfigStrings::Id::ApiUrl, server.Url("/api"));
    ConfigStrings::Set(ConfigStrings::Id::OAuthUrl, server.Url("/oauth"));
    ConfigStrings::Set(ConfigStrings::Id::OAuthClientSecret, std::string("s3cret"));
    player::WebResProvider::retryDelaySeconds = 0.05;
    player::WebResProvider::downloadRetries = 0;
    ServeContent();
    answers.Set("070001", "LanguageListApi.Response",
                R"({"070001":[{"id":1,"title":"English","version":"v1"},{"id":6,"title":"Русский","version":"v1"}]})");
    answers.Set("070002", "I18nApi.Response",
                R"({"070002":{"language_id":1,"version":"v1","i18n":[["DEFAULT_FEMALE_NAME","Mia"],["APP_LIST_FEMALE_URL","https://apps.test/list"]]}})");
    SetLoginAnswer();
  }
  void TearDown() override {
    content.Stop();
    player::WebResProvider::retryDelaySeconds = 0.5;
    player::WebResProvider::downloadRetries = 4;
    ConfigStrings::Reset();
    data::FileStore::ResetForTesting();
    platform::Application::Reset();
    platform::CrashMetadata::Reset();
    GameServerFixture::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(dataFolder, ec);
    std::filesystem::remove_all(contentRoot(), ec);
  }

  std::string contentRoot() const { return contentFolder_; }
  void WriteContent(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(contentFolder_ + "/" + name).parent_path());
    std::ofstream(contentFolder_ + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
  }

  // The manifest, the drama file and a remap file on the content server.
  void ServeContent(const std::string& manifestData = "drama.bin", bool withPlayerName = false) {
    data::EnsureLocalRecords();
    auto dramaBytes = data::BinarySerializer::Serialize(MakeDrama(withPlayerName));
    ASSERT_TRUE(dramaBytes);
    dramaFile = std::string(dramaBytes->begin(), dramaBytes->end());
    WriteContent("drama.bin", dramaFile);
    std::map<int32_t, std::string> remap = {{3, "cmd-3"}, {9, "cmd-9"}, {12, "cmd-12"}};
    auto remapBytes = data::BinarySerializer::Serialize(remap);
    remapFile = std::string(remapBytes->begin(), remapBytes->end());
    WriteContent("remap.bin", remapFile);
    manifest = R"(<?xml version="1.0" encoding="utf-8"?><manifest data=")" + manifestData + R"("><episodes>)"
               R"(<episode><assets><asset hash=")" + Md5(dramaFile) + R"(" path="drama.bin"/>)"
               R"(<asset hash=")" + Md5(remapFile) + R"(" path="ep1/c11.chapter.remap"/></assets><chapters>)"
               R"(<chapter path="ep1/c11.chapter"><metrics><m k="choice" v="A"/><m k="choice" v="B"/></metrics></chapter>)"
               R"(<chapter path="ep1/c12.chapter"/></chapters></episode>)"
               R"(<episode><chapters><chapter path="x"/><chapter path="y"/><chapter path="z"><metrics><m k="k" v="v"/></metrics></chapter></chapters></episode>)"
               R"(</episodes></manifest>)";
    WriteContent("manifest.xml", manifest);
    answers.Set("020002", "ResourceListApi.Response",
                R"({"020002":[[")" + content.Url("/drama.bin") + R"(","",")" + Md5(dramaFile) + R"(","",4],[")" +
                    content.Url("/remap.bin") + R"(","",")" + Md5(remapFile) + R"(","",1]]})");
  }

  void SetLoginAnswer(const std::string& constants = R"({"constants_version":"5","max_name_size":"12","app_open_timeout":"2.5"})") {
    const std::string json = R"({
      "010001":{"bonus":{"ticket":2,"ruby":3}},
      "010004":{"dramas":[{"url":"u1","image":"i1","package_name":"com.other","weight":3,"at":["menu","popup","slot"]},
                          {"url":"u2","image":"i2","package_name":"com.example.app","weight":1,"at":["menu"]},
                          {"url":"u3","image":"i3","package_name":"com.third","weight":2,"at":null}]},
      "020001":{"drama_id":17,"serial":4,"sex":1,
                "episode_list":[{"episode_id":401},{"episode_id":402}],
                "manifest_list":[{"url":")" + content.Url("/manifest.xml") + R"(","hash":")" + Md5(manifest) + R"("}]},
      "010006":)" + constants + R"(,
      "013003":{"game":"jackpot","badge":true,"is_available":true,"available_at":1700000100},
      "070001":[{"id":1,"title":"English","version":"v1"},{"id":6,"title":"Русский","version":"v1"}],
      "060001":[[1,2,"Pack","d","store.pack",  "$1",100,20,true],[2,1,"Odd","d","store.odd","$2",5,0,false]],
      "060002":[{"asset_id":31,"asset_group_id":3,"asset_num":5,"ex_asset_group_id":4,"ex_asset_num":300,"title":"t0"},
                {"asset_id":32,"asset_group_id":2,"asset_num":1,"ex_asset_group_id":3,"ex_asset_num":10,"title":"t1"}],
      "050001":{"identifier":"u-77","ruby":9,"ticket":4,"point":50,"lang":1,"free_ticket_time_stamp":1700000500}
    })";
    answers.Set("010001", "LoginApi.Response", json);
  }

  std::unique_ptr<GameService> Service() {
    return std::make_unique<GameService>(std::string("com.example.app"), "user-1", "pw", analytics,
                                         std::make_shared<Device>());
  }

  // Runs an operation to its end: the text of its failure, or "" after onFinished.
  template <typename Start>
  std::string Run(Start start) {
    std::optional<std::string> outcome;
    start([&](std::string failure) { outcome = failure; });
    EXPECT_TRUE(StepUntil([&] { return outcome.has_value(); }, 20));
    return outcome.value_or("<timed out>");
  }

  // Languages, language, texts, login: the app's start-up order.
  struct LoginResult {
    GameService::DramaPtr drama;
    GameService::Constants constants;
    GameService::Bonus bonus;
    GameService::OptionalStatus status;
  };
  std::string StartUp(GameService& gs, LoginResult* result = nullptr) {
    std::string failure = Run([&](auto done) {
      gs.DownloadLanguageList([done](auto) { done(""); }, done);
    });
    if (!failure.empty()) return failure;
    failure = Run([&](auto done) { gs.SetLanguage(std::string("English"), [done] { done(""); }, done); });
    if (!failure.empty()) return failure;
    failure = Run([&](auto done) { gs.DownloadI18N([done](auto) { done(""); }, done); });
    if (!failure.empty()) return failure;
    return Login(gs, result);
  }
  std::string Login(GameService& gs, LoginResult* result = nullptr) {
    return Run([&](auto done) {
      gs.Login(std::string("acct-1"), std::string("com.example.app"), std::string("ref"),
               [done, result](auto drama, auto constants, auto bonus, auto status) {
                 if (result) *result = {drama, constants, bonus, status};
                 done("");
               },
               done);
    });
  }

  std::string dataFolder;
  std::string contentFolder_ = ScratchFolder("srv");
  tools::ContentServer content{contentFolder_};
  Answers answers;
  std::string dramaFile, remapFile, manifest;
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  std::shared_ptr<platform::RecordingCrashSink> crash;
};

TEST_F(GameServiceTest, LoginFetchesTheDramaAndHoldsWhatTheServerSent) {
  auto gs = Service();
  LoginResult r;
  ASSERT_EQ(StartUp(*gs, &r), "");
  ASSERT_TRUE(r.drama);
  EXPECT_EQ(r.drama->episodes.size(), 2u);
  EXPECT_EQ(r.drama->defaultPlayerName, "Mia");  // from the UI texts: the drama has none
  EXPECT_EQ(r.constants.maxNameSize, 12);
  EXPECT_FLOAT_EQ(r.constants.appOpenTimeout, 2.5f);
  EXPECT_EQ(r.constants.downloadLimit, 0);
  EXPECT_EQ(r.bonus.ticket, 2);
  EXPECT_EQ(r.bonus.ruby, 3);
  EXPECT_EQ(r.bonus.videoBonusNetwork, std::string(LoginApi::kDefaultAdNetwork));  // no "010007"
  EXPECT_EQ(r.bonus.minigame, "jackpot");
  EXPECT_EQ(r.bonus.minigameBadge, 1);
  EXPECT_EQ(r.bonus.minigameAvailableAt, 1700000100);
  ASSERT_TRUE(r.status);
  EXPECT_EQ(r.status->ruby, 9);
  EXPECT_EQ(r.status->language, "English");
  EXPECT_EQ(r.status->freeTicketTimeStamp, 1700000500);

  EXPECT_EQ(gs->dramaId(), 17);
  EXPECT_EQ(gs->userId(), "u-77");
  EXPECT_EQ(crash->keys["userID"], "u-77");
  ASSERT_TRUE(gs->dramaData() && gs->dramaData()->choiceMetrics);
  // A later equal key wins; the second group's third chapter is beyond the drama: the pass stops there.
  const auto& metrics = *gs->dramaData()->choiceMetrics;
  ASSERT_EQ(metrics.size(), 1u);
  EXPECT_EQ(metrics.at("c11").at("choice"), "B");
  // The login sent the device's texts and the stored constants version ("0": none yet).
  const Json login = answers.Requests("010001").at(0);
  EXPECT_NE(login.dump().find(R"("version":"0")"), std::string::npos) << login.dump();
  EXPECT_NE(login.dump().find(R"("account_id":"acct-1")"), std::string::npos);

  // A second login finds "drama.dat" current: no download.
  const int downloads = content.RequestCount("/drama.bin");
  ASSERT_EQ(Login(*gs, &r), "");
  EXPECT_EQ(content.RequestCount("/drama.bin"), downloads);
  EXPECT_EQ(r.drama->episodes.size(), 2u);
  // ... and sends the constants version it stored.
  EXPECT_NE(answers.Requests("010001").at(1).dump().find(R"("version":"5")"), std::string::npos);

  // A new run reads the stored drama and constants too.
  auto next = Service();
  ASSERT_EQ(StartUp(*next, &r), "");
  EXPECT_EQ(content.RequestCount("/drama.bin"), downloads);
  EXPECT_NE(answers.Requests("010001").at(2).dump().find(R"("version":"5")"), std::string::npos);
}

TEST_F(GameServiceTest, LoginUnderAnotherPackageStoresTheLanguageAgainFirst) {
  auto gs = Service();
  ASSERT_EQ(StartUp(*gs), "");
  const size_t setLanguages = answers.Count("050007");
  ASSERT_EQ(Run([&](auto done) {
              gs->Login(std::string("acct-1"), std::string("com.example.other"), std::nullopt,
                        [done](auto, auto, auto, auto) { done(""); }, done);
            }),
            "");
  EXPECT_EQ(answers.Count("050007"), setLanguages + 1);
  const auto seen = answers.Seen();
  EXPECT_EQ(seen[seen.size() - 2], "050007");  // before the login itself
  EXPECT_EQ(seen.back(), "010001");
  EXPECT_NE(answers.Requests("010001").back().dump().find(R"("package_name":"com.example.other")"), std::string::npos);
  EXPECT_EQ(gs->packageName(), "com.example.other");
}

TEST_F(GameServiceTest, LoginFailures) {
  struct Case {
    const char* name;
    std::function<void(GameServiceTest&)> arrange;
    const char* failure;
  };
  const Case cases[] = {
      {"manifest missing on the content server", [](GameServiceTest& t) {
         std::filesystem::remove(t.contentRoot() + "/manifest.xml");
       }, "CDN_ERROR"},
      {"manifest is no manifest", [](GameServiceTest& t) {
         t.manifest = "<manifest><episodes>";
         t.WriteContent("manifest.xml", t.manifest);
         t.SetLoginAnswer();
       }, "Unable to parse manifest"},
      {"manifest without a data file", [](GameServiceTest& t) {
         t.ServeContent("");
         t.SetLoginAnswer();
       }, "Drama data must be converted first."},
      {"resource list lacks the drama file", [](GameServiceTest& t) {
         t.answers.Set("020002", "ResourceListApi.Response", R"({"020002":[]})");
       }, "Unable to find drama data asset."},
      {"resource list request fails", [](GameServiceTest& t) { t.answers.Fail("020002", "127"); },
       "Unable to download resources list"},
      {"drama file does not decode", [](GameServiceTest& t) {
         t.ServeContent();
         t.WriteContent("drama.bin", "not a drama");
         t.answers.Set("020002", "ResourceListApi.Response",
                       R"({"020002":[[")" + t.content.Url("/drama.bin") + R"(","",")" + Md5("not a drama") + R"(","",1]]})");
         // The manifest names the file by the hash it now has.
         std::string m = t.manifest;
         const std::string old = Md5(t.dramaFile);
         m.replace(m.find(old), old.size(), Md5("not a drama"));
         t.manifest = m;
         t.WriteContent("manifest.xml", m);
         t.SetLoginAnswer();
       }, "Unable to parse drama data"},
      {"login refused by the server", [](GameServiceTest& t) { t.answers.Fail("010001", "2"); },
       "X_RESPONSE_STATUS: ServerError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.arrange(*this);
    auto gs = Service();
    EXPECT_EQ(StartUp(*gs), c.failure);
  }
  // Before any language.
  auto gs = Service();
  EXPECT_EQ(Login(*gs), "Language not set before login");
}

// A re-login whose new drama cannot be had keeps the drama held and stored:
// progress goes on working with it.
TEST_F(GameServiceTest, AFailedReloginKeepsTheGoodDrama) {
  auto gs = Service();
  ASSERT_EQ(StartUp(*gs), "");
  const auto held = gs->dramaData();
  ASSERT_TRUE(held && held->drama);
  const auto stored = data::FileStore::Read(GameService::kDramaFile);
  ASSERT_TRUE(stored);

  // New content whose data file the resource list does not name.
  manifest = R"(<?xml version="1.0" encoding="utf-8"?><manifest data="drama-new.bin"><episodes><episode><assets>)"
             R"(<asset hash="0123456789abcdef0123456789abcdef" path="drama-new.bin"/></assets></episode></episodes></manifest>)";
  WriteContent("manifest.xml", manifest);
  SetLoginAnswer();
  EXPECT_EQ(Login(*gs), "Unable to find drama data asset.");
  EXPECT_EQ(gs->dramaData(), held);
  EXPECT_EQ(data::FileStore::Read(GameService::kDramaFile), stored);
  auto save = std::make_shared<SaveData>();
  save->episodeId = "ep1";
  save->chapterId = "c12";
  answers.Set("050004", "SaveProgressApi.Response", "{}");
  EXPECT_EQ(Run([&](auto done) { gs->SaveGameProgress(save, [done](SavePtr) { done(""); }, done); }), "");
}

// Without the drama, the chapter commands would name episode 0 and point -1.
TEST_F(GameServiceTest, ChapterCommandsWithoutTheDramaSendNothing) {
  auto gs = Service();
  auto save = std::make_shared<SaveData>();
  save->episodeId = "ep1";
  save->chapterId = "c12";
  EXPECT_NE(Run([&](auto done) { gs->EndChapter(save, [done](auto, auto) { done(""); }, done); }), "");
  EXPECT_NE(Run([&](auto done) { gs->RestartChapter(save, [done](auto, auto) { done(""); }, done); }), "");
  EXPECT_NE(Run([&](auto done) { gs->RestartEpisode(save, [done](auto, auto) { done(""); }, done); }), "");
  EXPECT_TRUE(answers.Seen().empty());
}

TEST_F(GameServiceTest, ConstantsKeepTheirDefaultsWhereValuesDoNotParse) {
  SetLoginAnswer(R"({"max_name_size":"ten","download_limit":"7","required_free_space":"1.5"})");
  auto gs = Service();
  LoginResult r;
  ASSERT_EQ(StartUp(*gs, &r), "");
  EXPECT_EQ(r.constants.maxNameSize, 10);
  EXPECT_EQ(r.constants.downloadLimit, 7);
  EXPECT_EQ(r.constants.requiredFreeSpace, 1);
  EXPECT_EQ(gs->constantValues()->at("max_name_size"), "ten");
  // Without "constants_version" nothing is stored.
  EXPECT_FALSE(data::FileStore::Read(GameService::kConstantsFile));
}

TEST_F(GameServiceTest, LanguagesAndUiTexts) {
  auto gs = Service();
  // No list yet: nothing matches.
  EXPECT_EQ(Run([&](auto done) { gs->SetLanguage(std::string("English"), [done] { done(""); }, done); }),
            "Language not found: English");
  std::vector<String> titles;
  ASSERT_EQ(Run([&](auto done) { gs->DownloadLanguageList([&, done](auto t) { titles = t; done(""); }, done); }), "");
  EXPECT_EQ(titles, (std::vector<String>{"English", "Русский"}));
  EXPECT_EQ(Run([&](auto done) { gs->SetLanguage(std::string("english"), [done] { done(""); }, done); }),
            "Language not found: english");
  ASSERT_EQ(Run([&](auto done) { gs->SetLanguage(std::string("English"), [done] { done(""); }, done); }), "");
  std::map<std::string, std::string> texts;
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(Run([&](auto done) { gs->DownloadI18N([&, done](auto t) { texts = t; done(""); }, done); }), "");
  }
  EXPECT_EQ(texts.at("DEFAULT_FEMALE_NAME"), "Mia");
  EXPECT_EQ(answers.Count("070002"), 1u);  // the second answer came from the held table
  EXPECT_EQ(answers.Count("070001"), 1u);
  ASSERT_TRUE(gs->GetI18NStrings());

  // A new run answers from "lang.dat" while its id and version match.
  auto next = Service();
  ASSERT_EQ(Run([&](auto done) { next->DownloadLanguageList([done](auto) { done(""); }, done); }), "");
  ASSERT_EQ(Run([&](auto done) { next->SetLanguage(std::string("English"), [done] { done(""); }, done); }), "");
  ASSERT_EQ(Run([&](auto done) { next->DownloadI18N([&, done](auto t) { texts = t; done(""); }, done); }), "");
  EXPECT_EQ(answers.Count("070002"), 1u);
  EXPECT_EQ(texts.at("DEFAULT_FEMALE_NAME"), "Mia");

  // Without a language: language 1 is stored on the server and the table always requested.
  auto third = Service();
  const size_t setLanguages = answers.Count("050007");
  ASSERT_EQ(Run([&](auto done) { third->DownloadI18N([done](auto) { done(""); }, done); }), "");
  EXPECT_EQ(answers.Count("050007"), setLanguages + 1);
  EXPECT_EQ(answers.Count("070002"), 2u);
  const Json set = answers.Requests("050007").back();
  EXPECT_NE(set.dump().find(R"("language_id":"1")"), std::string::npos);

  // A table answer without entries.
  answers.Set("070002", "I18nApi.Response", R"({"070002":{"language_id":1,"version":"v9"}})");
  EXPECT_EQ(Run([&](auto done) { third->DownloadI18N([done](auto) { done(""); }, done); }), "invalid response data");
}

// ---- progress ---------------------------------------------------------------------------

class ProgressTest : public GameServiceTest {
 protected:
  void SetUp() override {
    GameServiceTest::SetUp();
    gs = Service();
    ASSERT_EQ(StartUp(*gs), "");
  }
  void AnswerProgress(const std::string& progressJson, const std::string& items = "[]") {
    answers.Set("050008", "LoadProgressApi.Response",
                R"({"050001":{"ruby":1},"050005":)" + progressJson + R"(,"050014":[{"drama_id":3,"nickname":"Other"},{"drama_id":17,"nickname":"Ann"}],"080001":)" + items + "}");
  }
  SavePtr Load(const std::string& episodeId) {
    SavePtr save;
    EXPECT_EQ(Run([&](auto done) { gs->LoadGameProgress(episodeId, [&, done](SavePtr s) { save = s; done(""); }, done); }), "");
    return save;
  }
  static std::string Entry(int episodeId, int story, int chapter, int command, const std::string& data, int language = 1) {
    Json e = {{"drama_id", 17}, {"episode_id", episodeId}, {"story_id", story}, {"chapter_id", chapter},
              {"command_id", command}, {"save_slot", 1}, {"language_id", language}, {"data", data}};
    return e.dump();
  }
  static std::string SaveJson(const char* episode, const char* chapter, const char* command) {
    SavePointText t;
    t.nickName = "Ann";
    t.episodeId = episode;
    t.chapterId = chapter;
    t.commandId = command;
    t.variables = std::vector<std::pair<std::string, std::string>>{{"love", "3"}};
    t.variablesInit = std::vector<std::pair<std::string, std::string>>{{"love", "1"}};
    return t.Write();
  }
  std::unique_ptr<GameService> gs;
};

TEST_F(ProgressTest, ServerEntriesBecomeSavePoints) {
  struct Case {
    const char* name;
    std::string entries;
    const char* episode;
    const char* chapter;
    std::optional<std::string> command;
    std::optional<std::string> love;
    int counter;
  };
  const Case cases[] = {
      {"save point matching its numbers", "[" + Entry(402, 2, 2, 10, SaveJson("ep2", "c22", "cmd-x")) + "]", "ep2", "c22",
       "cmd-x", "3", 10},
      {"numbers win over the save point", "[" + Entry(402, 2, 1, 4, SaveJson("ep2", "c22", "cmd-x")) + "]", "ep2", "c21",
       std::nullopt, "3", 4},
      {"another language is ignored", "[" + Entry(402, 2, 2, 10, SaveJson("ep2", "c22", "cmd-x"), 6) + "]", "ep2", "c21",
       std::nullopt, std::nullopt, 0},
      {"older entry with variables", "[" + Entry(402, 2, 2, 1, R"({"svar":{"name":"Jo"},"fvar":{"love":0.5}})") + "]",
       "ep2", "c22", std::nullopt, "0.5", 1},
      {"entry naming no chapter", "[" + Entry(402, 2, 9, 3, "") + "]", "ep2", "c21", std::nullopt, std::nullopt, 3},
      {"no entry", "[]", "ep2", "c21", std::nullopt, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerProgress(c.entries);
    SavePtr save = Load("ep2");
    ASSERT_TRUE(save);
    EXPECT_EQ(save->episodeId, c.episode);
    EXPECT_EQ(save->chapterId, c.chapter);
    EXPECT_EQ(save->commandId, c.command);
    EXPECT_EQ(save->nickName, "Ann");
    std::optional<std::string> love;
    if (save->variables && save->variables->count("love")) love = save->variables->at("love");
    EXPECT_EQ(love, c.love);
    EXPECT_EQ(gs->saveCounter(), c.counter);
  }
  // The load asked for the episode's first chapter by its server numbers.
  EXPECT_NE(answers.Requests("050008").back().dump().find(R"("episode_id":"402")"), std::string::npos);
  // An unknown episode opens the first one.
  AnswerProgress("[]");
  EXPECT_EQ(Load("nope")->chapterId, "c11");
  EXPECT_EQ(analytics->episode, 1);
  EXPECT_EQ(analytics->chapter, 1);
  EXPECT_EQ(analytics->metrics->at("choice"), "B");
}

TEST_F(ProgressTest, OlderEntriesFindTheirCommandThroughTheRemapFile) {
  for (auto [command, expected] : {std::pair{7, std::optional<std::string>("cmd-9")},
                                   std::pair{12, std::optional<std::string>("cmd-12")},
                                   std::pair{13, std::optional<std::string>()}}) {
    SCOPED_TRACE(command);
    AnswerProgress("[" + Entry(401, 1, 1, command, "") + "]");
    SavePtr save = Load("ep1");
    ASSERT_TRUE(save);
    EXPECT_EQ(save->chapterId, "c11");
    EXPECT_EQ(save->commandId, expected);
  }
  EXPECT_GE(content.RequestCount("/remap.bin"), 1);
}

TEST_F(ProgressTest, UploadsCountAndCarryTheSavePoint) {
  AnswerProgress("[" + Entry(402, 2, 2, 10, SaveJson("ep2", "c22", "cmd-x")) + "]");
  SavePtr save = Load("ep2");
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(Run([&](auto done) { gs->SaveGameProgress(save, [done](SavePtr) { done(""); }, done); }), "");
  }
  const auto uploads = answers.Requests("050004");
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(uploads[0][0]["command_id"], "11");
  EXPECT_EQ(uploads[1][0]["command_id"], "12");
  EXPECT_EQ(uploads[0][0]["episode_id"], "402");
  EXPECT_EQ(uploads[0][0]["story_id"], "2");
  EXPECT_EQ(uploads[0][0]["chapter_id"], "2");
  auto text = SavePointText::Read(uploads[0][0]["data"].get<std::string>());
  ASSERT_TRUE(text);
  EXPECT_EQ(text->commandId, "cmd-x");

  EXPECT_EQ(Run([&](auto done) { gs->SaveGameProgress(nullptr, [done](SavePtr) { done(""); }, done); }), "data is null");
}

TEST_F(ProgressTest, ChapterMoves) {
  auto save = std::make_shared<SaveData>();
  save->nickName = "Ann";
  save->episodeId = "ep1";
  save->chapterId = "c11";
  save->variables = SaveData::Variables{{"love", "3"}};
  save->variablesInit = SaveData::Variables{{"love", "1"}};

  answers.Set("050017", "EndChapterApi.Response", R"({"050001":{"ruby":20},"050017":{"bonus":{"ticket":1,"ruby":5}}})");
  GameService::Bonus bonus;
  ASSERT_EQ(Run([&](auto done) { gs->EndChapter(save, [&, done](auto b, auto) { bonus = b; done(""); }, done); }), "");
  EXPECT_EQ(bonus.ruby, 5);
  EXPECT_EQ(bonus.ticket, 1);

  SavePtr next;
  GameService::OptionalStatus status;
  answers.Set("050008", "LoadProgressApi.Response", R"({"050001":{"ruby":21}})");
  ASSERT_EQ(Run([&](auto done) { gs->NextChapter(save, [&, done](SavePtr s, auto st) { next = s; status = st; done(""); }, done); }), "");
  EXPECT_EQ(next->chapterId, "c12");
  EXPECT_EQ(next->variablesInit->at("love"), "3");  // the chapter starts from the variables reached
  EXPECT_EQ(status->ruby, 21);

  SavePtr jumped;
  ASSERT_EQ(Run([&](auto done) { gs->JumpToChapter(std::string("c21"), save, [&, done](SavePtr s, auto) { jumped = s; done(""); }, done); }), "");
  EXPECT_EQ(jumped->chapterId, "c21");
  EXPECT_EQ(jumped->episodeId, "ep2");  // a jump into another episode moves the save there
  EXPECT_EQ(jumped->variables->at("love"), "1");
  EXPECT_EQ(Run([&](auto done) { gs->JumpToChapter(std::string("c99"), save, [done](SavePtr, auto) { done(""); }, done); }),
            "Chapter c99 not found");

  // A restart of the very first chapter whose request fails falls back to a reset.
  answers.Fail("050009", "2");
  SavePtr restarted;
  status = GameService::Status{};
  ASSERT_EQ(Run([&](auto done) { gs->RestartChapter(save, [&, done](SavePtr s, auto st) { restarted = s; status = st; done(""); }, done); }), "");
  EXPECT_EQ(restarted->chapterId, "c11");
  EXPECT_FALSE(restarted->variables);
  EXPECT_FALSE(status);
  EXPECT_EQ(answers.Count("050006"), 1u);
  // Elsewhere the failure is the caller's.
  EXPECT_EQ(Run([&](auto done) { gs->RestartChapter(next, [done](SavePtr, auto) { done(""); }, done); }),
            "X_RESPONSE_STATUS: ServerError");
  // Every upload form counted: end of chapter, next chapter, jump.
  EXPECT_EQ(gs->saveCounter(), 3);
}

// ---- currencies, items and the shop's lists --------------------------------------------

TEST_F(ProgressTest, ItemsPurchasesAndExchanges) {
  auto fresh = Service();
  EXPECT_EQ(Run([&](auto done) { fresh->GetLocalProducts([done](auto) { done(""); }, done); }), "Unable to get local products");

  AnswerProgress("[]", R"([[1,"dress",0,17,401,1,5,0,0],[2,"ring",0,17,401,2,0,3,1]])");
  Load("ep1");
  std::vector<GameService::LocalProduct> products;
  ASSERT_EQ(Run([&](auto done) { gs->GetLocalProducts([&, done](auto p) { products = p; done(""); }, done); }), "");
  ASSERT_EQ(products.size(), 2u);
  EXPECT_EQ(products[0].key, "dress");
  EXPECT_EQ(products[0].rubyCost, 5);
  EXPECT_EQ(products[1].owned, 1);

  EXPECT_EQ(Run([&](auto done) { gs->RequestLocalPurchase(std::nullopt, 1, [done](auto, auto) { done(""); }, done); }),
            "Invalid local product");
  EXPECT_EQ(Run([&](auto done) { gs->RequestLocalPurchase(std::string("hat"), 1, [done](auto, auto) { done(""); }, done); }),
            "Local product not found");
  answers.Set("080002", "ItemPurchaseApi.Response", R"({"050001":{"ruby":4},"080001":[[2,"ring",0,17,401,2,0,3,1]]})");
  GameService::LocalProducts after;
  ASSERT_EQ(Run([&](auto done) { gs->RequestLocalPurchase(std::string("dress"), 1, [&, done](auto p, auto) { after = p; done(""); }, done); }), "");
  ASSERT_TRUE(after);
  ASSERT_EQ(after->size(), 1u);  // the answer's list, even without the bought key
  EXPECT_EQ(after->at(0).key, "ring");
  const Json buy = answers.Requests("080002").at(0);
  EXPECT_EQ(buy[0]["episode_id"], "401");
  EXPECT_EQ(buy[0]["chapter_id"], "1");

  // A refusal the server answered fails plainly; an answer that does not
  // decode leaves the purchase unconfirmed, and the list asked for again
  // tells what the server holds.
  const auto buyDress = [&] {
    return Run([&](auto done) { gs->RequestLocalPurchase(std::string("dress"), 1, [done](auto, auto) { done(""); }, done); });
  };
  GameService::LocalProducts refreshed;
  GameService::OptionalStatus balances;
  AnswerProgress("[]", R"([[1,"dress",0,17,401,1,5,0,0],[2,"ring",0,17,401,2,0,3,1]])");
  ASSERT_EQ(Run([&](auto done) { gs->RefreshLocalProducts([&, done](auto p, auto) { refreshed = p; done(""); }, done); }), "");
  answers.Fail("080002", "2");
  const std::string refused = buyDress();
  EXPECT_EQ(refused, "X_RESPONSE_STATUS: ServerError");
  EXPECT_FALSE(GameService::IsUnconfirmed(refused));
  answers.Fail("080002", "1");  // no body
  const std::string lost = buyDress();
  EXPECT_TRUE(GameService::IsUnconfirmed(lost)) << lost;
  AnswerProgress("[]", R"([[1,"dress",0,17,401,1,5,0,1],[2,"ring",0,17,401,2,0,3,1]])");
  ASSERT_EQ(Run([&](auto done) {
              gs->RefreshLocalProducts([&, done](auto p, auto s) { refreshed = p; balances = s; done(""); }, done);
            }),
            "");
  ASSERT_TRUE(refreshed && refreshed->size() == 2u);
  EXPECT_EQ(refreshed->at(0).key, "dress");
  EXPECT_EQ(refreshed->at(0).owned, 1);
  ASSERT_TRUE(balances);
  EXPECT_EQ(balances->ruby, 1);
  EXPECT_EQ(answers.Requests("050008").back()[0]["episode_id"], "401");  // the episode last loaded
  // An answer without the list keeps the one held.
  AnswerProgress("[]", "null");
  ASSERT_EQ(Run([&](auto done) { gs->RefreshLocalProducts([&, done](auto p, auto) { refreshed = p; done(""); }, done); }), "");
  ASSERT_TRUE(refreshed);
  EXPECT_EQ(refreshed->size(), 2u);

  for (const char* bad : {"-1", "x", "2", ""}) {
    EXPECT_EQ(Run([&](auto done) { gs->RequestExchange(std::string(bad), [done](auto) { done(""); }, done); }),
              std::string("Product with id ") + bad + " not Found");
  }
  EXPECT_EQ(answers.Count("060004"), 0u);
  ASSERT_EQ(Run([&](auto done) { gs->RequestExchange(std::string("1"), [done](auto) { done(""); }, done); }), "");
  const Json exchange = answers.Requests("060004").at(0);
  EXPECT_EQ(exchange[0]["asset_id"], "32");
  EXPECT_EQ(exchange[0]["exchange_asset_group_id"], "3");

  std::optional<std::vector<GameService::ShopItem>> packs;
  std::optional<std::vector<GameService::ExchangeItem>> offers;
  gs->GetShopProducts([&](auto p, auto o) { packs = p; offers = o; }, nullptr);
  ASSERT_TRUE(packs && offers);
  EXPECT_EQ(packs->at(0).currency, GameService::Currency::Ruby);
  EXPECT_EQ(packs->at(1).currency, GameService::Currency::None);  // asset group 1
  EXPECT_EQ(offers->at(0).id, "0");
  EXPECT_EQ(offers->at(1).id, "1");
  EXPECT_EQ(offers->at(0).priceCurrency, GameService::Currency::Point);
}

TEST_F(ProgressTest, BonusesAndTheJackpot) {
  answers.Set("050011", "TicketRefillApi.Response", R"({"050011":false,"050001":{"ticket":7}})");
  bool refilled = true;
  GameService::OptionalStatus status;
  ASSERT_EQ(Run([&](auto done) { gs->RequestTicketRefill([&, done](bool r, auto s) { refilled = r; status = s; done(""); }, done); }), "");
  EXPECT_FALSE(refilled);  // a refused refill is no failure
  EXPECT_EQ(status->ticket, 7);

  answers.Set("013001", "MinigameStartApi.Response", R"({"013001":{"point":-5,"prize":3,"ad":2,"adnetwork":"net"},"050001":{"point":60}})");
  GameService::MinigameResult spin;
  ASSERT_EQ(Run([&](auto done) { gs->RequestMinigameStart([&, done](auto r, auto) { spin = r; done(""); }, done); }), "");
  EXPECT_EQ(spin.points, 0);
  EXPECT_EQ(spin.symbol, "tarvane");
  EXPECT_EQ(spin.ad, 2);

  answers.Fail("050018", "4");
  EXPECT_EQ(Run([&](auto done) { gs->RequestVideoBonus([done](bool, auto) { done(""); }, done); }),
            "X_RESPONSE_STATUS: InvalidToken");
}

TEST(JackpotSymbolTest, PrizesNameTheirSymbols) {
  const auto first = [] { return false; };
  const auto second = [] { return true; };
  struct Case {
    int prize;
    String a, b;
  };
  for (const Case& c : {Case{1, "cherry", "heart"}, Case{2, "lemon", "rabbit"}, Case{3, "tarvane", "tarvane"},
                        Case{4, "kun", "chan"}, Case{5, "seven", "seven"}, Case{0, std::nullopt, std::nullopt},
                        Case{6, std::nullopt, std::nullopt}}) {
    EXPECT_EQ(GameService::SymbolForPrize(c.prize, first), c.a) << c.prize;
    EXPECT_EQ(GameService::SymbolForPrize(c.prize, second), c.b) << c.prize;
  }
  EXPECT_EQ(GameService::CurrencyOf(AssetGroup::Ticket), GameService::Currency::Ticket);
  EXPECT_EQ(GameService::CurrencyOf(AssetGroup{5}), GameService::Currency::None);
}

TEST_F(ProgressTest, BannersAndLinks) {
  std::optional<std::vector<GameService::Banner>> banners;
  gs->GetAdBanners([&](auto b) { banners = b; }, nullptr);
  ASSERT_TRUE(banners);
  ASSERT_EQ(banners->size(), 2u);  // the app's own banner never shows
  EXPECT_EQ(banners->at(0).packageName, "com.other");
  EXPECT_EQ(banners->at(0).placements,
            (std::vector<GameService::BannerPlacement>{GameService::BannerPlacement::Menu, GameService::BannerPlacement::Slot}));
  EXPECT_FALSE(banners->at(1).placements);

  GameService::SocialPages pages;
  pages.other.facebookUrl = "https://fb.test/page";
  pages.other.facebookPageId = "123";
  pages.vkUrl = "https://vk.test/page";
  gs->SetSocialPages(pages);
  GameService::SocialUrls urls;
  gs->GetSocialUrls([&](auto u) { urls = u; }, nullptr);
  EXPECT_EQ(urls.appListUrl, "https://apps.test/list?appname=com.example.app&userid=u-77&lang=1");
  EXPECT_EQ(urls.mainUrl, "https://fb.test/page");
  EXPECT_EQ(urls.facebookAppUrl, "fb://page/123");
  EXPECT_FALSE(urls.instagramAppUrl);  // the male audience's only
  EXPECT_FALSE(urls.vkUrl);
  EXPECT_EQ(urls.storeUrl, "https://play.google.com/store/apps/details?id=com.example.app");

  ASSERT_EQ(Run([&](auto done) { gs->SetLanguage(std::string("Русский"), [done] { done(""); }, done); }), "");
  gs->GetSocialUrls([&](auto u) { urls = u; }, nullptr);
  EXPECT_EQ(urls.mainUrl, "https://vk.test/page");
}

}  // namespace
}  // namespace kestrova::api
