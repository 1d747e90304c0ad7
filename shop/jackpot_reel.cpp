/*
 * Draws a reel as a ring of evenly spaced symbols whose place follows from one number, the
 * position in turns from 0 to 1. Each tick runs the timeline, advances the position by the free
 * speed, then places and scales the symbols from it. A roll only queues commands that change the
 * position and the centre symbol's boost, so nothing moves unless the owner keeps ticking.
 */
#include "shop/jackpot_reel.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/sprite.h"
#include "platform/ui/ui_rect.h"

namespace kestrova::player::lisquet {

namespace {

float Wrap01(float v) { return std::clamp(v - std::floor(v), 0.0f, 1.0f); }

}  // namespace

JackpotReel::JackpotReel(platform::SceneObject* rect,
                         const std::vector<std::shared_ptr<platform::Texture>>& textures)
    : rect_(rect) {
  // A null texture still gets an object, so symbol indices match texture indices.
  for (const auto& texture : textures) {
    auto* object = platform::SceneObject::Create(texture ? texture->name : std::string());
    object->AddComponent<platform::UiRect>();
    auto* image = object->AddComponent<platform::UiImage>();
    if (texture) {
      image->SetSprite(platform::Sprite::Create(
          texture, platform::Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
          {0.5f, 0.5f}, 100.0f));
    }
    image->raycastTarget = false;
    object->SetParent(rect, false);
    symbols_.emplace_back(object);
  }
  Tick(0);
}

void JackpotReel::Tick(float dt) {
  // The timeline runs first so that a position it sets is laid out in this same tick, and so that
  // a landing is reported even when the rect is gone.
  timeline_.Tick(dt);
  position_ = Wrap01(position_ + speed * dt);
  platform::SceneObject* rectObject = rect_.get();
  platform::UiRect* rect = rectObject ? platform::RectOf(rectObject) : nullptr;
  if (!rect || symbols_.empty()) return;
  const float width = rect->rect().width;
  const float n = static_cast<float>(symbols_.size());
  // Neighbours sit 0.8 of the reel's width apart and are drawn 0.7 wide: a width of 180 gives
  // steps of 144 and symbols of 126.
  const float span = width * n * 0.8f;
  for (size_t i = 0; i < symbols_.size(); ++i) {
    platform::SceneObject* symbol = symbols_[i].get();
    if (!symbol) continue;
    // The half turn puts the symbol at y = 0 when position equals i / n; taking the fraction
    // brings one that leaves an end back in at the other.
    float u = static_cast<float>(i) / n - position_ + 0.5f;
    u = std::clamp(u - std::floor(u), 0.0f, 1.0f);
    const float y = span * (u - 0.5f);
    platform::UiRect* own = platform::RectOf(symbol);
    const float ownWidth = own ? own->rect().width : 0.0f;
    float scale = ownWidth > 0 ? width * 0.7f / ownWidth : 0.0f;
    // The limit is 0.3 of a step, under half, so two neighbours are not boosted together.
    if (std::abs(y) < span * 0.3f / n) scale *= scaleBoost_;
    // The layout pass places a UI object from its anchored position each frame.
    if (own) own->SetAnchoredPosition({0, y});
    else symbol->SetLocalPosition({0, y, 0});
    symbol->SetLocalScale({scale, scale, 1});
  }
}

void JackpotReel::RollTo(int index, std::function<void()> onSet) {
  speed = 0;
  target = index;
  const float p = symbols_.empty() ? 0.0f : static_cast<float>(index) / static_cast<float>(symbols_.size());
  timeline_.Clear();
  // Sweeps from 0 through one full turn to the symbol: index 2 of 5 ends at 1.4, which wraps to
  // 0.4. Each command starts at the end of the one before, so onSet fires 1.2 seconds in, with the
  // symbol at full boost and the shrink still to come.
  timeline_.AddLerp(std::nullopt, timeline_.GetEndTime(), 1.0f, Ease::OutElastic,
                    [this, p](float k) { SetPosition((p + 1) * k); });
  timeline_.AddLerp(std::nullopt, timeline_.GetEndTime(), 0.2f, Ease::InQuad,
                    [this](float k) { scaleBoost_ = 1 + 0.1f * k; });
  timeline_.AddEvent(std::nullopt, timeline_.GetEndTime(), [onSet = std::move(onSet)](float) {
    if (onSet) onSet();
  });
  timeline_.AddLerp(std::nullopt, timeline_.GetEndTime(), 0.4f, Ease::OutQuad,
                    [this](float k) { scaleBoost_ = 1 + 0.1f * (1 - k); });
}

void JackpotReel::Reset() {
  // Drops a pending roll together with its onSet, which is then not called.
  timeline_.Clear();
  position_ = 0;
  speed = 0;
  target = -1;
  scaleBoost_ = 1;
  Tick(0);
}

void JackpotReel::SetPosition(float v) { position_ = Wrap01(v); }

}  // namespace kestrova::player::lisquet
