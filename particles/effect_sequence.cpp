/*
 * Works through a sequence's steps in list order, starting emitters, and parses the emitter ids
 * that steps hold as text. Init schedules the first step; Update waits until it is due, acts on it
 * and calls Advance, which schedules the next step or sets done past the last.
 */
#include "particles/effect_sequence.h"

#include <cstdint>

namespace kestrova::player::particles {

void EffectSequence::Init(EffectContext&) {
  index = -1;
  Advance();
}

// Due times count from the sequence's start, because elapsed is not reset: a sequence delay of 1
// with step delays of 0.5 and 2 gives 1.5 and 3. An empty list is done at once.
void EffectSequence::Advance() {
  ++index;
  if (static_cast<size_t>(index) < settings.effects.size())
    nextTime = settings.delay + settings.effects[static_cast<size_t>(index)].delay;
  else
    done = true;
}

void EffectSequence::Update(float dt, ParticleList&, EffectContext& effect) {
  if (done) return;
  elapsed += dt;
  if (elapsed < nextTime) return;
  const BundleData::EffectSettings& step = settings.effects[static_cast<size_t>(index)];
  if (step.componentType == 2) {
    if (auto id = ParseEmitterId(step.componentId)) {
      BundleData::Spawn entry;
      entry.type = 0;
      entry.id = *id;
      entry.adoptRotation = false;
      if (auto e = effect.Spawn(entry)) {
        e->position = position;
        e->rotation = rotation + effect.random().Range(step.rotationMin, step.rotationMax);
      }
    }
  }
  // Reached even when the step started nothing, so such a step is skipped, not retried.
  Advance();
}

std::optional<int> ParseEmitterId(std::string_view text) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  size_t begin = 0, end = text.size();
  while (begin < end && space(text[begin])) ++begin;
  while (end > begin && space(text[end - 1])) --end;
  if (begin == end) return std::nullopt;
  bool negative = false;
  if (text[begin] == '+' || text[begin] == '-') {
    negative = text[begin] == '-';
    ++begin;
  }
  if (begin == end) return std::nullopt;
  int64_t value = 0;
  for (size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Stops long before 64 bits overflow, yet lets 2147483648 through: with a minus sign it is the
    // lowest int, and without one the range test below rejects it.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace kestrova::player::particles
