// Poses skeletal animations for checking and drawing:
//   skeletal pose FILE [ATLAS...] --animation NAME --times T1,T2,... [--armature NAME]
//     one JSON line per time: {"time": T, "bones": {NAME: [a, b, c, d, tx, ty]},
//     "slots": [{"name": N, "display": N|null, "color": [r, g, b, a], "vertices": [x0, y0, ...]}]}
//     Bones carry world matrices (x' = a x + c y + tx, y' = b x + d y + ty); slots come in
//     draw order with their drawn world vertices; all in the skeleton's own space, y as stored.
//   skeletal render FILE [ATLAS...] --animation NAME --time T --out PNG [--size N] [--scale S]
//     draws that frame headless, the skeleton's origin in the middle, y up on screen.
// FILE is an armature "_ske.json" (atlases: its "_tex.json" by default) or a skeleton JSON of
// the track-based format (one text atlas: the file's ".atlas" by default).

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/image.h"
#include "tools/skeletal/skeletal_format.h"

namespace {

using namespace kestrova::tools::skeletal;

std::string Number(float v) { return std::isfinite(v) ? fmt::format("{:.9g}", v) : std::string("null"); }

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += fmt::format("\\u{:04x}", static_cast<unsigned char>(c));
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string PoseLine(float time, const std::vector<PosedBone>& bones, const std::vector<PosedSlot>& slots) {
  std::string line = "{\"time\": " + Number(time) + ", \"bones\": {";
  for (size_t i = 0; i < bones.size(); ++i) {
    const auto& m = bones[i].world;
    line += (i ? ", " : "") + Quote(bones[i].name) + ": [" + Number(m.a) + ", " + Number(m.b) + ", " + Number(m.c) +
            ", " + Number(m.d) + ", " + Number(m.tx) + ", " + Number(m.ty) + "]";
  }
  line += "}, \"slots\": [";
  for (size_t i = 0; i < slots.size(); ++i) {
    const PosedSlot& s = slots[i];
    line += (i ? ", " : "") + std::string("{\"name\": ") + Quote(s.name) +
            ", \"display\": " + (s.display ? Quote(*s.display) : std::string("null")) + ", \"color\": [" +
            Number(s.color.r) + ", " + Number(s.color.g) + ", " + Number(s.color.b) + ", " + Number(s.color.a) +
            "], \"vertices\": [";
    for (size_t v = 0; v < s.vertices.size(); ++v) {
      line += (v ? ", " : "") + Number(s.vertices[v].x) + ", " + Number(s.vertices[v].y);
    }
    line += "]}";
  }
  return line + "]}\n";
}

std::vector<float> ParseTimes(const std::string& text, bool& ok) {
  std::vector<float> times;
  ok = true;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t comma = std::min(text.find(',', at), text.size());
    const std::string piece = text.substr(at, comma - at);
    char* end = nullptr;
    const float t = std::strtof(piece.c_str(), &end);
    if (piece.empty() || *end != '\0' || !std::isfinite(t) || t < 0) ok = false;
    times.push_back(t);
    at = comma + 1;
  }
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Poses skeletal animations as JSON lines, or draws one frame"};
  app.require_subcommand(1);
  std::vector<std::string> files;
  std::string animation, timesText, out, armature;
  float time = 0, scale = 1;
  int size = 256;
  auto* pose = app.add_subcommand("pose", "print world matrices and vertices at given times");
  pose->add_option("files", files, "skeleton file, then atlas files")->required();
  pose->add_option("--animation", animation, "animation name")->required();
  pose->add_option("--times", timesText, "seconds, comma separated")->required();
  pose->add_option("--armature", armature, "armature name (default: the file's first)");
  auto* render = app.add_subcommand("render", "draw one frame into a PNG");
  render->add_option("files", files, "skeleton file, then atlas files")->required();
  render->add_option("--animation", animation, "animation name")->required();
  render->add_option("--time", time, "seconds")->check(CLI::Range(0.0f, 1e6f));
  render->add_option("--out", out, "PNG file")->required();
  render->add_option("--armature", armature, "armature name (default: the file's first)");
  render->add_option("--size", size, "width and height in pixels")->check(CLI::Range(8, 4096));
  render->add_option("--scale", scale, "pixels per skeleton unit")->check(CLI::Range(0.001f, 1000.0f));
  CLI11_PARSE(app, argc, argv);

  const bool drawing = render->parsed();
  std::unique_ptr<platform::GlDevice> device;
  if (drawing) {
    platform::GlDeviceOptions options;
    options.width = size;
    options.height = size;
    auto made = platform::GlDevice::Create(options);
    if (!made) {
      std::fprintf(stderr, "skeletal: no headless drawing: %s\n", made.error().c_str());
      return 1;
    }
    device = std::move(made.value());
  }
  platform::World world(platform::WorldSettings{1.0f / 60});
  auto format = OpenSkeleton(files.front());
  if (!format.ok()) {
    std::fprintf(stderr, "skeletal: %s\n", format.error().c_str());
    return 1;
  }
  std::unique_ptr<SkeletonFormat> skeleton = std::move(format).value();
  const std::vector<std::string> atlases(files.begin() + 1, files.end());
  if (auto chosen = skeleton->ChooseArmature(armature); !chosen.ok()) {
    std::fprintf(stderr, "skeletal: %s\n", chosen.error().c_str());
    return 1;
  }
  if (auto loaded = skeleton->Load(files.front(), atlases, drawing); !loaded.ok()) {
    std::fprintf(stderr, "skeletal: %s\n", loaded.error().c_str());
    return 1;
  }
  if (auto chosen = skeleton->SetAnimation(animation); !chosen.ok()) {
    std::fprintf(stderr, "skeletal: %s\n", chosen.error().c_str());
    return 1;
  }
  std::vector<PosedBone> bones;
  std::vector<PosedSlot> slots;
  if (!drawing) {
    bool ok = false;
    const std::vector<float> times = ParseTimes(timesText, ok);
    if (!ok) {
      std::fprintf(stderr, "skeletal: --times takes seconds (0 or more) separated by commas\n");
      return 1;
    }
    for (float t : times) {
      skeleton->Pose(t, bones, slots);
      const std::string line = PoseLine(t, bones, slots);
      std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return 0;
  }
  skeleton->Pose(time, bones, slots);
  platform::SceneObject* shown = skeleton->display();
  if (shown) shown->SetLocalScale({scale, scale, 1});
  platform::SceneObject* eye = platform::SceneObject::Create("camera");
  eye->SetLocalPosition({0, 0, -10});
  auto* camera = eye->AddComponent<platform::Camera>();
  camera->orthographicSize = static_cast<float>(size) / 2;
  camera->backgroundColor = platform::Color(0, 0, 0, 1);
  world.Step();
  if (auto saved = platform::SavePng(out, device->ReadTarget()); !saved.ok()) {
    std::fprintf(stderr, "skeletal: cannot write %s: %s\n", out.c_str(), saved.error().c_str());
    return 1;
  }
  return 0;
}
