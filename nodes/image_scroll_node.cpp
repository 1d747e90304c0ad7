/*
 * Wraps an ordinary image node and slides its texture by writing a new offset to its materials on
 * each update. ImageScrollNode::Create lets the image node type build the image, takes it out of
 * the parent's children, swaps in the scroll shader and adds the wrapper instead. The wrapper
 * shares the image's material list, so replacing the shader again later would leave updates
 * writing to materials no longer drawn.
 */
#include "nodes/image_scroll_node.h"

#include <algorithm>
#include <cmath>

#include "nodes/image_shaders.h"
#include "scene2d/scene2d.h"

namespace kestrova::player {

ImageScrollNodeInstance::ImageScrollNodeInstance(const NullableText& id, std::unique_ptr<ImageNodeInstance> image,
                                                 TransformNodeInstance* parent,
                                                 std::shared_ptr<ImageNodeInstance::MaterialList> materials,
                                                 float speedx, float speedy)
    : Node(id),
      image_(std::move(image)),
      materials_(std::move(materials)),
      speed_(speedx, speedy),
      offsetId_(platform::Shader::PropertyId("_Offset")) {
  // There is no null check here: parent must be valid, as Create makes sure.
  parent->AddChild(this);
}

// The image is in no child list, so calls meant for it arrive only through these forwards.
void ImageScrollNodeInstance::SetDepth(float z) { image_->SetDepth(z); }
void ImageScrollNodeInstance::SetVisible(bool visible) { image_->SetVisible(visible); }
bool ImageScrollNodeInstance::GetBounds(platform::Bounds& bounds) { return image_->GetBounds(bounds); }
bool ImageScrollNodeInstance::HitTest(glm::vec2 world) { return image_->HitTest(world); }
std::optional<std::vector<std::string>> ImageScrollNodeInstance::GetLayers() { return image_->GetLayers(); }

// Floor rounds down, so backward scrolling wraps as well: 2.25 gives 0.25 and -0.25 gives 0.75.
float ImageScrollNodeInstance::Wrap(float distance) {
  return std::clamp(distance - std::floor(distance), 0.0f, 1.0f);
}

void ImageScrollNodeInstance::Update(float dt) {
  time_ += dt;
  // Worked out from the total time, not added up per frame: at speed 0.5 after 3 seconds the
  // distance is 1.5 and the offset 0.5.
  const glm::vec4 offset(Wrap(time_ * speed_.x), Wrap(time_ * speed_.y), 0.0f, 0.0f);
  for (auto& m : *materials_) m->SetVector(offsetId_, offset);
}

// The image drops its own hold on the material list, but materials_ stays set, so a later Update
// still has a list to walk.
void ImageScrollNodeInstance::Destroy() { image_->Destroy(); }

namespace scene2dnodes {

void ImageScrollNode::Prepare(IResourceRequests& requests, const scene2d::NodeDescription& description) {
  if (_imageNode) _imageNode->Prepare(requests, description);
}

glm::vec4 ImageScrollNode::Perspective(float px, float py) {
  return {py < 0 ? 1 + py : 1.0f, px < 0 ? 1 + px : 1.0f, py > 0 ? 1 - py : 1.0f, px > 0 ? 1 - px : 1.0f};
}

// The shader divides by the scale, so 0 becomes 0.001 and -0.0002 becomes -0.001.
float ImageScrollNode::ClampScale(float s) {
  if (std::fabs(s) >= 0.001f) return s;
  return s < 0 ? -0.001f : 0.001f;
}

scene2d::Node* ImageScrollNode::Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                                       TransformNodeInstance* parent) {
  const auto* d = Cast(description);
  if (!d || !_imageNode || !parent) return nullptr;
  scene2d::Node* made = _imageNode->Create(lookup, *d, parent);
  if (!made) return nullptr;
  std::unique_ptr<scene2d::Node> owned = parent->RemoveChild(made);
  auto* image = dynamic_cast<ImageNodeInstance*>(owned.get());
  if (!image) {
    if (owned) owned->Destroy();
    return nullptr;
  }
  std::unique_ptr<ImageNodeInstance> imageNode(image);
  // Both pointers hold the same node for a moment; without this release it would be deleted twice.
  owned.release();
  // Must come before GetMaterials, which would otherwise return the materials about to be
  // replaced.
  imageNode->ReplaceShader(_shader ? _shader : ImageShaders::Scroll());
  auto materials = imageNode->GetMaterials();
  const glm::vec4 perspective = Perspective(d->perspx, d->perspy);
  const glm::vec4 scale(ClampScale(d->scalex), ClampScale(d->scaley), 0.0f, 0.0f);
  for (auto& m : *materials) {
    m->SetVector("_Perspective", perspective);
    m->SetVector("_Scale", scale);
  }
  return new ImageScrollNodeInstance(d->id, std::move(imageNode), parent, std::move(materials), d->speedx, d->speedy);
}

}  // namespace scene2dnodes
}  // namespace kestrova::player
