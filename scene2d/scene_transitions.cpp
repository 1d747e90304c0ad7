/*
 * Turns scene transition commands into timeline events that freeze the current picture of the
 * scene on an overlay and then animate that overlay away. Prepare requests the mask textures,
 * Begin clears what an earlier run left, and Apply picks an overlay and its callbacks for each
 * command. All of them go through Schedule, which adds a start event, a progress lerp and an end
 * event. Every picture comes from RenderToTexture and is listed in captures until ReleaseRT or
 * ReleaseAll returns it to the pool.
 */
#include "scene2d/scene_transitions.h"

#include <algorithm>

#include "content/texture_resource.h"
#include "data/story_records.h"
#include "engine/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "scene2d/render_texture_util.h"
#include "scene2d/transition_shaders.h"

namespace kestrova::player {

namespace st = commands::scenetransition;

// The captures one scheduled transition holds: the frozen picture and, for a
// library shader that reads "_ToTexture", the latest picture of the live scene.
struct SceneTransitions::Captures {
  // Shared by the start, step and end callbacks of one transition, so each can reach the pictures
  // an earlier one made.
  Texture first;
  Texture second;
};

namespace {

// The overlay starts inactive, so it covers nothing until a start event shows it. A null shader
// leaves the choice to a later SetShader.
SceneTransitionOverlay* MakeOverlay(platform::SceneObject* root, const char* name, const char* shader, int layer) {
  platform::SceneObject* object = platform::SceneObject::Create(name);
  object->SetParent(root, false);
  object->SetLayer(layer);
  object->SetActive(false);
  auto* overlay = object->AddComponent<SceneTransitionOverlay>();
  if (shader) overlay->_shader = platform::Shader::Find(shader);
  return overlay;
}

}  // namespace

// Copies the links and the shader finder only. The captures and states stay with the source, since
// two modules listing the same texture would both release it.
SceneTransitions::SceneTransitions(const SceneTransitions& other)
    : platform::Behaviour(other),
      _scene2D(other._scene2D),
      _root(other._root),
      _fadeTransition(other._fadeTransition),
      _maskTransition(other._maskTransition),
      _blendTransition(other._blendTransition),
      _shaderTransition(other._shaderTransition),
      findShader(other.findShader) {}

SceneTransitions::~SceneTransitions() { ReleaseAll(); }

SceneTransitions* SceneTransitions::Build(platform::SceneObject* parent, IRenderCapture* scene, int overlayLayer) {
  // Must come before the overlays are made, because MakeOverlay finds its shaders by name.
  transition_shaders::Register();
  platform::SceneObject* object = platform::SceneObject::Create("SceneTransitions");
  if (parent) object->SetParent(parent, false);
  platform::SceneObject* root = platform::SceneObject::Create("Transitions");
  root->SetParent(object, false);
  root->SetLayer(overlayLayer);
  // Set up fully before the component first registers with the engine.
  object->SetActive(false);
  auto* module = object->AddComponent<SceneTransitions>();
  module->_scene2D = scene;
  module->_root = root;
  module->_fadeTransition = MakeOverlay(root, "Fade", transition_shaders::kFade, overlayLayer);
  module->_maskTransition = MakeOverlay(root, "Mask", transition_shaders::kMask, overlayLayer);
  module->_blendTransition = MakeOverlay(root, "Blend", transition_shaders::kBlend, overlayLayer);
  module->_shaderTransition = MakeOverlay(root, "Shader", nullptr, overlayLayer);
  object->SetActive(true);
  return module;
}

void SceneTransitions::OnEnable() { Engine::RegisterModule(this, false, 0); }

void SceneTransitions::OnDisable() { Engine::UnregisterModule(this); }

// Works through the object's active state, so the module's registration with the engine follows
// from OnEnable and OnDisable.
void SceneTransitions::SetEnabled(bool enabled) {
  if (platform::SceneObject* object = sceneObject()) object->SetActive(enabled);
}

// Apply looks the mask up by the same name, so it has to be requested here first. The other
// transitions need no resource.
void SceneTransitions::Prepare(const std::vector<CommandPtr>& commands, IResourceRequests& requests) {
  for (const CommandPtr& command : commands) {
    const auto* mask = dynamic_cast<const st::Mask*>(command.get());
    if (mask && mask->maskTexture && !mask->maskTexture->empty()) {
      requests.Add<TextureResource>(mask->maskTexture.str());
    }
  }
}

// The overlays are hidden before their pictures are released, so none is left showing a texture
// that is back in the pool.
void SceneTransitions::Begin(CommandTimeline&, const std::vector<CommandPtr>&, IResourceLookup&) {
  if (_root) {
    for (int i = 0; i < _root->childCount(); ++i) _root->child(i)->SetActive(false);
  }
  ReleaseAll();
}

// Also empties the handles inside states that callbacks still hold: a late end event then finds no
// picture, and ReleaseRT returns at once.
void SceneTransitions::ReleaseAll() {
  for (const auto& weak : states_) {
    // A transition cut short must not hand back a texture the pool gave out again.
    if (auto state = weak.lock()) {
      state->first.reset();
      state->second.reset();
    }
  }
  states_.clear();
  for (const Texture& capture : captures) RenderTextureUtil::Release(capture);
  captures.clear();
}

// The capture is listed before it is drawn, so ReleaseAll can find it however the transition ends.
SceneTransitions::Texture SceneTransitions::RenderToTexture() {
  Texture capture = RenderTextureUtil::Create(platform::Screen::width(), platform::Screen::height(), true, false, false);
  captures.push_back(capture);
  if (_scene2D) _scene2D->RenderTo(*capture);
  return capture;
}

// Only a texture still listed in captures is released, so each goes back to the pool once. The
// caller's handle is cleared in either case.
void SceneTransitions::ReleaseRT(Texture& capture) {
  if (!capture) return;
  auto it = std::find(captures.begin(), captures.end(), capture);
  if (it != captures.end()) {
    captures.erase(it);
    RenderTextureUtil::Release(capture);
  }
  capture.reset();
}

// A name without a shader is stored as null as well, so findShader is asked once per name, whether
// it succeeds or not.
std::shared_ptr<platform::Shader> SceneTransitions::FindCached(const std::string& name) {
  if (!shaderCache) shaderCache.emplace();
  auto it = shaderCache->find(name);
  if (it == shaderCache->end()) {
    it = shaderCache->emplace(name, findShader ? findShader(name) : nullptr).first;
  }
  return it->second;
}

// With startTime 2 and time 0.5, the start event fires at 2, the lerp runs from 2 to 2.5 and the
// end event fires at 2.5. The callbacks can outlive the module, so each first checks the weak
// self. The callers' lambdas hold a plain this and rely on that check.
void SceneTransitions::Schedule(CommandTimeline& timeline, const Command& command, float time, Ease easing,
                                SceneTransitionOverlay* overlay, std::function<void(Captures&)> onStart,
                                std::function<void(Captures&, float)> onStep, std::function<void(Captures&)> onEnd) {
  auto state = std::make_shared<Captures>();
  std::weak_ptr<SceneTransitions*> self = self_;
  const float start = command.startTime;
  timeline.AddEvent(std::nullopt, start, [self, state, overlay, onStart](float) {
    auto alive = self.lock();
    if (!alive || !overlay) return;
    SceneTransitions& module = **alive;
    module.states_.push_back(state);
    // Runs before the overlay is shown, so its first visible frame already has the frozen picture.
    onStart(*state);
    overlay->SetActive(true);
  });
  timeline.AddLerp(command.id, start, time, easing, [self, state, overlay, onStep](float progress) {
    if (!self.lock() || !overlay) return;
    if (onStep) onStep(*state, progress);
    overlay->SetProgress(progress);
  });
  timeline.AddEvent(std::nullopt, start + time, [self, state, overlay, onEnd](float) {
    auto alive = self.lock();
    if (!alive || !overlay) return;
    // The order matters: the overlay is hidden and its material lets go of the picture before the
    // texture returns to the pool, where another user may draw into it.
    overlay->SetActive(false);
    overlay->SetSource(nullptr);
    if (onEnd) onEnd(*state);
    (*alive)->ReleaseRT(state->first);
  });
}

// Also the fallback for a mask whose texture is not available and for a library shader that is not
// found. It needs only the frozen picture and the progress.
void SceneTransitions::SetBlendTransition(CommandTimeline& timeline, const Command& command, float time,
                                          Ease easing) {
  SceneTransitionOverlay* overlay = _blendTransition;
  Schedule(timeline, command, time, easing, overlay,
           [this, overlay](Captures& state) {
             state.first = RenderToTexture();
             overlay->SetSource(state.first);
           },
           nullptr, nullptr);
}

void SceneTransitions::SetTransitionLibraryTransition(CommandTimeline& timeline, const Command& command, float time,
                                                      Ease easing, const std::string& name) {
  std::shared_ptr<platform::Shader> shader = FindCached(name);
  if (!shader) {
    SetBlendTransition(timeline, command, time, easing);
    return;
  }
  SceneTransitionOverlay* overlay = _shaderTransition;
  Schedule(
      timeline, command, time, easing, overlay,
      [this, overlay, shader](Captures& state) {
        // Set when the transition starts, not when it is scheduled: all library transitions share
        // this overlay, and a later command may already have been scheduled with another shader.
        overlay->SetShader(shader, "progress");
        state.first = RenderToTexture();
        overlay->SetSource(state.first);
      },
      [this, overlay](Captures& state, float) {
        if (!overlay->usesToTexture) return;
        // Only the newest picture of the live scene is drawn: the one before
        // goes back to the pool instead of piling up until the next segment.
        ReleaseRT(state.second);
        state.second = RenderToTexture();
        overlay->SetToTexture(state.second);
      },
      [this, overlay](Captures& state) {
        // The material drops the live picture before it is released, as Schedule does for the
        // frozen one.
        overlay->SetToTexture(nullptr);
        ReleaseRT(state.second);
      });
}

// Only schedules; nothing is captured or drawn until the timeline reaches the command's start.
// Returns true once a command is handled, also when it falls back to a blend.
bool SceneTransitions::Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup) {
  if (auto fade = std::dynamic_pointer_cast<st::Fade>(command)) {
    SceneTransitionOverlay* overlay = _fadeTransition;
    const glm::vec4 color(fade->r, fade->g, fade->b, 1.0f);
    Schedule(timeline, *fade, fade->time, fade->easing, overlay,
             [this, overlay, color](Captures& state) {
               state.first = RenderToTexture();
               overlay->SetSource(state.first);
               overlay->SetVector("Color", color);
             },
             [overlay](Captures&, float progress) {
               if (!overlay->material) return;
               // The same test as the shader's, on the progress it is given.
               if (std::clamp(progress, 0.0f, 1.0f) < 0.5f) {
                 overlay->material->DisableKeyword(transition_shaders::kFadeClearing);
               } else {
                 overlay->material->EnableKeyword(transition_shaders::kFadeClearing);
               }
             },
             nullptr);
    return true;
  }
  if (auto mask = std::dynamic_pointer_cast<st::Mask>(command)) {
    std::shared_ptr<platform::Texture> texture;
    if (mask->maskTexture && !mask->maskTexture->empty()) {
      texture = lookup.Get<std::shared_ptr<platform::Texture2D>>(mask->maskTexture.str());
    }
    // A command without a mask name and a lookup that yields no texture both end here, so the
    // scene still changes with a plain blend.
    if (!texture) {
      SetBlendTransition(timeline, *mask, mask->time, mask->easing);
      return true;
    }
    SceneTransitionOverlay* overlay = _maskTransition;
    const float soft = mask->soft;
    Schedule(timeline, *mask, mask->time, mask->easing, overlay,
             [this, overlay, texture, soft](Captures& state) {
               state.first = RenderToTexture();
               overlay->SetSource(state.first);
               overlay->SetTexture("Mask", texture);
               overlay->SetFloat("Soft", soft);
             },
             nullptr, nullptr);
    return true;
  }
  if (auto blend = std::dynamic_pointer_cast<st::Blend>(command)) {
    SetBlendTransition(timeline, *blend, blend->time, blend->easing);
    return true;
  }
  if (auto shader = std::dynamic_pointer_cast<st::Shader>(command)) {
    SetTransitionLibraryTransition(timeline, *shader, shader->time, shader->easing, shader->name.value_or(""));
    return true;
  }
  // This and the next two commands are library transitions with a fixed shader name, so they share
  // its cache and its fallback to a blend.
  if (auto curl = std::dynamic_pointer_cast<st::PageCurl>(command)) {
    SetTransitionLibraryTransition(timeline, *curl, curl->time, curl->easing, transition_shaders::kPageCurl);
    return true;
  }
  if (auto drop = std::dynamic_pointer_cast<st::WaterDrop>(command)) {
    SetTransitionLibraryTransition(timeline, *drop, drop->time, drop->easing, transition_shaders::kWaterDrop);
    return true;
  }
  if (auto zoom = std::dynamic_pointer_cast<st::Zoom>(command)) {
    SetTransitionLibraryTransition(timeline, *zoom, zoom->time, zoom->easing, transition_shaders::kSimpleZoom);
    return true;
  }
  // Not a transition command: nothing was scheduled, and the caller learns that it is still
  // unhandled.
  return false;
}

}  // namespace kestrova::player
