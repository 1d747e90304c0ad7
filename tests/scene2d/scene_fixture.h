/*
 * Runs scene commands through a working engine and scene so that tests can inspect the resulting
 * nodes and pixels. Descriptions are plain data: SetScene hands them to the scene, Play packs
 * commands into a chapter, and the factories turn descriptions into nodes as the world steps.
 * Groups expand into children, while quads are leaves that record the calls made on them. Call
 * SetScene before Play, because commands name descriptions by id, then move time on with Frames,
 * Until or Tap. Registries, screen size and log settings are static state, so SetUp resets them
 * before building anything and TearDown cleans up again.
 */
#pragma once
// A small node family registered by the tests (coloured quads and groups that
// pick children by a variable) and a fixture with a World, the story engine,
// the scene module and a main camera on a headless GL device.
//
// Screen 72 x 128 pixels, canvas 720 x 1280, main camera orthographic size
// 6.4 centred on the world origin: one canvas pixel is 0.1 screen pixels, and
// canvas (0, 0) is the screen's bottom-left corner.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/graphics.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/render_texture.h"
#include "platform/reset.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/gfx/texture.h"
#include "platform/core/world.h"
#include "scene2d/anchor_node.h"
#include "scene2d/quad_mesh.h"
#include "scene2d/scene2d.h"
#include "tests/support/engine_fakes.h"

namespace kestrova::player::test {

namespace cmd = commands::scene2d;
using scene2d::DescriptionPtr;
using scene2d::NodeDescription;
using scene2d::Variables;

// A coloured rectangle on one layer, at (x, y) with size w x h in its parent's layer space.
struct QuadDescription : NodeDescription {
  std::string layer;
  // Measured in canvas pixels when the parents add no scale of their own: the default 100 x 100
  // quad covers 10 x 10 screen pixels.
  float x = 0, y = 0, w = 100, h = 100;
  platform::Color color = platform::Color::White();
};

// A group; with `pick` set it shows only the child whose id is the value of that variable.
struct GroupDescription : NodeDescription {
  std::vector<DescriptionPtr> children;
  std::string pick;
};

// A leaf that draws one quad and counts or stores what the scene asks of it. Its platform object
// can be absent, either because the layer had no anchor or because it was destroyed, so methods
// check for it before use.
class QuadNode : public scene2d::Node {
 public:
  QuadNode(const QuadDescription& d, TransformNodeInstance* parent) : Node(d.id), layer(d.layer), base(d.color) {
    // Joins the tree before the layer is looked up, so a quad on an unknown layer still exists as
    // a node, just without object, mesh or renderer.
    parent->AddChild(this);
    platform::SceneObject* anchor = parent->GetOrAdd(layer);
    if (!anchor) return;
    object = platform::SceneObject::Create("quad");
    object->SetParent(anchor, false);
    object->SetLayer(anchor->layer());
    object->SetLocalPosition({d.x, d.y, 0});
    mesh = QuadMesh::Create(d.w, d.h);
    // One colour per corner. SetLayerColor starts again from base each time, so repeated tints
    // replace one another instead of multiplying up.
    mesh->colors.assign(4, base);
    auto* r = object->AddComponent<platform::MeshRenderer>();
    r->mesh = mesh;
    r->SetSharedMaterial(platform::Material::Create("Sprites/Default"));
    renderer = r;
  }

