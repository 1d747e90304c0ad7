/*
 * Animates a short burst of dots as a function of time. Play turns the copy's position into a rect
 * and creates the dots, Update advances the age, and Place sets position, size and alpha from the
 * share of the lifetime gone. A negative age means idle, and NextWake relies on it to let Update
 * sleep.
 */
#include "app/touch_burst.h"

#include <cmath>
#include <string>

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/ui/graphic_raycaster.h"

namespace kestrova::player::ui {

void TouchBurst::Play() {
  platform::SceneObject* object = sceneObject();
  // A second call while the burst runs would add another set of dots.
  if (!object || playing()) return;
  // The raycaster put the copy under the press; the canvas's layout places
  // rects, so the press becomes the rect's place in its canvas.
  platform::UiRect* rect = object->GetComponent<platform::UiRect>();
  if (!rect) rect = object->AddComponent<platform::UiRect>();
  const glm::vec3 at = object->localPosition();
  rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rect->SetPivot({0.5f, 0.5f});
  rect->SetSizeDelta({0, 0});
  rect->SetAnchoredPosition({at.x, at.y});
  for (int i = 0; i < count; ++i) {
    auto* dot = platform::SceneObject::Create("Dot" + std::to_string(i));
    dot->SetParent(object, false);
    dot->SetLayer(object->layer());
    platform::UiRect* r = dot->AddComponent<platform::UiRect>();
    r->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    r->SetPivot({0.5f, 0.5f});
    auto* image = dot->AddComponent<platform::UiImage>();
    // Otherwise the dots would take the raycasts meant for the controls beneath them.
    image->raycastTarget = false;
    dots_.emplace_back(image);
  }
  age_ = 0;
  Place(0);
}

void TouchBurst::Update() {
  if (!playing()) return;
  age_ += platform::Time::deltaTime();
  // A lifetime of zero or less ends the burst on the first Update.
  const float t = lifetime > 0 ? age_ / lifetime : 1.0f;
  if (t >= 1.0f) {
    sceneObject()->Destroy();
    age_ = -1;
    return;
  }
  Place(t);
}

void TouchBurst::Place(float t) {
  // With the defaults at t = 0.5, out is 0.75, so the dots are 30 of 40 units out, 9 units wide
  // and at alpha 0.45.
  const float out = 1.0f - (1.0f - t) * (1.0f - t);  // fast, then slowing
  const float size = dotSize * (1.0f - 0.5f * t);
  platform::Color c = color;
  c.a *= 1.0f - t;
  for (size_t i = 0; i < dots_.size(); ++i) {
    platform::UiImage* image = dots_[i].get();
    if (!image) continue;
    const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(dots_.size());
    platform::UiRect* r = platform::RectOf(image->sceneObject());
    r->SetAnchoredPosition({std::cos(angle) * radius * out, std::sin(angle) * radius * out});
    r->SetSizeDelta({size, size});
    image->SetColor(c);
  }
}

GraphicRaycasterFX* UseTouchEffect(platform::SceneObject* canvas) {
  if (!canvas) return nullptr;
  // Left enabled, a plain raycaster would report hits beside the new one.
  for (platform::GraphicRaycaster* plain : canvas->GetComponents<platform::GraphicRaycaster>())
    if (!dynamic_cast<GraphicRaycasterFX*>(plain)) plain->SetEnabled(false);
  auto* fx = canvas->AddComponent<GraphicRaycasterFX>();
  auto* effect = platform::SceneObject::Create("TouchEffect");
  effect->SetParent(canvas, false);
  effect->AddComponent<TouchBurst>();
  // The template stays inactive so that it is not drawn itself.
  effect->SetActive(false);
  fx->touchEffect = effect;
  return fx;
}

}  // namespace kestrova::player::ui
