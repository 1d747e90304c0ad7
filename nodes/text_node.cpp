/*
 * Builds a text object under the parent's anchor for a layer and hands it to a live node that
 * forwards depth, visibility, tint and variable changes to it. Create sizes the text so that the
 * layer's own scale cancels out. The node reaches the text through a reference that can become
 * empty, so its methods check it before use.
 */
#include "nodes/text_node.h"

#include "platform/core/scene_object.h"
#include "scene2d/scene2d.h"

namespace kestrova::player {
namespace scene2dnodes {

scene2d::Node* TextNode::Create(IResourceLookup&, const scene2d::NodeDescription& description,
                                TransformNodeInstance* parent) {
  const auto* d = Cast(description);
  if (!d || !parent || d->fontSize < 1) return nullptr;
  const std::string layer = d->layer.value_or("");
  platform::SceneObject* anchor = parent->GetOrAdd(layer);
  if (!anchor) return nullptr;

  auto* object = platform::SceneObject::Create(d->id.value_or(""));
  auto* text = object->AddComponent<platform::WorldText>();
  text->SetText(d->text.value_or(""));
  text->SetFontSize(2 * d->fontSize);
  text->SetColor(platform::Color(d->r, d->g, d->b, d->a));
  const auto alignment = static_cast<int32_t>(d->alignment);
  // Left, Center and Right (0 to 2) become anchors 3 to 5, so Center is 4; a value outside that
  // range keeps the text object's initial anchor.
  if (alignment >= 0 && alignment <= 2) text->SetAnchor(static_cast<platform::TextAnchor>(alignment + 3));
  object->SetParent(anchor, false);
  object->SetLayer(anchor->layer());

  // Cancels the layer root's canvas-to-world factor: root -> camera anchor -> object anchor.
  glm::vec3 s(1.0f);
  platform::SceneObject* rootAnchor = nullptr;
  if (auto* root = parent->Root()) rootAnchor = root->GetAnchor(layer);
  // Both ancestors must exist for the factor to be read; otherwise s stays 1 and only kTextScale
  // applies.
  if (rootAnchor && rootAnchor->parent() && rootAnchor->parent()->parent()) {
    s = rootAnchor->parent()->parent()->localScale();
  }
  // A zero scale counts as 1 to avoid dividing by zero. With s.x at 0.5 the local x scale is 0.125
  // / 0.5 = 0.25, which the ancestor brings back to 0.125.
  const float sx = s.x != 0.0f ? s.x : 1.0f;
  const float sy = s.y != 0.0f ? s.y : 1.0f;
  object->SetLocalScale({kTextScale / sx, kTextScale / sy, 1.0f});
  return new TextNodeInstance(parent, text, *d);
}

}  // namespace scene2dnodes

TextNodeInstance::TextNodeInstance(TransformNodeInstance* parent, platform::WorldText* textObject,
                                   const scene2dnodes::TextNode::Description& description)
    : Node(description.id), textObject_(textObject), description_(description) {
  if (parent) parent->AddChild(this);
}

// Covers a node deleted without Destroy; after Destroy the reference is empty and nothing happens
// here.
TextNodeInstance::~TextNodeInstance() {
  if (auto* t = textObject_.get()) t->sceneObject()->Destroy();
}

void TextNodeInstance::SetDepth(float z) {
  auto* t = textObject_.get();
  if (!t) return;
  const glm::vec3 p = t->sceneObject()->localPosition();
  t->sceneObject()->SetLocalPosition({p.x, p.y, z});
}

void TextNodeInstance::SetVisible(bool visible) {
  if (auto* t = textObject_.get()) t->sceneObject()->SetActive(visible);
}

void TextNodeInstance::SetLayerColor(const std::string& layer, const platform::Color& color, float saturation) {
  auto* t = textObject_.get();
  if (!t || description_.layer.value_or("") != layer) return;
  // Starts from the description's colour, not the one now shown, so repeated tints do not build
  // up.
  const platform::Color c =
      Scene2D::ApplySaturation(platform::Color(description_.r, description_.g, description_.b, 1.0f), saturation);
  t->SetColor(platform::Color(color.r * c.r, color.g * c.g, color.b * c.b, color.a * c.a));
}

void TextNodeInstance::SetVariables(const scene2d::Variables& variables) {
  auto* t = textObject_.get();
  if (!t || !description_.variable || description_.variable->empty()) return;
  auto it = variables.find(*description_.variable);
  // A bound key that is absent clears the text; a node without a variable returned above and keeps
  // its fixed text.
  t->SetText(it != variables.end() ? it->second : std::string());
}

bool TextNodeInstance::GetBounds(platform::Bounds& bounds) {
  auto* t = textObject_.get();
  if (!t) return Node::GetBounds(bounds);
  bounds = t->worldBounds();
  return t->sceneObject()->activeInHierarchy();
}

bool TextNodeInstance::HitTest(glm::vec2 world) {
  platform::Bounds box;
  // Inactive text reports false here, so hidden text is never hit; the box is then tested in x and
  // y only, edges included.
  if (!GetBounds(box)) return false;
  const glm::vec3 lo = box.min(), hi = box.max();
  return world.x >= lo.x && world.x <= hi.x && world.y >= lo.y && world.y <= hi.y;
}

void TextNodeInstance::PrepareCapture(bool) {
  if (auto* t = textObject_.get()) t->Refresh();
}

void TextNodeInstance::Destroy() {
  if (auto* t = textObject_.get()) {
    t->sceneObject()->SetActive(false);
    t->sceneObject()->Destroy();
  }
  textObject_.reset();
}

}  // namespace kestrova::player
