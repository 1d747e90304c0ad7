// ui_gallery --out DIR [--only FAMILY]: renders each widget family headless
// to DIR/<family>.png.

#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>

#include "platform/gfx/image.h"
#include "tools/ui_gallery/gallery.h"

// Renders pages in registration order and stops at the first failure with 1; pictures saved before
// it stay in the folder.
int main(int argc, char** argv) {
  CLI::App app{"Renders the UI gallery pages to PNG files"};
  std::string out;
  std::string only;
  app.add_option("--out", out, "directory for <family>.png")->required();
  app.add_option("--only", only, "render only this family");
  CLI11_PARSE(app, argc, argv);

  std::error_code ec;
  // A folder that already exists is not an error, so repeated runs can use the same one.
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::cerr << "cannot create " << out << ": " << ec.message() << "\n";
    return 1;
  }
  int written = 0;
  for (const auto& page : kestrova::ui_gallery::Pages()) {
    if (!only.empty() && page.family != only) continue;
    auto image = kestrova::ui_gallery::RenderPage(page);
    if (!image) {
      std::cerr << page.family << ": " << image.error() << "\n";
      return 1;
    }
    const std::string path = (std::filesystem::path(out) / (page.family + ".png")).string();
    if (auto saved = platform::SavePng(path, *image); !saved) {
      std::cerr << saved.error() << "\n";
      return 1;
    }
    // Printed only after the save succeeded, so stdout lists just the files that were written.
    std::cout << path << "\n";
    ++written;
  }
  // Failed renders and saves have already returned, so a count of zero means that --only matched
  // no family.
  if (written == 0) {
    std::cerr << "no page named " << only << "\n";
    return 1;
  }
  return 0;
}
