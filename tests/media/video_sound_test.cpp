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
constexpr int kOnset = kRate / 2;               // the tone starts at 0.5 s
constexpr float kToneRms = 0.5f / 1.41421356f;  // a sine of amplitude 0.5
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
        "-c:v mpeg4 -q:v 2 -g 5 -c:a aac -b:a 96k -ac 1 '" +
        tone_ + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return;
    auto bytes = platform::Files::ReadAllBytes(tone_);
    if (!bytes || bytes->empty()) return;

    // Where the sound packets lie, as "pts_time=..|size=..|pos=.." lines.
    struct Packet {
      double time = 0;
      size_t size = 0, pos = 0;
    };
    std::vector<Packet> packets;
    std::istringstream lines(
        Run("ffprobe -v error -select_streams a -show_entries packet=pts_time,size,pos "
            "-of compact=p=0 '" +
            tone_ + "' 2>/dev/null"));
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
      channels_ = size_t(channels);
      samples_.insert(samples_.end(), samples, samples + size_t(frames) * size_t(channels));
    });
  }
  ~Capture() { AudioDevice::SetCapture(nullptr); }
  // Left channel, one value per frame.
  std::vector<float> Left() const {
    std::lock_guard lock(mutex_);
    std::vector<float> left;
    for (size_t i = 0; i < samples_.size(); i += channels_) left.push_back(samples_[i]);
    return left;
  }
  bool ChannelsAgree() const {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i + 1 < samples_.size(); i += channels_) {
      if (samples_[i] != samples_[i + 1]) return false;
    }
    return true;
  }
  int64_t frames() const {
    std::lock_guard lock(mutex_);
    return int64_t(samples_.size() / channels_);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<float> samples_;
  size_t channels_ = size_t(AudioDevice::kDefaultChannels);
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
      if (at.finished || at.bufferedSeconds * AudioDevice::frequency() >= render) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    (void)AudioDevice::Render(render);
  }
  // One frame's device output, then the frame.
  void Frame(int render = kRate / 30) {
    Feed(render);
    world_->Step();
  }

  void Close() {
    if (object_) object_->Destroy();
    world_->Step();
    object_ = nullptr;
    player_ = nullptr;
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
    Close();
  }
}

// Plays the clip to its end a frame at a time; what the device took meanwhile.
std::vector<float> PlayedOut(const Capture& capture, int64_t from) {
  std::vector<float> heard = capture.Left();
  heard.erase(heard.begin(), heard.begin() + std::min<int64_t>(from, int64_t(heard.size())));
  return heard;
}

