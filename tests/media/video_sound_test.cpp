// Video sound on the audio device, headless: a clip whose picture turns from
// black to white at 0.5 s exactly when a tone starts. The device is rendered
// by hand in step with the frames (or by SDL's dummy driver in real time), and
// its capture hook records what it would play, so the checks read both the
// picture and the samples.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "media/engine_video_backend.h"
#include "media/native_video_player.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/scene_object.h"
#include "platform/video/video_player.h"
#include "video_fixture.h"

namespace kestrova::player {
namespace {

using platform::AudioDevice;
using platform::LogCapture;
using platform::VideoPlayer;

constexpr int kRate = AudioDevice::kDefaultFrequency;  // 48000, stereo
constexpr int kChannels = AudioDevice::kDefaultChannels;
constexpr int kOnset = kRate / 2;                       // the tone starts at 0.5 s
constexpr float kToneRms = 0.5f / 1.41421356f;          // a sine of amplitude 0.5
// Where a timestamp may land after resampling, and where a tone counts as sounding.
constexpr int kSyncFrames = kRate / 100;
constexpr float kAudible = 0.1f;

std::string Run(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// The sound clips, made once per test program from the tone clip.
class SoundClips {
 public:
  // 64x48, 30 fps, 1 s: black until 0.5 s, then white; mono AAC at 44.1 kHz:
  // silence until 0.5 s, then a 750 Hz sine of amplitude 0.5.
  static const std::string& Tone() { return Get().tone_; }
  // Every sound packet overwritten with 0xFF bytes: nothing of it decodes.
  static const std::string& Garbled() { return Get().garbled_; }
  // The sound's decoder setup names a decoder of another kind: it never opens.
  static const std::string& Unopenable() { return Get().unopenable_; }
  // Sound packets between 0.1 and 0.4 s garbled, in the silent part.
  static const std::string& PartlyDamaged() { return Get().partly_; }
  static bool available() { return Get().ok_; }

 private:
  static SoundClips& Get() {
    static SoundClips clips;
    return clips;
  }
  SoundClips() {
    const std::string dir = testing::Clips::folder();
    tone_ = dir + "/tone.mp4";
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i color=c=black:s=64x48:r=30:d=0.5 "
        "-f lavfi -i color=c=white:s=64x48:r=30:d=0.5 "
        "-f lavfi -i \"aevalsrc='if(gte(t,0.5),0.5*sin(2*PI*750*t),0)':s=44100:d=1\" "
        "-filter_complex \"[0][1]concat=n=2:v=1:a=0,format=yuv420p[v]\" -map \"[v]\" -map 2:a "
        "-c:v mpeg4 -q:v 2 -g 5 -c:a aac -b:a 96k -ac 1 '" + tone_ + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return;
    auto bytes = platform::Files::ReadAllBytes(tone_);
    if (!bytes || bytes->empty()) return;

    // Where the sound packets lie, as "pts_time=..|size=..|pos=.." lines.
    struct Packet {
      double time = 0;
      size_t size = 0, pos = 0;
    };
    std::vector<Packet> packets;
    std::istringstream lines(Run("ffprobe -v error -select_streams a -show_entries packet=pts_time,size,pos "
                                 "-of compact=p=0 '" + tone_ + "' 2>/dev/null"));
    for (std::string line; std::getline(lines, line);) {
      Packet p;
      std::istringstream fields(line);
      for (std::string field; std::getline(fields, field, '|');) {
        const auto eq = field.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = field.substr(0, eq), value = field.substr(eq + 1);
        if (key == "pts_time") p.time = std::atof(value.c_str());
        if (key == "size") p.size = std::strtoull(value.c_str(), nullptr, 10);
        if (key == "pos") p.pos = std::strtoull(value.c_str(), nullptr, 10);
      }
      if (p.size > 0 && p.pos + p.size <= bytes->size()) packets.push_back(p);
    }
    if (packets.size() < 20) return;
    auto garble = [&](double from, double to) {
      std::vector<uint8_t> copy = *bytes;
      for (const Packet& p : packets) {
        if (p.time >= from && p.time < to) std::fill_n(copy.begin() + std::ptrdiff_t(p.pos), p.size, uint8_t(0xFF));
      }
      return copy;
    };
    garbled_ = dir + "/garbled.mp4";
    partly_ = dir + "/partly.mp4";
    const auto all = garble(-1.0, 2.0), part = garble(0.1, 0.4);
    if (!platform::Files::WriteAllBytes(garbled_, all.data(), all.size()).ok()) return;
    if (!platform::Files::WriteAllBytes(partly_, part.data(), part.size()).ok()) return;

    // The sound's decoder config descriptor (tag 4, after the sound sample
    // entry): its object type 0x40 (AAC) becomes 0xE0, a subtitle decoder.
    std::vector<uint8_t> copy = *bytes;
    const uint8_t entry[] = {'m', 'p', '4', 'a'}, config[] = {0x04, 0x80, 0x80, 0x80};
    auto at = std::search(copy.begin(), copy.end(), std::begin(entry), std::end(entry));
    at = std::search(at, copy.end(), std::begin(config), std::end(config));
    if (copy.end() - at < 6 || at[5] != 0x40) return;
    at[5] = 0xE0;
    unopenable_ = dir + "/unopenable.mp4";
    ok_ = platform::Files::WriteAllBytes(unopenable_, copy.data(), copy.size()).ok();
  }
  std::string tone_, garbled_, unopenable_, partly_;
  bool ok_ = false;
};

// What the device mixed, from the capture hook.
class Capture {
 public:
  Capture() {
    AudioDevice::SetCapture([this](const float* samples, int frames, int channels) {
      std::lock_guard lock(mutex_);
      samples_.insert(samples_.end(), samples, samples + size_t(frames) * size_t(channels));
    });
  }
  ~Capture() { AudioDevice::SetCapture(nullptr); }
  // Left channel, one value per frame.
  std::vector<float> Left() const {
    std::lock_guard lock(mutex_);
    std::vector<float> left;
    for (size_t i = 0; i < samples_.size(); i += kChannels) left.push_back(samples_[i]);
    return left;
  }
  bool ChannelsAgree() const {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i + 1 < samples_.size(); i += kChannels) {
      if (samples_[i] != samples_[i + 1]) return false;
    }
    return true;
  }
  int64_t frames() const {
    std::lock_guard lock(mutex_);
    return int64_t(samples_.size() / kChannels);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<float> samples_;
};

// First frame at or after `from` where the sound is audible; -1 if none.
int64_t Onset(const std::vector<float>& s, int64_t from = 0) {
  for (int64_t i = std::max<int64_t>(from, 0); i < int64_t(s.size()); ++i) {
    if (std::fabs(s[size_t(i)]) > kAudible) return i;
  }
  return -1;
}
int64_t LastAudible(const std::vector<float>& s) {
  for (int64_t i = int64_t(s.size()) - 1; i >= 0; --i) {
    if (std::fabs(s[size_t(i)]) > kAudible) return i;
  }
  return -1;
}
float Rms(const std::vector<float>& s, int64_t from, int64_t to) {
  double sum = 0;
  from = std::max<int64_t>(from, 0);
  to = std::min<int64_t>(to, int64_t(s.size()));
  if (to <= from) return 0.0f;
  for (int64_t i = from; i < to; ++i) sum += double(s[size_t(i)]) * s[size_t(i)];
  return float(std::sqrt(sum / double(to - from)));
}

class VideoSound : public testing::VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    if (IsSkipped()) return;
    if (!SoundClips::available()) GTEST_SKIP() << "ffmpeg or ffprobe could not make the sound clips";
  }
  void TearDown() override {
    if (object_) object_->Destroy();
    if (world_) world_->Step();
    capture_.reset();
    VideoTest::TearDown();
  }

