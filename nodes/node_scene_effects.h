#pragma once
// The scene's particle and video commands played through the particles and
// video node types: the same resources under the same keys, the same live
// nodes. Either component installs it while it is enabled.

#include <string>

#include "scene2d/scene_effects.h"

namespace kestrova::player::scene2dnodes {

class NodeSceneEffects : public ISceneEffects {
 public:
  static NodeSceneEffects& Instance();
  // Installs the instance unless the scene already has effects.
  static void Install();
  // Takes the instance out again once neither node type is registered.
  static void UninstallIfUnused();

  void RequestParticleBundle(IResourceRequests& requests, const std::string& path,
                             const std::string& atlasPath) override;
  void RequestVideo(IResourceRequests& requests, const std::string& path) override;
  bool HasParticleBundle(IResourceLookup& lookup, const commands::scene2d::Particles& command) override;
  scene2d::Node* StartParticles(IResourceLookup& lookup, const commands::scene2d::Particles& command,
                                const std::string& id, TransformNodeInstance* root,
                                platform::SceneObject* layerAnchor) override;
  scene2d::DescriptionPtr VideoDescription(const commands::scene2d::Video& command, float x, float y, float w,
                                           float h) override;
};

}  // namespace kestrova::player::scene2dnodes
