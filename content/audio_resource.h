#pragma once
// Audio clips from story files by one of two roads: a local file streamed
// while the clip plays (streaming kind only), or the provider's bytes (a clip
// the provider has only a web address for is downloaded that way, so it is
// checked, retried and cached as other assets are). Clips are named by their
// content key; the decoder's format comes from the first four bytes.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/resource.h"
#include "platform/audio/audio_clip.h"

namespace kestrova::player {

class AudioResource : public TypedResource<std::shared_ptr<platform::AudioClip>> {
 public:
  using ClipPtr = std::shared_ptr<platform::AudioClip>;
  using OnClip = std::function<void(ClipPtr clip)>;

  // The file a streamed clip reads from; open from the streaming road until Unload.
  std::shared_ptr<platform::FileAudioStream> stream;

  void LoadClip(const std::string& path, bool streaming, OnClip onLoaded);
  static bool IsUrl(const std::string& text);
  static platform::AudioFormat DetectFormat(std::span<const std::uint8_t> bytes);
  static bool HasSignature(std::span<const std::uint8_t> bytes, const std::string& signature);

  void Load(const std::vector<std::string>& keyParts, std::function<void()> onDone) override;
  void Unload() override;

 protected:
  void LoadAs(const std::vector<std::string>& keyParts, bool streaming, std::function<void()> onDone);
};

class StreamingAudioResource : public AudioResource {
 public:
  void Load(const std::vector<std::string>& keyParts, std::function<void()> onDone) override;
};

}  // namespace kestrova::player
