#pragma once
// The chapter's 2D scene staged under the in-game UI: the scene module with
// every node type, the scene transitions, the particle and video effects and
// the story audio module, set up as the player's scene sets them up, with the
// scene file's canvas, layers and descriptions.

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Camera;
class World;
}

namespace kestrova::tools {

class SceneStage {
 public:
  // Reads `scenePath` through the content provider already in place and
  // builds the stage drawn by `camera`; null (reported) when the file cannot
  // be read or is no scene file.
  static std::unique_ptr<SceneStage> Build(platform::World& world, platform::Camera* camera,
                                           const std::string& scenePath,
                                           const std::function<void(const std::string&)>& error);
  ~SceneStage();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace kestrova::tools
