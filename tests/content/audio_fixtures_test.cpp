// Audio made by outside tools (sox, ffmpeg) through both audio resources:
// decoded samples against the source and against ffmpeg's own decode, and bad
// files refused with one callback, a log line and no file left open.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/audio_resource.h"
#include "content/local_directory_provider.h"
#include "platform/core/log.h"
#include "tests/content/test_util.h"

namespace kestrova::player {
namespace {

namespace fs = std::filesystem;

constexpr int kChannels = 2;
constexpr std::int64_t kFrames = 44100;

std::vector<float> ReadF32(const fs::path& p) {
  const std::string bytes = testing::ReadFile(p);
  std::vector<float> out(bytes.size() / 4);
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

std::vector<float> Samples(platform::AudioClip& clip) {
  std::vector<float> out(static_cast<std::size_t>(clip.samples() * clip.channels()));
  for (std::int64_t frame = 0; frame < clip.samples();) {
    const std::int64_t got = clip.GetData(out.data() + frame * clip.channels(), 1000, frame);
    if (got <= 0) {
      ADD_FAILURE() << "read stopped at frame " << frame;
      break;
    }
    frame += got;
  }
  return out;
}

// Signal to error ratio of `got` against `ref` with `got` shifted by `lag` frames.
double SnrDb(const std::vector<float>& ref, const std::vector<float>& got, std::int64_t lag) {
  double signal = 0, noise = 0;
  const std::int64_t frames = static_cast<std::int64_t>(ref.size()) / kChannels;
  for (std::int64_t f = 0; f < frames; ++f) {
    const std::int64_t g = f + lag;
    if (g < 0 || g * kChannels >= static_cast<std::int64_t>(got.size())) continue;
    for (int c = 0; c < kChannels; ++c) {
      const double r = ref[f * kChannels + c], d = r - got[g * kChannels + c];
      signal += r * r;
      noise += d * d;
    }
  }
  return noise == 0 ? 200.0 : 10.0 * std::log10(signal / noise);
}

// The lag (within an encoder's delay or padding) at which a window of the
// decode matches the reference best.
std::int64_t BestLag(const std::vector<float>& ref, const std::vector<float>& got) {
  constexpr std::int64_t kWindow = 4096, kStart = 11025, kMaxLag = 2048;
  std::int64_t best = 0;
  double bestError = -1;
  for (std::int64_t lag = -kMaxLag; lag <= kMaxLag; ++lag) {
    double error = 0;
    for (std::int64_t i = kStart * kChannels; i < (kStart + kWindow) * kChannels; ++i) {
      const std::int64_t g = i + lag * kChannels;
      const double d = ref[i] - (g >= 0 && g < static_cast<std::int64_t>(got.size()) ? got[g] : 0.0f);
      error += d * d;
    }
    if (bestError < 0 || error < bestError) bestError = error, best = lag;
  }
  return best;
}

class AudioFixturesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<testing::ScratchDir>("audio_fixtures");
    const std::string script = std::string(KESTROVA_SOURCE_DIR) + "/tests/content/make_audio_fixtures.py";
    made_ = testing::RunPython(script, {dir_->str()}) == 0;
  }
  static void TearDownTestSuite() { dir_.reset(); }
  void SetUp() override {
    ASSERT_TRUE(made_) << "fixture script failed";
    ResourceProvider::provider = std::make_shared<LocalDirectoryProvider>(dir_->str());
    open_ = platform::FileAudioStream::OpenCount();
    live_ = platform::AudioClip::LiveCount();
  }
  void TearDown() override {
    ResourceProvider::provider.reset();
    EXPECT_EQ(platform::FileAudioStream::OpenCount(), open_) << "files left open";
    EXPECT_EQ(platform::AudioClip::LiveCount(), live_) << "clips leaked";
  }

