// The stream voice on a 100 Hz mono device, so one frame is 10 ms: where
// written frames land on its timeline, what the device plays of them, and the
// clock they give.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_stream_voice.h"
#include "platform/reset.h"

namespace platform {
namespace {

using Samples = std::vector<float>;
// Given as the time of a write, it means that the frames follow the last ones written.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Tenths, so every frame tells where it came from and none is limited.
Samples T(std::initializer_list<int> tenths) {
  Samples s;
  for (int t : tenths) s.push_back(float(t) / 10.0f);
  return s;
}

class AudioStreamVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlatformState();
    // The voices below are made with this same rate and channel count; a voice of another format
    // is not heard.
    ASSERT_TRUE(AudioDevice::Configure(100, 1));
  }
  void TearDown() override { AudioDevice::Reset(); }
};

TEST_F(AudioStreamVoiceTest, FramesLandWhereTheirTimeSays) {
  struct Case {
    const char* what;
    // Runs on a fresh voice that is already playing, before anything is rendered.
    std::function<void(AudioStreamVoice&)> script;
    int render;
    Samples want;
    double heard;  // the voice's time after the render
  } cases[] = {
      {"joined writes",
       [](AudioStreamVoice& v) {
         v.Write(0, 0.0, T({1, 2, 3}).data(), 3);
         // 0.03 s is frame 3, right after the three frames already written, so the two writes join
         // without a seam.
         v.Write(0, 0.03, T({4, 5}).data(), 2);
       },
       6, T({1, 2, 3, 4, 5, 0}), 0.05},
      {"a gap is silence",
       [](AudioStreamVoice& v) {
         v.Write(0, 0.0, T({1, 2}).data(), 2);
         // Lands on frame 5 while only frames 0 and 1 are written, so 2 to 4 are filled with
         // silence.
         v.Write(0, 0.05, T({3}).data(), 1);
       },
       6, T({1, 2, 0, 0, 0, 3}), 0.06},
      {"an overlap is cut from the newer frames",
       [](AudioStreamVoice& v) {
         v.Write(0, 0.0, T({1, 2, 3, 4}).data(), 4);
         // These frames are meant for 3, 4 and 5. Frame 3 is already taken, so the 9 is dropped
         // and the 5 and 6 keep their own places.
         v.Write(0, 0.03, T({9, 5, 6}).data(), 3);
       },
       6, T({1, 2, 3, 4, 5, 6}), 0.06},
      {"no time appends",
       [](AudioStreamVoice& v) {
         v.Write(0, 0.0, T({1}).data(), 1);
         v.Write(0, kNaN, T({2}).data(), 1);
       },
       3, T({1, 2, 0}), 0.02},
      {"frames from before a restart are dropped",
       [](AudioStreamVoice& v) {
         v.Restart(1, 0.5);
         // The first argument has to match the number given to the latest Restart; this write
         // still carries 0 and is ignored, though its time fits.
         v.Write(0, 0.5, T({9}).data(), 1);
         v.Write(1, 0.5, T({1}).data(), 1);
       },
       2, T({1, 0}), 0.51},
      {"a seek lands inside a packet",
       [](AudioStreamVoice& v) {
         v.Restart(1, 0.02);
         // The packet starts two frames before the restart point at 0.02, so 7 and 8 are cut and 1
         // is the first frame heard.
         v.Write(1, 0.0, T({7, 8, 1, 2}).data(), 4);
       },
       3, T({1, 2, 0}), 0.04},
      {"skipped time is heard without sounding, also before it arrives",
       [](AudioStreamVoice& v) {
         v.Write(0, 0.0, T({1}).data(), 1);
         v.SkipTo(0.03);
         // These frames cover 1 to 4, but everything before frame 3 is skipped: 2 and 3 go
         // unheard, 4 and 5 sound, and the clock ends at 0.05.
         v.Write(0, 0.01, T({2, 3, 4, 5}).data(), 4);
       },
       2, T({4, 5}), 0.05},
      {"half volume",
       [](AudioStreamVoice& v) {
         v.SetVolume(0.5f);
         v.Write(0, 0.0, Samples{0.5f, 1}.data(), 2);
       },
       2,
       {0.25f, 0.5f},
       0.02},
      {"volume above one is one",
       [](AudioStreamVoice& v) {
         v.SetVolume(2.0f);
         v.Write(0, 0.0, Samples{0.5f}.data(), 1);
       },
       1,
       {0.5f},
       0.01},
      {"paused",
       [](AudioStreamVoice& v) {
         v.Write(0, 0.0, T({1}).data(), 1);
         v.SetPlaying(false);
       },
       2, T({0, 0}), 0.0},
      {"another format: time passes, nothing sounds",
       [](AudioStreamVoice& v) {
         // The voice is now at 50 Hz on a 100 Hz device. Its clock follows the device, so four
         // frames rendered are 0.04 s, not the 0.08 s they would last at 50 Hz.
         v.Reformat(0, 50, 1);
         v.Write(0, 0.0, T({1, 2, 3, 4}).data(), 4);
       },
       4, T({0, 0, 0, 0}), 0.04},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioStreamVoice voice(100, 1);
    voice.SetPlaying(true);
    c.script(voice);
    const Samples got = AudioDevice::Render(c.render);
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.want[i]) << "frame " << i;
    EXPECT_NEAR(voice.position().time, c.heard, 1e-9);
  }
  AudioStreamVoice voice(100, 1);
  // A volume that is not a number becomes 0, so it cannot spread through the mix.
  voice.SetVolume(std::nanf(""));
  EXPECT_EQ(voice.volume(), 0.0f);
}

