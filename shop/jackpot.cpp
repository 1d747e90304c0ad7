/*
 * Runs a slot machine as a state machine beside a timeline of effects. StartGame stores the
 * callbacks and fades in; each UpdatePhase call then moves at most one step, from Idle through the
 * request and three reel stops to Settling, Result and Idle again. It does nothing while the
 * timeline has time left, so effects hold up the round. Update ticks timeline and reels but
 * advances only Settling by itself; the other steps need a call from elsewhere, and Requesting
 * ends through OnResult.
 */
#include "shop/jackpot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/ui/ui_rect.h"

namespace kestrova::player::lisquet {

namespace {

constexpr float kPi = 3.14159265358979f;

void Show(platform::SceneObject* object, bool on) {
  // Skips the call when the state already matches, so repeated calls do not activate an object
  // again.
  if (object && object->activeSelf() != on) object->SetActive(on);
}
template <typename T>
void Show(const platform::Ref<T>& component, bool on) {
  if (T* c = component.get()) Show(c->sceneObject(), on);
}

void SetYScale(platform::SceneObject* object, float y) {
  if (!object) return;
  glm::vec3 scale = object->localScale();
  scale.y = y;
  object->SetLocalScale(scale);
}
template <typename T>
void SetYScale(const platform::Ref<T>& component, float y) {
  if (T* c = component.get()) SetYScale(c->sceneObject(), y);
}

void SetAlpha(const platform::Ref<platform::UiImage>& image, float alpha) {
  if (platform::UiImage* i = image.get()) {
    platform::Color c = i->color();
    c.a = alpha;
    i->SetColor(c);
  }
}

// From the start; a muted (disabled) source stays silent.
void PlayMusic(const platform::Ref<platform::AudioSource>& source) {
  platform::AudioSource* music = source.get();
  if (!music || !music->isActiveAndEnabled()) return;
  music->Stop();
  music->Play();
}

void Rotate(const platform::Ref<platform::UiImage>& first, const platform::Ref<platform::UiImage>& second,
            float speed) {
  platform::UiImage* a = first.get();
  // A hidden first image stops the pair. The second copies the first's angles instead of adding
  // its own steps, so the two cannot drift apart.
  if (!a || !a->sceneObject()->activeSelf()) return;
  platform::SceneObject* object = a->sceneObject();
  object->SetLocalAngle(object->localAngle() + platform::Time::deltaTime() * speed);
  if (platform::UiImage* b = second.get()) b->sceneObject()->SetLocalEulerAngles(object->localEulerAngles());
}

}  // namespace

void Jackpot::Awake() {
  Minigames::Register(this);
  Show(sceneObject(), false);
  Show(_canvas.get(), true);
  reels_.clear();
  for (const auto& rect : _slotRects) reels_.push_back(std::make_shared<JackpotReel>(rect.get(), _slotImages));
  if (TextLabel* text = _availableText.get()) availableTextScale_ = text->sceneObject()->localScale();
  const platform::Ref<platform::UiImage>* glows[] = {&_glow0, &_glow1, &_glow2, &_glow3};
  for (size_t i = 0; i < 4; ++i) {
    // WinFX and SetWinGameObjecsVisible overwrite these colours, so the originals are kept here to
    // scale from.
    if (platform::UiImage* glow = glows[i]->get()) glowColours_[i] = glow->color();
  }
  if (platform::UiImage* mute = _muteBtn.get()) buttonColour_ = mute->color();
}

void Jackpot::StartGame(ResultRequest resultRequest, Action onRoundEnd, Action onExit) {
  resultRequest_ = std::move(resultRequest);
  onRoundEnd_ = std::move(onRoundEnd);
  onExit_ = std::move(onExit);
  exitDue_ = false;
  if (platform::Camera* camera = _camera.get()) Show(camera->sceneObject(), true);
  Show(sceneObject(), true);
  PlayMusic(_bgmSource);
  Show(_loseText, false);
  SetWinGameObjecsVisible(false);
  Show(_fade, true);
  // Drops what an earlier game left on the timeline before the fade-in is added.
  timeline_.Clear();
  // Alpha runs from 1 to 0 over half a second; at k = 0.25 it is 0.75. The event after it hides
  // the transparent image.
  timeline_.AddLerp(std::nullopt, 0, 0.5f, Ease::Linear, [this](float k) { SetAlpha(_fade, 1 - k); });
  timeline_.AddEvent(std::nullopt, timeline_.GetEndTime(), [this](float) { Show(_fade, false); });
  for (auto& reel : reels_) reel->Reset();
  // A missing key reads as 0, so the sound is on until it has been muted once.
  SetSoundEnabled(platform::Prefs::GetInt(kMuteKey, 0) != 1);
}

void Jackpot::SetAvailable(bool available) {
  available_ = available;
  Show(_availableText, available);
  Show(_unavailableText, !available);
}

void Jackpot::SetPoints(int points) {
  if (TextLabel* text = _pointsText.get()) text->SetText(std::to_string(points));
}

void Jackpot::Update() {
  if (TextLabel* text = _availableText.get()) {
    // Swings between 0.8 and 1.0, about once in 4.2 seconds. It multiplies the scale stored in
    // Awake, so the factor does not build up from frame to frame.
    const float pulse = 0.9f + 0.1f * std::sin(1.5f * static_cast<float>(platform::Time::time()));
    text->sceneObject()->SetLocalScale(availableTextScale_ * pulse);
  }
  timeline_.Tick(platform::Time::deltaTime());
  // The flag is set by an event inside the tick above. Returning here keeps the rest of the frame
  // from touching a game that onExit may just have restarted.
  if (exitDue_) {
    FinishExit();
    return;
  }
  if (phase_ == JackpotPhase::Settling) UpdatePhase();
  Rotate(_glow0, _glow2, 13.3f);
  Rotate(_glow1, _glow3, -17.1f);
  for (auto& reel : reels_) reel->Tick(platform::Time::deltaTime());
  if (platform::Input::GetKeyDown(platform::Key::Escape)) OnExit();
}

void Jackpot::UpdatePhase() {
  // The opening fade thus delays the first spin, and a win has to play to its end before Result
  // can be left.
  if (timeline_.GetRemainingTime() > 0) return;
  switch (phase_) {
    case JackpotPhase::Idle:
      if (!available_ || !resultRequest_ || !onRoundEnd_) return;
      PlaySFX("click003");
      // Set before the request is made: an answer that arrives during the call moves the phase to
      // StopReel1, and setting it later would undo that.
      phase_ = JackpotPhase::Requesting;
      // Values below 1 count as a loss, so the points of the previous round cannot carry over.
      resultPoints_ = -1;
      resultIcon_.reset();
      Show(_exitBtn.get(), false);
      Show(_availableText, false);
      {
        // The answer may come long after this call; the Ref then yields null if the machine has
        // been destroyed.
        platform::Ref<Jackpot> self(this);
        auto request = resultRequest_;  // the request may start a new game
        request([self](int points, const std::string& icon) {
          if (Jackpot* machine = self.get()) machine->OnResult(points, icon);
        });
      }
      return;
    case JackpotPhase::Requesting:
      return;
    case JackpotPhase::StopReel1:
      RollSlot(0);
      phase_ = JackpotPhase::StopReel2;
      return;
    case JackpotPhase::StopReel2:
      RollSlot(1);
      phase_ = JackpotPhase::StopReel3;
      return;
    case JackpotPhase::StopReel3:
      RollSlot(2);
      phase_ = JackpotPhase::Settling;
      return;
    case JackpotPhase::Settling:
      // The third reel is the last one told to stop, so its end closes the round. With fewer than
      // three reels there is nothing to wait for.
      if (reels_.size() > 2 && reels_[2]->IsRolling()) return;
      phase_ = JackpotPhase::Result;
      if (resultPoints_ < 1) {
        LostFX();
      } else {
        WinFX();
      }
      return;
    case JackpotPhase::Result: {
      phase_ = JackpotPhase::Idle;
      Show(_exitBtn.get(), true);
      Show(_availableText, available_);
      Show(_loseText, false);
      SetWinGameObjecsVisible(false);
      // Copied because the handler may call StartGame, which replaces onRoundEnd_ while it runs.
      // The phase is already Idle by then.
      auto onRoundEnd = onRoundEnd_;
      if (onRoundEnd) onRoundEnd();
      return;
    }
  }
}

void Jackpot::OnResult(int points, const std::string& icon) {
  phase_ = JackpotPhase::StopReel1;
  resultPoints_ = points;
  resultIcon_ = icon;
  for (auto& reel : reels_) {
    // -1 marks a reel without a symbol; RollSlot relies on this when it looks at the left
    // neighbour.
    reel->target = -1;
    reel->speed = platform::Random::Range(0.9f, 1.1f);
  }
}

// Picks the symbol on which reel idx stops. On a win without a known icon the first reel draws
// freely and the others copy their left neighbour, giving for example 3, 3, 3. On a loss each reel
// differs from its left neighbour, so 3, 1, 3 can occur but three equal symbols cannot, given at
// least two images.
void Jackpot::RollSlot(int idx) {
  PlaySFX("click001");
  if (idx < 0 || static_cast<size_t>(idx) >= reels_.size()) return;
  const int previous = idx == 0 ? -1 : reels_[static_cast<size_t>(idx) - 1]->target;
  const int n = static_cast<int>(_slotImages.size());
  int symbol = 0;
  if (resultPoints_ >= 1 && idx >= 1 && previous >= 0) {
    symbol = previous;
  } else if (n > 1 || previous != 0) {
    // With a single symbol equal to the previous one no other draw exists.
    do {
      symbol = platform::Random::Range(0, n);
    } while (symbol == previous);
  }
  // A winning icon found by name overrides the choice above for each reel. Its index in _slotNames
  // is used as the symbol, so that list must follow the order of _slotImages. An unknown name
  // leaves the earlier choice in place.
  if (resultPoints_ >= 1 && resultIcon_ && !resultIcon_->empty()) {
    for (size_t i = 0; i < _slotNames.size(); ++i) {
      if (_slotNames[i] == *resultIcon_) {
        symbol = static_cast<int>(i);
        break;
      }
    }
  }
  platform::Ref<Jackpot> self(this);
  reels_[static_cast<size_t>(idx)]->RollTo(symbol, [self] {
    if (Jackpot* machine = self.get()) machine->PlaySFX("click002");
  });
}

// Builds the whole win show in advance. Each step starts at the end time of the steps added so
// far, so their order here is the order in which they play, and inserting one shifts those after
// it.
void Jackpot::WinFX() {
  timeline_.Clear();
  auto end = [this] { return timeline_.GetEndTime(); };
  timeline_.AddEvent(std::nullopt, end(), [this](float) {
    PlaySFX("charge001");
    SetWinGameObjecsVisible(true);
  });
  timeline_.AddLerp(std::nullopt, end(), 3, Ease::OutBack, [this](float k) {
    const platform::Ref<platform::UiImage>* glows[] = {&_glow0, &_glow1, &_glow2, &_glow3};
    for (size_t i = 0; i < 4; ++i) {
      const platform::Color& c = glowColours_[i];
      // Scales the stored colour by k, from nothing up to the original. OutBack overshoots, so k
      // passes 1 for a moment before it settles.
      if (platform::UiImage* glow = glows[i]->get()) glow->SetColor({c.r * k, c.g * k, c.b * k, c.a * k});
    }
  });
  timeline_.AddEvent(std::nullopt, end(), [this](float) {
    PlaySFX("win001");
    Show(_chestClosed, true);
  });
  timeline_.AddLerp(std::nullopt, end(), 2, Ease::OutElastic, [this](float k) { SetYScale(_chestClosed, k); });
  timeline_.AddEvent(std::nullopt, end(), [this](float) {
    if (JackpotParticles* coins = _coins.get()) {
      Show(coins->sceneObject(), true);
      coins->Play();
    }
  });
  timeline_.AddEvent(std::nullopt, end() + 1, [this](float) { PlaySFX("coins001"); });
  timeline_.AddLerp(std::nullopt, end(), 4, Ease::Linear, [this](float k) {
    // The absolute sine has 16 humps for k from 0 to 1, so the chest bounces four times a second
    // for four seconds, up to 1.1 of its height.
    SetYScale(_chestClosed, 1 + 0.1f * std::abs(std::sin(16 * kPi * k)));
  });
  // Squashes the closed chest to half its height; the opened one takes over at 0.5 and grows to 1,
  // which hides the swap.
  timeline_.AddLerp(std::nullopt, end(), 1, Ease::InBack, [this](float k) { SetYScale(_chestClosed, 1 - 0.5f * k); });
  timeline_.AddEvent(std::nullopt, end(), [this](float) {
    PlaySFX("chest001");
    Show(_chestClosed, false);
    Show(_chestOpened, true);
    if (TextLabel* text = _winPoints.get()) text->SetText("0 pts");
    Show(_winPoints, true);
  });
  timeline_.AddLerp(std::nullopt, end(), 1, Ease::OutBack,
                    [this](float k) { SetYScale(_chestOpened, 0.5f + 0.5f * k); });
  timeline_.AddEvent(std::nullopt, end(), [this](float) { PlaySFX("coins001"); });
  timeline_.AddLerp(std::nullopt, end(), 1.3f, Ease::Linear, [this](float k) {
    const float running = static_cast<float>(resultPoints_) * k;
    if (TextLabel* text = _winPoints.get()) text->SetText(WinCountText(resultPoints_, k));
    // The sine is zero at whole numbers, so the label pulses once for each point counted: at 2.5
    // points the scale is 1.1, at 3 it is back to 1.
    SetYScale(_winPoints, 1 + 0.1f * std::abs(std::sin(running * kPi)));
  });
  // Stretches the label to 1.5; the lerp after the click starts from there and returns it to 1.
  timeline_.AddLerp(std::nullopt, end(), 1, Ease::InExpo, [this](float k) { SetYScale(_winPoints, 1 + 0.5f * k); });
  timeline_.AddEvent(std::nullopt, end(), [this](float) { PlaySFX("click002"); });
  timeline_.AddLerp(std::nullopt, end(), 1, Ease::OutExpo, [this](float k) { SetYScale(_winPoints, 1.5f - 0.5f * k); });
  timeline_.AddEvent(std::nullopt, end(), [this](float) {
    PlaySFX("win003");
    if (JackpotParticles* stars = _stars.get()) Show(stars->sceneObject(), true);
  });
}

std::string Jackpot::WinCountText(int points, float k) {
  // nearbyint under the default rounding mode: halves go to even.
  return std::to_string(static_cast<long long>(std::nearbyint(static_cast<float>(points) * k))) + " pts";
}

void Jackpot::LostFX() {
  timeline_.Clear();
  timeline_.AddEvent(std::nullopt, timeline_.GetEndTime(), [this](float) { Show(_loseText, true); });
  // Turns the text from 90 degrees to 0. The overshoot of OutBack carries it briefly below zero: k
  // = 1.1 gives -9.
  timeline_.AddLerp(std::nullopt, timeline_.GetEndTime(), 3, Ease::OutBack,
                    [this](float k) { SetLoseTextTurn(90 * (1 - k)); });
}

void Jackpot::SetLoseTextTurn(float degrees) {
  loseTextTurn_ = degrees;
  if (TextLabel* text = _loseText.get()) {
    platform::RectOf(text->sceneObject())->SetTurn({0, degrees});
    text->SetVerticesDirty();
  }
}

void Jackpot::PlaySFX(const std::string& name) {
  platform::AudioSource* source = _sfxSource.get();
  if (!source || !source->isActiveAndEnabled()) return;
  for (const auto& clip : _sfx) {
    // The first clip with the name is played; an unknown name is silently ignored.
    if (clip && clip->name == name) {
      source->PlayOneShot(clip);
      return;
    }
  }
}

void Jackpot::SetWinGameObjecsVisible(bool enabled) {
  // During a win the background and buttons are dimmed to 70 percent, so a button channel of 0.5
  // becomes 0.35. Button alpha is kept.
  const float s = enabled ? 0.7f : 1.0f;
  if (platform::UiImage* bkg = _bkg.get()) bkg->SetColor({s, s, s, 1});
  const platform::Color button{buttonColour_.r * s, buttonColour_.g * s, buttonColour_.b * s, buttonColour_.a};
  if (platform::UiImage* mute = _muteBtn.get()) mute->SetColor(button);
  if (platform::UiImage* unmute = _unmuteBtn.get()) unmute->SetColor(button);
  for (const auto* glow : {&_glow0, &_glow1, &_glow2, &_glow3}) Show(*glow, enabled);
  // Hidden in both cases: WinFX brings the chests, the points and the stars in one after another.
  Show(_chestClosed, false);
  Show(_chestOpened, false);
  Show(_winPoints, false);
  if (JackpotParticles* coins = _coins.get()) {
    Show(coins->sceneObject(), enabled);
    // The coins object is shown but held still until WinFX plays it.
    if (enabled) coins->Stop();
  }
  Show(_stars, false);
}

void Jackpot::SetSoundEnabled(bool enabled) {
  Show(_muteBtn, enabled);
  Show(_unmuteBtn, !enabled);
  if (platform::AudioSource* sfx = _sfxSource.get()) sfx->SetEnabled(enabled);
  if (platform::AudioSource* bgm = _bgmSource.get()) {
    // Must come before PlayMusic, which skips a disabled source. Switching the sound on restarts
    // the music from the beginning.
    bgm->SetEnabled(enabled);
    if (enabled) PlayMusic(_bgmSource);
  }
  platform::Prefs::SetInt(kMuteKey, enabled ? 0 : 1);
  if (platform::Status saved = platform::Prefs::Save(); !saved) {
    platform::Log::Warning("Jackpot: the sound setting was not saved: " + saved.error());
  }
}

void Jackpot::ApplySettings(const GameSettings& settings) {
  if (!_mixer) return;
  // The lower bound keeps log10 away from zero, where it would give minus infinity. A volume of 1
  // gives 0 dB, 0.5 about -6 dB, and 0 about -897 dB.
  const float v = std::clamp(settings.mainVolume, std::numeric_limits<float>::denorm_min(), 1.0f);
  const float dB = 20.0f * std::log10(v);
  if (!_mixer->SetFloat(_mixerVolume, dB)) {
    platform::Log::Warning("Jackpot: cannot set the mixer's \"" + _mixerVolume + "\" to " + std::to_string(dB) + " dB");
  }
}

void Jackpot::OnExit() {
  // A press during the opening fade, a win or loss show or a running exit is ignored, so the
  // fade-out cannot be started twice.
  if (timeline_.GetRemainingTime() > 0) return;
  Show(_fade, true);
  timeline_.Clear();
  timeline_.AddLerp(std::nullopt, 0, 0.5f, Ease::Linear, [this](float k) { SetAlpha(_fade, k); });
  // Finished after the tick: onExit may start the game again, which rebuilds the timeline.
  timeline_.AddEvent(std::nullopt, timeline_.GetEndTime(), [this](float) { exitDue_ = true; });
}

void Jackpot::FinishExit() {
  exitDue_ = false;
  Show(sceneObject(), false);
  if (platform::Camera* camera = _camera.get()) Show(camera->sceneObject(), false);
  // Copied because onExit may call StartGame, which assigns onExit_ while the function is still
  // running.
  auto onExit = onExit_;
  if (onExit) onExit();
}

}  // namespace kestrova::player::lisquet