  static inline std::unique_ptr<testing::ScratchDir> dir_;
  static inline bool made_ = false;
  int open_ = 0, live_ = 0;
};

// Both kinds: the bytes road (decoded whole) and the streaming road (read from
// the file as it plays).
std::vector<std::unique_ptr<AudioResource>> BothKinds() {
  std::vector<std::unique_ptr<AudioResource>> kinds;
  kinds.push_back(std::make_unique<AudioResource>());
  kinds.push_back(std::make_unique<StreamingAudioResource>());
  return kinds;
}

TEST_F(AudioFixturesTest, DecodesWhatTheToolsWrote) {
  struct Case {
    const char* file;
    const char* ffmpegDecode;  // null: lossless, must match the source exactly
    double minVsSource, minVsFfmpeg;
  };
  // Vorbis shapes its noise to hearing and lowers the level by about 1%: about
  // 40 dB against the source even at its top quality. MP3 at 320 kbit/s gives
  // about 64 dB. Against ffmpeg's decode of the same file both exceed 120 dB.
  const std::vector<Case> cases = {
      {"tone.wav", nullptr, 0, 0},
      {"tone.aiff", nullptr, 0, 0},
      {"tone.ogg", "tone_ogg.ref.f32", 35, 60},
      {"tone.mp3", "tone_mp3.ref.f32", 60, 60},
  };
  const std::vector<float> source = ReadF32(dir_->path() / "tone.f32");
  ASSERT_EQ(source.size(), std::size_t(kFrames * kChannels));
  for (const Case& c : cases) {
    for (auto& resource : BothKinds()) {
      const bool streamed = dynamic_cast<StreamingAudioResource*>(resource.get()) != nullptr;
      SCOPED_TRACE(std::string(c.file) + (streamed ? " streamed" : " whole"));
      platform::LogCapture log;
      int done = 0;
      resource->Load({c.file}, [&done] { ++done; });
      ASSERT_EQ(done, 1);
      ASSERT_TRUE(resource->value) << (log.entries().empty() ? "" : log.entries().back().text);
      platform::AudioClip& clip = *resource->value;
      EXPECT_EQ(clip.name, c.file);
      EXPECT_EQ(clip.streaming(), streamed);
      EXPECT_EQ(clip.channels(), kChannels);
      EXPECT_EQ(clip.frequency(), 44100);
      // Every decoder here removes the encoder's delay and padding.
      EXPECT_EQ(clip.samples(), kFrames);
      const std::vector<float> got = Samples(clip);
      if (!c.ffmpegDecode) {
        EXPECT_EQ(got, source);
      } else {
        const std::vector<float> ffmpeg = ReadF32(dir_->path() / c.ffmpegDecode);
        const std::int64_t lag = BestLag(source, got);
        EXPECT_EQ(lag, 0);
        EXPECT_GE(SnrDb(source, got, lag), c.minVsSource);
        EXPECT_GE(SnrDb(ffmpeg, got, BestLag(ffmpeg, got)), c.minVsFfmpeg);
      }
      resource->Unload();
    }
  }
}

TEST_F(AudioFixturesTest, BadFilesGiveOneCallbackWithNothing) {
  std::vector<std::string> bad;
  for (const auto& entry : fs::directory_iterator(dir_->path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("bad_", 0) == 0) bad.push_back(name);
  }
  std::sort(bad.begin(), bad.end());
  ASSERT_GE(bad.size(), 8u);
  for (const std::string& name : bad) {
    for (auto& resource : BothKinds()) {
      const bool streamed = dynamic_cast<StreamingAudioResource*>(resource.get()) != nullptr;
      SCOPED_TRACE(name + (streamed ? " streamed" : " whole"));
      platform::LogCapture log;
      int done = 0;
      resource->Load({name}, [&done] { ++done; });
      EXPECT_EQ(done, 1);
      EXPECT_FALSE(resource->value);
      EXPECT_FALSE(resource->stream) << "a refused file stays open";
      EXPECT_EQ(log.Count("Audio clip " + name + ": "), 1u);
      resource->Unload();
    }
  }
}

}  // namespace
}  // namespace kestrova::player