TEST_F(AudioStreamVoiceTest, AnUnderrunWaitsAndAFinishedVoiceEndsOnceDrained) {
  AudioStreamVoice voice(100, 1);
  voice.SetPlaying(true);
  voice.Write(0, 0.0, T({1, 2}).data(), 2);
  EXPECT_EQ(AudioDevice::Render(3), T({1, 2, 0}));
  EXPECT_NEAR(voice.position().time, 0.02, 1e-9) << "the clock waits for the missing frame";
  EXPECT_FALSE(voice.position().ended);
  // The clock stopped at 0.02, so the appended frame is next in line and plays at once, although
  // the device has rendered three frames.
  voice.Write(0, kNaN, T({3}).data(), 1);
  voice.Finish(0);
  EXPECT_TRUE(voice.position().finished);
  EXPECT_FALSE(voice.position().ended) << "one frame still to play";
  EXPECT_EQ(AudioDevice::Render(2), T({3, 0}));
  EXPECT_TRUE(voice.position().ended);
  // The voice stands at 0.03, so frames 3 and 4 are silent and this one is frame 5. Writing more
  // also takes back the ended state.
  voice.Write(0, 0.05, T({4}).data(), 1);  // a looping producer's next pass
  EXPECT_FALSE(voice.position().ended);
  EXPECT_EQ(AudioDevice::Render(3), T({0, 0, 4})) << "after the silence up to its time";
}

TEST_F(AudioStreamVoiceTest, TheCaptureHookSeesWhatTheDeviceMixes) {
  AudioStreamVoice voice(100, 1);
  voice.SetPlaying(true);
  voice.Write(0, 0.0, Samples{0.25f, 0.5f, 2.0f}.data(), 3);
  Samples captured;
  // The hook refers to the local captured, so it must be removed before that goes out of scope. It
  // gets the samples after limiting, 2.0 as 1.0, and the silent frame too.
  AudioDevice::SetCapture([&](const float* s, int frames, int channels) {
    EXPECT_EQ(channels, 1);
    captured.insert(captured.end(), s, s + frames);
  });
  const Samples out = AudioDevice::Render(4);
  EXPECT_EQ(out, (Samples{0.25f, 0.5f, 1.0f, 0.0f})) << "limited to -1..1";
  EXPECT_EQ(captured, out);
  AudioDevice::Reset();
  (void)AudioDevice::Render(1);
  EXPECT_EQ(captured.size(), 4u) << "a reset removes the hook";
}

}  // namespace
}  // namespace platform
