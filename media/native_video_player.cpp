/*
 * Plays one video per player by handing each load to a backend made by a shared factory. Bytes
 * that the backend refuses are written to a cache file and loaded again by path. An accepted load
 * puts the player in a shared list and starts a per-frame Update, which polls the backend until a
 * texture is there, then starts any playback already asked for and fires the callback. Release
 * undoes this, and runs at the start of each load and at destruction.
 */
#include "media/native_video_player.h"

#include <algorithm>

#include "content/digest.h"
#include "media/android_video_backend.h"
#include "media/engine_video_backend.h"
#include "media/vlc_video_backend.h"
#include "platform/core/application.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace kestrova::player {

using platform::Log;

NativeVideoPlayer::BackendFactory NativeVideoPlayer::s_factory;
bool NativeVideoPlayer::s_selected = false;
bool NativeVideoPlayer::s_available = false;
std::vector<NativeVideoPlayer*> NativeVideoPlayer::s_players;
float NativeVideoPlayer::s_globalVolume = 1.0f;

NativeVideoPlayer::~NativeVideoPlayer() { Release(); }

bool NativeVideoPlayer::SelectBackend() {
  // The choice is made once; later calls, and calls after OverrideBackend, return the stored
  // answer.
  if (s_selected) return s_available;
  s_selected = true;
  if (AndroidVideoBackend::IsAvailable()) {
    Log::Info("NativeVideoPlayer: using Android implementation");
    s_factory = [] { return std::make_unique<AndroidVideoBackend>(); };
  } else if (VlcVideoBackend::IsAvailable()) {
    Log::Info("NativeVideoPlayer: using VLC implementation");
    s_factory = [] { return std::make_unique<VlcVideoBackend>(); };
  }
  if (!s_factory) {
    Log::Info("NativeVideoPlayer: using engine implementation");
    s_factory = [] { return std::make_unique<EngineVideoBackend>(); };
  }
  s_available = static_cast<bool>(s_factory);
  return s_available;
}

std::string NativeVideoPlayer::HashHex(std::span<const uint8_t> data) { return digest::Md5Hex(data); }

bool NativeVideoPlayer::Load(const std::string& path, bool loop, Action onComplete) {
  Release();
  if (path.empty()) return false;
  return LoadPath(path, loop, std::move(onComplete));
}

bool NativeVideoPlayer::LoadPath(const std::string& path, bool loop, Action onComplete) {
  SelectBackend();
  const bool url = path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0;
  if (url) {
    _backend = s_factory();
    if (!_backend->LoadUrl(path, loop)) {
      Log::Info("NativeVideoPlayer: LoadUrl is not implemented by " + std::string(_backend->typeName()) +
                ", using fallback");
      _backend.reset();  // refused: nothing to release
      if (onComplete) onComplete();
      return false;
    }
  } else {
    if (!platform::Files::FileExists(path)) {
      if (onComplete) onComplete();
      return false;
    }
    _backend = s_factory();
    if (!_backend->LoadLocal(path, loop)) {
      _backend.reset();
      if (onComplete) onComplete();
      return false;
    }
  }
  FinishLoad(std::move(onComplete));
  return true;
}

bool NativeVideoPlayer::Load(std::span<const uint8_t> data, bool loop, Action onComplete) {
  Release();
  if (data.empty()) {
    if (onComplete) onComplete();
    return false;
  }
  SelectBackend();
  _backend = s_factory();
  if (_backend->LoadData(data, loop)) {
    FinishLoad(std::move(onComplete));
    return true;
  }
  Log::Info("NativeVideoPlayer: LoadData is not implemented by " + std::string(_backend->typeName()) +
            ", using fallback");
  // The content hash serves as both name and check. The same bytes lead to the same 36-character
  // name (32 digits plus ".mp4"), and a file found there is reused only if its own hash matches;
  // otherwise it is written again.
  const std::string hash = HashHex(data);
  const std::string file = platform::Join(platform::Application::temporaryCachePath(), hash + ".mp4");
  bool cached = false;
  if (platform::Files::FileExists(file)) {
    auto existing = platform::Files::ReadAllBytes(file);
    cached = existing.ok() && HashHex(existing.value()) == hash;
  }
  if (!cached) {
    // Written whole or not at all, so a half-written copy never passes for the video.
    auto written = platform::Files::WriteAtomic(file, data);
    if (!written) {
      Log::Error("NativeVideoPlayer: unable to cache the video: " + written.error());
      _ready = true;
      if (onComplete) onComplete();
      return false;
    }
  }
  // onComplete is still a local here, not yet stored in _onComplete, so this Release cannot fire
  // it and LoadPath can take it over.
  Release();  // the backend that refused the bytes
  LoadPath(file, loop, std::move(onComplete));
  return IsLoaded();
}

