// python3-msgpack as the oracle: our requests decode there to the expected
// structures, and answers it makes decode here to the expected records.

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "api/api_request.h"
#include "api/record_codec_resolver.h"
#include "api/record_codecs.h"
#include "tests/api/test_util.h"

namespace kestrova::api {
namespace {

using test::Bytes;
using test::Hex;

const std::string kScript = std::string(KESTROVA_SOURCE_DIR) + "/tests/api/msgpack_oracle.py";

std::filesystem::path TempFile(const std::string& name) {
  return std::filesystem::path(testing::TempDir()) / ("kestrova_api_" + std::to_string(::getpid()) + "_" + name);
}

// Runs the oracle; returns its exit status and appends its output.
int RunOracle(const std::string& mode, const std::filesystem::path& file, std::string& output) {
  const std::string command = "/usr/bin/python3 '" + kScript + "' " + mode + " '" + file.string() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  return ::pclose(pipe);
}

Json EncodedRequests() {
  Json out = Json::object();
  {
    out["UserStatusApi.Request"] = Hex(EncodeRecord(UserStatusApi::Request{}));
    UserStatusApi::Request r;
    r.AttachAnalytics("{\"list\":[{\"id\":\"ab12cd34\"}]}");
    out["UserStatusApi.Request+analytics"] = Hex(EncodeRecord(r));
  }
  {
    LoginApi::Request r;
    r.SetAccountId(std::nullopt);
    ApiRequest::SetPackageName(r, "com.example.drama");
    r.SetConstantsVersion("17");
    ApiRequest::SetAppType(r, UserEnums::AppType{2});
    out["LoginApi.Request"] = Hex(EncodeRecord(r));
  }
  {
    MetricsApi::Request r;
    ApiRequest::SetDramaId(r, 3);
    ApiRequest::SetEpisodeId(r, 12);
    ApiRequest::SetChapterId(r, 5);
    EXPECT_TRUE(ApiRequest::SetDesc(r, "x").ok());
    ApiRequest::AddCounters(r, OrderedMap<int32_t>{{"a", 1}, {"desc", 2}});
    out["MetricsApi.Request"] = Hex(EncodeRecord(r));
  }
  {
    ErrorReportApi::Request r;
    ApiRequest::SetRequestText(r, "[{\"id\":\"050001\"}]");
    ApiRequest::SetResponseText(r, "boom");
    out["ErrorReportApi.Request"] = Hex(EncodeRecord(r));
    LogReportApi::Request l;
    ApiRequest::SetCondition(l, "c");
    ApiRequest::SetType(l, "Error");
    ApiRequest::SetTrace(l, std::nullopt);
    out["LogReportApi.Request"] = Hex(EncodeRecord(l));
  }
  {
    SaveProgressApi::Request r;
    ApiRequest::SetDramaId(r, 3);
    ApiRequest::SetEpisodeId(r, 0);
    ApiRequest::SetChapterId(r, 0);
    ApiRequest::SetStoryId(r, 0);
    ApiRequest::SetCommandId(r, 4);
    ApiRequest::SetSaveSlot(r, 1);
    ApiRequest::SetData(r, "{\"nickName\":null}");
    ApiRequest::SetNickname(r, "Rin");
    ApiRequest::SetSystemVolume(r, 1.0f);
    ApiRequest::SetAppVolume(r, 0.5f);
    out["SaveProgressApi.Request"] = Hex(EncodeRecord(r));
  }
  {
    ResourceListApi::Request r;
    ApiRequest::SetDramaId(r, 7);
    ApiRequest::SetPackageName(r, "p");
    r.SetHashList(std::vector<String>{std::string(32, 'a'), std::string(32, 'b')});
    out["ResourceListApi.Request"] = Hex(EncodeRecord(r));
  }
  {
    ItemPurchaseApi::Request r;
    ApiRequest::SetProductKey(r, "k");
    ApiRequest::SetProductNum(r, 1);
    ApiRequest::SetDramaId(r, 3);
    ApiRequest::SetEpisodeId(r, 12);
    ApiRequest::SetChapterId(r, 5);
    out["ItemPurchaseApi.Request"] = Hex(EncodeRecord(r));
  }
  {
    ManifestApi::Request r;
    ApiRequest::SetDramaId(r, -3);
    r.SetSerial(INT32_MAX);
    out["ManifestApi.Request"] = Hex(EncodeRecord(r));
    DramaSearchApi::Request s;
    s.SetKeyword("\xe6\x81\x8b\xe6\x84\x9b");
    out["DramaSearchApi.Request"] = Hex(EncodeRecord(s));
  }
  // Every request as newly constructed.
  for (const IRecordCodec* codec : RecordCodecResolver::Records()) {
    if (codec->Name().ends_with(".Request")) out["new " + std::string(codec->Name())] = Hex(codec->EncodeNew());
  }
  return out;
}

TEST(PythonOracle, RequestsDecodeToTheExpectedStructures) {
  const auto file = TempFile("requests.json");
  std::ofstream(file) << EncodedRequests().dump();
  std::string output;
  const int status = RunOracle("check-requests", file, output);
  std::filesystem::remove(file);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find(", 0 failures"), std::string::npos) << output;
}

TEST(PythonOracle, AnswersMadeByPythonDecodeToTheExpectedRecords) {
  const auto file = TempFile("answers.json");
  std::string output;
  ASSERT_EQ(RunOracle("make-answers", file, output), 0) << output;
  std::ifstream in(file);
  const Json cases = Json::parse(in, nullptr, false);
  std::filesystem::remove(file);
  ASSERT_TRUE(cases.is_array() && !cases.empty());
  for (const auto& c : cases) {
    const std::string name = c["name"].get<std::string>();
    const IRecordCodec* codec = RecordCodecResolver::FindByName(c["type"].get<std::string>());
    ASSERT_NE(codec, nullptr) << name;
    const auto decoded = codec->DecodeToJson(Bytes(c["hex"].get<std::string>()));
    ASSERT_TRUE(decoded.ok()) << name << ": " << decoded.error();
    EXPECT_EQ(decoded->dump(), c["expected"].dump()) << name;
  }
}

}  // namespace
}  // namespace kestrova::api
