#pragma once
// EngineVideoBackend: the video backend over the engine's own player
// (platform::VideoPlayer). Plays MP4 files and MP4 URLs; bytes go through the
// facade's cached file, and a file not named ".mp4" is first copied to a cached
// file that is.

#include <functional>
#include <memory>
#include <string>

#include "media/native_video_player.h"
#include "platform/video/video_player.h"

namespace kestrova::player {

// Waits on the host object until its player is prepared, then runs onComplete once.
class WaitForPrepare : public platform::Behaviour {
 public:
  WaitForPrepare() = default;
  WaitForPrepare(const WaitForPrepare&) = delete;

  std::function<void()> onComplete;
  platform::VideoPlayer* _videoPlayer = nullptr;

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnError(const std::string& message);
  int _errorListener = 0;
};

class EngineVideoBackend : public NativeVideoPlayer::VideoBackend {
 public:
  EngineVideoBackend() = default;
  ~EngineVideoBackend() override;

  std::shared_ptr<platform::Texture2D> GetTexture() override { return _texture; }
  bool LoadLocal(const std::string& path, bool loop) override;
  bool LoadUrl(const std::string& url, bool loop) override;
  bool LoadData(std::span<const uint8_t>, bool) override { return false; }
  bool IsReady() override { return _ready; }
  void SetVolume(float volume) override;
  void Play() override;
  void Pause() override;
  void Stop() override;
  void Update() override {}
  void Release() override;
  std::string_view typeName() const override { return "EngineVideoBackend"; }

  bool Load(const std::string& url, bool loop);
  platform::VideoPlayer* videoPlayer() const { return _videoPlayer; }
  platform::SceneObject* host() const { return _host.get(); }

 private:
  bool _ready = true;
  platform::Ref<platform::SceneObject> _host;
  platform::VideoPlayer* _videoPlayer = nullptr;
  std::shared_ptr<platform::Texture2D> _texture;
};

}  // namespace kestrova::player
