/*
 * Places a layer's root so that its children can use canvas pixels as coordinates. Relayout has to
 * run again whenever the canvas or the camera's size changes.
 */
#include "scene2d/scene_layer.h"

#include "scene2d/scene2d.h"

namespace kestrova::player {

SceneLayer::SceneLayer(std::string name, platform::Camera* camera, platform::SceneObject* parent)
    : Name(std::move(name)), camera_(camera) {
  auto* o = platform::SceneObject::Create("layer<" + Name + ">");
  if (parent) {
    o->SetParent(parent, true);
    o->SetLayer(parent->layer());
  }
  root_ = o;
  Relayout();
}

SceneLayer::~SceneLayer() { Destroy(); }

void SceneLayer::Relayout() {
  auto* cam = camera_.get();
  auto* r = root_.get();
  if (!cam || !r || Scene2D::canvasHeight == 0) return;
  const float w = static_cast<float>(Scene2D::canvasWidth);
  const float h = static_cast<float>(Scene2D::canvasHeight);
  // World units per canvas pixel: size 5 and a 1920 × 1080 canvas give about 0.00926, and the root
  // moves to (-8.89, -5), the view's bottom left corner.
  const float k = 2.0f * cam->orthographicSize / h;
  r->SetLocalScale({k, k, 1.0f});
  r->SetLocalPosition({-k * w / 2.0f, -k * h / 2.0f, r->localPosition().z});
}

void SceneLayer::SetDepth(float z) {
  if (auto* r = root_.get()) {
    auto p = r->localPosition();
    p.z = z;
    r->SetLocalPosition(p);
  }
}

void SceneLayer::Destroy() {
  if (auto* r = root_.get()) r->Destroy();
  root_.reset();
}

}  // namespace kestrova::player