TEST_F(VideoSound, PauseResumeStopAndSeekMoveTheSoundWithThePictures) {
  constexpr int kBlock = kRate / 30;
  auto playToEnd = [&](VideoPlayer& player) {
    for (int i = 0; i < 200 && player.isPlaying(); ++i) Frame();
  };
  // The clip played straight through.
  VideoPlayer* player = &Open(SoundClips::Tone());
  int64_t start = capture_->frames();
  player->Play();
  playToEnd(*player);
  const std::vector<float> reference = PlayedOut(*capture_, start);
  ASSERT_GE(reference.size(), size_t(kRate));
  Close();

  // Paused for ten frames in the tone: silence, a still picture and clock,
  // then the sound goes on where it stopped.
  player = &Open(SoundClips::Tone());
  start = capture_->frames();
  player->Play();
  for (int i = 0; i < 20; ++i) Frame();
  player->Pause();
  const double pausedAt = player->time();
  const int64_t shown = player->framesShown();
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(player->time(), pausedAt);
  EXPECT_EQ(player->framesShown(), shown);
  player->Play();
  playToEnd(*player);
  std::vector<float> heard = PlayedOut(*capture_, start);
  ASSERT_GE(heard.size(), size_t(30 * kBlock));
  const std::vector<float> pause(heard.begin() + 20 * kBlock, heard.begin() + 30 * kBlock);
  EXPECT_EQ(Rms(pause, 0, int64_t(pause.size())), 0.0f) << "nothing sounds while paused";
  heard.erase(heard.begin() + 20 * kBlock, heard.begin() + 30 * kBlock);
  ASSERT_GE(heard.size(), size_t(kRate));
  for (size_t i = 0; i < size_t(kRate); ++i) {
    ASSERT_NEAR(heard[i], reference[i], 1e-6f) << "frame " << i << ": the sound resumed elsewhere";
  }

  // Stop rewinds both: the sound starts over from the clip's beginning.
  player->SetTime(0.9);
  player->Play();
  for (int i = 0; i < 3; ++i) Frame();
  player->Stop();
  Frame();
  EXPECT_EQ(player->time(), 0.0);
  EXPECT_FALSE(White());
  start = capture_->frames();
  player->Play();
  for (int i = 0; i < 20; ++i) Frame();
  heard = PlayedOut(*capture_, start);
  for (size_t i = 0; i < size_t(20 * kBlock); ++i) {
    ASSERT_NEAR(heard[i], reference[i], 1e-6f) << "frame " << i << " after the stop";
  }

  // A seek into the silence: the tone comes the rest of the way later, with the picture.
  player->SetTime(0.25);
  start = capture_->frames();
  int changedAt = -1;
  for (int i = 1; i <= 30 && changedAt < 0; ++i) {
    Frame();
    if (White()) changedAt = i;
  }
  heard = PlayedOut(*capture_, start);
  EXPECT_NEAR(double(Onset(heard)), kRate / 4, kSyncFrames);
  EXPECT_NEAR(changedAt, 8, 1) << "0.25 s of sound, then the white picture";
}

TEST_F(VideoSound, ALoopingVideoPlaysItsSoundAgainEachPass) {
  VideoPlayer& player = Open(SoundClips::Tone(), true);
  const int64_t start = capture_->frames();
  player.Play();
  for (int i = 0; i < 75; ++i) Frame();  // 2.5 s
  EXPECT_TRUE(player.isPlaying());
  const std::vector<float> heard = PlayedOut(*capture_, start);
  EXPECT_NEAR(double(Onset(heard)), kOnset, kSyncFrames);
  EXPECT_NEAR(double(Onset(heard, kRate + kSyncFrames)), kRate + kOnset, kSyncFrames) << "second pass";
  EXPECT_LT(Rms(heard, kRate + kSyncFrames, kRate + kOnset - kSyncFrames), 0.01f) << "its silence too";
  EXPECT_NEAR(Rms(heard, 2 * kRate + kSyncFrames, 2 * kRate + kOnset - kSyncFrames), 0.0f, 0.01f);
  EXPECT_NEAR(player.time(), 0.5, 0.04);
}