  // Replaces only z and keeps the x and y from the description. The value is recorded even when
  // there is no object to move.
  void SetDepth(float z) override {
    depth = z;
    if (auto* o = object.get()) o->SetLocalPosition({o->localPosition().x, o->localPosition().y, z});
  }
  void SetVisible(bool visible) override {
    if (auto* o = object.get()) o->SetActive(visible);
  }
  void SetLayerColor(const std::string& l, const platform::Color& c, float s) override {
    // Calls for other layers leave no trace, so tintCalls counts just those that concern this
    // quad.
    if (l != layer) return;
    tint = c;
    saturation = s;
    ++tintCalls;
    if (mesh) {
      // Tint first, then saturation: a red base under a white tint at saturation 0 becomes grey
      // 0.299. MarkChanged must follow the edit, since the colours are written straight into the
      // existing mesh.
      mesh->colors.assign(4, Scene2D::ApplySaturation(base * c, s));
      mesh->MarkChanged();
    }
  }
  void Animate(const std::string& animation, float time) override { animations.push_back({animation, time}); }
  void SetVariables(const Variables& v) override { variables = v; }
  bool GetBounds(platform::Bounds& bounds) override {
    // Without a live renderer the base class decides whether there are bounds, and HitTest follows
    // its answer.
    if (!renderer.alive()) return Node::GetBounds(bounds);
    bounds = renderer->worldBounds();
    return true;
  }
  bool HitTest(glm::vec2 p) override {
    platform::Bounds b;
    if (!GetBounds(b)) return false;
    // Compares against world bounds with the edges included, so p has to be in world space too.
    return p.x >= b.min().x && p.x <= b.max().x && p.y >= b.min().y && p.y <= b.max().y;
  }
  std::optional<std::vector<std::string>> GetLayers() override { return std::vector<std::string>{layer}; }
  void Update(float) override {
    // Counted before the throw, so a test can tell that a failing quad was still updated.
    ++updates;
    if (throws) throw std::runtime_error("broken quad");
  }
  void Destroy() override {
    // A repeated call finds no object and only raises destroys, which lets a test detect a node
    // destroyed twice.
    if (auto* o = object.get()) o->Destroy();
    object.reset();
    ++destroys;
  }

  bool visible() const { return object.alive() && object->activeInHierarchy(); }
  // NAN equals nothing, itself included, so a comparison with the position of a dead quad fails
  // instead of matching the origin by chance.
  glm::vec3 worldPosition() const { return object.alive() ? object->position() : glm::vec3(NAN); }

  std::string layer;
  platform::Color base;
  platform::Color tint = platform::Color::White();
  float saturation = 1.0f;
  int tintCalls = 0;
  float depth = 0.0f;
  int updates = 0;
  bool throws = false;
  int destroys = 0;
  Variables variables;
  std::vector<std::pair<std::string, float>> animations;
  platform::Ref<platform::SceneObject> object;
  platform::Ref<platform::MeshRenderer> renderer;
  // The same mesh the renderer holds, which is why changing its colours here changes what is
  // drawn.
  std::shared_ptr<platform::Mesh> mesh;
};

// Makes leaves and logs its work. ExpandDescription answers nullopt, meaning "not a group", which
// differs from the empty list a group gives when it has nothing to show.
class QuadFactory : public scene2d::INodeFactory {
 public:
  std::optional<std::vector<DescriptionPtr>> ExpandDescription(const NodeDescription&, const Variables&) override {
    return std::nullopt;
  }
  // Descriptions without an id are logged as an empty string, so the list keeps one entry per
  // call.
  void Prepare(IResourceRequests&, const NodeDescription& d) override { prepared.push_back(d.id.value_or("")); }
  scene2d::Node* Create(IResourceLookup&, const NodeDescription& d, TransformNodeInstance* parent) override {
    const auto& q = dynamic_cast<const QuadDescription&>(d);
    // The layer name "throw" simulates a failing factory. It is tested before the counter, so such
    // attempts do not show up in created.
    if (q.layer == "throw") throw std::runtime_error("quad factory failure");
    ++created;
    return new QuadNode(q, parent);
  }
  std::vector<std::string> prepared;
  int created = 0;
};

// Makes groups, which draw nothing themselves; their content comes from ExpandDescription.
class GroupFactory : public scene2d::INodeFactory {
 public:
  std::optional<std::vector<DescriptionPtr>> ExpandDescription(const NodeDescription& d,
                                                               const Variables& variables) override {
    const auto& g = dynamic_cast<const GroupDescription&>(d);
    if (g.pick.empty()) return g.children;
    auto it = variables.find(g.pick);
    std::vector<DescriptionPtr> picked;
    for (const auto& c : g.children) {
      // With pick "mood" and the variable mood set to "sad", only children with id "sad" remain.
      // An unset variable or an unmatched value gives an empty list, and children sharing the id
      // are all kept, in order.
      if (it != variables.end() && c->id == it->second) picked.push_back(c);
    }
    return picked;
  }
  void Prepare(IResourceRequests&, const NodeDescription&) override {}
  scene2d::Node* Create(IResourceLookup&, const NodeDescription& d, TransformNodeInstance* parent) override {
    return new TransformNodeInstance(d.id, parent);
  }
};

inline std::shared_ptr<QuadDescription> Quad(std::string id, std::string layer, platform::Color color,
                                             float x = 0, float y = 0, float w = 100, float h = 100) {
  auto d = std::make_shared<QuadDescription>();
  d->id = std::move(id);
  d->layer = std::move(layer);
  d->color = color;
  d->x = x;
  d->y = y;
  d->w = w;
  d->h = h;
  return d;
}

// Children are held by shared pointer, so one description may appear in several groups.
inline std::shared_ptr<GroupDescription> Group(std::string id, std::vector<DescriptionPtr> children,
                                               std::string pick = "") {
  auto d = std::make_shared<GroupDescription>();
  d->id = std::move(id);
  d->children = std::move(children);
  d->pick = std::move(pick);
  return d;
}

inline std::shared_ptr<scene2dnodes::AnchorNode::Description> AnchorAt(std::string id, std::string layer, float x,
                                                                      float y, float scale = 1) {
  auto d = std::make_shared<scene2dnodes::AnchorNode::Description>();
  d->id = std::move(id);
  d->layer = std::move(layer);
  d->x = x;
  d->y = y;
  d->scale = scale;
  return d;
}

template <typename T>
std::shared_ptr<T> Cmd(float startTime, std::string id = "") {
  auto c = std::make_shared<T>();
  c->startTime = startTime;
  // An empty argument leaves the id as the command type initialises it, rather than overwriting it
  // with an empty string.
  if (!id.empty()) c->id = std::move(id);
  return c;
}

inline CommandPtr Add(float t, std::string object, std::string description, std::string condition = "") {
  auto c = Cmd<cmd::AddObject>(t);
  c->objectID = std::move(object);
  c->descriptionID = std::move(description);
  c->condition = std::move(condition);
  return c;
}

// A command that ends the segment's block: nothing after it plays until a jump.
struct Stop : Command {};

// Builds a new world for each test. A derived fixture that needs no drawing must clear wantsGl
// before SetUp runs, for instance in its constructor.
class SceneFixture : public ::testing::Test {
 public:
  static constexpr int kScreenW = 72;
  static constexpr int kScreenH = 128;

