/*
 * Plays a video through a platform player placed on a hidden scene object made by Load. LoadUrl
 * and LoadLocal both end in Load, which starts the preparation and returns at once. WaitForPrepare
 * on the same object polls the player and calls back, and only then does the backend hold a
 * texture and report ready again. The callback holds a raw pointer to the backend, so it is
 * cleared before the backend lets the object go.
 */
#include "media/engine_video_backend.h"

#include "platform/core/application.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace kestrova::player {

using platform::Log;

void WaitForPrepare::Start() {
  _videoPlayer = sceneObject()->GetComponent<platform::VideoPlayer>();
  if (_videoPlayer) {
    _errorListener = _videoPlayer->errorReceived.AddListener([this](const std::string& m) { OnError(m); });
  }
}

void WaitForPrepare::Update() {
  if (!_videoPlayer || !_videoPlayer->isPrepared()) return;
  if (onComplete) {
    // Moved out and cleared before the call, so the callback is already spent while it runs and
    // cannot be started again from here.
    auto done = std::move(onComplete);
    onComplete = nullptr;
    done();
  }
  SetEnabled(false);
}

void WaitForPrepare::OnError(const std::string& message) {
  Log::Error("WaitForPrepare " + message);
  if (_videoPlayer) _videoPlayer->errorReceived.RemoveListener(_errorListener);
  // Zero means no listener is registered, so OnDestroy will not remove it a second time.
  _errorListener = 0;
  if (onComplete) onComplete();
}

void WaitForPrepare::OnDestroy() {
  if (_videoPlayer && _errorListener) _videoPlayer->errorReceived.RemoveListener(_errorListener);
}

EngineVideoBackend::~EngineVideoBackend() {
  // The hidden object's callback points at this backend.
  if (platform::SceneObject* host = _host.get()) {
    if (auto* wait = host->GetComponent<WaitForPrepare>()) wait->onComplete = nullptr;
    host->Destroy();
  }
}

// True means only that preparation has started; IsReady stays false until the callback runs.
bool EngineVideoBackend::Load(const std::string& url, bool loop) {
  _ready = false;
  platform::SceneObject* host = platform::SceneObject::Create("VideoPlayer");
  host->hideInHierarchy = true;
  _host = host;
  _videoPlayer = host->AddComponent<platform::VideoPlayer>();
  auto* wait = host->AddComponent<WaitForPrepare>();
  wait->onComplete = [this] {
    _texture = _videoPlayer ? _videoPlayer->texture() : nullptr;
    _ready = true;
  };
  _videoPlayer->playOnAwake = false;
  _videoPlayer->audioOutputMode = platform::VideoAudioOutputMode::Direct;
  _videoPlayer->url = url;
  _videoPlayer->isLooping = loop;
  // Comes last, once the callback, the address and the playback options are in place.
  _videoPlayer->Prepare();
  return true;
}

bool EngineVideoBackend::LoadUrl(const std::string& url, bool loop) {
  if (platform::Extension(url) != ".mp4") return false;
  return Load(url, loop);
}

bool EngineVideoBackend::LoadLocal(const std::string& path, bool loop) {
  if (platform::Extension(path) == ".mp4") return Load(path, loop);
  if (!platform::Files::FileExists(path)) return false;
  auto content = platform::Files::ReadAllBytes(path);
  if (!content) {
    Log::Error("EngineVideoBackend: unable to copy the video: " + content.error());
    return false;
  }
  if (content->empty()) return false;
  // The copy is named after its content, so equal bytes share one file whatever the source was
  // called.
  const std::string hash = NativeVideoPlayer::HashHex(content.value());
  const std::string copy = platform::Join(platform::Application::temporaryCachePath(), hash + ".mp4");
  bool cached = false;
  if (platform::Files::FileExists(copy)) {
    auto existing = platform::Files::ReadAllBytes(copy);
    // The existing copy is hashed again, so a damaged or cut-off file is rewritten and not played.
    cached = existing.ok() && NativeVideoPlayer::HashHex(existing.value()) == hash;
  }
  if (!cached) {
    auto written = platform::Files::WriteAtomic(copy, content.value());
    if (!written) {
      Log::Error("EngineVideoBackend: unable to copy the video: " + written.error());
      return false;
    }
  }
  return Load(copy, loop);
}

// Without a player the value is dropped, not kept for a later Load.
void EngineVideoBackend::SetVolume(float volume) {
  if (_videoPlayer) _videoPlayer->SetDirectAudioVolume(0, volume);
}

void EngineVideoBackend::Play() {
  if (_videoPlayer) _videoPlayer->Play();
}

void EngineVideoBackend::Pause() {
  if (_videoPlayer) _videoPlayer->Pause();
}

// Pauses and rewinds instead of stopping the player, which Release does, so the next Play starts
// from the beginning without another Load.
void EngineVideoBackend::Stop() {
  if (!_videoPlayer) return;
  _videoPlayer->Pause();
  _videoPlayer->SetTime(0.0);
}

void EngineVideoBackend::Release() {
  if (_videoPlayer) {
    _videoPlayer->Stop();
    // From here on Play, Pause, Stop and SetVolume do nothing until the next Load.
    _videoPlayer = nullptr;
  }
  if (platform::SceneObject* host = _host.get()) {
    if (auto* wait = host->GetComponent<WaitForPrepare>()) wait->onComplete = nullptr;
    host->SetActive(false);
    host->Destroy();
  }
  _host.reset();
  _texture = nullptr;
}

}  // namespace kestrova::player
