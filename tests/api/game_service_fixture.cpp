#include "tests/api/game_service_fixture.h"

#include <filesystem>
#include <fstream>

namespace kestrova::api::service_fixture {

std::string Md5(const std::string& text) { return player::digest::Md5Hex(player::digest::AsBytes(text)); }

player::drama::DramaData MakeDrama(bool withPlayerName) {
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

void Answers::Set(const std::string& apiId, std::string_view record, const std::string& json, std::string status) {
  const IRecordCodec* codec = RecordCodecResolver::FindByName(record);
  auto bytes = codec->EncodeJson(Json::parse(json));
  EXPECT_TRUE(bytes) << record << ": " << (bytes ? "" : bytes.error());
  std::lock_guard<std::mutex> lock(mutex_);
  answers_[apiId] = {status, bytes ? std::string(bytes->begin(), bytes->end()) : ""};
}

std::vector<Json> Answers::Requests(const std::string& apiId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Json> out;
  for (const auto& [id, body] : bodies_) {
    if (id == apiId) out.push_back(body);
  }
  return out;
}

void Answers::Serve(const httplib::Request& req, httplib::Response& res) {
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

std::string GameServiceTest::ScratchFolder(const char* name) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string("kestrova-gs-") + name + "-XXXXXX")).string();
  return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

void GameServiceTest::SetUp() {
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

void GameServiceTest::TearDown() {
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

void GameServiceTest::WriteContent(const std::string& name, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(contentFolder_ + "/" + name).parent_path());
  std::ofstream(contentFolder_ + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
}

void GameServiceTest::ServeContent(const std::string& manifestData, bool withPlayerName) {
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

void GameServiceTest::SetLoginAnswer(const std::string& constants) {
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

std::unique_ptr<GameService> GameServiceTest::Service() {
  return std::make_unique<GameService>(std::string("com.example.app"), "user-1", "pw", analytics,
                                       std::make_shared<Device>());
}

std::string GameServiceTest::StartUp(GameService& gs, LoginResult* result) {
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

std::string GameServiceTest::Login(GameService& gs, LoginResult* result) {
  return Run([&](auto done) {
    gs.Login(std::string("acct-1"), std::string("com.example.app"), std::string("ref"),
             [done, result](auto drama, auto constants, auto bonus, auto status) {
               if (result) *result = {drama, constants, bonus, status};
               done("");
             },
             done);
  });
}

void ProgressTest::SetUp() {
  GameServiceTest::SetUp();
  gs = Service();
  ASSERT_EQ(StartUp(*gs), "");
}

void ProgressTest::AnswerProgress(const std::string& progressJson, const std::string& items) {
  answers.Set("050008", "LoadProgressApi.Response",
              R"({"050001":{"ruby":1},"050005":)" + progressJson + R"(,"050014":[{"drama_id":3,"nickname":"Other"},{"drama_id":17,"nickname":"Ann"}],"080001":)" + items + "}");
}

SavePtr ProgressTest::Load(const std::string& episodeId) {
  SavePtr save;
  EXPECT_EQ(Run([&](auto done) { gs->LoadGameProgress(episodeId, [&, done](SavePtr s) { save = s; done(""); }, done); }), "");
  return save;
}

std::string ProgressTest::Entry(int episodeId, int story, int chapter, int command, const std::string& data, int language) {
  Json e = {{"drama_id", 17}, {"episode_id", episodeId}, {"story_id", story}, {"chapter_id", chapter},
            {"command_id", command}, {"save_slot", 1}, {"language_id", language}, {"data", data}};
  return e.dump();
}

std::string ProgressTest::SaveJson(const char* episode, const char* chapter, const char* command) {
  SavePointText t;
  t.nickName = "Ann";
  t.episodeId = episode;
  t.chapterId = chapter;
  t.commandId = command;
  t.variables = std::vector<std::pair<std::string, std::string>>{{"love", "3"}};
  t.variablesInit = std::vector<std::pair<std::string, std::string>>{{"love", "1"}};
  return t.Write();
}

}  // namespace kestrova::api::service_fixture
