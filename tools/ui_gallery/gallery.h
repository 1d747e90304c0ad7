#pragma once
// The gallery's page registry. A family file registers its pages with
//
//   const RegisterPage kPage{{"rich_text", 320, 160, BuildRichText}};
//
// where the builder fills the canvas root (its rect covers the page, pivot
// at its centre) with the family's widgets. Pages render in family order.

#include <string>
#include <vector>

#include "platform/result.h"

namespace platform {
class SceneObject;
}

namespace kestrova::ui_gallery {

struct Page {
  const char* family;
  int width, height;
  void (*build)(platform::SceneObject* canvas);
};

std::vector<Page>& Pages();

struct RegisterPage {
  explicit RegisterPage(const Page& page) { Pages().push_back(page); }
};

// Renders one page headless into outDir/<family>.png.
platform::Status RenderPage(const Page& page, const std::string& outDir);

}  // namespace kestrova::ui_gallery
