#pragma once
// Scene2D: the story engine's command module for staged 2D scenes. One live
// instance owns the layers, the camera node, the object table and the
// description table; node types plug in through the process-wide factory
// registry (see node.h).
//
//   set-up (static)   SetCanvasSize, SetLayers, SetDescriptions, factories
//   engine side       Prepare / Apply / Begin / UpdateModule, taps, capture, state
//   per segment       PrepareObjects, PrepareDescription, CreateNodes
//   draw order        UpdateDrawOrder, UpdateZORder
//   camera            SetCameraView, LerpCameraView, ResolveCameraTarget
//   edit mode         SetEditMode, ScreenToCanvas, live description update

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "data/story_records.h"
#include "engine/module.h"
#include "platform/core/behaviour.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/material.h"
#include "platform/core/ref.h"
#include "platform/gfx/shader.h"
#include "scene2d/node.h"
#include "scene2d/scene_camera.h"
#include "scene2d/scene_effects.h"
#include "scene2d/scene_layer.h"
#include "scene2d/scene_object.h"

namespace kestrova::player {

// The object table: objects by id, kept in insertion order.
class SceneObjectTable {
 public:
  using Entry = std::pair<std::string, std::unique_ptr<SceneObject>>;
  SceneObject* Find(const std::string& id) const;
  SceneObject* Add(const std::string& id, std::unique_ptr<SceneObject> object);
  void Remove(const std::string& id);
  void Clear() { entries_.clear(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::vector<std::string> Keys() const;
  std::vector<Entry>& entries() { return entries_; }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

struct SceneState : ModuleState {
  std::shared_ptr<std::map<std::string, scene2d::DescriptionPtr>> descriptions;
};

class Scene2D : public platform::Behaviour,
                public IModule,
                public IInputModule,
                public IRenderCapture,
                public IStateful,
                public IModuleFactory {
 public:
  using DescriptionTable = std::map<std::string, scene2d::DescriptionPtr>;
  using LayerList = std::vector<scene2d::LayerDescription>;
  using MoveCameraXY = commands::scene2d::MoveCameraXY;
  using ObjectMoved = std::function<void(const std::string&, glm::vec2)>;

  struct ObjectPreparation {
    scene2d::DescriptionPtr description;
    scene2d::Variables variables;
    std::set<int32_t> nodeIds;
    std::vector<std::shared_ptr<commands::scene2d::SetObjectVars>> varCommands;
  };
  using Preparations = std::vector<std::pair<std::string, ObjectPreparation>>;

  Scene2D();
  ~Scene2D() override;

  // ---- settings (filled by the scene set-up)
  platform::Ref<platform::SceneObject> _root;
  float _objectZSpacing = 1.0f;
  std::shared_ptr<platform::Shader> _objectFadeShader;
  platform::Ref<platform::Camera> _mainCamera;
  platform::Ref<platform::Camera> _imposterRenderCamera;
  platform::Ref<platform::Camera> _sceneRenderCamera;

  // ---- process-wide state
  static Scene2D* instance();
  static inline int32_t canvasWidth = 0;
  static inline int32_t canvasHeight = 0;
  // Back to process start (between tests): no factories, ids, canvas or instance.
  static void ResetStatics();
  // Registers this folder's description records.
  static void EnsureRecords();

  // ---- set-up (static, on the instance)
  static void SetCanvasSize(int32_t width, int32_t height);
  static void SetLayers(const LayerList* layers);
  static void SetDescriptions(const std::vector<scene2d::DescriptionPtr>* descriptions,
                              std::function<void()> onDone = nullptr);
  template <typename TDescription>
  static void RegisterNodeFactory(scene2d::INodeFactory* factory) {
    scene2d::NodeFactories::Register(typeid(TDescription), factory);
  }
  template <typename TDescription>
  static void UnregisterNodeFactory(scene2d::INodeFactory* factory) {
    scene2d::NodeFactories::Unregister(typeid(TDescription), factory);
  }
  // How a node type changes its live node in place when its description
  // changes (true: it now matches; false: rebuild). Grouping node types that
  // live above this folder register theirs while enabled.
  using PartialUpdater = bool (*)(scene2d::Node* node, const scene2d::NodeDescription& oldDescription,
                                  const scene2d::NodeDescription& newDescription);
  template <typename TDescription>
  static void RegisterPartialUpdate(PartialUpdater updater) {
    partialUpdaters_[typeid(TDescription)] = updater;
  }
  static glm::vec2 ScreenToWorld(glm::vec2 screen);
  static platform::Color ApplySaturation(const platform::Color& c, float s);
  static void EnableEditMode(ObjectMoved onObjectMoved);
  // The node types behind the particle and video commands; null: none.
  static void SetEffects(ISceneEffects* effects) { effects_ = effects; }
  static ISceneEffects* effects() { return effects_; }

  // ---- engine side
  void SetEnabled(bool enabled) override;
  void Prepare(const std::vector<CommandPtr>& commands, IResourceRequests& requests) override;
  bool Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup) override;
  void Begin(CommandTimeline& timeline, const std::vector<CommandPtr>& commands, IResourceLookup& lookup) override;
  void UpdateModule(CommandTimeline& timeline, float dt) override;
  platform::WakeTime NextWake() const override;
  bool IsBusy() override { return false; }
  bool OnInput(int x, int y, int screenWidth, int screenHeight) override;
  int GetCaptureOrder() override;
  void RenderTo(platform::RenderTexture& target) override;
  void SetCaptureMode(bool on) override;
  std::shared_ptr<ModuleState> GetState() override;
  void SetState(const std::shared_ptr<ModuleState>& state) override;
  IModule* CreateModule(platform::SceneObject* parent) override;

  // ---- operations shared by the commands
  void ApplyLayers(const LayerList* layers);
  void Relayout();
  SceneObject* FindObject(const NullableText& id) const;
  scene2d::DescriptionPtr FindDescription(const NullableText& id) const;
  std::optional<Preparations> PrepareObjects(const std::vector<CommandPtr>& commands, IResourceRequests* requests);
  static void PrepareDescription(IResourceRequests* requests, std::set<int32_t>* ids,
                                 const scene2d::NodeDescription* description, const scene2d::Variables& variables);
  static void CreateNodes(IResourceLookup& lookup, const scene2d::DescriptionPtr& description,
                          TransformNodeInstance* parent, const scene2d::Variables& variables);
  void UpdateDrawOrder();
  static void UpdateZORder(TransformNodeInstance* node, float spacing);
  void ApplyLayerColor(SceneLayer& layer, SceneObject& object);
  void ApplyLayerColorsToObject(SceneObject& object);
  void ApplyLayerColorToObjects(SceneLayer& layer);
  commands::scene2d::MoveObjectXY ResolveObjectTarget(const commands::scene2d::MoveObject& command);
  MoveCameraXY ResolveCameraTarget(const commands::scene2d::MoveCamera& command);
  void SetCameraView(glm::vec2 p, float s);
  void LerpCameraView(glm::vec2 p0, float s0, glm::vec2 p1, float s1, float t);
  std::shared_ptr<platform::Material> CreateMaterial(const std::string& shaderName);
  void PopObject(SceneObject& object, glm::vec2 direction, glm::vec2 offset);
  void SetEditMode(bool enabled, ObjectMoved onObjectMoved);
  glm::vec2 ScreenToCanvas(glm::vec2 p) const;
  void LiveUpdateDescriptions(std::function<void()> onDone);
  static bool PartialUpdate(scene2d::Node* node, const scene2d::NodeDescription* oldDescription,
                            const scene2d::NodeDescription* newDescription);
  static bool IsEqual(const scene2d::NodeDescription& a, const scene2d::NodeDescription& b);
  static inline std::map<std::type_index, PartialUpdater> partialUpdaters_;

  // ---- state
  std::optional<SceneObjectTable> objects;
  std::shared_ptr<DescriptionTable> descriptions;
  std::optional<LayerList> layerDescriptions;
  std::vector<std::unique_ptr<SceneLayer>> layers;
  std::unique_ptr<SceneCamera> sceneCamera;
  MoveCameraXY cameraView;
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  std::optional<std::map<std::string, std::shared_ptr<platform::Shader>>> shaderCache;
  IResourceLookup* currentLookup = nullptr;
  bool editMode = false;
  NullableText draggedObjectId;
  glm::vec2 dragOffset{0.0f};
  ObjectMoved onObjectMoved;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool ApplyObjectCommand(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup);
  bool ApplyCameraCommand(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup);
  void DestroyObjects();
  void EditModeStep();

  static inline Scene2D* instance_ = nullptr;
  static inline ISceneEffects* effects_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrova::player
