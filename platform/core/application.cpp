/*
 * Keeps one process-wide record of settings and works out the app's folders from it on request.
 * Each path getter returns its resolved string if there is one; otherwise it picks a source,
 * stores the result and returns a reference to the stored string. Configure and the path setters
 * empty stored strings so that the next getter call picks again. Those references point into
 * shared state, so the text behind them can change after such a call.
 */
#include "platform/core/application.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/world.h"

#ifndef KESTROVA_BUILD_ASSETS_DIR
#define KESTROVA_BUILD_ASSETS_DIR "assets"
#endif

namespace platform {
namespace {

struct AppState {
  AppInfo info;
  std::string dataOverride, cacheOverride, assetsOverride;
  std::string data, cache, assets;  // resolved lazily
  Application::UrlOpener opener;
  bool phone = false;
};

AppState& State() {
  static AppState state;
  return state;
}

// An unset variable and an empty one look the same to callers.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string Home() {
  std::string home = Env("HOME");
  return home.empty() ? std::string("/tmp") : home;
}

std::string ExecutableFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

// The first non-empty source wins: override, then envName, both taken whole, then the XDG base
// with the identifier appended. With XDG_DATA_HOME=/srv/d and the default identifier the result is
// /srv/d/kestrova-player.
const std::string& Resolve(std::string& cached, const std::string& override, const char* envName,
                           const char* xdgName, const char* xdgFallback, bool userOnly = false) {
  if (!cached.empty()) return cached;
  if (!override.empty()) {
    cached = override;
  } else if (!Env(envName).empty()) {
    cached = Env(envName);
  } else {
    std::string base = Env(xdgName);
    if (base.empty() || base[0] != '/') base = Join(Home(), xdgFallback);  // XDG: relative values are ignored
    cached = Join(base, State().info.identifier);
  }
  // A failure is only logged: the path stays cached and is returned, so creation is not tried
  // again until the cached string is cleared.
  if (Status made = Files::CreateDirectories(cached); !made) {
    Log::Error(made.error());
  } else if (userOnly) {
    std::error_code ec;
    // Sets the mode to exactly 0700, which also narrows a folder that already existed with wider
    // access.
    std::filesystem::permissions(cached, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
    if (ec) Log::Warning("cannot make " + cached + " private: " + ec.message());
  }
  return cached;
}

}  // namespace

void Application::Configure(AppInfo info) {
  State().info = std::move(info);
  // Both default paths end in the identifier, so they must be resolved again; the assets path does
  // not use it and stays.
  State().data.clear();
  State().cache.clear();
}

const std::string& Application::version() { return State().info.version; }
const std::string& Application::identifier() { return State().info.identifier; }
bool Application::isDebugBuild() { return State().info.isDebugBuild; }

const std::string& Application::persistentDataPath() {
  AppState& s = State();
  // The account's files live here: the folder is the user's only.
  return Resolve(s.data, s.dataOverride, "KESTROVA_DATA_DIR", "XDG_DATA_HOME", ".local/share", true);
}

const std::string& Application::temporaryCachePath() {
  AppState& s = State();
  return Resolve(s.cache, s.cacheOverride, "KESTROVA_CACHE_DIR", "XDG_CACHE_HOME", ".cache");
}

const std::string& Application::dataPath() {
  AppState& s = State();
  if (!s.assets.empty()) return s.assets;
  // Unlike the other two folders, this one is not created here, and only the candidate beside the
  // executable is checked for existence.
  if (!s.assetsOverride.empty()) {
    s.assets = s.assetsOverride;
  } else if (!Env("KESTROVA_ASSETS_DIR").empty()) {
    s.assets = Env("KESTROVA_ASSETS_DIR");
  } else if (const std::string beside = Join(ExecutableFolder(), "assets"); Files::DirectoryExists(beside)) {
    s.assets = beside;
  } else {
    s.assets = KESTROVA_BUILD_ASSETS_DIR;
  }
  return s.assets;
}

void Application::SetPersistentDataPath(std::string path) {
  State().dataOverride = std::move(path);
  // Without this, Resolve would keep returning the old path and ignore the new override.
  State().data.clear();
}

void Application::SetTemporaryCachePath(std::string path) {
  State().cacheOverride = std::move(path);
  State().cache.clear();
}

void Application::SetDataPath(std::string path) {
  State().assetsOverride = std::move(path);
  State().assets.clear();
}

void Application::OpenURL(const std::string& url) {
  if (State().opener) {
    State().opener(url);
    return;
  }
  // Handed to the desktop's opener directly, never through a shell.
  if (SDL_OpenURL(url.c_str()) != 0) Log::Warning(std::string("OpenURL failed: ") + SDL_GetError());
}

void Application::SetUrlOpener(UrlOpener opener) { State().opener = std::move(opener); }

void Application::Quit() {
  // Without a current World the request is dropped.
  if (World* w = World::TryCurrent()) w->RequestQuit();
}

bool Application::isPhone() { return State().phone; }
void Application::SetPhone(bool phone) { State().phone = phone; }

void Application::Reset() { State() = AppState{}; }

}  // namespace platform
