/*
 * Binds libvlc's functions at run time and uses them to turn a local video file into a texture.
 * LoadLocal creates the instance, the player and the shared frame, then starts playback. From
 * there libvlc negotiates a size through OnFormat and fills the buffer between OnLock and
 * OnUnlock, while Update copies it out on the caller's side. The frame's mutex covers its size and
 * buffer, and its flag tells Update that there is something to fetch. Release ends the player
 * before freeing the frame its callbacks write to.
 */
#include "media/vlc_video_backend.h"

#include <cstring>

#include "platform/core/dynamic_library.h"
#include "platform/core/log.h"

namespace kestrova::player {

using platform::Log;

// libvlc's public C interface, as far as this backend calls it.
using VlcLock = void* (*)(void* opaque, void** planes);
using VlcUnlock = void (*)(void* opaque, void* picture, void* const* planes);
using VlcDisplay = void (*)(void* opaque, void* picture);
using VlcFormat = unsigned (*)(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                               unsigned* lines);
using VlcCleanup = void (*)(void* opaque);

// The resolved entry points. LoadApi hands out a table only when every pointer is filled, so code
// holding one calls them without null checks.
struct VlcApi {
  // Kept beside the pointers because they point into this library; each backend's _api shares the
  // table and so keeps the library referenced.
  std::shared_ptr<platform::DynamicLibrary> library;
  void* (*libvlc_new)(int, const char* const*) = nullptr;
  void (*libvlc_release)(void*) = nullptr;
  void* (*libvlc_media_new_path)(void*, const char*) = nullptr;
  void (*libvlc_media_release)(void*) = nullptr;
  void* (*libvlc_media_player_new_from_media)(void*) = nullptr;
  void (*libvlc_media_player_release)(void*) = nullptr;
  void (*libvlc_video_set_callbacks)(void*, VlcLock, VlcUnlock, VlcDisplay, void*) = nullptr;
  void (*libvlc_video_set_format_callbacks)(void*, VlcFormat, VlcCleanup) = nullptr;
  int (*libvlc_audio_set_volume)(void*, int) = nullptr;
  int (*libvlc_media_player_play)(void*) = nullptr;
  void (*libvlc_media_player_pause)(void*) = nullptr;
  void (*libvlc_media_player_stop)(void*) = nullptr;
};

struct VlcVideoBackend::Frame {
  std::mutex lock;
  int width = 0;
  int height = 0;
  // Atomic so that Update can look for a new frame without taking the lock on frames where nothing
  // has arrived.
  std::atomic<bool> newFrame{false};
  std::vector<uint8_t> buffer;  // width x height x 3, rows of width x 3
};

namespace {

// Bounds the buffer that a video's claimed size can ask for: 16384 x 16384 x 3 is 805,306,368
// bytes.
constexpr int kMaxDimension = 16384;

std::vector<std::string>& LibraryNames() {
  static std::vector<std::string> names{"libvlc.so.5", "libvlc.so"};
  return names;
}

std::vector<std::string>& LastOptions() {
  static std::vector<std::string> options;
  return options;
}

// Stores the address in a slot of the right function type. A missing symbol leaves the slot null
// and returns false.
template <typename F>
bool Resolve(const platform::DynamicLibrary& library, const char* name, F& slot, platform::LibraryError* error) {
  slot = reinterpret_cast<F>(library.Find(name, error));
  return slot != nullptr;
}

// Opens the library and finds every function, or says which step failed.
std::shared_ptr<const VlcApi> LoadApi(platform::LibraryError* error) {
  auto api = std::make_shared<VlcApi>();
  api->library = platform::DynamicLibrary::Open(LibraryNames(), error);
  if (!api->library) return nullptr;
  const platform::DynamicLibrary& l = *api->library;
  // The chain stops at the first missing function, so error still describes that one when
  // LoadLocal logs it.
  bool ok = Resolve(l, "libvlc_new", api->libvlc_new, error) &&
            Resolve(l, "libvlc_release", api->libvlc_release, error) &&
            Resolve(l, "libvlc_media_new_path", api->libvlc_media_new_path, error) &&
            Resolve(l, "libvlc_media_release", api->libvlc_media_release, error) &&
            Resolve(l, "libvlc_media_player_new_from_media", api->libvlc_media_player_new_from_media, error) &&
            Resolve(l, "libvlc_media_player_release", api->libvlc_media_player_release, error) &&
            Resolve(l, "libvlc_video_set_callbacks", api->libvlc_video_set_callbacks, error) &&
            Resolve(l, "libvlc_video_set_format_callbacks", api->libvlc_video_set_format_callbacks, error) &&
            Resolve(l, "libvlc_audio_set_volume", api->libvlc_audio_set_volume, error) &&
            Resolve(l, "libvlc_media_player_play", api->libvlc_media_player_play, error) &&
            Resolve(l, "libvlc_media_player_pause", api->libvlc_media_player_pause, error) &&
            Resolve(l, "libvlc_media_player_stop", api->libvlc_media_player_stop, error);
  if (!ok) return nullptr;
  return api;
}

// The callbacks reach their backend's frame through libvlc's opaque pointer.
void* OnLock(void* opaque, void** planes) {
  auto* frame = static_cast<VlcVideoBackend::Frame*>(opaque);
  frame->lock.lock();  // held until OnUnlock, on the same thread
  // One packed plane, so only planes[0] is set. The null picture returned below comes back to
  // OnUnlock and OnDisplay, which both ignore it.
  planes[0] = frame->buffer.empty() ? nullptr : frame->buffer.data();
  return nullptr;
}

void OnUnlock(void* opaque, void*, void* const*) {
  auto* frame = static_cast<VlcVideoBackend::Frame*>(opaque);
  // Set before unlocking, and cleared by Update under the same lock, so Update sees a frame's
  // pixels and its flag change together.
  frame->newFrame = true;
  frame->lock.unlock();
}

void OnDisplay(void*, void*) {}

// Tells libvlc the layout to write and sizes the buffer to match. For 1920 x 1080 the pitch is
// 5760 bytes, the line count 1080 and the buffer 6,220,800 bytes. The size changes under the lock
// because Update may be reading the old buffer.
unsigned OnFormat(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                  unsigned* lines) {
  auto* frame = static_cast<VlcVideoBackend::Frame*>(*opaque);
  const bool usable = *width >= 1 && *height >= 1 && *width <= kMaxDimension && *height <= kMaxDimension;
  {
    std::lock_guard lock(frame->lock);
    frame->width = usable ? int(*width) : 0;
    frame->height = usable ? int(*height) : 0;
    // A new negotiation replaces the buffer rather than leaking the old one.
    frame->buffer.assign(usable ? size_t(*width) * size_t(*height) * 3 : 0, 0);
  }
  if (!usable) return 0;  // no buffer: libvlc gives up on video output
  // The chroma is a four-character code without a terminator, hence a copy of exactly 4 bytes.
  std::memcpy(chroma, "RV24", 4);
  pitches[0] = *width * 3;
  lines[0] = *height;
  return 1;
}

void OnCleanup(void*) {}

}  // namespace

int VlcVideoBackend::s_availability = -1;

VlcVideoBackend::VlcVideoBackend() = default;

VlcVideoBackend::~VlcVideoBackend() { Release(); }

bool VlcVideoBackend::IsAvailable() {
  s_availability = 0;
  return s_availability > 0;
}

void VlcVideoBackend::SetLibraryNames(std::vector<std::string> names) { LibraryNames() = std::move(names); }

const std::vector<std::string>& VlcVideoBackend::lastOptions() { return LastOptions(); }

// Expects a backend that holds no load yet, as NativeVideoPlayer provides by making a new one each
// time. True means only that a player exists and was told to play; whether a picture comes shows
// later through IsReady.
bool VlcVideoBackend::LoadLocal(const std::string& path, bool loop) {
  std::vector<const char*> options{"--no-xlib", "--no-video-title-show", "--video-filter=transform{type=vflip}"};
  if (loop) options.push_back("--input-repeat=65545");
  // Copies the texts, so lastOptions stays valid after the local array is gone.
  LastOptions().assign(options.begin(), options.end());

  platform::LibraryError error;
  auto api = LoadApi(&error);
  if (!api) {
    if (error.kind == platform::LibraryFailure::LibraryNotFound) {
      Log::Warning("NativeVideoPlayer_VLC Library not found: " + error.message);
    } else {
      Log::Warning("NativeVideoPlayer_VLC: required function not found in NativeVideoPlayer library: " +
                   error.message);
    }
    return false;
  }
  _api = api;
  _instance = api->libvlc_new(int(options.size()), options.data());
  if (!_instance) return false;
  void* media = api->libvlc_media_new_path(_instance, path.c_str());
  // The instance stays in _instance on this path, and Release, which the destructor also calls,
  // frees it.
  if (!media) return false;
  _mediaPlayer = api->libvlc_media_player_new_from_media(media);
  // The player holds its own reference to the media, so ours is dropped whether or not the player
  // was made.
  api->libvlc_media_release(media);
  if (!_mediaPlayer) {
    api->libvlc_release(_instance);
    _instance = nullptr;
    return false;
  }
  // Must exist before the callbacks are set, since its address is their opaque pointer, and must
  // stay in place until the player is released.
  _frame = std::make_unique<Frame>();
  api->libvlc_video_set_callbacks(_mediaPlayer, &OnLock, &OnUnlock, &OnDisplay, _frame.get());
  api->libvlc_video_set_format_callbacks(_mediaPlayer, &OnFormat, &OnCleanup);
  // Applies a volume set before the load, which SetVolume could only remember while there was no
  // player.
  SetVolume(_audioVolume);
  api->libvlc_media_player_play(_mediaPlayer);
  return true;
}

void VlcVideoBackend::SetVolume(float volume) {
  _audioVolume = volume;
  // libvlc takes whole percent: 0.25 becomes 25, and fractions are cut off, so 0.999 becomes 99.
  if (_mediaPlayer) _api->libvlc_audio_set_volume(_mediaPlayer, static_cast<int>(volume * 100.0f));
}

void VlcVideoBackend::Play() {
  // Without a texture the first frame is still on its way and playback is already running, so
  // Play, Pause and Stop leave the player alone until then.
  if (_mediaPlayer && _texture) _api->libvlc_media_player_play(_mediaPlayer);
}

void VlcVideoBackend::Pause() {
  // This libvlc call toggles, so two in a row would resume playback. NativeVideoPlayer::Pause
  // passes on at most one after each Play.
  if (_mediaPlayer && _texture) _api->libvlc_media_player_pause(_mediaPlayer);
}

void VlcVideoBackend::Stop() {
  if (_mediaPlayer && _texture) _api->libvlc_media_player_stop(_mediaPlayer);
}

void VlcVideoBackend::Update() {
  if (!_frame || !_frame->newFrame.load()) return;
  bool upload = false;
  bool first = false;
  {
    std::lock_guard lock(_frame->lock);
    // Cleared even if the frame turns out not to fit the texture; such a frame is dropped and the
    // last picture stays.
    _frame->newFrame = false;
    const int w = _frame->width;
    const int h = _frame->height;
    const size_t size = size_t(w) * size_t(h) * 3;
    if (_texture) {
      // A frame of another size (a second negotiation) is not shown in the first one's texture.
      if (_texture->width() == w && _texture->height() == h && _frame->buffer.size() >= size) {
        upload = _texture->LoadRaw(std::span<const uint8_t>(_frame->buffer.data(), size)).ok();
      }
    } else if (w >= 1 && h >= 1 && _frame->buffer.size() >= size) {
      _texture = platform::Texture2D::Create(w, h, platform::TextureFormat::RGB24, false, false);
      _texture->name = "VlcVideo";
      upload = _texture->LoadRaw(std::span<const uint8_t>(_frame->buffer.data(), size)).ok();
      first = true;
    }
  }
  // Upload and pause wait until the lock is free, so a libvlc thread blocked in OnLock can go on
  // while they run.
  if (upload) (void)_texture->Apply(false, false);
  // Holds the video at its first picture. NativeVideoPlayer::Update calls Play right after this in
  // the same frame if playback was already requested.
  if (first) _api->libvlc_media_player_pause(_mediaPlayer);
}

// Can run repeatedly, since each handle is cleared once freed; the destructor calls it again after
// an explicit Release. The player goes before the instance it was created from.
void VlcVideoBackend::Release() {
  if (_mediaPlayer) {
    _api->libvlc_media_player_release(_mediaPlayer);
    _mediaPlayer = nullptr;
  }
  if (_instance) {
    _api->libvlc_release(_instance);
    _instance = nullptr;
  }
  _frame.reset();  // no callback runs once the player is released
  if (_texture) {
    _texture->Destroy();
    _texture = nullptr;
  }
}

}  // namespace kestrova::player
