#pragma once
// LocalUserSettings: the reader's own settings in "cfg.dat": the language, the
// memory of the review prompt, and the playback preferences of GameSettings.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "data/record_registry.h"
#include "engine/game_settings.h"

namespace kestrova::player {

KESTROVA_RECORD(GameSettings, void, "Kestrova.Player.GameSettings", KESTROVA_FIELD(mainVolume),
                KESTROVA_FIELD(textBackgroundAlpha), KESTROVA_FIELD(autoModeSpeed), KESTROVA_FIELD(textAnimation))

}  // namespace kestrova::player

namespace kestrova::player::lisquet {

struct LocalUserSettings : GameSettings {
  static constexpr const char* kFileName = "cfg.dat";
  // A review prompt is offered at most once a week ...
  static constexpr int64_t kReviewInterval = 604800;
  // ... and a top score is forgotten after 63 days without a check.
  static constexpr int64_t kReviewForget = 5443200;

  std::optional<std::string> language;  // null or empty until one is chosen
  int32_t lastAskedForReviewTime = 0;   // Unix seconds (UTC) of the last review check
  bool userReviewedAsPerfect = false;   // the reader gave the top score

  // The record stored under name, or the defaults when there is none or it does
  // not decode (an undecodable file is kept aside as "<name>.corrupt" first).
  // Never null; remembers name for Save.
  static std::shared_ptr<LocalUserSettings> Read(const std::string& name);
  // Writes the record under the name it was read from; false on any failure.
  bool Save() const;

  // The review check at an episode end: notes the time, forgets an old top
  // score, and tells whether the prompt is to be shown. The caller reports the
  // change (a delayed Save).
  bool CheckReview(int64_t nowUtcSeconds);
  // A score from the prompt: 5 remembers the top score.
  void ReviewScored(int score);

  const std::string& fileName() const { return fileName_; }

 private:
  std::string fileName_;  // not stored
};

KESTROVA_RECORD(LocalUserSettings, GameSettings, "Kestrova.Player.Lisquet.LocalUserSettings",
                KESTROVA_FIELD(language), KESTROVA_FIELD(lastAskedForReviewTime),
                KESTROVA_FIELD(userReviewedAsPerfect))

// The delayed write of settings changes: every change restarts a one-second
// wait, and the record is saved when a wait runs out. Driven by the frame time.
class SettingsSaveDelay {
 public:
  static constexpr float kDelay = 1.0f;

  // A reported change: restarts the wait.
  void Changed() { remaining_ = kDelay; }
  // Saves when the wait runs out; true when it saved in this call.
  bool Tick(float dt, const LocalUserSettings& settings);
  bool pending() const { return remaining_ > 0; }
  void Cancel() { remaining_ = -1; }

 private:
  float remaining_ = -1;
};

}  // namespace kestrova::player::lisquet
