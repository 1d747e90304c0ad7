#pragma once
// VlcVideoBackend: plays a local video file through libvlc, opened at run time.
// libvlc decodes on its own threads into one frame buffer (packed 24-bit RGB)
// through its video callbacks; Update copies the newest frame into an RGB24
// texture under the frame lock and uploads it after releasing the lock. At load
// the backend plays up to the first frame, shows it, and holds there until Play.
// IsAvailable answers false, so the facade never picks it on its own.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/native_video_player.h"

namespace kestrova::player {

struct VlcApi;

class VlcVideoBackend : public NativeVideoPlayer::VideoBackend {
 public:
  VlcVideoBackend();
  ~VlcVideoBackend() override;

  std::shared_ptr<platform::Texture2D> GetTexture() override { return _texture; }
  bool LoadLocal(const std::string& path, bool loop) override;
  bool LoadUrl(const std::string&, bool) override { return false; }
  bool LoadData(std::span<const uint8_t>, bool) override { return false; }
  bool IsReady() override { return _texture != nullptr; }
  void SetVolume(float volume) override;
  void Play() override;
  void Pause() override;
  void Stop() override;
  void Update() override;
  void Release() override;
  std::string_view typeName() const override { return "VlcVideoBackend"; }

  static bool IsAvailable();
  static int availability() { return s_availability; }

  // Tests: the file names tried for the library (default: libvlc's), and the
  // options the last load handed to libvlc_new.
  static void SetLibraryNames(std::vector<std::string> names);
  static const std::vector<std::string>& lastOptions();

  // The frame shared with libvlc's threads; libvlc's opaque pointer.
  struct Frame;

 private:
  std::shared_ptr<platform::Texture2D> _texture;
  void* _instance = nullptr;
  void* _mediaPlayer = nullptr;
  std::unique_ptr<Frame> _frame;  // made by a successful load
  float _audioVolume = 1.0f;
  std::shared_ptr<const VlcApi> _api;

  static int s_availability;
};

}  // namespace kestrova::player
