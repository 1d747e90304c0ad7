#pragma once
// The story audio module on the real engine: four sources on their own mixer
// groups, clips from an in-memory content provider as 16-bit WAV files, and
// the output rendered in step with the frames (1000 Hz, mono, 100 frames per
// 0.1 s frame), so a check can read both the sources and the samples.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/resource_provider.h"
#include "data/story_records.h"
#include "engine/engine.h"
#include "engine/general.h"
#include "engine/general_commands.h"
#include "media/audio.h"
#include "media/native_video_player.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/reset.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "tests/support/engine_fakes.h"

namespace kestrova::player::test {

namespace audio = commands::audio;

inline std::vector<std::uint8_t> Wav16(const std::vector<std::int16_t>& samples, int rate) {
  std::vector<std::uint8_t> b;
  auto put = [&b](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back((v >> (8 * i)) & 0xFF);
  };
  const auto data = static_cast<std::uint32_t>(samples.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  put(36 + data, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put(data, 4);
  for (std::int16_t s : samples) put(static_cast<std::uint16_t>(s), 2);
  return b;
}

// Files by content name; every load hands out fresh bytes, so two providers
// give two clip objects of one name.
class MemoryProvider : public ResourceProvider {
 public:
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::vector<std::string> loads;
  using ResourceProvider::LoadDataImplementation;
  void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override {
    loads.push_back(name);
    auto it = files.find(name);
    onLoaded(it == files.end() ? nullptr : std::make_shared<Bytes>(it->second));
  }
};

using testsupport::Cmd;
template <typename T>
CommandPtr Play(std::string id, float t, std::string name, float fade = 0.0f) {
  auto c = Cmd<T>(std::move(id), t);
  c->name = std::move(name);
  if constexpr (requires { c->fadeTime; }) c->fadeTime = fade;
  return c;
}
template <typename T>
CommandPtr StopLoop(std::string id, float t, float fade) {
  auto c = Cmd<T>(std::move(id), t);
  c->fadeTime = fade;
  return c;
}
inline CommandPtr JumpTo(std::string id, float t, std::string next) {
  auto c = Cmd<commands::Jump>(std::move(id), t);
  c->nextID = std::move(next);
  return c;
}
// A command no module takes: a jump target.
inline CommandPtr Mark(std::string id, float t) { return Cmd<Command>(std::move(id), t); }

using testsupport::MakeChapter;

class AudioFixture : public testing::Test {
 public:
  static constexpr int kRate = 1000;
  static constexpr int kFramesPerStep = 100;  // 0.1 s

  void SetUp() override {
    platform::ResetPlatformState();
    ASSERT_TRUE(platform::AudioDevice::Configure(kRate, 1));
    Engine::ClearRegistry();
    provider = MakeProvider();
    ResourceProvider::provider = provider;

    engineObject = platform::SceneObject::Create("engine");
    engineObject->AddComponent<Engine>();
    platform::SceneObject::Create("general")->AddComponent<General>();

    mixer = platform::AudioMixer::Create("story");
    ASSERT_TRUE(mixer->ExposeVolume("MasterVolume", mixer->master()));
    auto source = [this](const char* name) {
      auto* s = platform::SceneObject::Create(name)->AddComponent<platform::AudioSource>();
      s->SetOutputAudioMixerGroup(mixer->AddGroup(name));
      return s;
    };
    ambience = source("Ambience");
    music = source("Music");
    effects = source("Effects");
    voice = source("Voice");

    // Fields are in place before the module wakes up, as a scene file sets them.
    moduleObject = platform::SceneObject::Create("audio");
    moduleObject->SetActive(false);
    module = moduleObject->AddComponent<Audio>();
    module->_ambientAudioSource = ambience;
    module->_bgmAudioSource = music;
    module->_sfxAudioSource = effects;
    module->_voiceAudioSource = voice;
    module->_mixer = mixer;
    module->_mixerMaster = "MasterVolume";
    moduleObject->SetActive(true);
  }
  void TearDown() override {
    NativeVideoPlayer::ResetForTests();
    Engine::ClearRegistry();
    ResourceProvider::provider.reset();
    platform::AudioDevice::Reset();
  }

  // Constant clips (exact in 16 bits) and a ramp whose sample i is i / 32768.
  static std::shared_ptr<MemoryProvider> MakeProvider() {
    auto p = std::make_shared<MemoryProvider>();
    auto constant = [](float value, float seconds) {
      return Wav16(std::vector<std::int16_t>(static_cast<size_t>(seconds * kRate),
                                             static_cast<std::int16_t>(value * 32768.0f)),
                   kRate);
    };
    p->files["a"] = constant(0.5f, 4.0f);
    p->files["b"] = constant(0.25f, 4.0f);
    p->files["rain"] = constant(0.125f, 4.0f);
    p->files["hit"] = constant(0.25f, 0.5f);
    p->files["line1"] = constant(0.125f, 1.0f);
    p->files["line2"] = constant(0.25f, 1.0f);
    std::vector<std::int16_t> ramp;
    for (int i = 0; i < 4 * kRate; ++i) ramp.push_back(static_cast<std::int16_t>(i));
    p->files["ramp"] = Wav16(ramp, kRate);
    return p;
  }

  void Start(std::shared_ptr<Chapter> chapter, OptionalId state = std::nullopt, OptionalId command = std::nullopt) {
    Engine::SetChapter(std::move(chapter), nullptr);
    if (command) {
      Engine::Load(state, command, nullptr);
    } else {
      Engine::Load(state, nullptr);
    }
  }
  // One frame, then its 0.1 s of output; returns the block's last sample.
  float Step() {
    world.Step();
    last = platform::AudioDevice::Render(kFramesPerStep);
    return last.back();
  }
  float Steps(int n) {
    float out = 0.0f;
    for (int i = 0; i < n; ++i) out = Step();
    return out;
  }
  static std::string ClipName(const platform::AudioSource* s) {
    auto clip = s->clip();
    return clip ? clip->name : "-";
  }

  platform::World world{platform::WorldSettings{0.1, 0.1}};
  std::shared_ptr<MemoryProvider> provider;
  std::shared_ptr<platform::AudioMixer> mixer;
  platform::SceneObject* engineObject = nullptr;
  platform::SceneObject* moduleObject = nullptr;
  Audio* module = nullptr;
  platform::AudioSource* ambience = nullptr;
  platform::AudioSource* music = nullptr;
  platform::AudioSource* effects = nullptr;
  platform::AudioSource* voice = nullptr;
  std::vector<float> last;
};

}  // namespace kestrova::player::test
