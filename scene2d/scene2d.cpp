/*
 * Stages 2D scenes segment by segment for the story engine. Prepare walks a segment's commands
 * through PrepareObjects to request resources; Begin walks them again without requests to decide
 * which live objects are kept, dropped or added, then resets draw order and camera. CreateNodes
 * turns a description into a node tree, and UpdateModule advances the objects every frame. The
 * static set-up calls reach the live scene through one process-wide instance pointer, while canvas
 * size, factories and effects are shared by all instances. Layers and descriptions must both be
 * set before Begin does anything.
 */
#include "scene2d/scene2d.h"

#include <algorithm>
#include <exception>
#include <typeinfo>

#include "data/record_registry.h"
#include "engine/engine.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/gfx/render_pipeline.h"
#include "scene2d/anchor_node.h"
#include "scene2d/scene_imposter.h"

namespace kestrova::player {

using scene2d::DescriptionPtr;
using scene2d::NodeDescription;
using scene2d::Variables;

// ---------------------------------------------------------------------------
// Object table

SceneObject* SceneObjectTable::Find(const std::string& id) const {
  // Ids are matched by a linear search, because the table keeps insertion order instead of sorting
  // by key.
  for (const auto& [key, object] : entries_) {
    if (key == id) return object.get();
  }
  return nullptr;
}

// Adding under an existing id deletes the old object and puts the new one at the end, so a
// replaced object loses its place in the order. The returned pointer survives later growth of the
// table, since the vector moves only the owning pointers and not the objects.
SceneObject* SceneObjectTable::Add(const std::string& id, std::unique_ptr<SceneObject> object) {
  Remove(id);
  entries_.emplace_back(id, std::move(object));
  return entries_.back().second.get();
}

// Deletes the object with its entry, but does not call its Destroy(); Begin does that first. An
// unknown id is ignored.
void SceneObjectTable::Remove(const std::string& id) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == id; });
  if (it != entries_.end()) entries_.erase(it);
}

// A copy of the ids, so a caller can remove entries while walking it. Begin relies on this.
std::vector<std::string> SceneObjectTable::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(entries_.size());
  for (const auto& e : entries_) keys.push_back(e.first);
  return keys;
}

// ---------------------------------------------------------------------------
// Life cycle and process-wide state

Scene2D::Scene2D() {
  EnsureRecords();
  // The first scene built becomes the target of the static calls. A copy made by CreateModule
  // while that scene lives does not take over.
  if (!instance_) instance_ = this;
}

Scene2D::~Scene2D() {
  *alive_ = false;
  // The order follows the raw pointers: objects were given the camera's address and the camera was
  // given the address of the layer list, so objects go first, then the camera, then the layers.
  DestroyObjects();
  objects.reset();
  if (sceneCamera) sceneCamera->Destroy();
  sceneCamera.reset();
  layers.clear();
  if (instance_ == this) instance_ = nullptr;
}

Scene2D* Scene2D::instance() { return instance_; }

// The instance itself is not destroyed, only forgotten. The records added by EnsureRecords stay
// registered, since its static guard runs just once per process.
void Scene2D::ResetStatics() {
  scene2d::NodeFactories::table().clear();
  partialUpdaters_.clear();
  scene2d::Node::numericIds().clear();
  canvasWidth = 0;
  canvasHeight = 0;
  instance_ = nullptr;
  effects_ = nullptr;
}

void Scene2D::EnsureRecords() {
  // The initialiser of a function-local static runs once, so every constructor can call this
  // without registering the record twice.
  static const bool done = [] {
    data::RecordRegistry::Global().Add<scene2dnodes::AnchorNode::Description>();
    return true;
  }();
  (void)done;
}

void Scene2D::OnEnable() { Engine::RegisterModule(this, false, 0); }
void Scene2D::OnDisable() { Engine::UnregisterModule(this); }
void Scene2D::OnDestroy() {
  // Static calls stop reaching this scene from here on, even if the C++ object is deleted later.
  // Another instance that holds the pointer is left alone.
  if (instance_ == this) instance_ = nullptr;
}

void Scene2D::SetEnabled(bool enabled) {
  if (auto* o = sceneObject()) o->SetActive(enabled);
}

void Scene2D::SetCaptureMode(bool on) {
  if (auto* o = sceneObject()) o->SetActive(on);
}