  // A player on the clip, prepared (its first picture shown) but not playing.
  VideoPlayer& Open(const std::string& path, bool loop = false,
                    platform::VideoAudioOutputMode mode = platform::VideoAudioOutputMode::Direct) {
    if (!capture_) capture_ = std::make_unique<Capture>();
    object_ = platform::SceneObject::Create("video");
    player_ = object_->AddComponent<VideoPlayer>();
    player_->playOnAwake = false;
    player_->skipOnDrop = false;
    player_->audioOutputMode = mode;
    player_->url = path;
    player_->isLooping = loop;
    player_->Prepare();
    EXPECT_TRUE(StepUntil([&] { return player_->isPrepared(); }));
    return *player_;
  }

  // `render` frames of device output; first waits until the decoder has fed
  // the voice that much, so a slow test machine does not show up as silence.
  void Feed(int render) {
    if (render <= 0) return;
    const auto& voice = player_ ? player_->soundVoice() : nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (voice && voice->playing() && std::chrono::steady_clock::now() < deadline) {
      const auto at = voice->position();
      if (at.finished || at.bufferedSeconds * kRate >= render) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    (void)AudioDevice::Render(render);
  }
  // One frame's device output, then the frame.
  void Frame(int render = kRate / 30) {
    Feed(render);
    world_->Step();
  }

  bool White() const {
    auto texture = player_->texture();
    return texture && texture->GetPixel(32, 24).r > 0.5f;
  }

  std::unique_ptr<Capture> capture_;
  platform::SceneObject* object_ = nullptr;
  VideoPlayer* player_ = nullptr;
};

TEST_F(VideoSound, TheToneStartsWithThePictureChangeWhateverPaceTheDeviceKeeps) {
  struct Case {
    const char* what;
    int render;       // device frames rendered per 1/30 s frame; 0: no device runs
    int changeFrame;  // the frame at which the picture turns white, when the frames keep time
  } cases[] = {
      {"no device: the frame clock", 0, 15},
      {"the device at the frame pace", kRate / 30, -1},
      {"a device running fast", kRate / 20, -1},
      {"a device running slow", kRate / 60, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture logs;
    VideoPlayer& player = Open(SoundClips::Tone());
    ASSERT_TRUE(player.hasSound()) << (logs.entries().empty() ? "" : logs.entries().back().text);
    EXPECT_FALSE(White());
    const int64_t start = capture_->frames();
    player.Play();
    int frame = 0, changedAt = -1;
    int64_t heardAtChange = 0, heardBeforeChange = 0, heardBefore = 0, heardNow = 0;
    while (player.isPlaying() && frame < 200) {
      // The device plays on between frames; each picture is chosen from what
      // it has taken so far.
      Feed(c.render);
      heardBefore = std::exchange(heardNow, capture_->frames() - start);
      world_->Step();
      ++frame;
      if (changedAt < 0 && White()) {
        changedAt = frame;
        heardAtChange = heardNow;
        heardBeforeChange = heardBefore;
      }
    }
    EXPECT_FALSE(player.isPlaying()) << "the clip ends";
    ASSERT_GT(changedAt, 0);
    std::vector<float> heard = capture_->Left();
    heard.erase(heard.begin(), heard.begin() + start);
    if (c.render == 0) {
      EXPECT_NEAR(changedAt, c.changeFrame, 1);
      EXPECT_TRUE(heard.empty());
    } else {
      // The picture turned in the first frame after the device had taken the tone's start.
      const int64_t onset = Onset(heard);
      EXPECT_NEAR(double(onset), kOnset, kSyncFrames);
      EXPECT_GE(heardAtChange, onset - kSyncFrames) << "not earlier than the tone";
      EXPECT_LT(heardBeforeChange, onset + kSyncFrames) << "not a frame later";
      EXPECT_NEAR(Rms(heard, onset + 2000, onset + 20000), kToneRms, kToneRms * 0.05f);
      EXPECT_TRUE(capture_->ChannelsAgree()) << "a mono track feeds both channels";
      // Only once the sound has played out does the video end.
      EXPECT_NEAR(double(LastAudible(heard)), kRate, kRate / 50);
      EXPECT_GE(double(heard.size()), kRate - c.render);
    }
    object_->Destroy();
    world_->Step();
    object_ = nullptr;
  }
}

}  // namespace
}  // namespace kestrova::player
