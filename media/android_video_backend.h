#pragma once
// AndroidVideoBackend: the video backend over the native Android video plugin.
// The plugin decodes into a GL texture of its own; the blit library copies it,
// on the render thread, into an RGBA texture that this backend wraps. Frames
// stay on the GPU. Render-thread events carry the backend's registry number,
// so an event that runs after its backend was unregistered does nothing.
// No URLs and no volume.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "media/native_video_player.h"
#include "platform/native/android_bridge.h"
#include "platform/gfx/render_thread.h"

namespace kestrova::player {

class AndroidVideoBackend : public NativeVideoPlayer::VideoBackend {
 public:
  static constexpr const char* s_pluginClassName = "com.tarvane.nativevideoplayer.NativeVideoPlayer";

  AndroidVideoBackend();
  ~AndroidVideoBackend() override;

  std::shared_ptr<platform::Texture2D> GetTexture() override { return _texture; }
  bool LoadLocal(const std::string& path, bool loop) override;
  bool LoadUrl(const std::string&, bool) override { return false; }
  bool LoadData(std::span<const uint8_t> data, bool loop) override;
  bool IsReady() override { return _texture != nullptr; }
  void SetVolume(float) override {}
  // A failed plugin call is not absorbed: the Checked forms hand it to their
  // caller; the interface forms log it as an unhandled failure.
  void Play() override;
  void Pause() override;
  void Stop() override;
  platform::Status PlayChecked();
  platform::Status PauseChecked();
  platform::Status StopChecked();
  void Update() override;
  void Release() override;
  std::string_view typeName() const override { return "AndroidVideoBackend"; }

  static bool IsAvailable();
  int id() const;

  // The render-thread events; the number is the backend's registry number.
  static void OnCreateBlitEvent(int eventId);
  static void OnUpdateEvent(int eventId);
  static void OnReleaseEvent(int eventId);

  // Tests: forget the availability answer, the registry and its numbering.
  static void ResetForTests();
  static size_t registeredCount();

  // What the render thread shares with the main thread; kept alive by the
  // registry while an event still uses it after the backend object has gone.
  struct Core;

 private:
  enum class Source { Path, Data };
  bool LoadWith(Source source, const std::string& path, std::span<const uint8_t> data, bool loop);
  static std::optional<platform::android::AndroidJavaObject> CreatePluginObject();
  static void Register(const std::shared_ptr<Core>& core);
  static void Unregister(Core& core);
  static std::shared_ptr<Core> Find(int id);

  std::shared_ptr<Core> _core;
  std::shared_ptr<platform::Texture2D> _texture;
  bool _ready = true;
  platform::RenderEventFunc _updateCallbackPointer = nullptr;
};

}  // namespace kestrova::player
