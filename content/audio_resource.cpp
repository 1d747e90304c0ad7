#include "content/audio_resource.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "content/resource_provider.h"
#include "platform/audio/audio_clip_request.h"
#include "platform/core/log.h"

namespace kestrova::player {
namespace {

using platform::AudioClip;
using platform::AudioFormat;

platform::AudioFormat FormatOfAddress(const std::string& address) {
  std::string path = address;
  path = path.substr(0, path.find_first_of("?#"));
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".wav") return AudioFormat::Wav;
  if (ext == ".aiff") return AudioFormat::Aiff;
  if (ext == ".mp3") return AudioFormat::Mp3;
  return AudioFormat::Ogg;
}

}  // namespace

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

platform::AudioFormat AudioResource::DetectFormat(std::span<const std::uint8_t> bytes) {
  if (HasSignature(bytes, "OggS")) return AudioFormat::Ogg;
  if (HasSignature(bytes, "RIFF")) return AudioFormat::Wav;
  if (HasSignature(bytes, "FORM")) return AudioFormat::Aiff;
  return AudioFormat::Mp3;
}

void AudioResource::LoadFromUrl(const std::string& address, OnClip onLoaded) {
  auto request = platform::AudioClipRequest::Get(address, FormatOfAddress(address));
  request->SetOnDone([address, onLoaded = std::move(onLoaded)](platform::AudioClipRequest& done) {
    ClipPtr clip;
    // Only a finished success holds a whole file.
    if (done.result() == platform::HttpResult::Success) {
      clip = done.clip();
      if (clip) clip->name = address;
    } else {
      platform::Log::Error(done.error());
    }
    onLoaded(std::move(clip));
  });
  request->Send();
}

void AudioResource::LoadClip(const std::string& path, bool streaming, OnClip onLoaded) {
  std::optional<std::string> location;
  if (ResourceProvider::TryGetPath(path, location) && location && !location->empty()) {
    if (IsUrl(*location)) {
      LoadFromUrl(*location, std::move(onLoaded));
      return;
    }
    if (streaming) {
      auto opened = platform::FileAudioStream::Open(*location);
      if (!opened) {
        onLoaded(nullptr);
        return;
      }
      stream = opened.value();
      std::uint8_t head[4] = {};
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
  if (value) value->Destroy();
  value.reset();
  if (stream) stream->Close();
  stream.reset();
}

}  // namespace kestrova::player
