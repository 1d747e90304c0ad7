#pragma once
// The drawing device the renderer talks to: the GL device (windowed or
// headless) or the recording null device. One is current at a time.

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/color.h"
#include "platform/core/gpu_resource.h"
#include "platform/gfx/image.h"
#include "platform/core/result.h"
#include "platform/gfx/frame_fingerprint.h"
#include "platform/gfx/pixel_rect.h"

namespace platform {

class Texture2D;
class RenderTexture;
class Mesh;
class Material;
class MaterialPropertyBlock;

struct DeviceCaps {
  int maxTextureSize = 16384;
  int maxUniformBlockSize = 65536;
  bool s3tc = true;
  bool etc2 = true;
  bool pvrtc = false;
  bool renderRGB565 = true;
  bool renderARGB4444 = true;
  bool renderHalf = true;
};

// One draw of a mesh's sub-mesh with a material, in world space.
struct DrawRequest {
  const Mesh* mesh = nullptr;
  int submesh = 0;
  glm::mat4 model{1.0f};
  const Material* material = nullptr;
  const MaterialPropertyBlock* block = nullptr;
  // Only these pixels of the target are filled; none: all of them.
  std::optional<PixelRect> scissor;
  // Every fragment comes out with alpha 1, so the material's over-blending
  // would give the fragment's own colour: drawn unblended, it gives the same
  // bytes without reading the target.
  bool opaque = false;
};

struct FrameStats {
  int drawCalls = 0;
  int vertices = 0;
  int setTargets = 0;
  int clears = 0;
  // Pixels the frame's triangles cover, overdraw and offscreen targets
  // included (measured only when asked: SetMeasureArea).
  double coveredPixels = 0;
};

// Pixels covered by `count` indices of a triangle mesh from `first`, under
// `toClip`, on a target of that size: each triangle's area with its corners
// held inside the target, or inside `scissor` of it (exact for the upright
// quads of sprites and UI).
double CoveredPixels(const Mesh& mesh, int first, int count, const glm::mat4& toClip, int width, int height,
                     const std::optional<PixelRect>& scissor = std::nullopt);

class GraphicsDevice {
 public:
  GraphicsDevice();
  virtual ~GraphicsDevice();
  GraphicsDevice(const GraphicsDevice&) = delete;
  GraphicsDevice& operator=(const GraphicsDevice&) = delete;

  // The device resources upload to; the newest one made, cleared when it dies.
  static GraphicsDevice* Current() { return current_; }

  uint64_t serial() const { return serial_; }
  virtual const DeviceCaps& caps() const = 0;
  virtual bool headless() const = 0;
  virtual int screenWidth() const = 0;
  virtual int screenHeight() const = 0;

  virtual Status UploadTexture(Texture2D& texture) = 0;
  virtual void ReleaseSlot(GpuSlot& slot) = 0;

  // nullptr = the screen (the offscreen frame when headless).
  virtual void SetRenderTarget(RenderTexture* target) = 0;
  RenderTexture* renderTarget() const { return target_; }
  int targetWidth() const;
  int targetHeight() const;
  virtual void SetViewport(int x, int y, int width, int height) = 0;
  virtual void Clear(bool color, bool depth, const Color& value) = 0;
  virtual void SetViewProjection(const glm::mat4& viewProjection) = 0;
  virtual void Draw(const DrawRequest& request) = 0;
  // Pixels of the current target, rows bottom first.
  virtual Image ReadPixels(int x, int y, int width, int height) = 0;
  Image ReadTarget() { return ReadPixels(0, 0, targetWidth(), targetHeight()); }
  // Shows the frame in the window; nothing headless.
  virtual void Present() {}

  // Fingerprints of what each target holds, kept by devices that can (the GL
  // one) once enabled. In a dry frame the drawing calls only feed them, so a
  // frame can be told unchanged before any pixel of it is filled.
  virtual bool SupportsFingerprints() const { return false; }
  void EnableFingerprints(bool on) {
    if (on && !fingerprint_ && SupportsFingerprints()) fingerprint_ = std::make_unique<FrameFingerprint>();
    if (!on) fingerprint_.reset();
  }
  FrameFingerprint* fingerprint() { return fingerprint_.get(); }
  bool dryFrame() const { return fingerprint_ && fingerprint_->dry(); }
  void BeginDryFrame() {
    if (fingerprint_) {
      dryTarget_ = target_;
      fingerprint_->BeginDry();
    }
  }
  // True when the dry frame would leave every target as it is.
  bool EndDryFrame() {
    if (!fingerprint_ || !fingerprint_->dry()) return false;
    target_ = dryTarget_;
    return fingerprint_->EndDry();
  }
  // A frame of the screen is drawn between these; after a whole dry run of
  // it, a device keeping fingerprints draws only where it differs from the
  // frame the screen holds.
  void BeginScreenFrame() {
    if (fingerprint_) fingerprint_->BeginScreenFrame();
  }
  void EndScreenFrame() {
    if (fingerprint_) fingerprint_->EndScreenFrame();
  }
  // In place of a colour clear the frame covers everywhere.
  void ClearCovered(const Color& value) {
    if (fingerprint_) fingerprint_->Covered(value);
  }
  // After an undrawn frame: shows the held frame again where the window lost it.
  virtual void PresentIfStale() {}

  const FrameStats& stats() const { return stats_; }
  void ResetStats() { stats_ = {}; }
  void SetMeasureArea(bool on) { measureArea_ = on; }
  // Covered pixels since measuring began, across frames and their resets
  // (offscreen passes drawn before the frame's render phase count too).
  double coveredTotal() const { return coveredTotal_; }
  double time() const { return time_; }
  void SetTime(double seconds) { time_ = seconds; }

 protected:
  RenderTexture* target_ = nullptr;
  FrameStats stats_;
  double time_ = 0;
  std::unique_ptr<FrameFingerprint> fingerprint_;
  bool measureArea_ = false;
  double coveredTotal_ = 0;
  RenderTexture* dryTarget_ = nullptr;

 private:
  static GraphicsDevice* current_;
  GraphicsDevice* previous_ = nullptr;
  uint64_t serial_;
};

}  // namespace platform
