// The mixer read back through the headless render: what a source plays, at
// what gain, from which position, and when it stops.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/reset.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace platform {
namespace {

using Samples = std::vector<float>;

// Frame i holds (i + 1) / 100 + offset: every frame tells where it came from.
std::shared_ptr<AudioClip> Ramp(int frames, float offset = 0.0f, int frequency = 8000, std::string name = "ramp") {
  // The default frequency is the rate the fixture configures, so frames reach the output one for
  // one. Ramp(4) plays as 0.01, 0.02, 0.03, 0.04.
  Samples s;
  for (int i = 0; i < frames; ++i) s.push_back((i + 1) / 100.0f + offset);
  return AudioClip::FromSamples(std::move(name), std::move(s), 1, frequency);
}

void ExpectSamples(const Samples& got, const Samples& want, const char* what) {
  // A wrong size leaves this helper before the loop could index past the end of got, but the
  // calling test goes on.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << what << " at " << i;
}

class AudioMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // State left by an earlier test goes first. The format has to be set while the device is
    // closed, since Configure fails on an open one.
    ResetPlatformState();
    ASSERT_TRUE(AudioDevice::Configure(8000, 1));
    object = SceneObject::Create("speaker");
    source = object->AddComponent<AudioSource>();
  }
  void TearDown() override { AudioDevice::Reset(); }

  World world;
  // Borrowed pointers: once the object is destroyed and the world has stepped, neither may be used
  // again.
  SceneObject* object = nullptr;
  AudioSource* source = nullptr;
};

TEST_F(AudioMixerTest, SourcePlaysItsClipAtItsVolumeOnceOrLooping) {
  struct Case {
    const char* what;
    bool loop;
    float volume;
    int frames;
    Samples want;
    // A voice ends with the render that takes its last frame, not with the next one: four frames
    // of a four-frame clip already leave the source stopped, while two leave it playing.
    bool playingAfter;
  };
  const std::vector<Case> cases = {
      {"once, full volume, then silence", false, 1.0f, 6, {0.01f, 0.02f, 0.03f, 0.04f, 0, 0}, false},
      {"once at half volume", false, 0.5f, 4, {0.005f, 0.01f, 0.015f, 0.02f}, false},
      {"volume above 1 is held at 1", false, 3.0f, 2, {0.01f, 0.02f}, true},
      {"looping goes round to the start", true, 1.0f, 10, {0.01f, 0.02f, 0.03f, 0.04f, 0.01f, 0.02f, 0.03f, 0.04f, 0.01f, 0.02f}, true},
  };
  for (const Case& c : cases) {
    // The source is shared by the cases, so each starts from a stopped, rewound one.
    source->Stop();
    source->SetClip(Ramp(4));
    source->SetLoop(c.loop);
    source->SetVolume(c.volume);
    source->Play();
    ExpectSamples(AudioDevice::Render(c.frames), c.want, c.what);
    EXPECT_EQ(source->isPlaying(), c.playingAfter) << c.what;
  }
  // A clip that ran out rewinds, so Play starts it again.
  source->Stop();
  // The last case left looping on, and a looping clip would never run out here.
  source->SetLoop(false);
  source->SetVolume(1.0f);
  source->Play();
  (void)AudioDevice::Render(4);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->samplePosition(), 0);
  source->Play();
  ExpectSamples(AudioDevice::Render(2), {0.01f, 0.02f}, "replayed");
}

