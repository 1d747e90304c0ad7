#pragma once
// The game service against a scripted game server and a content server:
// the fixture of the service's tests, and of its progress tests logged in.

#include "api/game_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "api/config_strings.h"
#include "api/msgpack_json.h"
#include "api/record_codec_resolver.h"
#include "api/save_data_json.h"
#include "content/digest.h"
#include "content/web_res_provider.h"
#include "data/binary_serializer.h"
#include "data/file_store.h"
#include "platform/core/application.h"
#include "platform/native/crash_metadata.h"
#include "tests/api/fake_game_server.h"
#include "tools/content/content_server.h"

namespace kestrova::api::service_fixture {

using test::FakeGameServer;
using test::GameServerFixture;
using SavePtr = GameService::SavePtr;
using player::lisquet::SaveData;

// What the game server answers, by the API id of a request's first command.
class Answers {
 public:
  void Set(const std::string& apiId, std::string_view record, const std::string& json, std::string status = "1");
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
  std::vector<Json> Requests(const std::string& apiId) const;

  void Serve(const httplib::Request& req, httplib::Response& res);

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
player::drama::DramaData MakeDrama(bool withPlayerName = false);

std::string Md5(const std::string& text);

class GameServiceTest : public GameServerFixture {
 public:
  static std::string ScratchFolder(const char* name);

  void SetUp() override;
  void TearDown() override;

  std::string contentRoot() const { return contentFolder_; }
  void WriteContent(const std::string& name, const std::string& bytes);

  // The manifest, the drama file and a remap file on the content server.
  void ServeContent(const std::string& manifestData = "drama.bin", bool withPlayerName = false);

  void SetLoginAnswer(const std::string& constants = R"({"constants_version":"5","max_name_size":"12","app_open_timeout":"2.5"})");

  std::unique_ptr<GameService> Service();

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
  std::string StartUp(GameService& gs, LoginResult* result = nullptr);
  std::string Login(GameService& gs, LoginResult* result = nullptr);

  std::string dataFolder;
  std::string contentFolder_ = ScratchFolder("srv");
  tools::ContentServer content{contentFolder_};
  Answers answers;
  std::string dramaFile, remapFile, manifest;
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  std::shared_ptr<platform::RecordingCrashSink> crash;
};

class ProgressTest : public GameServiceTest {
 protected:
  void SetUp() override;
  void AnswerProgress(const std::string& progressJson, const std::string& items = "[]");
  SavePtr Load(const std::string& episodeId);
  static std::string Entry(int episodeId, int story, int chapter, int command, const std::string& data, int language = 1);
  static std::string SaveJson(const char* episode, const char* chapter, const char* command);
  std::unique_ptr<GameService> gs;
};

}  // namespace kestrova::api::service_fixture
