/*
 * Makes an image node sway by giving its materials a height map and new shader offsets each frame.
 * Prepare requests the height map, Create looks it up and builds the instance, and the instance
 * binds to its target when shown. Until that binding succeeds, Update does nothing and its clock
 * stands still.
 */
#include "nodes/breath_node.h"

#include <cmath>

#include "content/texture_resource.h"
#include "nodes/image_shaders.h"
#include "platform/core/random.h"
#include "scene2d/scene2d.h"

namespace kestrova::player {

namespace scene2dnodes::legacy {

void BreathNode::Prepare(IResourceRequests& requests, const scene2d::NodeDescription& description) {
  const auto* d = Cast(description);
  if (!d || !d->heightmap || d->heightmap->empty()) return;
  requests.Add<TextureResource>(*d->heightmap);
}

scene2d::Node* BreathNode::Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                                  TransformNodeInstance* parent) {
  const auto* d = Cast(description);
  if (!d || !parent) return nullptr;
  auto texture = lookup.Get<std::shared_ptr<platform::Texture2D>>(d->heightmap.value_or(""));
  // Covers a description without a height map too: Prepare requested nothing for it, and without a
  // texture no node is made.
  if (!texture) return nullptr;
  // Keeps shifted lookups past the edge from wrapping round to the opposite side. The mode is set
  // on the texture itself, so others sharing it get it too.
  texture->SetWrapMode(platform::TextureWrapMode::Clamp);
  // Without a configured shader the target would fall back to the error material.
  return new BreathNodeInstance(parent, *d, std::move(texture), _shader ? _shader : ImageShaders::Breath());
}

}  // namespace scene2dnodes::legacy

BreathNodeInstance::BreathNodeInstance(TransformNodeInstance* parent, const Description& d,
                                       std::shared_ptr<platform::Texture2D> heightmap,
                                       std::shared_ptr<platform::Shader> shader)
    : Node(d.id),
      target_(d.target),
      root_(parent->Root()),
      heightmap_(std::move(heightmap)),
      shader_(std::move(shader)),
      weightsRG_(d.weightRX, d.weightRY, d.weightGX, d.weightGY),
      weightsBA_(d.weightBX, d.weightBY, d.weightAX, d.weightAY),
      offsetRGId_(platform::Shader::PropertyId("_OffsetRG")),
      offsetBAId_(platform::Shader::PropertyId("_OffsetBA")) {
  // Random phases keep several breathing nodes from moving in step.
  phase_.x = platform::Random::Range(0.0f, 10.0f);
  phase_.y = platform::Random::Range(0.0f, 10.0f);
  phase_.z = platform::Random::Range(0.0f, 10.0f);
  phase_.w = platform::Random::Range(0.0f, 10.0f);
  // Doubled into radians per unit of time: speedR = 1 gives 2, a full cycle about every 3.14
  // units.
  speed_ = glm::vec4(2.0f * d.speedR, 2.0f * d.speedG, 2.0f * d.speedB, 2.0f * d.speedA);
  parent->AddChild(this);
  BreathNodeInstance::SetVisible(true);
}

void BreathNodeInstance::SetVisible(bool visible) {
  // A non-null materials_ marks the node as bound, so a target missing at construction gets
  // another try at each later show. Hiding does not stop the motion.
  if (visible && !materials_) Bind();
}

void BreathNodeInstance::Bind() {
  auto* image = dynamic_cast<ImageNodeInstance*>(root_->FindNode(target_));
  if (!image) return;
  image->ReplaceShader(shader_);
  // Fetched after the shader swap, so the height map and offsets go to the materials as the swap
  // left them.
  auto materials = image->GetMaterials();
  if (!materials) return;
  materials_ = std::move(materials);
  for (auto& material : *materials_) {
    if (material) material->SetTexture("_HeightTex", heightmap_);
  }
}

void BreathNodeInstance::Update(float dt) {
  if (!materials_) return;
  time_ += dt;
  const glm::vec4 s(std::sin(phase_.x + time_ * speed_.x), std::sin(phase_.y + time_ * speed_.y),
                    std::sin(phase_.z + time_ * speed_.z), std::sin(phase_.w + time_ * speed_.w));
  const glm::vec4 rg = s * weightsRG_;
  const glm::vec4 ba = s * weightsBA_;
  for (auto& material : *materials_) {
    if (!material) continue;
    material->SetVector(offsetRGId_, rg);
    material->SetVector(offsetBAId_, ba);
  }
}

}  // namespace kestrova::player
