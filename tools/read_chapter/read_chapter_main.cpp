// read_chapter: plays a chapter file headless and prints what the reader sees.
//   read_chapter --content DIR|dir:ROOT|zip:FILE|web:LIST CHAPTER_PATH [--script FILE] [--choose 1,2,...]
//                [--var name=value]... [--auto] [--product id=rubies]...
//                [--render DIR [--japanese] [--every N] [--size WxH]] [--window [--japanese]]
//                [--scene SCENEFILE]
//   read_chapter --check FILE... [--allow-unknown]   every check of tbsd pack, without playing

#include <cstdio>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "tools/read_chapter/chapter_reader.h"
#include "tools/read_chapter/chapter_renderer.h"

// Turns the command line into ReaderOptions and RenderOptions, refusing bad values with exit code
// 1 before anything is played, then hands over to one of three modes: checking, rendered playback
// or text playback. That mode's result becomes the exit code.
int main(int argc, char** argv) {
  CLI::App app{"Plays a chapter headless and prints one line per story event"};
  kestrova::tools::ReaderOptions options;
  std::vector<std::string> vars, products;
  std::string choose;
  std::string script;
  std::vector<std::string> checks;
  bool allowUnknown = false;
  app.add_option("--check", checks, "check these story files (JSON or packed) without playing; non-zero on an error");
  app.add_flag("--allow-unknown", allowUnknown, "with --check: a class no description has is a warning");
  app.add_option("--content", options.content, "content: a folder, dir:ROOT, zip:FILE or web:LIST (a download list)");
  app.add_option("chapter", options.chapterPath, "chapter file inside the content folder");
  app.add_option("--script", script, "scripted input file (taps and keys by frame)");
  app.add_option("--choose", choose, "options to take at the choices, from 1, comma-separated");
  app.add_option("--var", vars, "story variable name=value (repeatable)");
  app.add_flag("--auto", options.autoMode, "read in auto mode instead of tapping");
  app.add_option("--product", products, "price an unbought purchase id: id=rubies (repeatable)");
  kestrova::tools::RenderOptions render;
  app.add_option("--render", render.dir, "write a PNG per tap through the in-game UI into this folder (headless)");
  app.add_flag("--window", render.window, "show the chapter in a window: tap with the mouse, Space or Enter");
  app.add_flag("--japanese", render.japanese, "with --render or --window: the Japanese text layout");
  app.add_option("--scene", render.scene, "the chapter's 2D scene file in the content, staged under the UI");
  app.add_option("--every", render.every, "with --render: also a PNG every N frames")->check(CLI::NonNegativeNumber);
  std::string size;
  app.add_option("--size", size, "with --render or --window: the screen size WxH (default 720x1280; a window: 9:16 fitting the display)");
  // The macro returns from main by itself on a parse error or after --help, so the lines below see
  // only parsed options.
  CLI11_PARSE(app, argc, argv);
  // Checking wins over playing: with --check, content and chapter path are not needed and the
  // playback options are ignored.
  if (!checks.empty()) {
    return kestrova::tools::CheckFiles(checks, allowUnknown,
                                       [](const std::string& message) { std::cerr << "read_chapter: " << message << "\n"; });
  }
  if (options.content.empty() || options.chapterPath.empty()) {
    std::cerr << "read_chapter: give --content DIR and a CHAPTER_PATH to play, or --check FILE...\n" << app.help();
    return 1;
  }

  // The optional is set only for a real file name, because its mere presence makes ReadChapter
  // stop tapping by itself.
  if (!script.empty()) options.script = script;
  // A window without a size fits the display, as the player's does.
  if (render.window && size.empty()) render.width = render.height = 0;
  if (!size.empty()) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    // The fourth conversion is there to catch trailing text: "720x1280" converts three items and
    // passes, "720x1280p" converts four and "720" only one, so both are refused. Each side must
    // lie within 16 to 8192.
    if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') || w < 16 || h < 16 ||
        w > 8192 || h > 8192) {
      std::cerr << "read_chapter: --size wants WxH, got " << size << "\n";
      return 1;
    }
    render.width = w;
    render.height = h;
  }
  // Text playback does not look at the scene, so the option is refused here rather than silently
  // ignored.
  if (!render.scene.empty() && render.dir.empty() && !render.window) {
    std::cerr << "read_chapter: --scene stages the scene under the UI: give --render DIR or --window\n";
    return 1;
  }
  // Splits at the first "=", so "a=b=c" gives the name "a" and the value "b=c". An empty value is
  // allowed, an empty name is not.
  auto split = [](const std::string& s, std::string& name, std::string& value) {
    const size_t eq = s.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    name = s.substr(0, eq);
    value = s.substr(eq + 1);
    return true;
  };
  for (const auto& v : vars) {
    std::string name, value;
    if (!split(v, name, value)) {
      std::cerr << "read_chapter: --var wants name=value, got " << v << "\n";
      return 1;
    }
    options.variables.emplace_back(name, value);
  }
  // As in the app, the reader's name is set before the story starts; every other variable starts unset (0).
  bool named = false;
  // A given "player=" counts as named even with an empty value, and then no default is added.
  for (const auto& [name, value] : options.variables) named = named || name == "player";
  // Put at the front, so the name precedes the variables given by --var, which keep their order.
  if (!named) options.variables.insert(options.variables.begin(), {"player", kestrova::tools::StartPlayerName(options.content)});
  for (const auto& p : products) {
    std::string name, value;
    try {
      // Throwing sends a missing "=" to the same message as a price that is not a number or does
      // not fit an int. An id given twice keeps its last price.
      if (!split(p, name, value)) throw std::invalid_argument(p);
      options.products[name] = std::stoi(value);
    } catch (const std::exception&) {
      std::cerr << "read_chapter: --product wants id=rubies, got " << p << "\n";
      return 1;
    }
  }
  // Walks the list piece by piece: "2,1" yields 2, then 1. The last piece has no comma, so the end
  // of the string stands in and start moves past it, ending the loop. An empty piece, as in
  // "2,,1", makes stoi throw and is refused, while a single trailing comma passes. Ranges are not
  // checked here, since the number of options is known only at each choice, where a pick out of
  // range becomes 1.
  size_t start = 0;
  while (start < choose.size()) {
    size_t comma = choose.find(',', start);
    if (comma == std::string::npos) comma = choose.size();
    try {
      options.choose.push_back(std::stoi(choose.substr(start, comma - start)));
    } catch (const std::exception&) {
      std::cerr << "read_chapter: --choose wants numbers, got " << choose << "\n";
      return 1;
    }
    start = comma + 1;
  }
  // Either option selects the in-game UI. In all modes messages go to stderr, and story lines go
  // to stdout, so the transcript can be redirected by itself.
  if (!render.dir.empty() || render.window) {
    return kestrova::tools::RenderChapter(
        options, render, [](const std::string& line) { std::cout << line << "\n"; },
        [](const std::string& message) { std::cerr << "read_chapter: " << message << "\n"; });
  }
  return kestrova::tools::ReadChapter(
      options, [](const std::string& line) { std::cout << line << "\n"; },
      [](const std::string& message) { std::cerr << "read_chapter: " << message << "\n"; });
}
