#pragma once
// The particles node type: one running particle effect of a bundle's emitter,
// placed under the parent's anchor for its layer.
//   ParticleBundleResource       a bundle file, its atlas file and atlas texture,
//                                requested under "bundle path@atlas path"
//   ParticlesNode                the component registering the type's factory
//   ParticlesNode::Description   its entry in a scene file
//   ParticlesNodeInstance        the live node, owning the effect

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nodes/node_records.h"
#include "nodes/composite_node_records.h"
#include "records/record_type.h"
#include "engine/resource.h"
#include "particles/particle_effect_system.h"
#include "scene2d/node.h"
#include "scene2d/node_type.h"
#include "scene2d/transform_node_instance.h"

namespace kestrova::player {

class ParticleBundleResource : public TypedResource<std::shared_ptr<particles::ParticleBundle>> {
 public:
  using OnBundle = std::function<void(std::shared_ptr<particles::ParticleBundle> bundle)>;

  // names[0]: bundle file, names[1]: atlas file. Calls onLoaded exactly once,
  // with the bundle or null (missing names, unreadable or invalid files, no
  // atlas image, an image that does not decode).
  static void Load(const std::vector<std::string>& names, OnBundle onLoaded);
  // The provider path of the atlas image: a name without "/" sits beside the atlas file.
  static std::string ImagePath(const std::string& atlasPath, const std::string& imageName);

  void Load(const std::vector<std::string>& keyParts, std::function<void()> onDone) override;
  void Unload() override;
};

class ParticlesNodeInstance : public scene2d::Node {
 public:
  // Adds itself to parent's children.
  ParticlesNodeInstance(const NullableText& id, TransformNodeInstance* parent,
                        std::unique_ptr<particles::ParticleEffectSystem> effect, std::string layer);
  ~ParticlesNodeInstance() override;

  void SetDepth(float z) override;
  void SetVisible(bool visible) override;
  void SetLayerColor(const std::string& layer, const platform::Color& color, float saturation) override;
  void Update(float dt) override;
  // The effect draws through the frame's queue when it updates: unless its
  // draws are still queued where the capture sees them, the particles the
  // screen showed are queued again.
  void PrepareCapture(bool redrawQueued) override;
  void Destroy() override;

  particles::ParticleEffectSystem* effect() const { return effect_.get(); }
  const std::string& layer() const { return layer_; }

 private:
  std::unique_ptr<particles::ParticleEffectSystem> effect_;
  std::string layer_;
  // The render queue's generation when the effect last queued its draws.
  std::optional<uint64_t> queuedIn_;
};

namespace scene2dnodes {

class ParticlesNode : public scene2d::NodeType<ParticlesNode> {
 public:
  struct Description : scene2d::NodeDescription {
    NullableText path;
    NullableText atlasPath;
    NullableText emitter;
    NullableText layer;
    float x = 0.0f;
    float y = 0.0f;
    float scale = 1.0f;
    float rotation = 0.0f;  // radians
  };

  void Prepare(IResourceRequests& requests, const scene2d::NodeDescription& description) override;
  static void RegisterRecords() { RegisterNodeRecords(); }
  scene2d::Node* Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                        TransformNodeInstance* parent) override;

  // Set by the scene to draw effects another way than the bundle's default renderer; null keeps it.
  particles::ParticleRendererFactory _rendererFactory;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

KESTROVA_RECORD(ParticlesNode::Description, scene2d::NodeDescription,
                "Kestrova.Player.Scene2DNodes.ParticlesNode+Description", KESTROVA_FIELD(path),
                KESTROVA_FIELD(atlasPath), KESTROVA_FIELD(emitter), KESTROVA_FIELD(layer), KESTROVA_FIELD(x),
                KESTROVA_FIELD(y), KESTROVA_FIELD(scale), KESTROVA_FIELD(rotation))

}  // namespace scene2dnodes
}  // namespace kestrova::player
