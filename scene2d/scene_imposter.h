#pragma once
// SceneImposter: the stand-in drawn while a material transition fades, blurs
// or wipes one object. The object is captured once per layer into render
// textures by the imposter camera, and shown on flat quads with copies of the
// transition material, whose float "_k" the transition drives.

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/camera.h"
#include "platform/gfx/material.h"
#include "platform/gfx/render_texture.h"
#include "scene2d/transform_node_instance.h"

namespace kestrova::player {

class SceneObject;

class SceneImposter {
 public:
  // Captures obj; stays empty when it has no layers or no usable bounds.
  SceneImposter(const std::string& id, SceneObject& obj, const std::shared_ptr<platform::Material>& material,
                platform::Camera* camera);
  ~SceneImposter();
  SceneImposter(const SceneImposter&) = delete;
  SceneImposter& operator=(const SceneImposter&) = delete;

  void SetProgress(float t);
  void Destroy();

  TransformNodeInstance* node = nullptr;  // owned by the camera node's children
  std::vector<std::shared_ptr<platform::Material>> materials;
  std::vector<std::shared_ptr<platform::RenderTexture>> renderTextures;
  int progressPropertyId = 0;

 private:
  static void SetLayers(platform::SceneObject* tr, int newLayer);
};

}  // namespace kestrova::player
