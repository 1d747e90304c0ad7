// CPU of one headless frame (720x1280, GL) of the example's first chapter
// staged: its scene with both characters, the fountain, the video, the
// breathing plant and the scrolling sky under the in-game UI's text box,
// while the story waits for a tap; against a frame of the same text box with
// no scene, both on the player's stage. Prints the staged frame as a share of a 30 fps frame (goal
// <= 10%) and as a ratio to the text-box frame.
//
// Every frame measured is drawn to the end (a pixel is read back), as a frame
// on a window or in a shot is.
//
// The chapter is the example's second segment with its choices turned into a
// plain wait, so nothing but time moves the frames measured.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/story_stage.h"
#include "bench/ratio_reporter.h"
#include "content/local_directory_provider.h"
#include "content/resource_provider.h"
#include "data/binary_serializer.h"
#include "data/story_data_loader.h"
#include "engine/engine.h"
#include "engine/general.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/world.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/gl_device.h"
#include "platform/ui/event_system.h"
#include "scene2d/scene2d.h"
#include "story_ui/content.h"
#include "story_ui/game_ui.h"
#include "story_ui/game_ui_layout.h"
#include "story_ui/game_ui_view.h"
#include "tools/tbsd/tbsd_json.h"

namespace {

using namespace kestrova::player;

constexpr double kFrame30 = 1.0 / 30.0;
const std::string kContent = KESTROVA_EXAMPLE_CONTENT;
const std::string kSource = KESTROVA_SOURCE_DIR;

class Host : public IGameUIHost {
 public:
  int GetChoicePrice(const std::optional<std::string>&) override { return 0; }
  void BuyChoice(const std::optional<std::string>&, Action onDone) override {
    if (onDone) onDone();
  }
  std::string GetBacklogText() override { return ""; }
  void OnTextBoxShown(bool) override {}
  void OnQuestionsShown(bool) override {}
  void OnBacklogVisible(bool) override {}
};

// The example's second segment: its scene commands (unless `textOnly`) and
// its text, waiting for a tap instead of offering the choices.
std::shared_ptr<Chapter> BenchChapter(bool textOnly) {
  std::ifstream in(kSource + "/examples/drama/ep1/ch1.json", std::ios::binary);
  nlohmann::ordered_json chapter = nlohmann::ordered_json::parse(in, nullptr, false);
  if (chapter.is_discarded()) return nullptr;
  nlohmann::ordered_json segment;
  for (const auto& state : chapter["states"])
    if (state["id"] == "s2") segment = state;
  nlohmann::ordered_json kept = nlohmann::ordered_json::array();
  nlohmann::ordered_json text;
  for (const auto& command : segment["commands"]) {
    const std::string type = command["$type"];
    if (type == "Kestrova.Player.Commands.UI.Text") {
      text = command;
      kept.push_back(command);
    } else if (!textOnly && type.find(".Scene2D.") != std::string::npos) {
      kept.push_back(command);
    }
  }
  if (text.is_null()) return nullptr;
  nlohmann::ordered_json wait = {{"$type", "Kestrova.Player.Commands.UI.WaitInput"},
                                 {"id", "bench-wait"},
                                 {"startTime", 0.2},
                                 {"nextID", nullptr}};
  kept.push_back(wait);
  segment["commands"] = kept;
  chapter["states"] = nlohmann::ordered_json::array({segment});
  auto value = kestrova::tools::FromJson(chapter.dump());
  if (!value) return nullptr;
  auto bytes = kestrova::data::BinarySerializer::Serialize(value.value(), kestrova::data::WriteOptions{});
  if (!bytes) return nullptr;
  return kestrova::data::StoryDataLoader::LoadChapter(bytes.value().data(), bytes.value().size(),
                                                      [](const std::string&) {});
}

std::shared_ptr<kestrova::player::drama::Scene2DData> LoadScene(platform::World& world, const std::string& name) {
  std::shared_ptr<Bytes> bytes;
  bool done = false;
  ResourceProvider::LoadData(ResourceProvider::provider, name, ResourceProvider::OnBytes([&](BytesPtr data) {
    if (data) bytes = std::make_shared<Bytes>(*data);
    done = true;
  }));
  for (int i = 0; i < 100 && !done; ++i) world.Step();
  if (!bytes) return nullptr;
  return kestrova::data::StoryDataLoader::LoadScene2DData(bytes->data(), bytes->size());
}

// The player's own stage (every node type, the breath shader, the capture
// and overlay cameras, the transitions, the story audio on the dummy device),
// with the example's scene when `staged`.
std::unique_ptr<StoryStage> BuildStage(platform::World& world, platform::Camera* camera, bool staged) {
  StoryStage::Options options;
  options.headlessAudio = true;
  auto stage = StoryStage::Build(camera, options, [](const std::string&) {});
  if (!stage || !staged) return stage;
  auto data = LoadScene(world, "ep1/ch1_scene.tbsd");
  if (!data) return nullptr;
  stage->SetScene(std::move(data));
  return stage;
}

void BM_Frame(benchmark::State& state) {
  const bool staged = state.range(0) == 1;
  platform::Log::SetConsoleEnabled(false);
  platform::GlDeviceOptions options;
  options.headless = true;
  options.width = 720;
  options.height = 1280;
  auto device = platform::GlDevice::Create(options);
  if (!device) {
    state.SkipWithError("no headless GL");
    return;
  }
  platform::World world(platform::WorldSettings{kFrame30, 1.0 / 3.0});
  platform::Random::InitState(3);
  platform::Screen::SetSize(device.value()->screenWidth(), device.value()->screenHeight());
  Engine::ClearRegistry();
  ResourceProvider::provider = std::make_shared<LocalDirectoryProvider>(kContent);
  auto chapter = BenchChapter(!staged);
  if (!chapter) {
    state.SkipWithError("cannot build the chapter from the example");
    return;
  }

  auto* cameraObject = platform::SceneObject::Create("camera");
  cameraObject->SetLocalPosition({0, 0, -100.0f});
  auto* camera = cameraObject->AddComponent<platform::Camera>();
  camera->backgroundColor = platform::Color(0, 0, 0, 1);
  platform::SceneObject::Create("events")->AddComponent<platform::EventSystem>();
  ui::GameUILayout layout;
  ui::BuildGameUI(layout);
  Host host;
  ui::GameUI gameUI;
  gameUI.host = &host;
  platform::SceneObject::Create("engine")->AddComponent<Engine>();
  std::unique_ptr<StoryStage> stage = BuildStage(world, camera, staged);
  if (!stage) {
    state.SkipWithError("cannot build the stage with the example's scene");
    return;
  }
  platform::SceneObject::Create("general")->AddComponent<General>();
  platform::SceneObject::Create("content")->AddComponent<Content>();
  Engine::SetChapter(chapter, nullptr);
  Engine::EditVariables()["player"] = "Mia";
  Engine::Load(std::nullopt, nullptr);
  // Loaded, the transitions and the camera move over, the text typed out.
  for (int i = 0; i < 150; ++i) world.Step();
  if (!Engine::IsLive()) {
    state.SkipWithError("the chapter did not start");
    return;
  }
  // The driver defers drawing until something needs the pixels; a frame that
  // is looked at (a window's swap, a shot) is drawn whole. One pixel read back
  // makes every frame measured drawn, whatever else flushes it or not.
  platform::GlDevice& gl = *device.value();
  for (auto _ : state) {
    world.Step();
    benchmark::DoNotOptimize(gl.ReadPixels(0, 0, 1, 1));
  }
  Content::SetTextUI(nullptr);
  stage->SetScene(nullptr);
  Engine::ClearRegistry();
  ResourceProvider::provider.reset();
}
// The main thread's CPU, and the whole process's (the GL driver's and the
// video decoder's threads too).
BENCHMARK(BM_Frame)->ArgName("staged")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_Frame)
    ->Name("BM_FrameProcess")
    ->ArgName("staged")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0)
    ->MeasureProcessCPUTime();

