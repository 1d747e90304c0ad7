#pragma once
// NativeVideoPlayer: plays one video (a local file, an http(s) URL or bytes in
// memory) into a texture its caller draws. The backend kind is chosen once per
// run (the Android plugin, libvlc, else the engine's own player); every load
// gets a fresh backend of that kind. A loaded player owns a scene object
// "VideoPlayer" whose component calls Update every frame. All players share one
// volume that follows the user's main volume.
//
// Calling order: Load (with a completion callback); when it returns true, Play;
// the callback fires once, when the first frame texture is there (or at Release
// when that comes first, with no texture); Play/Pause follow visibility; Release.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nodes/video_player.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/texture.h"

namespace kestrova::player {

class NativeVideoPlayer : public IVideoPlayer {
 public:
  // One video playback implementation; operations in slot order.
  class VideoBackend {
   public:
    virtual ~VideoBackend() = default;
    virtual std::shared_ptr<platform::Texture2D> GetTexture() = 0;
    virtual bool LoadLocal(const std::string& path, bool loop) = 0;
    virtual bool LoadUrl(const std::string& url, bool loop) = 0;  // false: URLs unsupported
    virtual bool LoadData(std::span<const uint8_t> data, bool loop) = 0;  // false: memory unsupported
    virtual bool IsReady() = 0;
    virtual void SetVolume(float volume) = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual void Update() = 0;
    virtual void Release() = 0;
    // The type's name, for log lines.
    virtual std::string_view typeName() const = 0;
  };

  using BackendFactory = std::function<std::unique_ptr<VideoBackend>()>;

  NativeVideoPlayer() = default;
  ~NativeVideoPlayer() override;  // releases: the per-frame component must not outlive the player
  NativeVideoPlayer(const NativeVideoPlayer&) = delete;
  NativeVideoPlayer& operator=(const NativeVideoPlayer&) = delete;

  bool Load(const std::string& path, bool loop, Action onComplete) override;
  bool Load(std::span<const uint8_t> data, bool loop, Action onComplete) override;
  void Play() override;
  void Pause() override;
  void Release() override;
  void Update();

  std::shared_ptr<platform::Texture2D> GetTexture() const override { return _texture; }
  int GetWidth() const override { return _texture ? _texture->width() : 0; }
  int GetHeight() const override { return _texture ? _texture->height() : 0; }
  bool IsLoaded() const { return _backend != nullptr; }
  float GetVolume() const { return _volume; }
  void SetVolume(float volume);

  static void SetGlobalVolume(float volume);
  static float GetGlobalVolume() { return s_globalVolume; }
  static bool SelectBackend();
  // MD5 of the bytes as 32 lower-case hex digits.
  static std::string HashHex(std::span<const uint8_t> data);

  // Tests: choose the backend kind instead of the selection (marks it selected),
  // and forget the selection, the players and the shared volume.
  static void OverrideBackend(BackendFactory factory);
  static void ResetForTests();
  static const std::vector<NativeVideoPlayer*>& players() { return s_players; }
  VideoBackend* backend() const { return _backend.get(); }
  platform::SceneObject* host() const { return _host.get(); }

 private:
  void FinishLoad(Action onComplete);
  void ApplyVolume();
  bool LoadPath(const std::string& path, bool loop, Action onComplete);

  std::unique_ptr<VideoBackend> _backend;
  platform::Ref<platform::SceneObject> _host;
  std::shared_ptr<platform::Texture2D> _texture;
  bool _playRequested = false;
  bool _ready = true;
  Action _onComplete;
  float _volume = 1.0f;

  static BackendFactory s_factory;
  static bool s_selected;
  static bool s_available;
  static std::vector<NativeVideoPlayer*> s_players;
  static float s_globalVolume;
};

// Drives its player once per frame.
class VideoPlayerUpdater : public platform::Behaviour {
 public:
  explicit VideoPlayerUpdater(NativeVideoPlayer* player) : _player(player) {}
  VideoPlayerUpdater(const VideoPlayerUpdater&) = delete;
  NativeVideoPlayer* _player;

 protected:
  void Update() override {
    if (_player) _player->Update();
  }
};

}  // namespace kestrova::player