int Scene2D::GetCaptureOrder() {
  auto* cam = _mainCamera.get();
  // The cast drops the fraction, so a camera depth of 1.7 gives order 1. Without a main camera the
  // order is 0.
  return cam ? static_cast<int>(cam->depth) : 0;
}

std::shared_ptr<ModuleState> Scene2D::GetState() {
  auto state = std::make_shared<SceneState>();
  // The state shares the table instead of copying it. SetDescriptions builds a new table for each
  // list, so replacing the descriptions leaves a saved state with its old ones.
  state->descriptions = descriptions;
  return state;
}

void Scene2D::SetState(const std::shared_ptr<ModuleState>& state) {
  // Swaps the table only; objects already built are not touched. A null state or one of another
  // module type fails the cast and changes nothing.
  if (auto* s = dynamic_cast<SceneState*>(state.get())) descriptions = s->descriptions;
}

// ---------------------------------------------------------------------------
// Set-up

void Scene2D::SetCanvasSize(int32_t width, int32_t height) {
  canvasWidth = width;
  canvasHeight = height;
  // The size is stored even without an instance. ApplyLayers ends with a layout of its own, so
  // canvas size and layers may arrive in either order.
  if (instance_) instance_->Relayout();
}

void Scene2D::SetLayers(const LayerList* list) {
  if (instance_) instance_->ApplyLayers(list);
}

void Scene2D::SetDescriptions(const std::vector<DescriptionPtr>* list, std::function<void()> onDone) {
  Scene2D* self = instance_;
  if (!self) {
    // Without a scene the list is dropped, yet the callback still runs so that a waiting caller
    // can go on.
    if (onDone) onDone();
    return;
  }
  if (list) {
    // Null entries and those without an id are skipped, and the last of several descriptions with
    // the same id wins. A null list clears the table, unlike an empty list, which leaves an empty
    // table that still lets Begin run.
    auto table = std::make_shared<DescriptionTable>();
    for (const auto& d : *list) {
      if (!d) continue;
      if (!d->id) {
        platform::Log::Warning("Scene2D: a description without an id is left out");
        continue;
      }
      (*table)[*d->id] = d;
    }
    self->descriptions = std::move(table);
  } else {
    self->descriptions.reset();
  }
  // With live objects the callback is handed on to the live update, so it must not also be called
  // here.
  if (self->objects && !self->objects->empty()) {
    self->LiveUpdateDescriptions(std::move(onDone));
    return;
  }
  // Numeric ids are forgotten only when no object is live, because Begin picks the nodes to keep
  // by these ids.
  scene2d::Node::numericIds().clear();
  if (onDone) onDone();
}

// Each object has its own try block, so one failing Destroy() neither spares the objects after it
// nor stops the table from being emptied. The table itself stays present but empty.
void Scene2D::DestroyObjects() {
  if (!objects) return;
  for (auto& [id, object] : objects->entries()) {
    try {
      object->Destroy();
    } catch (const std::exception& e) {
      platform::Log::Error(std::string("Scene2D: destroying object ") + id + ": " + e.what());
    }
  }
  objects->Clear();
}

void Scene2D::ApplyLayers(const LayerList* list) {
  // Objects hold the address of the current camera node, which is replaced below, so they have to
  // go before it.
  DestroyObjects();
  for (auto& layer : layers) {
    try {
      layer->Destroy();
    } catch (const std::exception& e) {
      platform::Log::Error(std::string("Scene2D: destroying layer: ") + e.what());
    }
  }
  layers.clear();
  if (list) {
    layerDescriptions = *list;
  } else {
    layerDescriptions.reset();
  }
  if (sceneCamera) sceneCamera->Destroy();
  // The camera gets the address of the member vector, not its contents, so the layers pushed
  // afterwards are visible to it. A null list ends here with a fresh camera and no layers.
  sceneCamera = std::make_unique<SceneCamera>(&layers);
  if (!list) return;
  for (const auto& d : *list) {
    if (!d.name || d.name->empty()) continue;
    layers.push_back(std::make_unique<SceneLayer>(*d.name, _mainCamera.get(), _root.get()));
    // An influence within 0.01 of 1 is not passed on: 1.005 is skipped, 0.5 is set.
    if (std::fabs(d.influence - 1.0f) > 0.01f) sceneCamera->SetInfluence(*d.name, d.influence);
  }
  Relayout();
}

