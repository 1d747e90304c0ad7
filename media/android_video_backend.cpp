/*
 * Plays a video through a Java plugin object and exposes its frames as a texture. The main thread
 * loads the plugin, polls it in Update and queues events; the render thread runs them to create,
 * refresh and destroy the blit that fills the texture. An event carries only an integer id, which
 * the registry turns back into the Core both threads share. The order is load, wait for readiness
 * and size, create the blit, wrap its texture, then refresh on each Update. Release passes the
 * plugin to the render thread if a blit exists.
 */
#include "media/android_video_backend.h"

#include "platform/core/log.h"
#include "platform/gfx/native_video_blit.h"
#include "platform/gfx/system_info.h"

namespace kestrova::player {

using platform::Log;
using platform::RenderThread;
using platform::android::AndroidJavaClass;
using platform::android::AndroidJavaObject;
using platform::android::AndroidJNI;
using platform::android::JavaArgs;

// Owned jointly by the backend and the registry, so a queued event can still use it after the
// backend is destroyed. An id of -1 means unregistered, and a blit of 0 means none has been
// created.
struct AndroidVideoBackend::Core {
  std::atomic<int> id{-1};
  std::atomic<intptr_t> blit{0};
  std::atomic<int> destTexture{-1};
  std::atomic<int> width{-1};
  std::atomic<int> height{-1};
  // The plugin references are read on the render thread while the main thread
  // may let go of them; the calls themselves run outside this lock.
  std::mutex pluginLock;
  std::optional<AndroidJavaObject> plugin;
  // Filled by Release for OnReleaseEvent, which still needs the instance for releaseSurface after
  // plugin has been cleared.
  std::optional<AndroidJavaObject> pluginToRelease;

  std::optional<AndroidJavaObject> Plugin() {
    std::lock_guard lock(pluginLock);
    return plugin;
  }
};

namespace {

// Ids count up and are not reused outside ResetForTests, so a late event for a released backend
// finds nothing instead of reaching a newer one.
struct Registry {
  std::mutex lock;
  std::map<int, std::shared_ptr<AndroidVideoBackend::Core>> backends;
  int nextId = 0;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

bool g_availabilityKnown = false;
bool g_isAvailable = false;

}  // namespace

AndroidVideoBackend::AndroidVideoBackend() : _core(std::make_shared<Core>()) {}

// The plugin check also skips a backend already released. Its release event may still be queued,
// and a second Release would unregister the core before that event could find it.
AndroidVideoBackend::~AndroidVideoBackend() {
  // A backend dropped without Release must not stay findable by its events.
  if (_core->id.load() != -1 && _core->Plugin()) Release();
}

int AndroidVideoBackend::id() const { return _core->id.load(); }

bool AndroidVideoBackend::IsAvailable() {
  if (g_availabilityKnown) return g_isAvailable;
  // Set before the checks, so a negative answer is remembered too, including one caused by the
  // wrong graphics API or a failed call.
  g_availabilityKnown = true;
  auto api = platform::SystemInfo::graphicsDeviceType();
  if (api != platform::GraphicsDeviceType::OpenGLES2 && api != platform::GraphicsDeviceType::OpenGLES3) return false;
  auto answer = AndroidJavaClass::CallStatic<bool>(s_pluginClassName, "isAvailable");
  if (answer.ok() && answer.value()) g_isAvailable = true;
  return g_isAvailable;
}

std::optional<AndroidJavaObject> AndroidVideoBackend::CreatePluginObject() {
  if (!IsAvailable()) return std::nullopt;
  auto made = AndroidJavaObject::Construct(s_pluginClassName);
  if (!made) {
    Log::Error("Unable to create android video: " + made.error());
    return std::nullopt;
  }
  return std::move(made.value());
}

bool AndroidVideoBackend::LoadLocal(const std::string& path, bool loop) {
  return LoadWith(Source::Path, path, {}, loop);
}

bool AndroidVideoBackend::LoadData(std::span<const uint8_t> data, bool loop) {
  return LoadWith(Source::Data, {}, data, loop);
}

bool AndroidVideoBackend::LoadWith(Source source, const std::string& path, std::span<const uint8_t> data,
                                   bool loop) {
  auto plugin = CreatePluginObject();
  if (!plugin) return false;
  platform::Result<bool> accepted = false;
  if (source == Source::Path) {
    accepted = plugin->Call<bool>("videoWithPath", JavaArgs{path, loop});
  } else {
    auto array = AndroidJNI::NewByteArray(data);
    // The signature describes a method that takes a byte array and a boolean and returns a
    // boolean.
    auto method = AndroidJNI::GetMethodID(*plugin, "videoWithData", "([BZ)Z");
    if (method) {
      accepted = AndroidJNI::CallBooleanMethod(*plugin, method.value(), JavaArgs{array, loop});
    } else {
      accepted = platform::Result<bool>::Fail(method.error());
    }
    AndroidJNI::DeleteLocalRef(array);
  }
  // A call that failed is logged, while a plugin that merely refused the video returns false
  // silently. Both dispose of the instance before it reaches the core.
  if (!accepted) {
    plugin->Dispose();
    Log::Error("unable to load android video " + accepted.error());
    return false;
  }
  if (!accepted.value()) {
    plugin->Dispose();
    return false;
  }
  {
    // Published only once the video is accepted; until then Update finds no plugin and does
    // nothing.
    std::lock_guard lock(_core->pluginLock);
    _core->plugin = std::move(plugin);
  }
  _updateCallbackPointer = &AndroidVideoBackend::OnUpdateEvent;
  Register(_core);
  _ready = false;
  return true;
}

void AndroidVideoBackend::Register(const std::shared_ptr<Core>& core) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.lock);
  core->id = r.nextId++;
  r.backends[core->id.load()] = core;
}

