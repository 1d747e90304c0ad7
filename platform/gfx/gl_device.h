#pragma once
// The OpenGL ES 3.0 device: an SDL2 window, or an EGL surfaceless context on
// Mesa when headless (frames go to an offscreen target that can be read back).

#include <map>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/graphics_device.h"

namespace platform {

class Texture;

struct GlDeviceOptions {
  bool headless = true;
  int width = 640;
  int height = 480;
  std::string title = "kestrova";
  int swapInterval = 1;         // -1 adaptive (falls back to 1), 0 off
  bool disableS3tc = false;     // decode DXT in software even where the driver has it
  bool resizable = false;       // a window the user may resize (RefreshSize follows it)
  // A window of width:height shrunk to fit within this share of the display's usable height; 0 = as given.
  float fitDisplayHeight = 0.0f;
};

class GlDevice : public GraphicsDevice {
 public:
  // Fails with a clear message when no context can be made.
  static Result<std::unique_ptr<GlDevice>> Create(const GlDeviceOptions& options);
  ~GlDevice() override;

  const DeviceCaps& caps() const override { return caps_; }
  bool headless() const override { return options_.headless; }
  int screenWidth() const override { return width_; }
  int screenHeight() const override { return height_; }
  const std::string& rendererName() const { return renderer_; }

  Status UploadTexture(Texture2D& texture) override;
  void ReleaseSlot(GpuSlot& slot) override;
  void SetRenderTarget(RenderTexture* target) override;
  void SetViewport(int x, int y, int width, int height) override;
  void Clear(bool color, bool depth, const Color& value) override;
  void SetViewProjection(const glm::mat4& viewProjection) override;
  void Draw(const DrawRequest& request) override;
  Image ReadPixels(int x, int y, int width, int height) override;
  void Present() override;
  bool SupportsFingerprints() const override { return true; }
  void PresentIfStale() override;

  // Follows the window's drawable size (after a resize or a full-screen
  // switch): the screen is the largest rectangle of the first window's shape
  // inside it, drawn offscreen and copied in centred, with black bars beside.
  // True when the screen's size changed. Headless devices keep their size.
  bool RefreshSize();
  // Turns the screen to landscape (wider than high) or portrait: its width and
  // height swap, a window turns with it (unless full screen, where the bars
  // move). True when the screen's shape changed.
  bool SetLandscape(bool landscape);
  void ToggleFullscreen();
  bool fullscreen() const { return fullscreen_; }

  // Pixels of any texture as RGBA8, through a framebuffer, in the channel order
  // sampling gives (decoder tests). Block formats the driver holds compressed
  // cannot be read back.
  Result<Image> ReadTexturePixels(const Texture& texture);

  struct Program;

 private:
  explicit GlDevice(const GlDeviceOptions& options);
  Status Init();
  Status InitHeadless();
  Status InitWindowed();
  Status AllocateScreenTarget();
  void ScreenTargetResized();
  void FitToDrawable(int drawableWidth, int drawableHeight);
  void MakeCurrent();
  // whiteMainTexture: the draw's "_MainTex" is the white texture (see Shader::kWhiteMainTexture).
  Program* GetProgram(const Material& material, bool whiteMainTexture);
  Program* FindOrBuildProgram(const Material& material, bool whiteMainTexture);
  bool BindTexture(int unit, const Texture* texture);
  void EnsureRenderTexture(RenderTexture& texture);
  void UploadMesh(const Mesh& mesh);
  void ApplySampler(const Texture& texture);
  uint32_t currentDepthBuffer() const;  // 0 when the target has none
  bool DepthCleared(uint32_t depthBuffer) const;
  void ForgetClearedDepth(uint32_t depthBuffer);

  GlDeviceOptions options_;
  DeviceCaps caps_;
  std::string renderer_;
  int width_ = 0;
  int height_ = 0;
  bool fullscreen_ = false;
  int shapeWidth_ = 0;  // the screen's width:height in a window
  int shapeHeight_ = 0;
  int drawableWidth_ = 0;
  int drawableHeight_ = 0;
  int areaX_ = 0;  // the screen's place in the drawable, from its top-left
  int areaY_ = 0;
  void* eglContext_ = nullptr;
  void* window_ = nullptr;     // SDL_Window*
  void* sdlContext_ = nullptr; // SDL_GLContext
  uint32_t screenFbo_ = 0;
  uint32_t screenColor_ = 0;
  uint32_t screenDepth_ = 0;
  uint32_t readFbo_ = 0;
  glm::mat4 viewProjection_{1.0f};
  // What the window last showed, to show it again when it lost it.
  int presentedWidth_ = 0;
  int presentedHeight_ = 0;
  uint64_t presentedExposures_ = 0;
  std::map<std::string, std::unique_ptr<Program>> programs_;
  // For materials with no keyword: by shader, twice its uid, plus one with a white main texture.
  std::unordered_map<uint64_t, Program*> plainPrograms_;
  std::vector<uint32_t> ubos_;
  std::vector<uint8_t> staging_;
  // Depth renderbuffers that hold only the clear value (no depth write since).
  std::vector<uint32_t> clearedDepth_;
  // Mesh upload scratch, kept so re-uploading a changed mesh allocates nothing.
  std::vector<uint8_t> vertexScratch_;
  std::vector<uint16_t> indexScratch_;
};

}  // namespace platform