  void SetUp() override {
    platform::ResetPlatformState();
    platform::Log::SetConsoleEnabled(false);
    Scene2D::ResetStatics();
    Engine::ClearRegistry();
    platform::Screen::SetSize(kScreenW, kScreenH);
    if (wantsGl) {
      (void)platform::Texture2D::White();
      platform::GlDeviceOptions options;
      options.width = kScreenW;
      options.height = kScreenH;
      auto device = platform::GlDevice::Create(options);
      // Skipping returns from SetUp at once, yet GoogleTest still calls TearDown, which therefore
      // has to cope with a null world and device.
      if (!device) GTEST_SKIP() << "No headless GL: " << device.error();
      device_ = std::move(device.value());
    }
    world = std::make_unique<platform::World>();
    auto* camObject = platform::SceneObject::Create("Main Camera");
    camObject->SetLocalPosition({0, 0, -100});
    mainCamera = camObject->AddComponent<platform::Camera>();
    // Half the view height: 12.8 world units cover 1280 canvas pixels, so one canvas pixel is 0.01
    // units.
    mainCamera->orthographicSize = 6.4f;
    mainCamera->backgroundColor = platform::Color(0, 0, 0, 1);
    mainCamera->isMain = true;
    auto* engineObject = platform::SceneObject::Create("engine");
    engine = engineObject->AddComponent<Engine>();
    auto* root = platform::SceneObject::Create("scene root");
    sceneObject = platform::SceneObject::Create("scene");
    // Kept inactive while the component is added, so that the root and camera are already assigned
    // when the scene is activated.
    sceneObject->SetActive(false);
    scene = sceneObject->AddComponent<Scene2D>();
    scene->_root = root;
    scene->_mainCamera = mainCamera;
    sceneObject->SetActive(true);
    // The registry keeps the address, so the factories are fixture members that outlive the world.
    Scene2D::RegisterNodeFactory<QuadDescription>(&quads);
    Scene2D::RegisterNodeFactory<GroupDescription>(&groups);
    auto* anchorObject = platform::SceneObject::Create("anchor nodes");
    anchorObject->AddComponent<scene2dnodes::AnchorNode>();
    // The blocking stand-in: claims Stop and breaks the block after it.
    stopper.onApply = [](CommandTimeline& timeline, const CommandPtr& c, IResourceLookup&) {
      // Returning false declines the command, so that other modules can handle it.
      if (!dynamic_cast<Stop*>(c.get())) return false;
      timeline.AddEvent(c->id, c->startTime, [](float) {});
      timeline.AddBreak();
      return true;
    };
    stopper.recordUpdates = false;
    Engine::RegisterModule(&stopper, false, 0);
  }

