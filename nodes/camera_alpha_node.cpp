/*
 * Writes one alpha, worked out from the scale of the object above the node's root, into the
 * materials of the listed image nodes. Update reads that scale, maps it through AlphaAt and
 * applies the result to whatever CollectTargets returns. The list is resolved from ids below the
 * root and kept until the tree version moves or a visibility or variable change drops it.
 */
#include "nodes/camera_alpha_node.h"

#include <algorithm>
#include <cmath>

#include "scene2d/scene2d.h"

namespace kestrova::player {

namespace scene2dnodes::legacy {

scene2d::Node* CameraAlphaNode::Create(IResourceLookup&, const scene2d::NodeDescription& description,
                                       TransformNodeInstance* parent) {
  const auto* d = Cast(description);
  if (!d || !parent) return nullptr;
  return new CameraAlphaNodeInstance(parent, *d);
}

}  // namespace scene2dnodes::legacy

CameraAlphaNodeInstance::CameraAlphaNodeInstance(TransformNodeInstance* parent, const Description& description)
    : Node(description.id), description_(description), root_(parent->Root()) {
  parent->AddChild(this);
  // This runs a full frame step, so root_ and description_ must be set by now; both are, in the
  // initializer list.
  CameraAlphaNodeInstance::SetVisible(true);
}

void CameraAlphaNodeInstance::SetVisible(bool) {
  targets_.reset();
  CameraAlphaNodeInstance::Update(0.0f);
}

void CameraAlphaNodeInstance::SetVariables(const scene2d::Variables&) {
  targets_.reset();
  CameraAlphaNodeInstance::Update(0.0f);
}

float CameraAlphaNodeInstance::AlphaAt(float s) const {
  const Description& d = description_;
  float t = (s - d.scaleFrom) / (d.scaleTo - d.scaleFrom);
  // Equal reference scales met exactly give 0/0: the far end's alpha then.
  if (std::isnan(t)) t = 1.0f;
  // With scales 1 to 3 and alphas 0 to 1, a scale of 2 gives t = 0.5 and alpha 0.5, while 5 gives
  // t = 2, held at 1. A scaleTo below scaleFrom works as well, since both differences change sign.
  t = t < 0.0f ? 0.0f : std::min(t, 1.0f);
  return d.scaleAlphaFrom + (d.scaleAlphaTo - d.scaleAlphaFrom) * t;
}

const std::vector<ImageNodeInstance*>& CameraAlphaNodeInstance::CollectTargets() {
  if (targets_ && targetsVersion_ == TransformNodeInstance::TreeVersion()) return *targets_;
  targetsVersion_ = TransformNodeInstance::TreeVersion();
  if (!targets_) targets_.emplace();
  targets_->clear();
  if (!description_.targets) return *targets_;
  for (const std::string& id : *description_.targets) {
    scene2d::Node* node = root_->FindNode(id);
    if (!node) continue;
    if (auto* image = dynamic_cast<ImageNodeInstance*>(node)) {
      targets_->push_back(image);
    } else if (auto* group = dynamic_cast<TransformNodeInstance*>(node)) {
      // A group contributes its direct image children only; images nested deeper need an id of
      // their own in the list.
      for (const auto& child : group->Children()) {
        if (auto* childImage = dynamic_cast<ImageNodeInstance*>(child.get())) targets_->push_back(childImage);
      }
    }
  }
  return *targets_;
}

void CameraAlphaNodeInstance::Update(float) {
  // Without a parent above the root (never so in a scene) the root's own scale stands in.
  const TransformNodeInstance* camera = root_->parent ? root_->parent : root_;
  const float alpha = AlphaAt(camera->GetScale());
  for (ImageNodeInstance* image : CollectTargets()) {
    auto materials = image->GetMaterials();
    if (!materials) continue;
    for (auto& material : *materials) {
      if (!material) continue;
      platform::Color c = material->color();
      c.a = alpha;
      material->SetColor(c);
    }
  }
}

}  // namespace kestrova::player