// A reported figure by the start of its benchmark's name (the name goes on with options).
double Find(const std::map<std::string, double>& figures, const std::string& name) {
  for (const auto& [key, value] : figures)
    if (key.rfind(name, 0) == 0 && (key.size() == name.size() || key[name.size()] == '/')) return value;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  kestrova::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // In microseconds, the benchmark's unit.
  const double staged = Find(reporter.cpuTimes, "BM_Frame/staged:1");
  const double text = Find(reporter.cpuTimes, "BM_Frame/staged:0");
  const double stagedProcess = Find(reporter.cpuTimes, "BM_FrameProcess/staged:1");
  const double textProcess = Find(reporter.cpuTimes, "BM_FrameProcess/staged:0");
  const double stagedWall = Find(reporter.times, "BM_Frame/staged:1");
  auto share = [](double us) { return us * 1e-6 / kFrame30 * 100; };
  if (staged > 0 && text > 0) {
    std::printf("staged frame, main thread CPU: %.0f us = %.1f%% of a 30 fps frame (goal <= 10%%); "
                "%.2f x the text-box frame\n",
                staged, share(staged), staged / text);
  }
  if (stagedProcess > 0 && textProcess > 0) {
    std::printf("staged frame, process CPU: %.0f us = %.1f%% of a 30 fps frame; %.2f x the text-box frame\n",
                stagedProcess, share(stagedProcess), stagedProcess / textProcess);
  }
  if (stagedWall > 0) std::printf("staged frame, wall: %.0f us = %.1f%% of a 30 fps frame\n", stagedWall, share(stagedWall));
  benchmark::Shutdown();
  return 0;
}