// Runs only after a backend has accepted a load. The volume goes first because the backend is new,
// and clearing _ready makes Update start polling. The callback is stored only here, which is why
// the refusing branches call it directly.
void NativeVideoPlayer::FinishLoad(Action onComplete) {
  ApplyVolume();
  _ready = false;
  s_players.push_back(this);
  _onComplete = std::move(onComplete);
  platform::SceneObject* host = platform::SceneObject::Create("VideoPlayer");
  host->AddComponent<VideoPlayerUpdater>(this);
  _host = host;
}

void NativeVideoPlayer::Update() {
  if (!_backend) return;
  _backend->Update();
  if (_ready || !_backend->IsReady()) return;
  _texture = _backend->GetTexture();
  // A backend may report ready and still give no texture. The callback then fires anyway, while
  // _ready stays false and later frames ask for the texture again.
  if (_texture) {
    _ready = true;
    if (_playRequested) _backend->Play();
  }
  if (_onComplete) {
    // Moved out before the call, so a callback that calls Release does not find itself still
    // stored and run twice.
    Action done = std::move(_onComplete);
    _onComplete = nullptr;
    done();
  }
}

// Before the first texture this only records the request, which Update carries out; a Pause in
// that time withdraws it.
void NativeVideoPlayer::Play() {
  if (_playRequested || !_backend) return;
  _playRequested = true;
  if (_ready) _backend->Play();
}

void NativeVideoPlayer::Pause() {
  if (!_playRequested || !_backend) return;
  _playRequested = false;
  if (_ready) _backend->Pause();
}

void NativeVideoPlayer::Release() {
  if (!_backend) return;
  s_players.erase(std::remove(s_players.begin(), s_players.end(), this), s_players.end());
  if (_playRequested) _backend->Stop();
  _backend->Release();
  _backend.reset();
  _playRequested = false;
  _ready = true;
  if (platform::SceneObject* host = _host.get()) {
    // Cuts the back pointer before the host goes, so an Update that still reaches the component
    // does nothing instead of using a player that may be gone.
    if (auto* updater = host->GetComponent<VideoPlayerUpdater>()) updater->_player = nullptr;
    host->SetActive(false);
    host->Destroy();
  }
  _host.reset();
  if (_onComplete) {
    Action done = std::move(_onComplete);
    _onComplete = nullptr;
    done();
  }
}

void NativeVideoPlayer::ApplyVolume() {
  // A player volume of 0.5 under a global volume of 0.5 sends 0.25. Neither factor is clamped
  // here.
  if (_backend) _backend->SetVolume(_volume * s_globalVolume);
}

void NativeVideoPlayer::SetVolume(float volume) {
  _volume = volume;
  ApplyVolume();
}

void NativeVideoPlayer::SetGlobalVolume(float volume) {
  s_globalVolume = volume;
  // Only loaded players are in the list; the others pick up the new value in FinishLoad.
  for (NativeVideoPlayer* player : s_players) player->ApplyVolume();
}

// Loads call the factory without checking it, so it must not be empty by then.
void NativeVideoPlayer::OverrideBackend(BackendFactory factory) {
  s_factory = std::move(factory);
  s_selected = true;
  s_available = static_cast<bool>(s_factory);
}

void NativeVideoPlayer::ResetForTests() {
  s_factory = nullptr;
  s_selected = false;
  s_available = false;
  s_players.clear();
  s_globalVolume = 1.0f;
}

}  // namespace kestrova::player