void Scene2D::Relayout() {
  // Until SetCanvasSize has been called the height is 0 and there is nothing to lay out against.
  if (canvasHeight == 0) return;
  for (auto& layer : layers) layer->Relayout();
}

// Null covers three cases: no id, an id not in the table, and no table yet, since the table first
// appears in Begin.
SceneObject* Scene2D::FindObject(const NullableText& id) const {
  if (!id || !objects) return nullptr;
  return objects->Find(*id);
}

DescriptionPtr Scene2D::FindDescription(const NullableText& id) const {
  if (!id || !descriptions) return nullptr;
  auto it = descriptions->find(*id);
  return it == descriptions->end() ? nullptr : it->second;
}

glm::vec2 Scene2D::ScreenToWorld(glm::vec2 screen) {
  auto* cam = instance_ ? instance_->_mainCamera.get() : nullptr;
  // Without an instance or main camera the screen point comes back unchanged, so callers cannot
  // tell that case from a real conversion.
  if (!cam) return screen;
  const glm::vec3 w = cam->ScreenToWorld({screen.x, screen.y, 0.0f});
  return {w.x, w.y};
}

platform::Color Scene2D::ApplySaturation(const platform::Color& c, float s) {
  // Each colour channel moves from the weighted grey towards its own value by s. Pure red at s =
  // 0.5 has grey 0.299, giving red 0.299 + 0.701 * 0.5 = 0.6495 and green and blue 0.1495.
  const float grey = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  return {grey + (c.r - grey) * s, grey + (c.g - grey) * s, grey + (c.b - grey) * s, (c.a - 1.0f) * s + 1.0f};
}

// ---------------------------------------------------------------------------
// Capture and copies

void Scene2D::RenderTo(platform::RenderTexture& target) {
  auto* cam = _sceneRenderCamera.get();
  if (!cam) return;
  // The camera holds its target shared; the caller keeps ownership of this one.
  std::shared_ptr<platform::RenderTexture> view(&target, [](platform::RenderTexture*) {});
  cam->SetTargetTexture(view);
  bool changed = false;
  // The layers are laid out for the picture's size before anything is drawn; a target of the same
  // size as the screen needs no second layout.
  if (screenWidth != target.width() || screenHeight != target.height()) {
    screenWidth = target.width();
    screenHeight = target.height();
    Relayout();
    changed = true;
  }
  // Taken in the middle of a frame: nodes that draw late in the frame (the
  // particle effects' queued draws, text meshes built after the update) catch
  // up first, and what they queue for the picture leaves the frame's queue.
  const size_t queued = platform::RenderPipeline::queuedMeshCount();
  if (objects) {
    for (auto& [id, object] : objects->entries()) {
      if (object->node) object->node->PrepareCapture(false);
    }
  }
  cam->Render();
  platform::RenderPipeline::DropQueuedMeshes(queued);
  cam->SetTargetTexture(nullptr);
  // Puts the stored size and the layout back to the screen's, so the next UpdateModule finds no
  // difference and the live view keeps its layout.
  if (changed) {
    screenWidth = platform::Screen::width();
    screenHeight = platform::Screen::height();
    Relayout();
  }
}

IModule* Scene2D::CreateModule(platform::SceneObject* parent) {
  auto* self = sceneObject();
  if (!self) return nullptr;
  // A sibling object with its own copy of the settings; it builds its own layers and camera.
  auto* copyObject = platform::SceneObject::Create(self->name);
  // The copy stays inactive until its settings, root and layers are in place. ApplyLayers reads
  // the main camera and root, so both must be assigned before it.
  copyObject->SetActive(false);
  if (parent) copyObject->SetParent(parent, false);
  auto* copy = copyObject->AddComponent<Scene2D>();
  copy->_objectZSpacing = _objectZSpacing;
  copy->_objectFadeShader = _objectFadeShader;
  copy->_mainCamera = _mainCamera;
  copy->_imposterRenderCamera = _imposterRenderCamera;
  copy->_sceneRenderCamera = _sceneRenderCamera;
  auto* newRoot = platform::SceneObject::Create(_root ? _root->name : std::string());
  newRoot->SetParent(copyObject, false);
  copy->_root = newRoot;
  // Only the layer list is carried over, not the objects or descriptions. The copy's Begin returns
  // early until it has a description table, which SetState can supply.
  copy->ApplyLayers(layerDescriptions ? &*layerDescriptions : nullptr);
  copyObject->SetActive(true);
  return copy;
}

