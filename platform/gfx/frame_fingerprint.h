#pragma once
// FrameFingerprint: a running hash of what each render target was given
// since it was last cleared (clear colour, viewports, meshes with their data,
// materials with their values and textures, the time where a shader reads
// it). Two equal hashes mean the same pixels, so a frame whose every target
// would get the hash it already holds need not be drawn at all.
//
// The device feeds it from its own calls. A dry frame feeds a scratch copy,
// which Compare() then sets against what the targets hold.
//
// It also keeps the screen's steps (each draw and clear with its own hash and
// the pixels it can touch) of the last frame drawn whole, so a frame after a
// dry run need only be drawn where its steps differ from those: everywhere
// else the screen already holds the same pixels.

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <unordered_map>
#include <vector>

#include "platform/core/color.h"
#include "platform/gfx/pixel_rect.h"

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
  // How a program places a mesh's vertices: as given under its matrices
  // (`toClip` then maps them to clip space), or in a way only it knows.
  enum class Placement { Unknown, AsGiven };
  // usesTime: the program reads the device time, which then counts.
  // Returns the pixels of the target the draw can touch.
  PixelRect Draw(const DrawRequest& request, bool usesTime, double time, Placement placement = Placement::Unknown,
                 const glm::mat4& toClip = glm::mat4(1.0f));
  // The frame's first colour clear was left out since the frame covers every
  // pixel: the screen's pixels depend on nothing before the frame.
  void Covered(const Color& value);

  // A frame drawn to the screen, between these two. When the dry run just
  // before it was whole and the screen holds the last such frame, only the
  // pixels of `damage()` need drawing (`damageKnown()`).
  void BeginScreenFrame();
  void EndScreenFrame();
  bool damageKnown() const { return damageKnown_; }
  // Apart from each other; empty: nothing on the screen changes.
  const std::vector<PixelRect>& damage() const { return damage_; }
  static constexpr int kMaxDamageRects = 4;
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

  // One draw or clear of the screen.
  struct Step {
    uint64_t hash = 0;
    PixelRect bounds;
    bool fresh = false;  // nothing under it shows afterwards (a colour clear)
    friend bool operator==(const Step& a, const Step& b) {
      return a.hash == b.hash && a.bounds == b.bounds && a.fresh == b.fresh;
    }
  };
  void AddStep(const Step& step);
  void StartAfresh(uint64_t step);
  // A frame whose first step is fresh gives the same pixels whatever the screen held.
  static bool SelfContained(const std::vector<Step>& steps) { return !steps.empty() && steps.front().fresh; }
  void FindDamage();
  void AddDamage(const PixelRect& rect);
  PixelRect Whole() const { return PixelRect{0, 0, state_.width, state_.height}; }
  PixelRect Bounds(const DrawRequest& request, Placement placement, const glm::mat4& toClip) const;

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

  std::vector<Step> lastScreen_;  // the last frame the screen holds whole
  bool lastKnown_ = false;
  std::vector<Step> dryScreen_;   // the last dry run's
  bool dryWhole_ = false;         // that dry run saw all it needed to
  std::vector<Step> screen_;      // this frame's, as drawn
  bool inScreenFrame_ = false;
  bool spoiled_ = false;  // this frame's screen met what its steps do not tell
  bool damageKnown_ = false;
  std::vector<PixelRect> damage_;
  // Past this many step pairs the frames are not aligned step by step.
  static constexpr size_t kMostAligned = 256 * 256;
  std::vector<uint16_t> aligned_;
};

}  // namespace platform