void AndroidVideoBackend::Unregister(Core& core) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.lock);
  const int id = core.id.load();
  if (id == -1) return;
  r.backends.erase(id);
  core.id = -1;
}

// Returns a shared pointer, so the core stays alive for the caller even if it is unregistered
// meanwhile.
std::shared_ptr<AndroidVideoBackend::Core> AndroidVideoBackend::Find(int id) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.lock);
  auto it = r.backends.find(id);
  return it == r.backends.end() ? nullptr : it->second;
}

void AndroidVideoBackend::Update() {
  auto plugin = _core->Plugin();
  if (!plugin) return;
  if (!_ready) {
    auto ready = plugin->Call<bool>("isReady");
    _ready = ready.ok() && ready.value();
    if (!_ready) return;
  }
  // The size is asked for until the height is at least 1. For 1280 by 720, one pass stores both
  // values, queues the blit and returns; later calls skip this block, so creation is not queued
  // again.
  if (_core->height.load() < 1) {
    auto width = plugin->Call<int32_t>("getVideoWidth");
    if (!width) {
      Log::Error("NativeVideoPlayer.Update " + width.error());
      return;
    }
    _core->width = width.value();
    if (width.value() < 0) return;
    auto height = plugin->Call<int32_t>("getVideoHeight");
    if (!height) {
      Log::Error("NativeVideoPlayer.Update " + height.error());
      return;
    }
    _core->height = height.value();
    if (height.value() < 0) return;
    if (_core->blit.load() == 0 && _core->width.load() >= 1 && _core->height.load() >= 1) {
      RenderThread::IssueEvent(&AndroidVideoBackend::OnCreateBlitEvent, _core->id.load());
      Log::Info("Called to create Blit");
      return;
    }
  }
  const int dest = _core->destTexture.load();
  // destTexture is set by the render thread some time after the event was queued, so the wrapper
  // is made on the first Update that sees an id of 1 or more.
  if (!_texture && dest >= 1) {
    _texture = platform::Texture2D::WrapExternal(static_cast<uint32_t>(dest), _core->width.load(),
                                                 _core->height.load());
    _texture->name = "AndroidVideo";
  }
  RenderThread::IssueEvent(_updateCallbackPointer, _core->id.load());
}

namespace {
platform::Status Forward(const std::optional<AndroidJavaObject>& plugin, const char* method) {
  // Without a plugin, before a load or after Release, a command succeeds and does nothing.
  if (!plugin) return platform::Status::Ok();
  return plugin->Call(method);
}
void LogUnhandled(const char* method, const platform::Status& status) {
  if (!status) Log::Error(std::string("AndroidVideoBackend.") + method + " " + status.error());
}
}  // namespace

