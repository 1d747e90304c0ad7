#include "app/graphic_raycaster_fx.h"

#include "platform/gfx/camera.h"
#include "platform/core/prefab.h"
#include "platform/ui/canvas.h"

namespace kestrova::player::ui {

void GraphicRaycasterFX::Raycast(platform::PointerEvent& e, std::vector<platform::RaycastHit>& out) {
  platform::GraphicRaycaster::Raycast(e, out);
  if (lastClickTime_ >= e.clickTime) return;  // this press was handled already
  if (touchEffectEnabled && touchEffect) {
    // The camera that draws this canvas, so the effect lands under the finger
    // (the story's main camera sees another space); the main one without it.
    platform::Canvas* own = canvas();
    platform::Camera* camera = own && own->camera() ? own->camera() : platform::Camera::main();
    const glm::vec3 world =
        camera ? camera->ScreenToWorld(glm::vec3(e.position, 0.0f)) : glm::vec3(e.position, 0.0f);
    platform::SceneObject* copy = platform::Instantiate(*touchEffect, sceneObject());
    copy->SetPosition(world);
    glm::vec3 local = copy->localPosition();
    local.z = 1.0f;
    copy->SetLocalPosition(local);
    copy->SetLayer(sceneObject()->layer());
    copy->SetActive(true);  // a template kept hidden in the layout still shows its copies
    if (auto* effect = copy->GetComponent<TouchEffect>()) effect->Play();
  }
  lastClickTime_ = e.clickTime;  // also with effects off, so none is replayed later
}

}  // namespace kestrova::player::ui
