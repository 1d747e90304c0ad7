#include "tools/ui_gallery/gallery.h"

#include <filesystem>

#include <fmt/format.h>

#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/font.h"
#include "platform/gl_device.h"
#include "platform/golden_image.h"
#include "platform/image.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace kestrova::ui_gallery {

using namespace platform;

std::vector<Page>& Pages() {
  static std::vector<Page> pages;
  return pages;
}

Status RenderPage(const Page& page, const std::string& outDir) {
  GlDeviceOptions options;
  options.width = page.width;
  options.height = page.height;
  auto device = GlDevice::Create(options);
  if (!device) return Status::Fail(fmt::format("No headless GL: {}", device.error()));
  // A fresh font per page: its atlas, and so its pixels, depend on that page alone.
  Font::ResetDefault();
  Image frame;
  {
    World world;
    SceneObject* cameraObject = SceneObject::Create("camera");
    cameraObject->SetLocalPosition({page.width / 2.0f, page.height / 2.0f, -10.0f});
    Camera* camera = cameraObject->AddComponent<Camera>();
    camera->orthographicSize = page.height / 2.0f;
    camera->cullingMask = ~(1u << 5);
    camera->backgroundColor = Color(0.12f, 0.12f, 0.14f, 1.0f);
    SceneObject* canvas = SceneObject::Create("canvas");
    canvas->AddComponent<Canvas>();
    page.build(canvas);
    frame = CaptureFrames(world, 2);
  }
  Font::ResetDefault();
  if (frame.empty()) return Status::Fail(fmt::format("Page {} drew nothing", page.family));
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  return SavePng((std::filesystem::path(outDir) / (std::string(page.family) + ".png")).string(), frame);
}

}  // namespace kestrova::ui_gallery
