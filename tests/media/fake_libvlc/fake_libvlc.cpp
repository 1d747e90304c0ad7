// A stand-in for libvlc with the same C entry points the video backend uses:
// it records every call and plays pictures on a thread of its own when the test
// asks, through the callbacks the backend registered.

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Lock = void* (*)(void*, void**);
using Unlock = void (*)(void*, void*, void* const*);
using Display = void (*)(void*, void*);
using Format = unsigned (*)(void**, char*, unsigned*, unsigned*, unsigned*, unsigned*);
using Cleanup = void (*)(void*);

struct Player {
  Lock lock = nullptr;
  Unlock unlock = nullptr;
  Display display = nullptr;
  Format format = nullptr;
  Cleanup cleanup = nullptr;
  void* opaque = nullptr;
  unsigned width = 0, height = 0, pitch = 0, lines = 0;
  char chroma[5] = {};
};

std::mutex g_mutex;
std::vector<std::string> g_calls;
int g_instances = 0, g_media = 0, g_players = 0;
bool g_failMedia = false, g_failPlayer = false;
void* g_lastPlayer = nullptr;

void Note(std::string call) {
  std::lock_guard lock(g_mutex);
  g_calls.push_back(std::move(call));
}

}  // namespace

extern "C" {

void* libvlc_new(int argc, const char* const* argv) {
  std::string call = "new";
  for (int i = 0; i < argc; ++i) call += std::string(" ") + argv[i];
  Note(call);
  ++g_instances;
  return new int(1);
}
void libvlc_release(void* instance) {
  Note("release");
  --g_instances;
  delete static_cast<int*>(instance);
}
void* libvlc_media_new_path(void*, const char* path) {
  Note(std::string("media_new_path ") + path);
  if (g_failMedia) return nullptr;
  ++g_media;
  return new int(2);
}
void libvlc_media_release(void* media) {
  Note("media_release");
  --g_media;
  delete static_cast<int*>(media);
}
void* libvlc_media_player_new_from_media(void*) {
  Note("media_player_new_from_media");
  if (g_failPlayer) return nullptr;
  ++g_players;
  g_lastPlayer = new Player();
  return g_lastPlayer;
}
void libvlc_media_player_release(void* player) {
  Note("media_player_release");
  --g_players;
  delete static_cast<Player*>(player);
}
void libvlc_video_set_callbacks(void* p, Lock lock, Unlock unlock, Display display, void* opaque) {
  Note("video_set_callbacks");
  auto* player = static_cast<Player*>(p);
  player->lock = lock;
  player->unlock = unlock;
  player->display = display;
  player->opaque = opaque;
}
void libvlc_video_set_format_callbacks(void* p, Format format, Cleanup cleanup) {
  Note("video_set_format_callbacks");
  static_cast<Player*>(p)->format = format;
  static_cast<Player*>(p)->cleanup = cleanup;
}
int libvlc_audio_set_volume(void*, int volume) {
  Note("audio_set_volume " + std::to_string(volume));
  return 0;
}
int libvlc_media_player_play(void*) {
  Note("play");
  return 0;
}
void libvlc_media_player_pause(void*) { Note("pause"); }
void libvlc_media_player_stop(void*) { Note("stop"); }

// --- test controls

// The calls so far as one text, a call a line; cleared by the reading.
int fake_vlc_take_calls(char* out, int size) {
  std::lock_guard lock(g_mutex);
  std::string all;
  for (const auto& c : g_calls) all += c + "\n";
  g_calls.clear();
  std::snprintf(out, size_t(size), "%s", all.c_str());
  return int(all.size());
}
void* fake_vlc_last_player() { return g_lastPlayer; }
int fake_vlc_live_handles() { return g_instances + g_media + g_players; }
void fake_vlc_fail(int media, int player) {
  g_failMedia = media != 0;
  g_failPlayer = player != 0;
}
// Agrees a format of width x height, as the decoder would on its first picture.
unsigned fake_vlc_negotiate(void* p, unsigned width, unsigned height) {
  auto* player = static_cast<Player*>(p);
  player->width = width;
  player->height = height;
  unsigned count = 0;
  std::thread([&] {
    count = player->format(&player->opaque, player->chroma, &player->width, &player->height, &player->pitch,
                           &player->lines);
  }).join();
  return count;
}
const char* fake_vlc_chroma(void* p) { return static_cast<Player*>(p)->chroma; }
unsigned fake_vlc_pitch(void* p) { return static_cast<Player*>(p)->pitch; }
// Writes one picture whose every byte is `value`, from a decoder thread.
void fake_vlc_picture(void* p, int value) {
  auto* player = static_cast<Player*>(p);
  std::thread([&] {
    void* planes[3] = {};
    void* picture = player->lock(player->opaque, planes);
    if (planes[0]) std::memset(planes[0], value, size_t(player->pitch) * player->lines);
    player->unlock(player->opaque, picture, planes);
    player->display(player->opaque, picture);
  }).join();
}

}  // extern "C"
