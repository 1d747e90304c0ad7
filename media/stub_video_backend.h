#pragma once
// StubVideoBackend: a backend that plays nothing; every load is refused, so the
// facade reports failure and calls back at once. For builds and runs without
// any video support.

#include "media/native_video_player.h"

namespace kestrova::player {

class StubVideoBackend : public NativeVideoPlayer::VideoBackend {
 public:
  std::shared_ptr<platform::Texture2D> GetTexture() override { return nullptr; }
  bool LoadLocal(const std::string&, bool) override { return false; }
  bool LoadUrl(const std::string&, bool) override { return false; }
  bool LoadData(std::span<const uint8_t>, bool) override { return false; }
  bool IsReady() override { return false; }
  void SetVolume(float) override {}
  void Play() override {}
  void Pause() override {}
  void Stop() override {}
  void Update() override {}
  void Release() override {}
  std::string_view typeName() const override { return "StubVideoBackend"; }
};

}  // namespace kestrova::player
