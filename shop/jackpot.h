#pragma once
// Jackpot: the slot-machine minigame, registered as "slot". Three reels; the
// reader taps to start a round, once per reel to stop it and once more to
// close the win or loss effect. The machine never decides an outcome: each
// round asks the result request (the server, through the app) for points
// and an icon. Its own object is active only while it is played.
//
// Effects run on the machine's own timeline; taps and exits are ignored
// while anything is left on it (start fade, win and loss effects).
//
// Music and effects play on two audio sources of the platform's audio, sent
// to the mixer's music and effect groups; the mixer's exposed volume follows
// the player's settings. The coins and stars are particle effects of the
// particle runtime. The lose text turns in about its vertical axis.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/command_timeline.h"
#include "data/local_user_settings.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/core/behaviour.h"
#include "platform/gfx/camera.h"
#include "platform/core/color.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/texture.h"
#include "platform/ui/ui_image.h"
#include "shop/jackpot_particles.h"
#include "shop/jackpot_reel.h"
#include "shop/minigames.h"
#include "dialogs/text_label.h"

namespace kestrova::player::lisquet {

using ui::TextLabel;

enum class JackpotPhase { Idle, Requesting, StopReel1, StopReel2, StopReel3, Settling, Result };

class Jackpot : public platform::Behaviour, public IMinigame {
 public:
  static constexpr const char* kMuteKey = "jackpot.mute";

  platform::Ref<platform::SceneObject> _canvas;
  platform::Ref<platform::Camera> _camera;
  platform::Ref<platform::SceneObject> _exitBtn;
  platform::Ref<TextLabel> _availableText;
  platform::Ref<TextLabel> _unavailableText;
  platform::Ref<TextLabel> _loseText;
  platform::Ref<TextLabel> _pointsText;
  platform::Ref<platform::UiImage> _fade;
  std::vector<std::shared_ptr<platform::Texture>> _slotImages;
  std::vector<std::string> _slotNames;
  std::vector<platform::Ref<platform::SceneObject>> _slotRects;
  platform::Ref<platform::UiImage> _bkg;
  platform::Ref<platform::UiImage> _glow0, _glow1, _glow2, _glow3;
  platform::Ref<platform::UiImage> _chestClosed, _chestOpened;
  platform::Ref<JackpotParticles> _coins, _stars;
  platform::Ref<TextLabel> _winPoints;
  platform::Ref<platform::AudioSource> _bgmSource;
  platform::Ref<platform::AudioSource> _sfxSource;
  std::vector<std::shared_ptr<platform::AudioClip>> _sfx;
  platform::Ref<platform::UiImage> _muteBtn;
  platform::Ref<platform::UiImage> _unmuteBtn;
  // The mixer the sources play into and its exposed volume, in decibels.
  std::shared_ptr<platform::AudioMixer> _mixer;
  std::string _mixerVolume;

  // ---- IMinigame
  std::string Name() override { return "slot"; }
  void StartGame(ResultRequest resultRequest, Action onRoundEnd, Action onExit) override;
  void ExitGame() override { OnExit(); }
  void SetAvailable(bool available) override;
  void SetPoints(int points) override;

  // ---- handlers bound by the scene
  void OnInput() { UpdatePhase(); }
  void OnMute() { SetSoundEnabled(false); }
  void OnUnmute() { SetSoundEnabled(true); }
  void OnExit();

  void SetSoundEnabled(bool enabled);
  // The player's volume, as the story audio takes it: 20 log10 of mainVolume on the mixer.
  void ApplySettings(const GameSettings& settings);
  // The win counter while it counts up: points × progress, halves rounded to even.
  static std::string WinCountText(int points, float k);

  JackpotPhase phase() const { return phase_; }
  int resultPoints() const { return resultPoints_; }
  const std::optional<std::string>& resultIcon() const { return resultIcon_; }
  const std::vector<std::shared_ptr<JackpotReel>>& reels() const { return reels_; }
  const CommandTimeline& timeline() const { return timeline_; }
  // The lose text's turn about its vertical axis, in degrees.
  float loseTextTurn() const { return loseTextTurn_; }

 protected:
  // Creation: runs once, when the scene first activates the machine's object.
  void Awake() override;
  void Update() override;

 private:
  void UpdatePhase();
  void OnResult(int points, const std::string& icon);
  void RollSlot(int idx);
  void WinFX();
  void LostFX();
  void PlaySFX(const std::string& name);
  void SetWinGameObjecsVisible(bool enabled);
  void SetLoseTextTurn(float degrees);
  void FinishExit();

  JackpotPhase phase_ = JackpotPhase::Idle;
  ResultRequest resultRequest_;
  Action onRoundEnd_;
  Action onExit_;
  bool available_ = false;
  std::vector<std::shared_ptr<JackpotReel>> reels_;
  int resultPoints_ = -1;
  std::optional<std::string> resultIcon_;
  CommandTimeline timeline_;
  glm::vec3 availableTextScale_{1.0f};
  std::array<platform::Color, 4> glowColours_{};
  platform::Color buttonColour_ = platform::Color::White();
  float loseTextTurn_ = 0;
  bool exitDue_ = false;
};

}  // namespace kestrova::player::lisquet
