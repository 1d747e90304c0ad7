#pragma once
// JackpotReel: one reel of the jackpot, a vertical ring of symbol images in
// a rect of the machine's UI. It spins freely at `speed` turns per second
// and RollTo sends it to a symbol with a springy stop on a timeline of its
// own. Symbol i is centred while position == i / N.
//
// The reel owns its symbol images (children of the rect) and its timeline;
// the rect and the textures belong to the scene.

#include <functional>
#include <memory>
#include <vector>

#include "engine/command_timeline.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/texture.h"
#include "platform/ui/ui_image.h"

namespace kestrova::player::lisquet {

class JackpotReel {
 public:
  JackpotReel(platform::SceneObject* rect, const std::vector<std::shared_ptr<platform::Texture>>& textures);

  void Tick(float dt);
  // Stops on symbol index (wrapped into the ring) and calls onSet when it has landed.
  void RollTo(int index, std::function<void()> onSet);
  bool IsRolling() const { return timeline_.GetRemainingTime() > 0; }
  void Reset();
  void SetPosition(float v);

  float position() const { return position_; }
  float scaleBoost() const { return scaleBoost_; }
  int symbolCount() const { return static_cast<int>(symbols_.size()); }
  platform::SceneObject* symbol(int i) const { return symbols_[static_cast<size_t>(i)].get(); }

  float speed = 0;  // turns per second
  int target = -1;  // symbol of the last RollTo; -1 none

 private:
  void Layout();

  platform::Ref<platform::SceneObject> rect_;
  std::vector<platform::Ref<platform::SceneObject>> symbols_;
  float position_ = 0;
  float scaleBoost_ = 1;
  CommandTimeline timeline_;
};

}  // namespace kestrova::player::lisquet
