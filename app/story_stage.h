#pragma once
// StoryStage: the chapter's 2D scene under the in-game UI. It builds, once,
// the scene module with every node type (images, text, video through the
// native player, particles with the bundle's renderer, breath with its
// shader, the skeletal nodes), the cameras the scene transitions capture
// through, the transitions' overlay camera, and the story audio module with
// its mixer on the audio device. Each chapter then hands it its scene data
// (canvas size, layers, descriptions), or none for a chapter without a scene.
//
// The node types register the scene file's description records as they are
// built: read scene files only once a stage exists.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Camera;
}

namespace kestrova::player {

class Scene2D;
namespace drama {
struct Scene2DData;
}

class StoryStage {
 public:
  struct Options {
    // The audio device renders into nothing and keeps time (headless), or plays (a window).
    bool headlessAudio = true;
    // Told the stored type name of each node the scene builds (none: not told).
    std::function<void(const std::string& type)> onNodeCreated;
  };

  // The stage drawn by `camera`. An audio device that does not open is
  // reported and the dummy one used, so the story still keeps its time.
  static std::unique_ptr<StoryStage> Build(platform::Camera* camera, const Options& options,
                                           const std::function<void(const std::string&)>& error);
  ~StoryStage();
  StoryStage(const StoryStage&) = delete;
  StoryStage& operator=(const StoryStage&) = delete;

  // The scene's canvas, layers and descriptions; null clears the scene.
  void SetScene(std::shared_ptr<drama::Scene2DData> data);
  const std::shared_ptr<drama::Scene2DData>& scene() const;
  Scene2D* sceneModule() const;
  // The stored type names of the descriptions the stage's node types build.
  static std::vector<std::string> NodeTypeNames();

 private:
  StoryStage();
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace kestrova::player
