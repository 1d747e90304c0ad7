#pragma once
// What the particle and video commands need of the node types that show
// running effects and videos. Those node types install one implementation
// with Scene2D::SetEffects; without one the commands request nothing and
// show nothing.

#include <string>

#include "data/story_records.h"
#include "engine/resource_cache.h"
#include "platform/core/scene_object.h"
#include "scene2d/node.h"

namespace kestrova::player {

class TransformNodeInstance;

class ISceneEffects {
 public:
  virtual ~ISceneEffects() = default;
  // Requests the particle bundle under the key (path, atlasPath).
  virtual void RequestParticleBundle(IResourceRequests& requests, const std::string& path,
                                     const std::string& atlasPath) = 0;
  // Requests the video file under the key (path).
  virtual void RequestVideo(IResourceRequests& requests, const std::string& path) = 0;
  // Whether the bundle of the command has loaded.
  virtual bool HasParticleBundle(IResourceLookup& lookup, const commands::scene2d::Particles& command) = 0;
  // Spawns the command's emitter under layerAnchor, placed by the command (x, y, scale, rotation in
  // degrees), and its node (id `id`) under root; null when the bundle has no such emitter.
  virtual scene2d::Node* StartParticles(IResourceLookup& lookup, const commands::scene2d::Particles& command,
                                        const std::string& id, TransformNodeInstance* root,
                                        platform::SceneObject* layerAnchor) = 0;
  // A video picture description (looping off, white) at (x, y) with size w × h on the command's layer.
  virtual scene2d::DescriptionPtr VideoDescription(const commands::scene2d::Video& command, float x, float y,
                                                   float w, float h) = 0;
};

}  // namespace kestrova::player
