#pragma once
// The effect element that starts emitters on a timetable, one step per update
// at most, each step due a fixed time after the sequence started.

#include <optional>
#include <string_view>

#include "particles/bundle_data.h"
#include "particles/effect_element.h"

namespace kestrova::player::particles {

class EffectSequence final : public EffectElement {
 public:
  explicit EffectSequence(const BundleData::Sequence& settings) : settings(settings) {}

  void Init(EffectContext& effect) override;
  void Update(float dt, ParticleList& particles, EffectContext& effect) override;

  const BundleData::Sequence& settings;
  float elapsed = 0;
  float nextTime = 0;
  int index = -1;

 private:
  void Advance();
};

// A 32-bit whole number in decimal text, with an optional sign and surrounding
// white space; nothing else.
std::optional<int> ParseEmitterId(std::string_view text);

}  // namespace kestrova::player::particles
