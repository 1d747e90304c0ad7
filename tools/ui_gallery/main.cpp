// ui_gallery --out DIR [--page FAMILY]...: renders the UI families headless,
// one PNG per family, for review and for the golden tests.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/log.h"
#include "tools/ui_gallery/gallery.h"

// Exit codes: 0 when all went well or the list was printed, 1 when a page failed, 2 for a missing
// folder or an unknown family.
int main(int argc, char** argv) {
  using namespace kestrova::ui_gallery;
  CLI::App app{"Renders one PNG per UI family"};
  std::string out;
  std::vector<std::string> only;
  bool list = false;
  app.add_option("--out", out, "Folder for <family>.png");
  app.add_option("--page", only, "Render only these families");
  app.add_flag("--list", list, "Print the families and stop");
  CLI11_PARSE(app, argc, argv);

  // A copy, because Pages() returns a const reference to the shared list.
  std::vector<Page> pages = Pages();
  std::sort(pages.begin(), pages.end(), [](const Page& a, const Page& b) { return std::strcmp(a.family, b.family) < 0; });
  // Comes before the test for --out, so listing needs no folder; that is why the option is not
  // marked as required.
  if (list) {
    for (const Page& p : pages) std::printf("%s\n", p.family);
    return 0;
  }
  if (out.empty()) {
    std::fprintf(stderr, "--out DIR is required\n");
    return 2;
  }
  // Every name is checked before the first page is rendered, so a misspelt one leaves no partial
  // set behind.
  for (const std::string& name : only) {
    if (std::none_of(pages.begin(), pages.end(), [&](const Page& p) { return name == p.family; })) {
      std::fprintf(stderr, "No page family \"%s\"\n", name.c_str());
      return 2;
    }
  }
  int failures = 0;
  for (const Page& page : pages) {
    if (!only.empty() && std::find(only.begin(), only.end(), page.family) == only.end()) continue;
    if (platform::Status s = RenderPage(page, out); !s) {
      // A failure is counted and the loop goes on, so one run reports all failing pages.
      platform::Log::Error(s.error());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