// ---------------------------------------------------------------------------
// Segment preparation and node building

void Scene2D::Prepare(const std::vector<CommandPtr>& commands, IResourceRequests& requests) {
  // Run here only for the resource requests; the returned plan is dropped, and Begin computes it
  // again.
  PrepareObjects(commands, &requests);
  if (!effects_) return;
  // A null command is harmless in this loop, since dynamic_cast of a null pointer gives null and
  // both branches are skipped.
  for (const auto& command : commands) {
    if (auto* p = dynamic_cast<commands::scene2d::Particles*>(command.get())) {
      effects_->RequestParticleBundle(requests, p->path.value_or(""), p->atlasPath.value_or(""));
    } else if (auto* v = dynamic_cast<commands::scene2d::Video*>(command.get())) {
      effects_->RequestVideo(requests, v->path.value_or(""));
    }
  }
}

// Replays the add and variable commands without touching live objects. The result lists objects in
// the order they are first added, each with the ids of all nodes it needs during the segment.
// Empty optional means an object was to be added without layers or descriptions; a segment that
// adds nothing gives an empty list.
std::optional<Scene2D::Preparations> Scene2D::PrepareObjects(const std::vector<CommandPtr>& commands,
                                                             IResourceRequests* requests) {
  Preparations result;
  auto find = [&](std::string_view id) -> ObjectPreparation* {
    for (auto& [key, p] : result) {
      if (key == id) return &p;
    }
    return nullptr;
  };
  for (const auto& command : commands) {
    if (!command) continue;
    if (auto* add = dynamic_cast<commands::scene2d::AddObject*>(command.get())) {
      if (!layerDescriptions || !descriptions) return std::nullopt;
      if (!add->objectID || add->objectID->empty()) continue;
      ObjectPreparation* prep = find(*add->objectID);
      // Adding the same id again starts its plan afresh, dropping the variables and node ids
      // gathered so far, but keeps its place in the list.
      if (prep) {
        *prep = ObjectPreparation{};
      } else {
        result.emplace_back(*add->objectID, ObjectPreparation{});
        prep = &result.back().second;
      }
      prep->description = FindDescription(add->descriptionID);
      if (prep->description) {
        PrepareDescription(requests, &prep->nodeIds, prep->description.get(), prep->variables);
      } else {
        // An unknown description still yields an entry, so the object exists for later commands.
        // CreateNodes recognises the placeholder and does not warn about it.
        prep->description = std::make_shared<PlaceholderDescription>(add->descriptionID);
      }
    } else if (auto vars = std::dynamic_pointer_cast<commands::scene2d::SetObjectVars>(command)) {
      if (!vars->objectID) continue;
      ObjectPreparation* prep = find(*vars->objectID);
      // Variables set before the object is added in this segment have no effect on the plan.
      if (!prep) continue;
      for (const auto& [k, v] : vars->variables) prep->variables[k] = v;
      prep->varCommands.push_back(vars);
      // Node ids add up over variable changes. If the first expansion uses node x and a later one
      // uses y, both end up in the set, so Begin keeps both for the whole segment.
      PrepareDescription(requests, &prep->nodeIds, prep->description.get(), prep->variables);
    }
  }
  return result;
}

// Walks the description tree as the factories expand it under the given variables. Either output
// may be null: Begin wants only the ids. A description without a factory ends its branch, so its
// children are neither requested nor recorded.
void Scene2D::PrepareDescription(IResourceRequests* requests, std::set<int32_t>* ids,
                                 const NodeDescription* description, const Variables& variables) {
  if (!description) return;
  auto* factory = scene2d::NodeFactories::Find(description);
  if (!factory) return;
  if (ids) ids->insert(scene2d::Node::ToNumericId(description->id, true));
  if (requests) factory->Prepare(*requests, *description);
  auto children = factory->ExpandDescription(*description, variables);
  if (!children) return;
  for (const auto& child : *children) PrepareDescription(requests, ids, child.get(), variables);
}

