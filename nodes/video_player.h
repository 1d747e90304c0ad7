#pragma once
// What the video node needs of a video player: load a file or bytes, play and
// pause with visibility, the first frame's texture. The media layer's player
// implements it; whoever builds the scene gives the video node type a factory.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/gfx/texture.h"

namespace kestrova::player {

class IVideoPlayer {
 public:
  using Action = std::function<void()>;
  virtual ~IVideoPlayer() = default;

  // True when loading started; onComplete fires once, when the first frame is there.
  virtual bool Load(const std::string& path, bool loop, Action onComplete) = 0;
  virtual bool Load(std::span<const uint8_t> data, bool loop, Action onComplete) = 0;
  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual void Release() = 0;
  virtual std::shared_ptr<platform::Texture2D> GetTexture() const = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
};

using VideoPlayerFactory = std::function<std::unique_ptr<IVideoPlayer>()>;

}  // namespace kestrova::player
