// Builds a 2D scene from arbitrary bytes read as a scene file: its canvas,
// layers and node descriptions go to the scene, every described object is
// added and played for a few frames, then the story is reset. No crash, no
// leak, whatever the descriptions say.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "data/story_data_loader.h"
#include "data/story_records.h"
#include "engine/engine.h"
#include "nodes/animation_node.h"
#include "nodes/breath_node.h"
#include "nodes/camera_alpha_node.h"
#include "nodes/image_node.h"
#include "nodes/image_scroll_node.h"
#include "nodes/sequence_node.h"
#include "nodes/text_node.h"
#include "nodes/transform_node.h"
#include "nodes/variants_node.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/world.h"
#include "platform/gfx/camera.h"
#include "scene2d/anchor_node.h"
#include "scene2d/scene2d.h"

namespace {

using namespace kestrova::player;

// The world, engine and scene, built once: node types register their records
// and factories when their components are enabled.
struct Stage {
  Stage() {
    platform::Log::SetConsoleEnabled(false);
    platform::Screen::SetSize(72, 128);
    world = std::make_unique<platform::World>();
    auto* camObject = platform::SceneObject::Create("Main Camera");
    auto* camera = camObject->AddComponent<platform::Camera>();
    camera->isMain = true;
    platform::SceneObject::Create("engine")->AddComponent<Engine>();
    auto* root = platform::SceneObject::Create("scene root");
    auto* sceneObject = platform::SceneObject::Create("scene");
    sceneObject->SetActive(false);
    auto* scene = sceneObject->AddComponent<Scene2D>();
    scene->_root = root;
    scene->_mainCamera = camera;
    sceneObject->SetActive(true);
    auto* nodes = platform::SceneObject::Create("nodes");
    nodes->AddComponent<scene2dnodes::AnchorNode>();
    nodes->AddComponent<scene2dnodes::ImageNode>();
    nodes->AddComponent<scene2dnodes::ImageScrollNode>();
    nodes->AddComponent<scene2dnodes::TextNode>();
    nodes->AddComponent<scene2dnodes::TransformNode>();
    nodes->AddComponent<scene2dnodes::VariantsNode>();
    nodes->AddComponent<scene2dnodes::SequenceNode>();
    nodes->AddComponent<scene2dnodes::AnimationNode>();
    nodes->AddComponent<scene2dnodes::legacy::BreathNode>();
    nodes->AddComponent<scene2dnodes::legacy::CameraAlphaNode>();
  }
  std::unique_ptr<platform::World> world;
  std::shared_ptr<drama::Scene2DData> data;  // the scene holds pointers into it
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static Stage stage;
  auto data = kestrova::data::StoryDataLoader::LoadScene2DData(bytes, size);
  if (!data) return 0;
  stage.data = data;
  Scene2D::SetCanvasSize(data->width, data->height);
  Scene2D::SetLayers(&data->layers);
  Scene2D::SetDescriptions(&data->descriptions);

  auto chapter = std::make_shared<Chapter>();
  Chapter::CommandState state;
  state.id = "s";
  int objects = 0;
  for (const auto& description : data->descriptions) {
    if (!description || !description->id || objects >= 16) continue;
    auto add = std::make_shared<commands::scene2d::AddObject>();
    add->startTime = 0.01f * static_cast<float>(objects);
    add->objectID = "o" + std::to_string(objects++);
    add->descriptionID = description->id;
    state.commands.push_back(add);
  }
  chapter->states.push_back(std::move(state));
  Engine::SetChapter(chapter, nullptr);
  Engine::Load(std::nullopt, nullptr);
  for (int i = 0; i < 8; ++i) stage.world->Step();
  Engine::Reset();
  stage.world->Step();
  return 0;
}
