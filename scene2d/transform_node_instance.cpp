/*
 * Keeps a tree of grouping nodes in step with engine objects. A node stores its own position,
 * rotation, scale and active flag; the setters write the stored value first and then push it to
 * the anchors that still exist, so an anchor made later by GetOrAdd starts from the same state.
 * Anchors are made parent first, so the objects of one layer mirror the node tree. Calls such as
 * Animate, HitTest and Update go down through the owned children, and changes to the child lists
 * raise one counter shared by all nodes.
 */
#include "scene2d/transform_node_instance.h"

#include <algorithm>

namespace kestrova::player {

using scene2d::Node;

TransformNodeInstance::TransformNodeInstance(const NullableText& id, TransformNodeInstance* parentNode)
    : Node(id), parent(parentNode) {
  // The parent's list owns this node from here on, so a node built with a parent must come from
  // new and must not be deleted by its creator.
  if (parent) parent->AddChild(this);
}

TransformNodeInstance::~TransformNodeInstance() {
  // The children die with the vector after this body, so lists that point at them have to look
  // again.
  if (!children_.empty()) ++treeVersion_;
  for (auto& [name, anchor] : anchors_) {
    if (auto* o = anchor.get()) o->Destroy();
  }
}

// Leaves the child's own parent pointer as it is; a group gets that from its constructor.
void TransformNodeInstance::AddChild(Node* child) {
  if (!child) return;
  children_.emplace_back(child);
  ++treeVersion_;
}

std::unique_ptr<Node> TransformNodeInstance::RemoveChild(Node* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  // Ownership is moved out before the erase, which would otherwise delete the child.
  std::unique_ptr<Node> owned = std::move(*it);
  children_.erase(it);
  ++treeVersion_;
  return owned;
}

platform::SceneObject* TransformNodeInstance::GetAnchor(const std::string& layerName) const {
  if (layerName.empty()) return nullptr;
  for (const auto& [name, anchor] : anchors_) {
    if (name == layerName) return anchor.get();
  }
  return nullptr;
}

platform::SceneObject* TransformNodeInstance::GetOrAdd(const std::string& layerName) {
  if (layerName.empty()) return nullptr;
  // A registered anchor whose engine object has gone (its layer was torn down) is made again.
  auto it = std::find_if(anchors_.begin(), anchors_.end(), [&](const auto& a) { return a.first == layerName; });
  if (it != anchors_.end()) {
    // An object already being destroyed counts as gone, although its reference is still alive.
    if (it->second.alive() && !it->second->destroying()) return it->second.get();
    anchors_.erase(it);
  }
  platform::SceneObject* parentAnchor = nullptr;
  if (parent) {
    // Climbs to the top node, so missing anchors are made from the top down. If an ancestor gives
    // none, nothing is registered here and a later call tries again.
    parentAnchor = parent->GetOrAdd(layerName);
    if (!parentAnchor) return nullptr;
  }
  auto* anchor = platform::SceneObject::Create();
  if (parentAnchor) {
    anchor->SetParent(parentAnchor, false);
    anchor->SetLayer(parentAnchor->layer());
  }
  anchor->SetActive(active_);
  anchor->SetLocalPosition(position);
  anchor->SetLocalEulerAngles(rotation);
  anchor->SetLocalScale(scaleVector);
  anchors_.emplace_back(layerName, Anchor(anchor));
  return anchor;
}

void TransformNodeInstance::ApplyPosition() {
  for (auto& [name, anchor] : anchors_) {
    if (auto* o = anchor.get()) o->SetLocalPosition(position);
  }
}

void TransformNodeInstance::ApplyScale() {
  // The flip mirrors x only: scale 2 with the flip on gives (-2, 2, 1). z stays 1, so depths below
  // this node are not stretched.
  scaleVector = {flipped ? -scale : scale, scale, 1.0f};
  for (auto& [name, anchor] : anchors_) {
    if (auto* o = anchor.get()) o->SetLocalScale(scaleVector);
  }
}

void TransformNodeInstance::ResetTransform() {
  // Only x and y go back to 0; the depth in z survives a reset.
  position.x = 0.0f;
  position.y = 0.0f;
  ApplyPosition();
  SetRotation(0.0f);
  scale = 1.0f;
  ApplyScale();
  flipped = false;
  ApplyScale();
}

void TransformNodeInstance::SetPosition(glm::vec2 p) {
  position.x = p.x;
  position.y = p.y;
  ApplyPosition();
}

void TransformNodeInstance::SetX(float x) {
  position.x = x;
  ApplyPosition();
}

void TransformNodeInstance::SetY(float y) {
  position.y = y;
  ApplyPosition();
}

void TransformNodeInstance::SetScale(float s) {
  scale = s;
  ApplyScale();
}

void TransformNodeInstance::SetFlipped(bool flip) {
  flipped = flip;
  ApplyScale();
}

void TransformNodeInstance::SetRotation(float degrees) {
  rotation = {0.0f, 0.0f, degrees};
  for (auto& [name, anchor] : anchors_) {
    if (auto* o = anchor.get()) o->SetLocalEulerAngles(rotation);
  }
}

void TransformNodeInstance::SetDepth(float z) {
  position.z = z;
  ApplyPosition();
}

void TransformNodeInstance::SetVisible(bool visible) {
  // Children are not told and keep their own flags. Update, NextWake and PrepareCapture stop at an
  // inactive group instead.
  active_ = visible;
  for (auto& [name, anchor] : anchors_) {
    if (auto* o = anchor.get()) o->SetActive(visible);
  }
}

void TransformNodeInstance::SetLayerColor(const std::string& layer, const platform::Color& color, float saturation) {
  for (auto& child : children_) child->SetLayerColor(layer, color, saturation);
}

void TransformNodeInstance::Animate(const std::string& animation, float time) {
  for (auto& child : children_) child->Animate(animation, time);
}

void TransformNodeInstance::SetVariables(const scene2d::Variables& variables) {
  for (auto& child : children_) child->SetVariables(variables);
}

bool TransformNodeInstance::GetBounds(platform::Bounds& bounds) {
  bounds = {};
  bool any = false;
  glm::vec3 lo{0.0f}, hi{0.0f};
  for (auto& child : children_) {
    platform::Bounds b;
    if (!child->GetBounds(b)) continue;
    // The first child with bounds seeds both corners; starting from zero would stretch the box to
    // the origin. Children spanning x 1..3 and 2..6 give centre 3.5 and size 5.
    if (!any) {
      lo = b.min();
      hi = b.max();
      any = true;
    } else {
      lo = glm::min(lo, b.min());
      hi = glm::max(hi, b.max());
    }
  }
  if (any) {
    bounds.center = (lo + hi) * 0.5f;
    bounds.size = hi - lo;
  }
  return any;
}

bool TransformNodeInstance::HitTest(glm::vec2 world) {
  for (auto& child : children_) {
    if (child->HitTest(world)) return true;
  }
  return false;
}

std::optional<std::vector<std::string>> TransformNodeInstance::GetLayers() {
  // A child that names no layer adds nothing; one that gives an empty list still makes the result a list.
  std::optional<std::vector<std::string>> out;
  for (auto& child : children_) {
    auto layers = child->GetLayers();
    if (!layers) continue;
    if (!out) out.emplace();
    for (auto& l : *layers) {
      if (std::find(out->begin(), out->end(), l) == out->end()) out->push_back(l);
    }
  }
  return out;
}

void TransformNodeInstance::Update(float dt) {
  if (!active_) return;
  // The index and the size are read anew each round, so a child's Update may add to this list;
  // iterators would break when the vector grows.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->Update(dt);
}

platform::WakeTime TransformNodeInstance::NextWake() const {
  platform::WakeTime wake = platform::WakeTime::Never();
  if (!active_) return wake;
  for (const auto& child : children_) {
    wake = wake.Sooner(child->NextWake());
    // Nothing can be sooner than every frame, so the remaining children need not be asked.
    if (wake.everyFrame()) break;
  }
  return wake;
}

void TransformNodeInstance::PrepareCapture(bool redrawQueued) {
  if (!active_) return;
  for (auto& child : children_) child->PrepareCapture(redrawQueued);
}

void TransformNodeInstance::Destroy() {
  SetVisible(false);
  // Children go before the anchors below, because their own anchors hang under these. The node
  // itself stays in its parent's list; the caller has to drop it.
  for (auto& child : children_) child->Destroy();
  if (!children_.empty()) ++treeVersion_;
  children_.clear();
  for (auto& [name, anchor] : anchors_) {
    if (auto* o = anchor.get()) {
      o->SetActive(false);
      o->Destroy();
    }
  }
  anchors_.clear();
}

Node* TransformNodeInstance::FindChild(const NullableText& id) const {
  const int32_t wanted = ToNumericId(id, false);
  if (wanted < 0) return nullptr;
  for (auto& child : children_) {
    if (child->numericId == wanted) return child.get();
  }
  return nullptr;
}

Node* TransformNodeInstance::FindNode(const NullableText& id) {
  const int32_t wanted = ToNumericId(id, false);
  if (wanted < 0) return nullptr;
  return FindNumeric(wanted);
}

// Searches depth first with the node itself before its children, so of two nodes with the same id
// the first in that order wins.
Node* TransformNodeInstance::FindNumeric(int32_t wanted) {
  if (numericId == wanted) return this;
  for (auto& child : children_) {
    if (auto* group = dynamic_cast<TransformNodeInstance*>(child.get())) {
      if (auto* found = group->FindNumeric(wanted)) return found;
    } else if (child->numericId == wanted) {
      return child.get();
    }
  }
  return nullptr;
}

TransformNodeInstance* TransformNodeInstance::Root() {
  // With top > a > b > c, the walk from c stops at a, whose parent has no parent.
  TransformNodeInstance* node = this;
  while (node->parent && node->parent->parent) node = node->parent;
  return node;
}

void TransformNodeInstance::RemoveChildrenExcept(const std::set<int32_t>& keep) {
  // Runs backwards so an erase shifts only children already visited; with three children i takes
  // 2, 1, 0, and an empty list never enters the loop.
  for (size_t i = children_.size(); i-- > 0;) {
    Node* child = children_[i].get();
    // A dropped group takes its whole subtree along, even when a descendant's id is in the keep
    // set.
    if (!keep.count(child->numericId)) {
      child->Destroy();
      children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
      ++treeVersion_;
    } else if (auto* group = dynamic_cast<TransformNodeInstance*>(child)) {
      group->RemoveChildrenExcept(keep);
    }
  }
}

}  // namespace kestrova::player
