// Decodes arbitrary bytes as audio in every format, whole and streamed, and
// reads the samples. Every outcome is a clip with a sane shape or a refusal;
// no crash, and no clip outlives the call.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform;
  const int live = AudioClip::LiveCount();
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
  for (AudioFormat format : {AudioFormat::Wav, AudioFormat::Aiff, AudioFormat::Ogg, AudioFormat::Mp3}) {
    for (bool streaming : {false, true}) {
      AudioClip::Created created =
          AudioClip::CreateClip(std::make_shared<MemoryAudioStream>(bytes), format, "fuzz", streaming);
      if (!created.clip) {
        if (created.error == AudioClip::Error::None) std::abort();
        continue;
      }
      AudioClip& clip = *created.clip;
      if (clip.channels() <= 0 || clip.frequency() <= 0 || clip.samples() < 0) std::abort();
      // A bounded read from the start and one near the end.
      std::vector<float> block(static_cast<std::size_t>(clip.channels()) * 4096);
      std::int64_t frame = 0;
      for (int i = 0; i < 16 && frame < clip.samples(); ++i) {
        const std::int64_t got = clip.GetData(block.data(), 4096, frame);
        if (got <= 0) break;
        if (got > 4096) std::abort();
        frame += got;
      }
      if (clip.samples() > 0) clip.GetData(block.data(), 4096, clip.samples() - 1);
      clip.Destroy();
    }
  }
  if (AudioClip::LiveCount() != live) std::abort();
  return 0;
}
