/*
 * Turns a content path into an audio clip and stores it as the resource's value. Load and its
 * streaming override differ only in the flag they pass to LoadAs, which calls LoadClip and then
 * signals the caller. LoadClip either opens a local file and keeps it in stream, or asks the
 * provider for bytes and wraps them in a memory stream; failures on both roads reach the callback
 * as a null clip. Unload releases the clip and the file.
 */
#include "content/audio_resource.h"

#include <optional>

#include "content/resource_provider.h"
#include "platform/core/log.h"

namespace kestrova::player {

using platform::AudioClip;
using platform::AudioFormat;

bool AudioResource::IsUrl(const std::string& text) {
  return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
}

bool AudioResource::HasSignature(std::span<const std::uint8_t> bytes, const std::string& signature) {
  if (bytes.size() < signature.size()) return false;
  for (std::size_t i = 0; i < signature.size(); ++i) {
    if (bytes[i] != static_cast<std::uint8_t>(signature[i])) return false;
  }
  return true;
}

// Anything unmatched, even an empty span, counts as MP3, so bad data is not turned away here.
platform::AudioFormat AudioResource::DetectFormat(std::span<const std::uint8_t> bytes) {
  if (HasSignature(bytes, "OggS")) return AudioFormat::Ogg;
  if (HasSignature(bytes, "RIFF")) return AudioFormat::Wav;
  if (HasSignature(bytes, "FORM")) return AudioFormat::Aiff;
  return AudioFormat::Mp3;
}

void AudioResource::LoadClip(const std::string& path, bool streaming, OnClip onLoaded) {
  std::optional<std::string> location;
  // A clip not on disk yet (the provider names its web address) comes by the
  // bytes road like any other asset: downloaded, checked, retried and cached.
  if (ResourceProvider::TryGetPath(path, location) && location && !location->empty() && !IsUrl(*location)) {
    // A local file that is not to be streamed falls through to the bytes road below.
    if (streaming) {
      auto opened = platform::FileAudioStream::Open(*location);
      if (!opened) {
        onLoaded(nullptr);
        return;
      }
      stream = opened.value();
      std::uint8_t head[4] = {};
      // The probe eats four bytes, so the file is rewound before the clip reads it; a file shorter
      // than that gives null.
      const bool whole = stream->Read(head, 4) == 4 && stream->Seek(0, SEEK_SET) == 0;
      if (!whole) {
        stream->Close();
        stream.reset();
        onLoaded(nullptr);
        return;
      }
      auto created = AudioClip::CreateClip(stream, DetectFormat(head), path, true, false, true);
      if (!created.clip) {
        platform::Log::Error(created.message);
        // Nothing will read the file: close it now rather than at Unload.
        stream->Close();
        stream.reset();
        onLoaded(nullptr);
        return;
      }
      created.clip->name = path;
      onLoaded(std::move(created.clip));
      return;
    }
  }
  ResourceProvider::LoadData(path, ResourceProvider::OnBytes([path, streaming, onLoaded = std::move(onLoaded)](
                                                                 BytesPtr data) {
    if (!data) {
      onLoaded(nullptr);
      return;
    }
    const AudioFormat format = DetectFormat(*data);
    auto created = AudioClip::CreateClip(std::make_shared<platform::MemoryAudioStream>(data), format, path, streaming);
    if (created.clip) {
      created.clip->name = path;
    } else {
      platform::Log::Error(created.message);
    }
    onLoaded(std::move(created.clip));
  }));
}

void AudioResource::LoadAs(const std::vector<std::string>& keyParts, bool streaming, std::function<void()> onDone) {
  const std::string path = keyParts.empty() ? std::string() : keyParts.front();
  LoadClip(path, streaming, [this, onDone = std::move(onDone)](ClipPtr clip) {
    // Set before onDone so the caller finds the clip there; after a failed load it is null and
    // onDone still runs.
    value = std::move(clip);
    if (onDone) onDone();
  });
}

void AudioResource::Load(const std::vector<std::string>& keyParts, std::function<void()> onDone) {
  LoadAs(keyParts, false, std::move(onDone));
}

void StreamingAudioResource::Load(const std::vector<std::string>& keyParts, std::function<void()> onDone) {
  LoadAs(keyParts, true, std::move(onDone));
}

void AudioResource::Unload() {
  // The clip goes first because a streamed one reads from the file closed below. The null checks
  // let a second call pass.
  if (value) value->Destroy();
  value.reset();
  if (stream) stream->Close();
  stream.reset();
}

}  // namespace kestrova::player