// Makes the tree under parent match the description. It can be run again with other variables:
// nodes found by id are shown again instead of being rebuilt.
void Scene2D::CreateNodes(IResourceLookup& lookup, const DescriptionPtr& description, TransformNodeInstance* parent,
                          const Variables& variables) {
  if (!description || !parent) return;
  auto* factory = scene2d::NodeFactories::Find(description.get());
  if (!factory) {
    const NodeDescription& d = *description;
    if (!dynamic_cast<const PlaceholderDescription*>(&d)) {
      // typeid of a reference to the description yields its actual derived type, which is what the
      // registry is searched by.
      const records::RecordType* type = data::RecordRegistry::Global().Find(std::type_index(typeid(d)));
      platform::Log::Warning(std::string("Scene2D: no node type for description ") + d.id.value_or("") + " (" +
                             (type ? type->name : std::string(typeid(d).name())) + ")");
    }
    return;
  }
  try {
    scene2d::Node* node = parent->FindChild(description->id);
    if (node) {
      node->SetVisible(true);
    } else {
      node = factory->Create(lookup, *description, parent);
    }
    auto* group = dynamic_cast<TransformNodeInstance*>(node);
    if (!group) return;
    // All children are hidden first and the recursion shows those that the expansion still names.
    // If a group holds hat and cap and now expands to cap alone, hat stays in the tree, hidden,
    // ready to be shown again.
    for (const auto& child : group->Children()) child->SetVisible(false);
    auto children = factory->ExpandDescription(*description, variables);
    if (!children) return;
    // Each nested call catches its own exceptions, so a child that fails to build is logged and
    // its siblings are still built.
    for (const auto& child : *children) CreateNodes(lookup, child, group, variables);
  } catch (const std::exception& e) {
    platform::Log::Error(std::string("Scene2D: building description ") + description->id.value_or("") + ": " +
                         e.what());
  }
}

void Scene2D::Begin(CommandTimeline&, const std::vector<CommandPtr>& commands, IResourceLookup&) {
  if (!layerDescriptions || !descriptions) return;
  if (!objects) objects.emplace();
  // Layer colours return to neutral before the kept objects are sorted out, so no tint from the
  // previous segment carries over.
  for (auto& layer : layers) {
    layer->saturation = layer->baseSaturation = 1.0f;
    layer->color = layer->baseColor = platform::Color::White();
    ApplyLayerColorToObjects(*layer);
  }
  auto preparations = PrepareObjects(commands, nullptr);
  auto findPrep = [&](const std::string& id) -> ObjectPreparation* {
    if (!preparations) return nullptr;
    for (auto& [key, p] : *preparations) {
      if (key == id) return &p;
    }
    return nullptr;
  };
  for (const auto& id : objects->Keys()) {
    SceneObject* object = objects->Find(id);
    if (ObjectPreparation* prep = findPrep(id)) {
      // A kept object starts the segment hidden, with only the nodes the plan names. Those nodes
      // can then be reused by CreateNodes instead of being created again.
      object->SetVisible(false);
      object->node->RemoveChildrenExcept(prep->nodeIds);
      object->DestroyImposter();
    } else {
      object->Destroy();
      objects->Remove(id);
    }
  }
  if (preparations) {
    for (auto& [id, prep] : *preparations) {
      SceneObject* object = objects->Find(id);
      if (!object) {
        // New objects are created in plan order and start hidden like the kept ones.
        object = objects->Add(id, std::make_unique<SceneObject>(id, sceneCamera.get()));
        object->SetVisible(false);
      }
      object->varCommands = prep.varCommands;
    }
  }
  UpdateDrawOrder();
  cameraView = MoveCameraXY{};
  SetCameraView({0.0f, 0.0f}, 1.0f);
}

// ---------------------------------------------------------------------------
// Draw order

