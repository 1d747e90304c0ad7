#pragma once
// The UI gallery: one page per widget family, rendered headless to a picture.
//
//   Page            a family name, a page size and a builder that fills a canvas
//   Pages()         every registered page, in registration order
//   RenderPage()    builds the page in a fresh World on a headless GL device,
//                   steps a few frames and reads the screen back
//
// Each family file adds its pages through one Add*Pages function, called by
// Pages() in a fixed order (so the list never depends on link order).

#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/core/result.h"
#include "platform/core/scene_object.h"

namespace kestrova::ui_gallery {

struct Page {
  std::string family;
  int width = 360;
  int height = 240;
  // Fills the canvas root (a rect covering the page, origin at the bottom left).
  std::function<void(platform::SceneObject* canvas)> build;
  int frames = 3;
};

const std::vector<Page>& Pages();
const Page* FindPage(const std::string& family);

// Buttons, toggles, slider, input field, dropdown, scroll list.
void AddWidgetPages(std::vector<Page>& out);
// Rich text, Latin with Japanese, best fit.
void AddTextPages(std::vector<Page>& out);

platform::Result<platform::Image> RenderPage(const Page& page);

}  // namespace kestrova::ui_gallery
