#pragma once
// ImageNodeInstance: the live node of one placed image. It owns the image's
// scene object (main sprite, plus an "_add_blend" child for two-pass blend
// modes), tints it by its layer's colour and saturation, answers bounds and a
// hit test on the image's own pixels, and lends its sprites' materials to the
// node types that draw the image with a shader of their own.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nodes/image_node.h"
#include "platform/gfx/material.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "scene2d/node.h"
#include "scene2d/transform_node_instance.h"

namespace kestrova::player {

class ImageNodeInstance : public scene2d::Node {
 public:
  using MaterialList = std::vector<std::shared_ptr<platform::Material>>;

  // Adds itself to parent's children when there is a parent; owns imageObject.
  ImageNodeInstance(TransformNodeInstance* parent, platform::SceneObject* imageObject,
                    const scene2dnodes::ImageNode::Description& description);
  ~ImageNodeInstance() override;

  void SetDepth(float z) override;
  void SetVisible(bool visible) override;
  void SetLayerColor(const std::string& layer, const platform::Color& color, float saturation) override;
  bool GetBounds(platform::Bounds& bounds) override;
  bool HitTest(glm::vec2 world) override;
  std::optional<std::vector<std::string>> GetLayers() override;
  void Destroy() override;

  // The sprites' own materials, main sprite first; the same list object until ReplaceShader.
  std::shared_ptr<MaterialList> GetMaterials();
  // New materials of the shader for every sprite, keeping keywords and blend state.
  void ReplaceShader(const std::shared_ptr<platform::Shader>& newShader);

  platform::SceneObject* imageObject() const { return imageObject_.get(); }
  const scene2dnodes::ImageNode::Description& description() const { return description_; }
  bool saturationEnabled() const { return saturationEnabled_; }

 private:
  static void SetShader(platform::SceneObject* object, const std::shared_ptr<platform::Shader>& newShader);

  platform::Ref<platform::SceneObject> imageObject_;
  // A copy: the scene may swap its description table while the node lives.
  scene2dnodes::ImageNode::Description description_;
  std::shared_ptr<MaterialList> materials_;
  bool saturationEnabled_ = false;
};

}  // namespace kestrova::player
