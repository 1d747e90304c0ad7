/*
 * Assembles what a 2D story needs to be shown and heard: node factories, the Scene2D module,
 * capture and overlay cameras, and audio. Build creates these in order of dependence and keeps in
 * Parts what must be reached or undone later. SetScene then passes story data to Scene2D's static
 * setters, as pointers into data that Parts keeps alive. The factory table is static too, which is
 * why the destructor has to restore it.
 */
#include "app/story_stage.h"

#include <fmt/format.h>

#include <typeindex>
#include <utility>
#include <vector>

#include "data/record_registry.h"
#include "data/story_records.h"
#include "media/audio.h"
#include "media/native_video_player.h"
#include "nodes/animation_node.h"
#include "nodes/breath_node.h"
#include "nodes/camera_alpha_node.h"
#include "nodes/dragonbones_anchor_node.h"
#include "nodes/dragonbones_node.h"
#include "nodes/dragonbones_skin_node.h"
#include "nodes/dragonbones_tags_node.h"
#include "nodes/dragonbones_variants_node.h"
#include "nodes/image_node.h"
#include "nodes/image_scroll_node.h"
#include "nodes/image_shaders.h"
#include "nodes/particles_node.h"
#include "nodes/sequence_node.h"
#include "nodes/spine_node.h"
#include "nodes/spine_skin_node.h"
#include "nodes/text_node.h"
#include "nodes/transform_node.h"
#include "nodes/variants_node.h"
#include "nodes/video_node.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/camera.h"
#include "scene2d/anchor_node.h"
#include "scene2d/scene2d.h"
#include "scene2d/scene_transitions.h"

namespace kestrova::player {

using namespace kestrova::player::scene2dnodes;

namespace {

// Above the scene's layers and the UI's, drawn by a camera of its own.
constexpr int kOverlayLayer = 30;
// Where an object transition moves the object it photographs, alone.
constexpr int kObjectCaptureLayer = 29;

// A node type's factory that also tells each node it builds.
class TellingFactory : public scene2d::INodeFactory {
 public:
  // Wraps a factory without owning it, so inner must outlive the wrapper. Expanding and preparing
  // pass straight through; only Create adds something.
  TellingFactory(std::type_index type, scene2d::INodeFactory* inner, std::function<void(const std::string&)> tell)
      : type(type), inner(inner), tell_(std::move(tell)) {}
  std::optional<std::vector<scene2d::DescriptionPtr>> ExpandDescription(const scene2d::NodeDescription& d,
                                                                       const scene2d::Variables& v) override {
    return inner->ExpandDescription(d, v);
  }
  void Prepare(IResourceRequests& requests, const scene2d::NodeDescription& d) override { inner->Prepare(requests, d); }
  scene2d::Node* Create(IResourceLookup& lookup, const scene2d::NodeDescription& d,
                        TransformNodeInstance* parent) override {
    scene2d::Node* node = inner->Create(lookup, d, parent);
    // A null result is passed on untold, so the listener hears only of nodes that exist.
    if (node) tell_(TypeName(type));
    return node;
  }
  static std::string TypeName(std::type_index type) {
    const records::RecordType* record = data::RecordRegistry::Global().Find(type);
    // A type without a registered record falls back on type_info's name, whose form depends on the
    // compiler.
    return record ? record->name : type.name();
  }

  // Public because the stage's destructor needs both to put the inner factory back under its type.
  const std::type_index type;
  scene2d::INodeFactory* const inner;

