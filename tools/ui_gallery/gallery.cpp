/*
 * Holds the fixed list of gallery pages and turns one page into an image. The list is built on
 * first use and shared by listing and lookup. Rendering creates a GL device, builds the page in a
 * world of its own and captures its frames. The default font and the render texture pool are
 * shared state, so they are reset around each page to keep one from affecting the next.
 */
#include "tools/ui_gallery/gallery.h"

#include "platform/gfx/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/text/font.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/golden_image.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/gfx/render_texture.h"
#include "platform/core/world.h"

namespace kestrova::ui_gallery {

using namespace platform;

namespace {

std::vector<Page> MakePages() {
  std::vector<Page> pages;
  AddWidgetPages(pages);
  AddTextPages(pages);
  return pages;
}

const std::vector<Page>& Registry() {
  // Built once and never changed, so the pointers FindPage() returns stay valid while the program
  // runs.
  static const std::vector<Page> pages = MakePages();
  return pages;
}

}  // namespace

const std::vector<Page>& Pages() { return Registry(); }

// Compares exact names and returns nullptr when none matches; with duplicates the first registered
// page wins.
const Page* FindPage(const std::string& family) {
  for (const Page& p : Registry()) {
    if (p.family == family) return &p;
  }
  return nullptr;
}

Result<Image> RenderPage(const Page& page) {
  GlDeviceOptions options;
  options.width = page.width;
  options.height = page.height;
  auto device = GlDevice::Create(options);
  if (!device) return Result<Image>::Fail(device.error());
  // A fresh default font per page: its atlas then depends on that page alone.
  Font::ResetDefault();
  Image image;
  {
    // The inner block destroys the world before the pool and font are cleared, while the device
    // still exists.
    World world;
    SceneObject* cam = SceneObject::Create("Camera");
    cam->SetLocalPosition({0, 0, -10});
    Camera* c = cam->AddComponent<Camera>();
    c->backgroundColor = Color(0.12f, 0.12f, 0.14f, 1);
    SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    world.Step();  // the canvas takes the page's size
    page.build(canvas);
    image = CaptureFrames(world, page.frames);
  }
  RenderTexturePool::Clear();
  Font::ResetDefault();
  return image;
}

}  // namespace kestrova::ui_gallery
