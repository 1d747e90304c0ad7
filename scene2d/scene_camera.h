#pragma once
// SceneCamera: the 2D scene's camera node. It has one anchor ("camera") under
// each layer's root; every object node is its child, so moving and scaling it
// moves and zooms every layer, each by the layer's influence (parallax).

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "scene2d/transform_node_instance.h"

namespace kestrova::player {

class SceneLayer;

class SceneCamera : public TransformNodeInstance {
 public:
  struct CameraAnchorEntry {
    Anchor anchor;
    float influence = 1.0f;
  };

  // Keeps the list itself: layers appended later are the camera's too.
  explicit SceneCamera(const std::vector<std::unique_ptr<SceneLayer>>* layers);

  platform::SceneObject* GetOrAdd(const std::string& layerName) override;
  void ApplyPosition() override;
  void ApplyScale() override;
  void Destroy() override;

  void SetInfluence(const std::string& layer, float influence);
  float GetInfluence(const std::string& layer) const;
  // Re-applies the position, then offsets the named layers' anchors by offset × influence.
  void ShakeLayers(const std::vector<std::string>& layerNames, glm::vec2 offset);

  std::vector<CameraAnchorEntry> anchorInfluences;
  std::optional<std::map<std::string, float>> influences;

 private:
  const std::vector<std::unique_ptr<SceneLayer>>* layers_;
};

}  // namespace kestrova::player