  void TearDown() override {
    Engine::ClearRegistry();
    // The world goes before the device, so its objects are torn down while the GL device still
    // exists.
    world.reset();
    device_.reset();
    platform::RenderTexturePool::Clear();
    Scene2D::ResetStatics();
    // The console setting is global; leaving it off would silence tests that run later in the same
    // process.
    platform::Log::SetConsoleEnabled(true);
  }

  // Canvas 720 x 1280 with the given layers and descriptions.
  void SetScene(std::vector<std::pair<std::string, float>> layerList, std::vector<DescriptionPtr> descriptionList) {
    Scene2D::SetCanvasSize(720, 1280);
    Scene2D::LayerList layerDescs;
    for (auto& [name, influence] : layerList) {
      scene2d::LayerDescription l;
      l.name = name;
      l.influence = influence;
      layerDescs.push_back(l);
    }
    Scene2D::SetLayers(&layerDescs);
    Scene2D::SetDescriptions(&descriptionList);
  }

  // Each pair becomes one state of a single chapter, in the given order. Returns once the engine
  // is live, or when the wait runs out of steps.
  void Play(std::vector<std::pair<std::string, std::vector<CommandPtr>>> states) {
    auto chapter = std::make_shared<Chapter>();
    chapter->id = "chapter";
    for (auto& [id, commands] : states) {
      Chapter::CommandState state;
      state.id = id;
      state.commands = std::move(commands);
      chapter->states.push_back(std::move(state));
    }
    Engine::SetChapter(chapter, nullptr);
    Engine::Load(std::nullopt, nullptr);
    // Preparation completes and the segment begins.
    while (!Engine::IsLive() && world->settings().fixedDeltaTime > 0 && guard_++ < 20) world->Step();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Step();
  }
  // Steps until the timeline reaches t seconds (at most 300 frames).
  void Until(float seconds) {
    // Returns without stepping if the time is already reached, and gives up quietly after the
    // limit. It can overshoot by part of a frame, so callers should compute from Time() rather
    // than from the requested value.
    for (int i = 0; i < 300; ++i) {
      auto& tl = engine->current();
      if (tl && tl->Time() >= seconds) return;
      world->Step();
    }
  }
  // Gives -1 while no timeline is running, which cannot be confused with a start at 0.
  float Time() const { return engine->current() ? engine->current()->Time() : -1.0f; }

  SceneObject* Object(const std::string& id) { return scene->FindObject(id); }
  // The first quad under an object's root.
  QuadNode* QuadOf(const std::string& objectId, const std::string& quadId) {
    // Null if the object is unknown, the id is not found below it, or the node found is not a
    // QuadNode.
    auto* o = Object(objectId);
    return o ? dynamic_cast<QuadNode*>(o->node->FindNode(quadId)) : nullptr;
  }

  // Needs the device, so it works only in fixtures that leave wantsGl on.
  platform::Color32 Pixel(int x, int y) { return device_->ReadPixels(x, y, 1, 1).At(0, 0); }

  void Tap(float x, float y) {
    platform::InputEvent down;
    down.kind = platform::InputEvent::Kind::Down;
    down.position = {x, y};
    platform::Input::Queue(down);
    // Press and release are queued in separate steps, so one tap takes two frames of story time.
    world->Step();
    platform::InputEvent up = down;
    up.kind = platform::InputEvent::Kind::Up;
    platform::Input::Queue(up);
    world->Step();
  }

  bool wantsGl = true;  // also for pixel mapping: cameras size themselves by the device
  // Declared ahead of world, so that destruction in reverse order also drops the world first.
  std::unique_ptr<platform::GlDevice> device_;
  std::unique_ptr<platform::World> world;
  // This and the next three point at things created in SetUp and are invalid once the world is
  // reset.
  platform::Camera* mainCamera = nullptr;
  Engine* engine = nullptr;
  platform::SceneObject* sceneObject = nullptr;
  Scene2D* scene = nullptr;
  QuadFactory quads;
  GroupFactory groups;
  testsupport::FakeProvider provider;
  testsupport::Trace trace;
  testsupport::NamedModule<7> stopper{"stopper", &trace};
  platform::LogCapture logs;

 private:
  // Steps spent by Play waiting for the engine to go live. It is not reset between calls, so the
  // limit of 20 covers the whole test.
  int guard_ = 0;
};

}  // namespace kestrova::player::test