void Scene2D::UpdateDrawOrder() {
  if (!objects) return;
  const int32_t layerCount = static_cast<int32_t>(layers.size());
  const int32_t n = static_cast<int32_t>(objects->size());
  for (int32_t i = 0; i < layerCount; ++i) {
    layers[static_cast<size_t>(i)]->SetDepth(_objectZSpacing * static_cast<float>(n * (layerCount - i)));
  }
  std::vector<SceneObject*> sorted;
  for (auto& [id, object] : objects->entries()) sorted.push_back(object.get());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const SceneObject* a, const SceneObject* b) { return a->orderKey < b->orderKey; });
  for (size_t k = 0; k < sorted.size(); ++k) {
    sorted[k]->orderKey = static_cast<int32_t>(k);
    sorted[k]->SetDepth(_objectZSpacing * -static_cast<float>(k));
  }
}

namespace {
// Flattens the tree depth first. Groups are entered but not listed, so only leaf nodes receive a
// depth.
void CollectChildren(TransformNodeInstance* node, std::vector<scene2d::Node*>& out) {
  if (!node) return;
  for (const auto& child : node->Children()) {
    if (auto* group = dynamic_cast<TransformNodeInstance*>(child.get())) {
      CollectChildren(group, out);
    } else {
      out.push_back(child.get());
    }
  }
}
}  // namespace

void Scene2D::UpdateZORder(TransformNodeInstance* node, float spacing) {
  std::vector<scene2d::Node*> leaves;
  CollectChildren(node, leaves);
  if (leaves.empty()) return;
  // The leaves share one object's spacing without using it up: 4 leaves at spacing 1 get 0, -0.25,
  // -0.5 and -0.75, short of the next object's -1. The empty check above also prevents a division
  // by zero.
  const float step = -spacing / static_cast<float>(leaves.size());
  for (size_t j = 0; j < leaves.size(); ++j) leaves[j]->SetDepth(step * static_cast<float>(j));
}

// ---------------------------------------------------------------------------
// Colours

void Scene2D::ApplyLayerColor(SceneLayer& layer, SceneObject& object) {
  if (!object.node) return;
  // Layer and object tints multiply, as do their saturations: 0.5 on both gives 0.25. The result
  // is stored under the layer's name, so an object can hold a separate colour for each layer.
  object.node->SetLayerColor(layer.Name, layer.color * object.color, object.saturation * layer.saturation);
}

void Scene2D::ApplyLayerColorsToObject(SceneObject& object) {
  for (auto& layer : layers) ApplyLayerColor(*layer, object);
}

void Scene2D::ApplyLayerColorToObjects(SceneLayer& layer) {
  if (!objects) return;
  for (auto& [id, object] : objects->entries()) ApplyLayerColor(layer, *object);
}

// ---------------------------------------------------------------------------
// Per frame, taps and edit mode

void Scene2D::UpdateModule(CommandTimeline&, float dt) {
  // The stored size starts at 0, so the first frame normally triggers a layout, as does any later
  // change of the screen size.
  if (platform::Screen::width() != screenWidth || platform::Screen::height() != screenHeight) {
    screenWidth = platform::Screen::width();
    screenHeight = platform::Screen::height();
    Relayout();
  }
  if (objects) {
    // Indexed: an update may not add objects, but stay safe if the table changes.
    // One failing object is skipped for the frame; the ones after it still update.
    auto& entries = objects->entries();
    for (size_t i = 0; i < entries.size(); ++i) {
      try {
        entries[i].second->Update(dt);
      } catch (const std::exception& e) {
        platform::Log::Error("Scene2D: object " + entries[i].first + " update: " + e.what());
      } catch (...) {
        platform::Log::Error("Scene2D: object " + entries[i].first + " update failed");
      }
    }
  }
  if (editMode) EditModeStep();
}

platform::WakeTime Scene2D::NextWake() const {
  // Dragging in edit mode follows the pointer, which wakes the loop itself.
  platform::WakeTime wake = platform::WakeTime::Never();
  if (!objects) return wake;
  for (const auto& entry : objects->entries()) {
    if (entry.second) wake = wake.Sooner(entry.second->NextWake());
    // Nothing can be sooner than every frame, so the remaining objects need not be asked.
    if (wake.everyFrame()) break;
  }
  return wake;
}

