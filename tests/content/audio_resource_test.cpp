// Audio clips by the bytes, streaming and web roads, with format detection and the
// file kept open exactly as long as a streamed clip needs it.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "content/audio_resource.h"
#include "content/resource_provider.h"
#include "platform/net/http_client.h"
#include "platform/core/log.h"
#include "tests/content/test_util.h"
#include "tests/content/web_test_fixture.h"

namespace kestrova::player {
namespace {

using Bytes8 = std::vector<std::uint8_t>;

// Builds a small PCM file in memory: 44 header bytes, then the samples. The samples argument holds
// interleaved values, not frames, so six values with two channels make three frames.
Bytes8 Wav16(const std::vector<std::int16_t>& samples, int channels, int rate) {
  Bytes8 b;
  auto put = [&b](std::uint32_t v, int n) {
    // Low byte first, as RIFF wants: put(0x1234, 2) appends 0x34, then 0x12.
    for (int i = 0; i < n; ++i) b.push_back((v >> (8 * i)) & 0xFF);
  };
  const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out the first eight bytes, so it is 44 - 8 = 36 plus the sample data. Six
  // samples take 12 bytes and give 48.
  put(36 + data, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  // The two products must agree with the channel count and 16-bit width: stereo at 22050 gives
  // 88200 bytes per second and 4 bytes per frame.
  put(16, 4), put(1, 2), put(channels, 2), put(rate, 4), put(rate * channels * 2, 4), put(channels * 2, 2), put(16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put(data, 4);
  for (std::int16_t s : samples) put(static_cast<std::uint16_t>(s), 2);
  return b;
}

// Answers from two independent maps, so a test can offer a name as bytes, as a location, or both,
// and see which road a resource takes.
class FileProvider : public ResourceProvider {
 public:
  std::map<std::string, Bytes8> files;
  std::map<std::string, std::string> locations;
  // Counts byte requests, misses included. Path lookups leave it alone.
  int loads = 0;
  using ResourceProvider::LoadDataImplementation;
  void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override {
    ++loads;
    auto it = files.find(name);
    // The callback runs before this returns, with null for an unknown name. That is why the tests
    // using this provider can check their results straight after Load, without waiting.
    onLoaded(it == files.end() ? nullptr : std::make_shared<Bytes>(it->second));
  }
  bool TryGetPathImplementation(const std::string& name, std::optional<std::string>& url) override {
    auto it = locations.find(name);
    if (it == locations.end()) return false;
    url = it->second;
    return true;
  }
};

class AudioResourceTest : public ::testing::Test {
 protected:
  // The provider is a static shared by all resources, so each test installs a fresh one. The
  // open-file count is taken as a baseline rather than assumed to be zero.
  void SetUp() override {
    provider_ = std::make_shared<FileProvider>();
    ResourceProvider::provider = provider_;
    open_ = platform::FileAudioStream::OpenCount();
  }
  void TearDown() override {
    ResourceProvider::provider.reset();
    // The test body's locals are already destroyed here, so a higher count means a stream outlived
    // its resource.
    EXPECT_EQ(platform::FileAudioStream::OpenCount(), open_) << "files left open";
  }
  std::shared_ptr<FileProvider> provider_;
  int open_ = 0;
};

TEST_F(AudioResourceTest, DetectsFormatFromFirstBytes) {
  struct Case {
    Bytes8 bytes;
    platform::AudioFormat format;
  };
  // Mp3 is also the fallback: empty input and the three bytes "RIF", one short of a full
  // signature, both land there.
  const std::vector<Case> cases = {
      {{'O', 'g', 'g', 'S', 0}, platform::AudioFormat::Ogg}, {{'R', 'I', 'F', 'F'}, platform::AudioFormat::Wav},
      {{'F', 'O', 'R', 'M'}, platform::AudioFormat::Aiff},   {{'I', 'D', '3', 4}, platform::AudioFormat::Mp3},
      {{}, platform::AudioFormat::Mp3},                      {{'R', 'I', 'F'}, platform::AudioFormat::Mp3},
  };
  for (const Case& c : cases) EXPECT_EQ(AudioResource::DetectFormat(c.bytes), c.format);
  EXPECT_TRUE(AudioResource::IsUrl("https://a/b.ogg"));
  EXPECT_FALSE(AudioResource::IsUrl("HTTP://a/b.ogg"));
}

TEST_F(AudioResourceTest, BytesRoadDecodesPcmExactly) {
  const std::vector<std::int16_t> samples = {0, 16384, -16384, 32767, -32768, 100};
  provider_->files["voice/a.wav"] = Wav16(samples, 2, 22050);
  AudioResource resource;
  int done = 0;
  // The first path is the one loaded and the one the clip is named after; "x" has no entry in the
  // provider.
  resource.Load({"voice/a.wav", "x"}, [&done] { ++done; });
  ASSERT_EQ(done, 1);
  ASSERT_TRUE(resource.value);
  EXPECT_EQ(resource.value->name, "voice/a.wav");
  EXPECT_EQ(resource.value->channels(), 2);
  EXPECT_EQ(resource.value->frequency(), 22050);
  // samples() counts per channel: 6 values over 2 channels is 3, while the buffer for GetData
  // still needs 6 floats.
  EXPECT_EQ(resource.value->samples(), 3);
  EXPECT_FALSE(resource.value->streaming());
  std::vector<float> out(6);
  ASSERT_EQ(resource.value->GetData(out.data(), 3, 0), 3);
  // Dividing by 32768 maps -32768 to exactly -1.0 and 16384 to 0.5, while 32767 stays just below
  // 1.0.
  for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_FLOAT_EQ(out[i], samples[i] / 32768.0f);
  resource.Unload();
  // Unloading an already empty resource must be harmless.
  resource.Unload();
  EXPECT_FALSE(resource.value);

  // A failed decode still reports completion: done goes from 1 to 2 while value stays empty. A
  // caller has to look at value, not at the callback, to learn the outcome.
  provider_->files["bad"] = Bytes8(64, 0x11);
  AudioResource bad;
  bad.Load({"bad"}, [&done] { ++done; });
  EXPECT_EQ(done, 2);
  EXPECT_FALSE(bad.value);
}

TEST_F(AudioResourceTest, StreamingRoadKeepsFileOpenUntilUnload) {
  testing::ScratchDir dir("audio");
  const Bytes8 wav = Wav16({1, 2, 3, 4}, 1, 8000);
  // The .bin name gives no hint of the format, so it has to come from the content.
  const std::string music = dir.Write("music.bin", testing::ToString(wav));
  const std::string tiny = dir.Write("tiny.bin", "RIF");
  const std::string junk = dir.Write("junk.bin", std::string(100, 'x'));
  provider_->locations = {{"bgm", music}, {"tiny", tiny}, {"junk", junk}, {"gone", dir.str() + "/none"}};

  StreamingAudioResource streamed;
  int done = 0;
  streamed.Load({"bgm"}, [&done] { ++done; });
  ASSERT_EQ(done, 1);
  ASSERT_TRUE(streamed.value);
  EXPECT_TRUE(streamed.value->streaming());
  EXPECT_EQ(streamed.value->name, "bgm");
  ASSERT_TRUE(streamed.stream);
  EXPECT_TRUE(streamed.stream->isOpen());
  // The streaming road went through the location alone and never asked for the bytes.
  EXPECT_EQ(provider_->loads, 0);
  std::vector<float> out(4);
  EXPECT_EQ(streamed.value->GetData(out.data(), 4, 0), 4);
  EXPECT_FLOAT_EQ(out[3], 4 / 32768.0f);
  // This extra reference keeps the stream object alive past Unload, so the next check shows that
  // Unload itself closes the file instead of leaving that to the last owner.
  auto held = streamed.stream;
  streamed.Unload();
  EXPECT_FALSE(held->isOpen());

  for (const char* path : {"tiny", "junk", "gone"}) {
    SCOPED_TRACE(path);
    StreamingAudioResource failed;
    failed.Load({path}, [&done] { ++done; });
    EXPECT_FALSE(failed.value);
    EXPECT_FALSE(failed.stream);
  }
  // One call for the clip that loaded and one for each of the three that failed.
  EXPECT_EQ(done, 4);

  // The whole-decoding kind reads the bytes through the provider instead.
  provider_->files["bgm"] = wav;
  AudioResource whole;
  whole.Load({"bgm"}, [] {});
  ASSERT_TRUE(whole.value);
  EXPECT_FALSE(whole.stream);
  EXPECT_EQ(provider_->loads, 1);
}

// A clip the provider has only a web address for comes by the content road:
// a 503 is retried, the body checked against the list's hash (a body the
// list's hash does not name is fetched again, then refused), the file kept
// in the cache (the next load asks nobody), and the clip named by its key.
class AudioWebRoad : public testing::WebFixture {};

TEST_F(AudioWebRoad, ClipsAreDownloadedCheckedRetriedAndCached) {
  struct Case {
    const char* name;  // also the clip's file name
    tools::ContentServerFaults faults;
    bool tampered;  // the list's hash names other bytes than the server's
    bool clip;
    int requests;
  };
  tools::ContentServerFaults busyOnce;
  busyOnce.failFirst = 1;
  busyOnce.failStatus = 503;
  // Two retries allow three requests in all, which is where the 3 expected for wrong_hash comes
  // from; busy_once needs only the second.
  WebResProvider::downloadRetries = 2;
  const Case cases[] = {
      {"plain", {}, false, true, 1},
      {"busy_once", busyOnce, false, true, 2},
      {"wrong_hash", {}, true, false, 3},
  };
  std::int16_t sample = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string key = std::string("sound/") + c.name + ".wav";
    // Bytes of its own: the cache keeps files by their hash.
    ++sample;
    auto entry = Serve(key, testing::ToString(Wav16({sample, -100, 200, -200}, 1, 8000)));
    // Only the list entry changes. The server keeps sending the same body, so every attempt fails
    // the hash check.
    if (c.tampered) entry.hash = digest::Md5Hex(digest::AsBytes("other bytes"));
    server.SetFaults(c.faults);
    auto provider = Provider({entry});
    ResourceProvider::provider = provider;
    // The streamed load goes first and does the downloading. The whole load then has to find the
    // file in the cache, so the request count stays the same.
    for (bool streaming : {true, false}) {
      SCOPED_TRACE(streaming ? "streamed" : "whole");
      std::unique_ptr<AudioResource> resource = streaming ? std::make_unique<StreamingAudioResource>()
                                                          : std::make_unique<AudioResource>();
      bool done = false;
      resource->Load({key}, [&done] { done = true; });
      ASSERT_TRUE(StepUntil([&done] { return done; }));
      EXPECT_EQ(server.RequestCount("/" + key), c.requests) << "the second load reads the cache";
      std::optional<std::string> location;
      // The location tells whether the file was cached: a local path after a good download, the
      // web address after a refused one.
      ResourceProvider::TryGetPath(key, location);
      if (c.clip) {
        ASSERT_TRUE(resource->value);
        EXPECT_EQ(resource->value->name, key);
        EXPECT_EQ(resource->value->samples(), 4);
        ASSERT_TRUE(location);
        EXPECT_TRUE(std::filesystem::is_regular_file(*location)) << *location;
      } else {
        EXPECT_FALSE(resource->value);
        ASSERT_TRUE(location);
        EXPECT_TRUE(AudioResource::IsUrl(*location)) << "nothing cached";
      }
      resource->Unload();
      // A refused body is not cached, so a second load would send requests again and break the
      // expected count.
      if (!c.clip) break;
    }
  }
}

}  // namespace
}  // namespace kestrova::player
