#pragma once
// FrameFingerprint: a running hash of what each render target was given
// since it was last cleared (clear colour, viewports, meshes with their data,
// materials with their values and textures, the time where a shader reads
// it). Two equal hashes mean the same pixels, so a frame whose every target
// would get the hash it already holds need not be drawn at all.
//
// The device feeds it from its own calls. A dry frame feeds a scratch copy,
// which Compare() then sets against what the targets hold.

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <unordered_map>

#include "platform/core/color.h"

namespace platform {

class Texture;
class RenderTexture;
struct DrawRequest;

class FrameFingerprint {
 public:
  void BeginDry();
  // True when every target the dry frame touched would end as it is now.
  bool EndDry();
  bool dry() const { return dry_; }

  void Target(const RenderTexture* target, int width, int height);
  void Viewport(int x, int y, int width, int height);
  void ViewProjection(const glm::mat4& m);
  void Clear(bool color, bool depth, const Color& value);
  // usesTime: the program reads the device time, which then counts.
  void Draw(const DrawRequest& request, bool usesTime, double time);
  // Something drew outside the hash's sight, or the target lost its pixels.
  void Forget(const RenderTexture* target);
  void ForgetAll();
  // The dry frame met something only a real draw can settle (a target not yet made).
  void Lose();

 private:
  struct Hash {
    uint64_t h = 0x9e3779b97f4a7c15ull;
    void Mix(uint64_t v);
    void Bytes(const void* data, size_t n);
  };
  uint64_t ContentOf(const Texture* texture);

  // Drawing state: it counts only where a draw or a clear uses it.
  struct State {
    const RenderTexture* target = nullptr;
    int width = 0, height = 0;
    int viewport[4] = {0, 0, 0, 0};
    glm::mat4 viewProjection{1.0f};
  };

  std::unordered_map<const RenderTexture*, uint64_t> held_;  // null key: the screen
  std::unordered_map<const RenderTexture*, uint64_t> dryHeld_;
  State state_;
  Hash running_;  // what state_.target holds so far
  State savedState_;  // the real frame's, during a dry one
  Hash saved_;
  bool dry_ = false;
  bool lost_ = false;  // a dry frame met what it cannot hash
  uint64_t unknown_ = 1;  // seeds targets whose pixels are not known
};

}  // namespace platform