void Scene2D::EditModeStep() {
  const glm::vec2 pointer = platform::Input::pointerPosition();
  // Release is handled before press, so a release and a new press in the same frame end the old
  // drag and can start another.
  if (platform::Input::PointerWentUp()) {
    draggedObjectId.reset();
  } else if (draggedObjectId) {
    if (SceneObject* object = FindObject(draggedObjectId)) {
      // Subtracting the offset keeps the grabbed point under the pointer. Grabbing at (500, 300)
      // an object placed at (450, 280) stores (50, 20); moving to (520, 300) places it at (470,
      // 280).
      object->node->SetPosition(ScreenToCanvas(pointer) - dragOffset);
      if (onObjectMoved) onObjectMoved(*draggedObjectId, object->node->GetPosition());
    }
  }
  if (!platform::Input::PointerWentDown() || !objects) return;
  if (pointer.x < 0 || pointer.y < 0 || pointer.x > static_cast<float>(platform::Screen::width()) ||
      pointer.y > static_cast<float>(platform::Screen::height())) {
    return;
  }
  auto* cam = _mainCamera.get();
  if (!cam) return;
  try {
    const glm::vec3 world = cam->ScreenToWorld({pointer.x, pointer.y, 0.0f});
    std::vector<std::pair<std::string, SceneObject*>> order;
    for (auto& [id, object] : objects->entries()) order.emplace_back(id, object.get());
    // The highest order key is tried first, the reverse of UpdateDrawOrder, so the object last in
    // draw order is picked where several overlap.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.second->orderKey > b.second->orderKey; });
    for (auto& [id, object] : order) {
      if (object->node && object->node->HitTest({world.x, world.y})) {
        draggedObjectId = id;
        dragOffset = ScreenToCanvas(pointer) - object->node->GetPosition();
        break;
      }
    }
  } catch (const std::exception& e) {
    platform::Log::Error(std::string("Scene2D: edit-mode pick: ") + e.what());
  }
}

void Scene2D::SetEditMode(bool enabled, ObjectMoved callback) {
  onObjectMoved = std::move(callback);
  editMode = enabled;
  // Ends any drag in progress, whether the mode is being switched on or off, so the new callback
  // gets no moves from an old drag.
  draggedObjectId.reset();
}

void Scene2D::EnableEditMode(ObjectMoved callback) {
  if (instance_) instance_->SetEditMode(true, std::move(callback));
}

glm::vec2 Scene2D::ScreenToCanvas(glm::vec2 p) const {
  platform::Camera* cam = nullptr;
  // The first layer that has a camera defines the mapping. With no such camera, or no canvas
  // height, the point is returned as it came.
  for (const auto& layer : layers) {
    if ((cam = layer->camera())) break;
  }
  if (!cam || canvasHeight == 0) return p;
  const glm::vec3 world = cam->ScreenToWorld({p.x, p.y, 0.0f});
  // k is the world size of one canvas unit; orthographicSize is half the visible height. At size 5
  // and a canvas of 1600 by 1000, k is 0.01, and the world origin maps to (8 / 0.01, 5 / 0.01) =
  // (800, 500), the canvas centre.
  const float k = 2.0f * cam->orthographicSize / static_cast<float>(canvasHeight);
  const float w = static_cast<float>(canvasWidth), h = static_cast<float>(canvasHeight);
  return {(world.x + k * w / 2.0f) / k, (world.y + k * h / 2.0f) / k};
}

bool Scene2D::OnInput(int x, int y, int, int) {
  if (!objects) return false;
  auto* cam = _mainCamera.get();
  if (!cam) return false;
  const glm::vec3 world = cam->ScreenToWorld({static_cast<float>(x), static_cast<float>(y), 0.0f});
  for (auto& [id, object] : objects->entries()) {
    // Only visible objects with a jump target take taps. They are tried in table order and the
    // first hit wins; false tells the caller that the tap was not used.
    if (!object->IsVisible() || !object->clickNextID) continue;
    bool hit = false;
    try {
      // A throwing hit test counts as a miss, and the search goes on with the next object.
      hit = object->node->HitTest({world.x, world.y});
    } catch (const std::exception& e) {
      platform::Log::Error(std::string("Scene2D: hit test of ") + id + ": " + e.what());
    }
    if (!hit) continue;
    // The target is copied because the reset below destroys the original. Clearing it before the
    // jump makes the target good for one tap, and returning right after means the loop does not
    // touch the table again if the jump changes it.
    const std::string next = *object->clickNextID;
    object->clickNextID.reset();
    Engine::Jump(next, true);
    return true;
  }
  return false;
}

}  // namespace kestrova::player
