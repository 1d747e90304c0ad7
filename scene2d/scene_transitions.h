#pragma once
// The story command module of the full-screen scene transitions (Fade, Mask,
// Blend, Shader, PageCurl, WaterDrop, Zoom). At a command's start it freezes
// the scene's current picture into a capture, shows it through one of four
// overlays and eases the overlay's progress 0 -> 1 over the command's time
// while the live scene, underneath, already shows the new state; at the end
// the overlay is hidden and the capture goes back to the pool.
//
// Wiring: `_scene2D` is the scene module's capture (Engine::IRenderCapture,
// which renders the 2D scene once into a given texture); `_root` holds the
// four overlay objects. Build() makes the root and overlays with their shaders
// on a render layer that the scene's capture camera must not see.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/module.h"
#include "platform/core/behaviour.h"
#include "platform/gfx/render_texture.h"
#include "platform/gfx/shader.h"
#include "scene2d/scene_transition_overlay.h"

namespace kestrova::player {

class SceneTransitions : public platform::Behaviour, public IModule {
 public:
  using ShaderFinder = std::function<std::shared_ptr<platform::Shader>(std::string_view name)>;

  SceneTransitions() = default;
  // A copy shares the scene settings but none of the captures or cached shaders.
  SceneTransitions(const SceneTransitions& other);
  ~SceneTransitions() override;

  // A module object under `parent` (null: the scene top) with a root and the
  // four overlays on `overlayLayer`, hidden, their shaders registered and set.
  static SceneTransitions* Build(platform::SceneObject* parent, IRenderCapture* scene, int overlayLayer);

  // Engine::IModule.
  void SetEnabled(bool enabled) override;  // shows or hides the module's object
  void Prepare(const std::vector<CommandPtr>& commands, IResourceRequests& requests) override;
  bool Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup) override;
  // Hides every overlay and releases every capture still held.
  void Begin(CommandTimeline& timeline, const std::vector<CommandPtr>& commands, IResourceLookup& lookup) override;

  // Set in the scene.
  IRenderCapture* _scene2D = nullptr;
  platform::SceneObject* _root = nullptr;
  SceneTransitionOverlay* _fadeTransition = nullptr;
  SceneTransitionOverlay* _maskTransition = nullptr;
  SceneTransitionOverlay* _blendTransition = nullptr;
  SceneTransitionOverlay* _shaderTransition = nullptr;
  // How a library transition's shader is found by name (the shader registry).
  ShaderFinder findShader = [](std::string_view name) { return platform::Shader::Find(name); };

  // Library shaders by name, misses kept as null; never emptied.
  std::optional<std::map<std::string, std::shared_ptr<platform::Shader>, std::less<>>> shaderCache;
  // Every capture the module holds.
  std::vector<std::shared_ptr<platform::RenderTexture>> captures;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Captures;
  using Texture = std::shared_ptr<platform::RenderTexture>;

  Texture RenderToTexture();
  void ReleaseRT(Texture& capture);
  void ReleaseAll();
  // Start, lerp and end of a transition on an overlay; start and lerp do the
  // overlay-specific part after the shared one.
  void Schedule(CommandTimeline& timeline, const Command& command, float time, Ease easing,
                SceneTransitionOverlay* overlay, std::function<void(Captures&)> onStart,
                std::function<void(Captures&, float)> onStep, std::function<void(Captures&)> onEnd);
  void SetBlendTransition(CommandTimeline& timeline, const Command& command, float time, Ease easing);
  void SetTransitionLibraryTransition(CommandTimeline& timeline, const Command& command, float time, Ease easing,
                                      const std::string& name);
  std::shared_ptr<platform::Shader> FindCached(const std::string& name);

  // The per-transition capture holders, emptied when a segment starts.
  std::vector<std::weak_ptr<Captures>> states_;
  // Scheduled steps hold this weakly: they do nothing once the module is gone.
  std::shared_ptr<SceneTransitions*> self_ = std::make_shared<SceneTransitions*>(this);
};

}  // namespace kestrova::player