TEST_F(AudioMixerTest, OneShotsOverlapBesideTheClipAndStopCutsThemAll) {
  source->SetClip(Ramp(8, 0.5f));
  source->SetLoop(true);
  source->Play();
  source->PlayOneShot(Ramp(3));
  // One-shots are added to the clip, not played in its place. The sums in this test stay below 1,
  // so the output limit does not hide a missing or doubled voice.
  ExpectSamples(AudioDevice::Render(2), {0.51f + 0.01f, 0.52f + 0.02f}, "clip and first shot");
  source->PlayOneShot(Ramp(3, 0.1f), 0.5f);
  // The third frame adds the clip's 0.53, the last 0.03 of the first shot and the new shot's 0.11
  // at half volume, 0.055. From the next frame on the first shot is gone.
  ExpectSamples(AudioDevice::Render(3), {0.53f + 0.03f + 0.055f, 0.54f + 0.06f, 0.55f + 0.065f}, "both shots");
  EXPECT_EQ(source->oneShotCount(), 0) << "both shots ran out";

  // One-shots do not make the source playing, and play on while the clip is stopped.
  source->Stop();
  source->PlayOneShot(Ramp(4));
  source->PlayOneShot(Ramp(4));
  EXPECT_FALSE(source->isPlaying());
  // The same clip may sound twice at once: each shot has its own position, and both give 0.01
  // here.
  ExpectSamples(AudioDevice::Render(1), {0.02f}, "two shots");
  source->Stop();
  EXPECT_EQ(source->oneShotCount(), 0);
  ExpectSamples(AudioDevice::Render(2), {0, 0}, "cut by Stop");

  // The clip's loop setting does not make a one-shot loop.
  source->SetLoop(true);
  source->PlayOneShot(Ramp(2));
  // The looping clip is still set but was not started, so the third frame is zero only if the shot
  // ended after its two frames.
  ExpectSamples(AudioDevice::Render(3), {0.01f, 0.02f, 0}, "one-shot once");
}

TEST_F(AudioMixerTest, SamplePositionIsWherePlayGoesOnAndResetsOnStopOrNewClip) {
  auto clip = Ramp(10);
  source->SetClip(clip);
  // The position can be set while stopped, and Play starts from it instead of rewinding. Two
  // frames rendered from 6 leave it at 8.
  source->SetSamplePosition(6);
  EXPECT_EQ(source->samplePosition(), 6);
  source->Play();
  ExpectSamples(AudioDevice::Render(2), {0.07f, 0.08f}, "from frame 6");
  EXPECT_EQ(source->samplePosition(), 8);

  // The same clip again changes nothing; another clip stops and rewinds.
  source->SetClip(clip);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->samplePosition(), 8);
  source->SetClip(Ramp(10, 0.3f));
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->samplePosition(), 0);
  source->SetSamplePosition(3);
  source->Play();
  ExpectSamples(AudioDevice::Render(1), {0.34f}, "new clip from frame 3");

  source->Stop();
  EXPECT_EQ(source->samplePosition(), 0);

  struct Clamp {
    int64_t set;
    int64_t got;
  };
  // The clip has ten frames, so 9 is the last position: 10 and 1000 are held there and -5 becomes
  // 0.
  for (const Clamp& c : std::vector<Clamp>{{-5, 0}, {9, 9}, {10, 9}, {1000, 9}}) {
    source->SetSamplePosition(c.set);
    EXPECT_EQ(source->samplePosition(), c.got) << c.set;
  }
  source->SetClip(nullptr);
  source->SetSamplePosition(4);
  EXPECT_EQ(source->samplePosition(), 0) << "no clip";
  source->Play();
  EXPECT_FALSE(source->isPlaying()) << "nothing to play";
}