 private:
  std::function<void(const std::string&)> tell_;
};

}  // namespace

// Parts owns the data, the mixer and the telling wrappers. The scene and transitions are plain
// pointers that the stage does not delete. The factory table holds bare pointers to the wrappers,
// so they must leave the table before this struct goes.
struct StoryStage::Parts {
  std::shared_ptr<drama::Scene2DData> data;
  std::shared_ptr<platform::AudioMixer> mixer;
  Scene2D* scene = nullptr;
  SceneTransitions* transitions = nullptr;
  bool audioOpen = false;
  std::vector<std::unique_ptr<TellingFactory>> telling;
};

StoryStage::StoryStage() : parts_(std::make_unique<Parts>()) {}

StoryStage::~StoryStage() {
  // The node types outlive the stage (they go with the world): give them back their place.
  for (const auto& f : parts_->telling) {
    // Done in the destructor's body, while parts_ still exists; were the wrappers freed first, the
    // table would be left pointing at dead objects.
    scene2d::NodeFactories::Unregister(f->type, f.get());
    scene2d::NodeFactories::Register(f->type, f->inner);
  }
  // Only an open that succeeded is matched by a close.
  if (parts_->audioOpen) platform::AudioDevice::Close();
}

std::vector<std::string> StoryStage::NodeTypeNames() {
  std::vector<std::string> names;
  // Uses the same naming as the creation callback, so names from the two can be compared directly.
  for (const auto& [type, factory] : scene2d::NodeFactories::table()) names.push_back(TellingFactory::TypeName(type));
  return names;
}

std::unique_ptr<StoryStage> StoryStage::Build(platform::Camera* camera, const Options& options,
                                              const std::function<void(const std::string&)>& error) {
  std::unique_ptr<StoryStage> stage(new StoryStage());
  Parts& parts = *stage->parts_;

  // The armatures' pixel hit test looks through a camera of its own, drawn
  // only when a test asks, so the story's camera keeps its ground and mask.
  auto* hitEye = platform::SceneObject::Create("hit test camera");
  // Position and orthographic size are copied from the story's camera so that both frame the same
  // area. They are copied once, here, and do not follow later changes.
  hitEye->SetLocalPosition(camera->sceneObject()->localPosition());
  hitEye->SetLayer(DragonbonesNode::kHitTestLayer);
  auto* hitCamera = hitEye->AddComponent<platform::Camera>();
  hitCamera->orthographicSize = camera->orthographicSize;
  hitCamera->cullingMask = 1u << DragonbonesNode::kHitTestLayer;
  hitCamera->backgroundColor = platform::Color(0, 0, 0, 0);
  hitCamera->SetEnabled(false);

  // Every node type, each the factory of its descriptions while enabled.
  auto* types = platform::SceneObject::Create("node types");
  // Inactive while the components are added, so that fields set after AddComponent, such as
  // _imageNode or _hitTestCamera, are in place before SetActive(true) enables the nodes.
  types->SetActive(false);
  types->AddComponent<AnchorNode>();
  types->AddComponent<TransformNode>();
  types->AddComponent<VariantsNode>();
  types->AddComponent<SequenceNode>();
  auto* images = types->AddComponent<ImageNode>();
  // Borrows the image node added just above, so that one has to be created first.
  types->AddComponent<ImageScrollNode>()->_imageNode = images;
  types->AddComponent<TextNode>();
  types->AddComponent<VideoNode>()->_playerFactory = [] { return std::make_unique<NativeVideoPlayer>(); };
  types->AddComponent<ParticlesNode>();  // no renderer factory: the bundle's default renderer
  types->AddComponent<legacy::BreathNode>()->_shader = ImageShaders::Breath();
  types->AddComponent<legacy::CameraAlphaNode>();
  types->AddComponent<AnimationNode>();
  types->AddComponent<DragonbonesNode>()->_hitTestCamera = hitCamera;
  types->AddComponent<DragonbonesAnchorNode>();
  types->AddComponent<DragonbonesSkinNode>();
  types->AddComponent<legacy::DragonbonesTagsNode>();
  types->AddComponent<DragonbonesVariantsNode>();
  types->AddComponent<SpineNode>();
  types->AddComponent<SpineSkinNode>();
  types->SetActive(true);
  // Wrapping has to wait until the node types are active, because only then does the table hold
  // their factories. Without a callback the table is left as it is.
  if (options.onNodeCreated) {
    // A copy of the table, since the loop below unregisters and registers entries and would
    // otherwise change the container it is walking.
    std::vector<std::pair<std::type_index, scene2d::INodeFactory*>> installed(scene2d::NodeFactories::table().begin(),
                                                                             scene2d::NodeFactories::table().end());
    for (const auto& [type, factory] : installed) {
      auto telling = std::make_unique<TellingFactory>(type, factory, options.onNodeCreated);
      scene2d::NodeFactories::Unregister(type, factory);
      scene2d::NodeFactories::Register(type, telling.get());
      // Moving the unique_ptr does not move the wrapper itself, so the pointer registered above
      // stays valid.
      parts.telling.push_back(std::move(telling));
    }
  }

  auto* sceneObject = platform::SceneObject::Create("scene");
  // Held inactive for the same reason as the node types: the root and all three cameras are
  // assigned before the module is enabled.
  sceneObject->SetActive(false);
  parts.scene = sceneObject->AddComponent<Scene2D>();
  parts.scene->_root = platform::SceneObject::Create("scene root");
  parts.scene->_mainCamera = camera;
  // Transitions capture the scene, and object transitions the object, through
  // cameras that draw only when asked to.
  auto captureCamera = [camera](const char* name) {
    auto* eye = platform::SceneObject::Create(name);
    eye->SetLocalPosition(camera->sceneObject()->localPosition());
    auto* c = eye->AddComponent<platform::Camera>();
    c->orthographicSize = camera->orthographicSize;
    c->backgroundColor = camera->backgroundColor;
    // Every layer but the overlay's: clearing bit 30 gives 0xBFFFFFFF. A capture therefore never
    // contains the transition being drawn over the scene.
    c->cullingMask = ~(1u << kOverlayLayer);
    c->SetEnabled(false);
    return c;
  };
  parts.scene->_sceneRenderCamera = captureCamera("scene capture camera");
  // It sees only the object, on a clear ground: the imposter shows the object
  // and none of what lies behind or around it.
  platform::Camera* objectCamera = captureCamera("object capture camera");
  objectCamera->sceneObject()->SetLayer(kObjectCaptureLayer);
  // Replaces the wide mask set by captureCamera with the single bit 29, 0x20000000. An object has
  // to be on that layer to be photographed.
  objectCamera->cullingMask = 1u << kObjectCaptureLayer;
  objectCamera->backgroundColor = platform::Color(0, 0, 0, 0);
  parts.scene->_imposterRenderCamera = objectCamera;
  sceneObject->SetActive(true);

  // The overlays are drawn once, by their own camera above the scene's.
  camera->cullingMask &= ~(1u << kOverlayLayer);
  auto* overlayEye = platform::SceneObject::Create("transition camera");
  auto* overlayCamera = overlayEye->AddComponent<platform::Camera>();
  // A greater depth draws later, so the overlays land on top of the finished scene; clearing
  // nothing, as set below, keeps that scene visible beneath them.
  overlayCamera->depth = camera->depth + 1;
  overlayCamera->orthographicSize = camera->orthographicSize;
  overlayCamera->clearFlags = platform::CameraClearFlags::Nothing;
  overlayCamera->cullingMask = 1u << kOverlayLayer;
  overlayEye->SetLocalPosition(camera->sceneObject()->localPosition());
  // Uses the scene module made above, and the same layer that the main camera has just stopped
  // drawing and the overlay camera draws.
  parts.transitions = SceneTransitions::Build(nullptr, parts.scene, kOverlayLayer);

  // Music, ambience, effects and voices through a mixer onto the audio device.
  platform::Status opened = platform::AudioDevice::Open(options.headlessAudio);
  // A failed open is tried again in headless mode, so the story can run without sound. If headless
  // was asked for in the first place, the retry would only repeat the same call and is skipped.
  if (!opened && !options.headlessAudio) {
    error(fmt::format("no audio output ({}); the story plays silent", opened.error()));
    opened = platform::AudioDevice::Open(true);
  }
  // Even this failure does not stop the build: it is reported, and the stage is returned with
  // audioOpen false. The error callback is called unchecked, so it must not be empty.
  if (!opened) error(fmt::format("no audio device: {}", opened.error()));
  parts.audioOpen = opened.ok();
  parts.mixer = platform::AudioMixer::Create("story");
  // The exposed name must equal the _mixerMaster string given to the audio component below.
  parts.mixer->ExposeVolume("MasterVolume", parts.mixer->master());
  // Makes one audio source with a mixer group of its own, both under the same name, so that each
  // kind of sound has a separate group.
  auto source = [&parts](const char* name) {
    auto* s = platform::SceneObject::Create(name)->AddComponent<platform::AudioSource>();
    s->SetOutputAudioMixerGroup(parts.mixer->AddGroup(name));
    return s;
  };
  auto* audioObject = platform::SceneObject::Create("audio");
  // Inactive until its four sources and the mixer are assigned.
  audioObject->SetActive(false);
  auto* audio = audioObject->AddComponent<Audio>();
  audio->_ambientAudioSource = source("Ambience");
  audio->_bgmAudioSource = source("Music");
  audio->_sfxAudioSource = source("Effects");
  audio->_voiceAudioSource = source("Voice");
  audio->_mixer = parts.mixer;
  audio->_mixerMaster = "MasterVolume";
  audioObject->SetActive(true);
  return stage;
}

void StoryStage::SetScene(std::shared_ptr<drama::Scene2DData> data) {
  if (data) {
    Scene2D::SetCanvasSize(data->width, data->height);
    // Scene2D receives the address of a member inside the shared data, not a share in its
    // ownership, so the data must stay alive for as long as it is set.
    Scene2D::SetLayers(&data->layers);
    Scene2D::SetDescriptions(&data->descriptions);
  } else {
    // The layers first: they take the objects of the last scene with them.
    Scene2D::SetLayers(nullptr);
    Scene2D::SetDescriptions(nullptr);
    Scene2D::SetCanvasSize(0, 0);
  }
  // Replaced last, so the previous data is released only after Scene2D has been given the new
  // pointers or null.
  parts_->data = std::move(data);
}

// The reference shows whatever SetScene stored last, and holds null before the first call; copy
// the pointer to keep a particular scene's data alive.
const std::shared_ptr<drama::Scene2DData>& StoryStage::scene() const { return parts_->data; }
Scene2D* StoryStage::sceneModule() const { return parts_->scene; }

}  // namespace kestrova::player
