/*
 * Draws, clears and target changes go to separate lists, each in call order. The order between a
 * draw and a clear is therefore not kept; their target fields are what ties them together. This
 * class never empties the lists, so a test that checks one frame clears them itself.
 */
#pragma once
// A graphics device that draws nothing and records what it was asked to do,
// for tests of submission order, batching and state without pixels.

#include <string>
#include <vector>

#include "platform/gfx/graphics_device.h"
#include "platform/gfx/material_property_block.h"
#include "platform/gfx/shader.h"

namespace platform {

// The pointers identify objects without owning them, so they hold only while those objects live.
// Names, keywords, blend and matrices are copies and stay as they were at the draw.
struct RecordedDraw {
  std::string shader;
  std::string materialName;
  std::vector<std::string> keywords;
  const Material* material = nullptr;
  const Mesh* mesh = nullptr;
  const Texture* mainTexture = nullptr;
  const RenderTexture* target = nullptr;
  BlendState blend;
  int renderQueue = 0;
  int indexCount = 0;
  int vertexCount = 0;
  glm::mat4 model{1.0f};
  glm::mat4 viewProjection{1.0f};
  PropertyValues block;  // copy of the property block at the draw
  std::optional<PixelRect> scissor;
};

struct RecordedClear {
  const RenderTexture* target = nullptr;
  bool color = false;
  bool depth = false;
  Color value;
};

class NullDevice : public GraphicsDevice {
 public:
  explicit NullDevice(int width = 640, int height = 480) : width_(width), height_(height) {}

  const DeviceCaps& caps() const override { return caps_; }
  // Lets a test lower a limit, such as the maximum texture size, to make uploads fail.
  DeviceCaps& mutableCaps() { return caps_; }
  bool headless() const override { return true; }
  int screenWidth() const override { return width_; }
  int screenHeight() const override { return height_; }

  Status UploadTexture(Texture2D& texture) override;
  void ReleaseSlot(GpuSlot& slot) override;
  void SetRenderTarget(RenderTexture* target) override;
  // Accepted but not recorded.
  void SetViewport(int, int, int, int) override {}
  void Clear(bool color, bool depth, const Color& value) override;
  void SetViewProjection(const glm::mat4& viewProjection) override { viewProjection_ = viewProjection; }
  void Draw(const DrawRequest& request) override;
  Image ReadPixels(int x, int y, int width, int height) override;

  std::vector<RecordedDraw> draws;
  std::vector<RecordedClear> clears;
  std::vector<const RenderTexture*> targets;
  // Counts accepted uploads only.
  int uploads = 0;
  int releases = 0;

 private:
  DeviceCaps caps_;
  int width_, height_;
  glm::mat4 viewProjection_{1.0f};
};

}  // namespace platform