TEST_F(AudioMixerTest, GroupVolumesScaleInDecibelsDownTheChain) {
  auto mixer = AudioMixer::Create("story");
  // Without a parent the group hangs below the master, so the master's volume scales it too, as
  // the second case shows.
  auto music = mixer->AddGroup("Music");
  ASSERT_TRUE(mixer->ExposeVolume("MasterVolume", mixer->master()));
  ASSERT_TRUE(mixer->ExposeVolume("MusicVolume", music));
  EXPECT_FALSE(mixer->ExposeVolume("MusicVolume", mixer->master())) << "name taken";
  // Groups belong to the mixer that made them. Neither exposing a volume nor adding a child may
  // reach across to another mixer.
  EXPECT_FALSE(mixer->ExposeVolume("Other", AudioMixer::Create()->master())) << "another mixer's group";
  EXPECT_EQ(AudioMixer::Create()->AddGroup("x", music), nullptr) << "parent of another mixer";

  // A constant signal makes each output frame 0.8 times the gain, whatever the position. It has to
  // loop, because the renders below take more than its four frames.
  source->SetClip(AudioClip::FromSamples("one", Samples(4, 0.8f), 1, 8000));
  source->SetLoop(true);
  source->SetOutputAudioMixerGroup(music);
  source->Play();

  struct Case {
    float masterDb;
    float musicDb;
    float want;
  };
  // The gain is 10^(dB / 20), so -6.0206 dB is one half. Decibels along the chain add up, which
  // multiplies the gains: with both groups at -6.0206 the result is 0.8 * 0.5 * 0.5 = 0.2.
  const std::vector<Case> cases = {
      {0.0f, 0.0f, 0.8f},
      {-6.0206f, 0.0f, 0.4f},
      {0.0f, -6.0206f, 0.4f},
      {-6.0206f, -6.0206f, 0.2f},
      {6.0206f, 0.0f, 1.0f},  // 1.6 held at the output's limit
      {20.0f * std::log10(std::numeric_limits<float>::denorm_min()), 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(mixer->SetFloat("MasterVolume", c.masterDb));
    ASSERT_TRUE(mixer->SetFloat("MusicVolume", c.musicDb));
    // A new volume holds from the first frame of the next render; a gradual fade would fail the
    // check of out[0].
    const Samples out = AudioDevice::Render(2);
    EXPECT_NEAR(out[0], c.want, 1e-5) << c.masterDb << " / " << c.musicDb;
    EXPECT_NEAR(out[1], c.want, 1e-5);
  }
  EXPECT_NEAR(20.0f * std::log10(std::numeric_limits<float>::denorm_min()), -897.0f, 0.5f);
  // The master still has the last case's value, a gain so small that 0.8 times it stays under the
  // bound.
  EXPECT_LT(std::fabs(AudioDevice::Render(1)[0]), 1e-40f) << "about -897 dB is silence";

  // Starts at a value other than the expected 0, so a GetFloat that returns true without writing
  // it is noticed.
  float db = 1.0f;
  ASSERT_TRUE(mixer->GetFloat("MusicVolume", db));
  EXPECT_FLOAT_EQ(db, 0.0f);
  EXPECT_FALSE(mixer->SetFloat("Nope", 0.0f));
  EXPECT_FALSE(mixer->GetFloat("Nope", db));
  EXPECT_FALSE(mixer->SetFloat("MusicVolume", std::nanf(""))) << "NaN would poison the mix";
  EXPECT_FALSE(mixer->SetFloat("MusicVolume", std::numeric_limits<float>::infinity()));
  // Minus infinity is accepted, unlike NaN and plus infinity, because it has a usable meaning: a
  // gain of exactly zero.
  EXPECT_TRUE(mixer->SetFloat("MusicVolume", -std::numeric_limits<float>::infinity()));
  EXPECT_EQ(AudioDevice::Render(1)[0], 0.0f);
  EXPECT_EQ(mixer->FindGroup("Music"), music);
  EXPECT_EQ(mixer->FindGroup("Master"), mixer->master());
}

// Samples are interleaved, and the byte rate and frame size grow with the channels: stereo at 8000
// Hz gives 32000 bytes per second and 4 bytes per frame.
std::vector<std::uint8_t> Wav16(const std::vector<std::int16_t>& samples, int channels, int rate) {
  std::vector<std::uint8_t> b;
  auto put = [&b](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back((v >> (8 * i)) & 0xFF);
  };
  const auto data = static_cast<std::uint32_t>(samples.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  put(36 + data, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4), put(1, 2), put(channels, 2), put(rate, 4), put(rate * channels * 2, 4), put(channels * 2, 2), put(16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put(data, 4);
  for (std::int16_t s : samples) put(static_cast<std::uint16_t>(s), 2);
  return b;
}

TEST_F(AudioMixerTest, StreamedClipMixesTheSameSamplesAsTheWholeOne) {
  // Longer than a mixing block, looped past its end, stereo into stereo.
  ASSERT_TRUE(AudioDevice::Configure(8000, 2));
  std::vector<std::int16_t> pcm;
  // Values run from -30000 to 29999 and so fit 16 bits. 7919 shares no factor with 60000, so the
  // 3000 samples all differ and a frame from the wrong place shows.
  for (int i = 0; i < 2 * 1500; ++i) pcm.push_back(static_cast<std::int16_t>((i * 7919) % 60000 - 30000));
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(Wav16(pcm, 2, 8000));

  Samples mixed[2];
  // The first pass decodes the clip whole, the second streams it. Each gets a new stream over the
  // same bytes, so one pass cannot leave its read position to the other.
  for (int streamed = 0; streamed < 2; ++streamed) {
    auto created = AudioClip::CreateClip(std::make_shared<MemoryAudioStream>(bytes), AudioFormat::Wav, "music",
                                         streamed == 1);
    ASSERT_TRUE(created.clip) << created.message;
    ASSERT_EQ(created.clip->streaming(), streamed == 1);
    source->Stop();
    source->SetClip(created.clip);
    source->SetLoop(true);
    source->Play();
    // 4 renders of 1000 stereo frames make the 8000 samples checked below. The 1500-frame clip
    // wraps inside the second render and again right at the start of the fourth.
    for (int block = 0; block < 4; ++block) {
      const Samples out = AudioDevice::Render(1000);
      mixed[streamed].insert(mixed[streamed].end(), out.begin(), out.end());
    }
  }
  ASSERT_EQ(mixed[0].size(), 8000u);
  // Compared exactly, without a tolerance: streaming may change when samples are decoded, not
  // their values.
  EXPECT_EQ(mixed[0], mixed[1]);
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(mixed[0][static_cast<size_t>(i)], pcm[static_cast<size_t>(i)] / 32768.0f);
  // Frame 1500 is frame 0 again.
  EXPECT_FLOAT_EQ(mixed[0][3000], pcm[0] / 32768.0f);
}

TEST_F(AudioMixerTest, ChannelsAndRatesAreConvertedToTheOutput) {
  struct Case {
    const char* what;
    int outChannels;
    Samples clip;
    int clipChannels;
    int clipRate;
    // Counts frames, not samples, so want holds frames * outChannels values, interleaved.
    int frames;
    Samples want;
  };
  // The position moves by clipRate / 8000 per output frame. At 4000 Hz the step is 0.5 and odd
  // frames are the mean of their neighbours; the final 0.3 lies between 0.6 and the silence past
  // the end. At 16000 Hz the step is 2, reading frames 0, 2 and 4, then silence.
  const std::vector<Case> cases = {
      {"mono feeds both sides", 2, {0.1f, 0.2f}, 1, 8000, 2, {0.1f, 0.1f, 0.2f, 0.2f}},
      {"stereo keeps its sides", 2, {0.1f, -0.1f, 0.2f, -0.2f}, 2, 8000, 2, {0.1f, -0.1f, 0.2f, -0.2f}},
      {"stereo into mono is the mean", 1, {0.1f, 0.3f, 0.2f, 0.0f}, 2, 8000, 2, {0.2f, 0.1f}},
      {"half the rate: in between frames", 1, {0.2f, 0.4f, 0.6f}, 1, 4000, 6, {0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.3f}},
      {"twice the rate: every other frame", 1, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, 1, 16000, 4, {0.1f, 0.3f, 0.5f, 0.0f}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(AudioDevice::Configure(8000, c.outChannels));
    source->Stop();
    source->SetLoop(false);
    source->SetClip(AudioClip::FromSamples("c", c.clip, c.clipChannels, c.clipRate));
    source->Play();
    ExpectSamples(AudioDevice::Render(c.frames), c.want, c.what);
  }
}

TEST_F(AudioMixerTest, SilentSourcesRefuseToPlayAndBrokenClipsEndTheirVoice) {
  // Has to exist before the calls whose messages it counts.
  LogCapture log;
  source->SetClip(Ramp(4));
  source->SetLoop(true);
  source->Play();
  source->PlayOneShot(Ramp(4));
  source->SetEnabled(false);
  EXPECT_FALSE(source->isPlaying()) << "disabling stops";
  EXPECT_EQ(source->oneShotCount(), 0);
  // Each of these two refused calls logs the message once, which makes the count of 2.
  source->Play();
  source->PlayOneShot(Ramp(4));
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(log.Count("AudioSource: cannot play a source that is disabled or inactive"), 2u);
  ExpectSamples(AudioDevice::Render(2), {0, 0}, "disabled");

  source->SetEnabled(true);
  source->PlayOneShot(nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "AudioSource: PlayOneShot without a clip"));

  // A clip destroyed while it plays (its resource unloaded) stops the source
  // where it was, for a clip of the same name to go on from.
  auto clip = Ramp(4);
  source->SetClip(clip);
  source->Play();
  source->PlayOneShot(clip);
  (void)AudioDevice::Render(1);
  // The test still holds the pointer, so the clip object outlives its destruction. Looping is on,
  // so the silence that follows cannot come from the clip running out.
  clip->Destroy();
  ExpectSamples(AudioDevice::Render(3), {0, 0, 0}, "destroyed");
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->samplePosition(), 1);
  EXPECT_EQ(source->oneShotCount(), 0);

  // An empty looping clip cannot spin the mixer.
  source->SetClip(AudioClip::FromSamples("empty", {}, 1, 8000));
  // Looping is still on. Going back to the start of a clip of length zero yields no frame, so a
  // mixer that repeats until its block is full would never return.
  source->Play();
  ExpectSamples(AudioDevice::Render(2), {0, 0}, "empty");

  // A source that goes away leaves the mix.
  source->SetClip(Ramp(4));
  source->Play();
  // The looping clip would give 0.01 in the next render if the source were still mixed. The
  // fixture's object and source are not touched after this.
  object->Destroy();
  world.Step();
  ExpectSamples(AudioDevice::Render(1), {0}, "destroyed source");
}

TEST_F(AudioMixerTest, HeadlessDeviceRendersFromItsOwnThread) {
  AudioDevice::Reset();
  const Status opened = AudioDevice::Open(true);
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_TRUE(AudioDevice::isOpen());
  EXPECT_FALSE(AudioDevice::Configure(8000, 1)) << "format is fixed while open";
  source->SetClip(Ramp(100));
  source->SetLoop(true);
  source->Play();
  // Waits for the first rendered frame with a limit, so a thread that never renders fails the
  // check below instead of hanging the test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (AudioDevice::renderedFrames() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GT(AudioDevice::renderedFrames(), 0);
  // Main-thread changes meet the mixing thread under the lock.
  for (int i = 0; i < 200; ++i) {
    // The volume flips between 0 and 1, and at 0, 50, 100 and 150 the clip is replaced while the
    // device thread may be reading it. A new clip stops the source, which is why Play follows each
    // time.
    source->SetVolume(static_cast<float>(i % 2));
    source->PlayOneShot(Ramp(10));
    if (i % 50 == 0) source->SetClip(Ramp(100 + i));
    source->Play();
  }
  // Stops the device here, so that the fixture's source is no longer being rendered when the test
  // tears down.
  AudioDevice::Close();
  EXPECT_FALSE(AudioDevice::isOpen());
}

}  // namespace
}  // namespace platform