platform::Status AndroidVideoBackend::PlayChecked() { return Forward(_core->Plugin(), "playVideo"); }
platform::Status AndroidVideoBackend::PauseChecked() { return Forward(_core->Plugin(), "pauseVideo"); }
platform::Status AndroidVideoBackend::StopChecked() { return Forward(_core->Plugin(), "stopVideo"); }
void AndroidVideoBackend::Play() { LogUnhandled("Play", PlayChecked()); }
void AndroidVideoBackend::Pause() { LogUnhandled("Pause", PauseChecked()); }
void AndroidVideoBackend::Stop() { LogUnhandled("Stop", StopChecked()); }

void AndroidVideoBackend::Release() {
  bool releaseIssued = false;
  std::optional<AndroidJavaObject> plugin;
  {
    std::lock_guard lock(_core->pluginLock);
    plugin = _core->plugin;
    // Moving the instance aside under the lock makes Plugin() return nothing, so update events
    // that run later stop before calling Java.
    if (plugin) {
      _core->pluginToRelease = plugin;
      _core->plugin.reset();
    }
  }
  if (plugin) {
    auto released = plugin->Call("releaseVideo");
    if (!released) Log::Error("unable to release android video " + released.error());
    // The blit must be destroyed on the render thread, so the core stays registered until
    // OnReleaseEvent has found it by id.
    if (_core->blit.load() != 0) {
      RenderThread::IssueEvent(&AndroidVideoBackend::OnReleaseEvent, _core->id.load());
      releaseIssued = true;
    }
  }
  if (_texture) {
    _texture->Destroy();
    _texture = nullptr;
  }
  if (!releaseIssued) {
    Unregister(*_core);
    // No GL side exists yet, so no releaseSurface is due: just let the instance go.
    std::lock_guard lock(_core->pluginLock);
    _core->pluginToRelease.reset();
  }
}

void AndroidVideoBackend::OnCreateBlitEvent(int eventId) {
  auto core = Find(eventId);
  if (!core || core->blit.load() != 0) return;
  // A thread must be attached to the Java VM before it calls into Java.
  AndroidJNI::AttachCurrentThread();
  // Stays 0 if the plugin is gone or the call fails; the blit is created all the same.
  int source = 0;
  if (auto plugin = core->Plugin()) {
    auto texture = plugin->Call<int32_t>("createGLESTexture");
    if (texture) source = texture.value();
  }
  intptr_t blit = NativeVideoPlayerBlit_Create();
  core->blit = blit;
  core->destTexture = NativeVideoPlayerBlit_Initialize(blit, core->width.load(), core->height.load(), source);
}

void AndroidVideoBackend::OnUpdateEvent(int eventId) {
  auto core = Find(eventId);
  // Update may queue this event before the blit exists; such events end here.
  if (!core || core->blit.load() == 0) return;
  AndroidJNI::AttachCurrentThread();
  auto plugin = core->Plugin();
  if (!plugin) return;
  auto fresh = plugin->Call<bool>("updateGLES");
  // The blit is refreshed only when the plugin reports a new frame, so otherwise the texture keeps
  // its last picture.
  if (fresh.ok() && fresh.value()) NativeVideoPlayerBlit_Update(core->blit.load());
}

void AndroidVideoBackend::OnReleaseEvent(int eventId) {
  auto core = Find(eventId);
  if (!core) return;
  // Erases the registry's reference, but the local pointer keeps the core alive to the end of this
  // method.
  Unregister(*core);
  std::optional<AndroidJavaObject> plugin;
  {
    std::lock_guard lock(core->pluginLock);
    plugin = std::move(core->pluginToRelease);
    core->pluginToRelease.reset();
  }
  if (!plugin) return;
  // The exchange reads and clears the handle in one step, so it can be destroyed only once. This
  // comes before releaseSurface and Dispose.
  if (intptr_t blit = core->blit.exchange(0)) NativeVideoPlayerBlit_Destroy(blit);
  AndroidJNI::AttachCurrentThread();
  (void)plugin->Call("releaseSurface");
  plugin->Dispose();
}

void AndroidVideoBackend::ResetForTests() {
  g_availabilityKnown = false;
  g_isAvailable = false;
  Registry& r = TheRegistry();
  std::lock_guard lock(r.lock);
  r.backends.clear();
  r.nextId = 0;
}

// Includes released backends whose release event has not yet run.
size_t AndroidVideoBackend::registeredCount() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.lock);
  return r.backends.size();
}

}  // namespace kestrova::player