TEST_F(VideoSound, WithoutSoundThePicturesKeepTheFrameClock) {
  struct Case {
    const char* what;
    std::string path;
    platform::VideoAudioOutputMode mode;
  } cases[] = {
      {"a video without a sound track", testing::Clips::Split(), platform::VideoAudioOutputMode::Direct},
      {"sound output switched off", SoundClips::Tone(), platform::VideoAudioOutputMode::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture logs;
    VideoPlayer& player = Open(c.path, false, c.mode);
    EXPECT_FALSE(player.hasSound());
    const int64_t start = capture_->frames();
    player.Play();
    for (int i = 0; i < 21; ++i) Frame(kRate / 20);  // a device running fast does not hurry the pictures
    EXPECT_NEAR(player.time(), 0.7, 0.04);
    const std::vector<float> heard = PlayedOut(*capture_, start);
    EXPECT_EQ(heard.size(), size_t(21 * kRate / 20));
    EXPECT_EQ(Rms(heard, 0, int64_t(heard.size())), 0.0f);
    EXPECT_EQ(logs.Count("sound"), 0u);
    Close();
  }
}

TEST_F(VideoSound, ABrokenSoundTrackIsLoggedOnceAndThePicturesPlayOn) {
  struct Case {
    const char* what;
    std::string path;
    const char* logged;
    bool toneHeard;
  } cases[] = {
      {"no packet decodes", SoundClips::Garbled(), "the sound track cannot be played (it does not decode", false},
      {"its decoder does not open", SoundClips::Unopenable(), "the sound track cannot be played (its ", false},
      {"a damaged stretch", SoundClips::PartlyDamaged(), "the sound track is damaged", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture logs;
    bool failed = false;
    VideoPlayer& player = Open(c.path);
    player.errorReceived.AddListener([&](const std::string&) { failed = true; });
    const int64_t start = capture_->frames();
    player.Play();
    int frame = 0, changedAt = -1;
    while (player.isPlaying() && frame < 120) {
      Frame();
      ++frame;
      if (changedAt < 0 && White()) changedAt = frame;
    }
    EXPECT_FALSE(player.isPlaying()) << "the video still ends";
    EXPECT_NEAR(changedAt, 15, 2) << "the pictures play on time";
    EXPECT_FALSE(failed) << "the video itself is fine";
    EXPECT_EQ(logs.Count(c.logged), 1u);
    EXPECT_EQ(logs.Count("Video " + c.path + ": the sound track"), 1u) << "one line";
    const std::vector<float> heard = PlayedOut(*capture_, start);
    if (c.toneHeard) {
      EXPECT_TRUE(player.hasSound());
      EXPECT_NEAR(double(Onset(heard)), kOnset, kSyncFrames);
      EXPECT_NEAR(Rms(heard, kOnset + 2000, kOnset + 20000), kToneRms, kToneRms * 0.05f);
    } else {
      EXPECT_FALSE(player.hasSound());
      EXPECT_EQ(Onset(heard), -1) << "nothing but silence reaches the device";
    }
    Close();
  }
}

// The device opened in another format after the video was made: the sound
// follows into the new format and keeps its time.
TEST_F(VideoSound, TheSoundFollowsTheDeviceIntoAnotherFormat) {
  constexpr int kMonoRate = 22050;
  VideoPlayer& player = Open(SoundClips::Tone());  // decodes ahead at 48 kHz stereo meanwhile
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(AudioDevice::Configure(kMonoRate, 1));
  const int64_t start = capture_->frames();
  player.Play();
  int frame = 0, changedAt = -1;
  while (player.isPlaying() && frame < 200) {
    Frame(kMonoRate / 30);
    ++frame;
    if (changedAt < 0 && White()) changedAt = frame;
  }
  EXPECT_FALSE(player.isPlaying());
  EXPECT_NEAR(changedAt, 15, 1);
  const std::vector<float> heard = PlayedOut(*capture_, start);
  const int64_t onset = Onset(heard);
  // The switch may cost the first frame's sound (the decoder reformats when it
  // next decodes); pictures follow the sound's clock, so both move together.
  EXPECT_NEAR(double(onset), double(changedAt) * (kMonoRate / 30), kMonoRate / 100);
  EXPECT_NEAR(double(onset), kMonoRate / 2, kMonoRate / 30 + kMonoRate / 100);
  EXPECT_NEAR(Rms(heard, onset + 1000, onset + 9000), kToneRms, kToneRms * 0.05f);
}

// The real device, SDL's dummy driver in real time: with frames measured in
// real time the capture hears the tone where the picture changes; headless
// fixed frames keep their own clock, since the device does not keep to them.
TEST_F(VideoSound, TheDummyDeviceIsTheClockOnlyForRealTimeFrames) {
  capture_ = std::make_unique<Capture>();
  if (platform::Status opened = AudioDevice::Open(true); !opened) GTEST_SKIP() << opened.error();
  VideoPlayer* player = &Open(SoundClips::Tone());
  player->Play();
  int changedAt = -1;
  for (int frame = 1; frame <= 40 && changedAt < 0; ++frame) {
    world_->Step();
    if (White()) changedAt = frame;
  }
  EXPECT_EQ(changedAt, 15) << "0.5 s of fixed frames, however fast they ran";
  Close();

  world_->SetFixedDeltaTime(0.0);
  player = &Open(SoundClips::Tone());
  const int64_t start = capture_->frames();
  player->Play();
  int64_t heardAtChange = -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (player->isPlaying() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int64_t heardNow = capture_->frames() - start;
    world_->Step();
    if (heardAtChange < 0 && White()) heardAtChange = heardNow;
  }
  EXPECT_FALSE(player->isPlaying());
  AudioDevice::Close();
  const std::vector<float> heard = PlayedOut(*capture_, start);
  const int64_t onset = Onset(heard);
  // The device mixes blocks of 1024 frames; the frames here come every 10 ms or more.
  EXPECT_NEAR(double(onset), kOnset, 2048);
  EXPECT_NEAR(double(heardAtChange), double(onset), 2048 + kRate / 50);
  EXPECT_NEAR(Rms(heard, onset + 2000, onset + 20000), kToneRms, kToneRms * 0.05f);
}

// The volume the facade sets, its own times the shared one, is track 0's
// level at the device; the main volume of 0 mutes it.
TEST_F(VideoSound, TrackVolumesFromThePlayersReachTheDevice) {
  struct Case {
    float own, shared, level;
  } cases[] = {
      {1.0f, 1.0f, 1.0f},  {0.5f, 1.0f, 0.5f}, {1.0f, 0.25f, 0.25f},
      {0.5f, 0.5f, 0.25f}, {1.0f, 0.0f, 0.0f},  // muted by the settings
      {1.0f, 2.0f, 1.0f},                       // never louder than the track
      {-1.0f, 1.0f, 0.0f},
  };
  NativeVideoPlayer::ResetForTests();
  NativeVideoPlayer::OverrideBackend([] { return std::make_unique<EngineVideoBackend>(); });
  capture_ = std::make_unique<Capture>();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.own << " x " << c.shared);
    NativeVideoPlayer::SetGlobalVolume(c.shared);
    NativeVideoPlayer facade;
    facade.SetVolume(c.own);
    bool ready = false;
    ASSERT_TRUE(facade.Load(SoundClips::Tone(), false, [&] { ready = true; }));
    auto* engine = static_cast<EngineVideoBackend*>(facade.backend());
    engine->videoPlayer()->skipOnDrop = false;
    player_ = engine->videoPlayer();
    const int64_t start = capture_->frames();
    facade.Play();
    ASSERT_TRUE(StepUntil([&] { return ready; }));
    for (int i = 0; i < 200 && (player_->isPlaying() || !player_->isPrepared()); ++i) Frame();
    EXPECT_EQ(player_->GetDirectAudioVolume(0), c.level);
    const std::vector<float> heard = PlayedOut(*capture_, start);
    if (c.level == 0.0f) {
      EXPECT_EQ(Onset(heard), -1);
    } else {
      const int64_t onset = Onset(heard);
      EXPECT_NEAR(Rms(heard, onset + 2000, onset + 20000), kToneRms * c.level, kToneRms * c.level * 0.05f);
    }
    facade.Release();
    world_->Step();
    player_ = nullptr;
  }

  // A change of the main volume reaches a video that is playing.
  NativeVideoPlayer::SetGlobalVolume(1.0f);
  NativeVideoPlayer facade;
  bool ready = false;
  ASSERT_TRUE(facade.Load(SoundClips::Tone(), false, [&] { ready = true; }));
  player_ = static_cast<EngineVideoBackend*>(facade.backend())->videoPlayer();
  player_->skipOnDrop = false;
  facade.Play();
  ASSERT_TRUE(StepUntil([&] { return ready; }));
  for (int i = 0; i < 20; ++i) Frame();  // into the tone
  int64_t from = capture_->frames();
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_NEAR(Rms(PlayedOut(*capture_, from), 0, 3 * kRate / 30), kToneRms, kToneRms * 0.05f);
  NativeVideoPlayer::SetGlobalVolume(0.0f);
  from = capture_->frames();
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(Rms(PlayedOut(*capture_, from), 0, 3 * kRate / 30), 0.0f) << "muted at once";
  facade.Release();
  world_->Step();
  player_ = nullptr;
  NativeVideoPlayer::ResetForTests();
}

}  // namespace
}  // namespace kestrova::player
