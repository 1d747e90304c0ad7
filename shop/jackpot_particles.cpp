#include "shop/jackpot_particles.h"

#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace kestrova::player::lisquet {

void JackpotParticles::Play() {
  Stop();
  if (!bundle || !sceneObject()) return;
  effect_ = bundle->Spawn(emitter, sceneObject());
  if (!effect_) return;
  effect_->SetScale(scale);
  // The effects' maths put +y down; the canvas is y-up. Mirrored here unless
  // the runtime already mirrors its effects into the scene.
  if (platform::SceneObject* object = effect_->effectObject()) {
    glm::vec3 s = object->localScale();
    if (s.y > 0) object->SetLocalScale({s.x, -s.y, s.z});
    object->SetLocalPosition({0, 0, 0});
  }
}

void JackpotParticles::Stop() {
  if (!effect_) return;
  effect_->Unload();
  effect_.reset();
}

void JackpotParticles::Update() {
  if (effect_) effect_->Update(platform::Time::deltaTime());
}

}  // namespace kestrova::player::lisquet
