// The audio web request against a loopback server: a clip only from a finished,
// successful transfer whose body decodes; every failure completes once, clipless.

#include "platform/audio/audio_clip_request.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "tests/platform/http_test_server.h"

namespace platform {
namespace {

using testing::PollUntil;
using testing::TestServer;

// 16-bit mono PCM.
std::string Wav(const std::vector<std::int16_t>& samples, int rate) {
  std::string b;
  // Writes the low n bytes of v, lowest first, as WAV wants them whatever the host's byte order:
  // put(36, 4) gives 24 00 00 00 in hex.
  auto put = [&b](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
  b += "RIFF";
  // The RIFF size leaves out its own eight bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36. Six samples give 36 + 12 = 48, in a file of 56 bytes.
  put(36 + data, 4);
  b += "WAVEfmt ";
  put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
  b += "data";
  put(data, 4);
  for (std::int16_t s : samples) put(static_cast<std::uint16_t>(s), 2);
  return b;
}

std::string ClosedPortUrl() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port lets bind pick a free one, which getsockname reads back. The socket never
  // listens and is closed before the URL is used, so a connection there is refused.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/a.wav";
}

class AudioClipRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wav_ = Wav({0, 8192, -8192, 16384, 32767, -32768}, 11025);
    auto& s = server_.server();
    s.Get("/a.wav", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(wav_, "audio/wav");
    });
    // Status and content type are those of a good clip, so only the decoder can turn this body
    // down.
    s.Get("/junk.wav", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(200, 'j'), "audio/wav");
    });
    // The status says success but the transfer stops halfway.
    s.Get("/cut.wav", [this](const httplib::Request&, httplib::Response& res) {
      // Announces all 56 bytes, sends 28, then returns false when asked for more at offset 28. The
      // client is left with fewer bytes than the announced length.
      res.set_content_provider(wav_.size(), "audio/wav", [this](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) return false;
        sink.write(wav_.data(), wav_.size() / 2);
        return true;
      });
    });
    s.Get("/missing.wav", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content(std::string(64, 'n'), "text/plain");
    });
    server_.Start();
  }

  struct Outcome {
    int calls = 0;
    std::shared_ptr<AudioClipRequest> request;
  };

  // Drives one request to its end by polling. The callback refers to the local out, so the polls
  // that could call it have to happen before Run returns.
  Outcome Run(const std::string& url, AudioFormat format) {
    Outcome out;
    out.request = AudioClipRequest::Get(url, format);
    out.request->SetOnDone([&out](AudioClipRequest& done) {
      ++out.calls;
      EXPECT_TRUE(done.isDone());
    });
    out.request->Send(client_);
    EXPECT_FALSE(out.request->isDone());  // never inside Send
    EXPECT_TRUE(PollUntil(client_, [&] { return out.request->isDone(); })) << url;
    for (int i = 0; i < 3; ++i) client_.Poll();  // no second callback
    return out;
  }

  TestServer server_;
  HttpClient client_{HttpClient::Options{2, 1, 10, ""}};
  std::string wav_;
};

TEST_F(AudioClipRequestTest, DownloadsAndDecodesAClip) {
  Outcome got = Run(server_.Url("/a.wav"), AudioFormat::Wav);
  EXPECT_EQ(got.calls, 1);
  ASSERT_EQ(got.request->result(), HttpResult::Success) << got.request->error();
  const auto& clip = got.request->clip();
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frequency(), 11025);
  EXPECT_EQ(clip->samples(), 6);
  EXPECT_FALSE(clip->streaming());
  float samples[6] = {};
  // Samples are scaled by 1/32768: 16384 becomes 0.5 and -32768 becomes exactly -1.
  ASSERT_EQ(clip->GetData(samples, 6, 0), 6);
  EXPECT_FLOAT_EQ(samples[3], 0.5f);
  EXPECT_FLOAT_EQ(samples[5], -1.0f);
}

TEST_F(AudioClipRequestTest, FailuresCompleteOnceWithoutAClip) {
  struct Case {
    std::string url;
    AudioFormat format;
    HttpResult result;
  };
  const std::vector<Case> cases = {
      {server_.Url("/missing.wav"), AudioFormat::Wav, HttpResult::ProtocolError},
      {ClosedPortUrl(), AudioFormat::Wav, HttpResult::ConnectionError},
      {server_.Url("/cut.wav"), AudioFormat::Wav, HttpResult::ConnectionError},
      {server_.Url("/junk.wav"), AudioFormat::Wav, HttpResult::DataProcessingError},
      // A good WAV asked for as another format is refused, not guessed.
      {server_.Url("/a.wav"), AudioFormat::Ogg, HttpResult::DataProcessingError},
  };
  // Taken before the loop and compared after it, when the requests are gone: a clip left behind by
  // a failed decode would raise the count.
  const int live = AudioClip::LiveCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Outcome got = Run(c.url, c.format);
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(got.request->result(), c.result);
    EXPECT_FALSE(got.request->clip());
    EXPECT_FALSE(got.request->error().empty());
  }
  EXPECT_EQ(AudioClip::LiveCount(), live);
}

}  // namespace
}  // namespace platform
