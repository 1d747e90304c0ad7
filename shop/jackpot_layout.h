#pragma once
// The jackpot's scene on the portrait reference canvas: its own canvas over
// everything, the background that takes the machine's taps, three clipped
// reels, the glows, chest and counters of a win, the texts, the exit and
// sound buttons and the fade, each bound to the machine's handlers.
//
// The app hands in the music, the effect clips, its mixer and the particle
// bundle: the machine's music and effect sources play into the mixer's music
// and effect groups (made under its master when missing), and the coins and
// stars run the bundle's two emitters on the effects layer, which the
// machine's camera draws over its canvas.

#include <memory>
#include <string>
#include <vector>

#include "particles/particle_effect_system.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/texture.h"
#include "dialogs/dialog_layout.h"
#include "platform/ui/palette.h"
#include "shop/jackpot.h"

namespace kestrova::player::lisquet {

struct JackpotParts {
  std::vector<std::shared_ptr<platform::Texture>> symbols;
  std::vector<std::string> names;  // one per symbol: the icons a win may name
  std::vector<std::shared_ptr<platform::AudioClip>> sounds;
  std::shared_ptr<platform::AudioClip> music;
  std::shared_ptr<platform::AudioMixer> mixer;  // null: the sources play straight to the output
  std::string musicGroup = "Music";
  std::string effectGroup = "Effects";
  std::string volumeParameter = "MasterVolume";  // the mixer's exposed volume the settings set
  std::shared_ptr<particles::ParticleBundle> particles;
  std::string coinsEmitter = "coins";
  std::string starsEmitter = "stars";
};

struct JackpotLayout {
  ui::DialogLayout style;
  int sortingOrder = 100;  // above the menus
  int effectsLayer = 8;    // the particles' render layer
  float particleScale = 4;
  float reelSize = 180;
  float reelGap = 24;
  float glowSize = 560;
  float soundButtonWidth = 220;  // room for "Sound", "On" or "Off" in the caption font
  float chestSize = 240;
  float topInset = 192;  // the app's bar and balances strip keep this band above the machine
  platform::Color background = platform::palette::kNight;
  platform::Color reel = platform::palette::kCard;
  platform::Color glow = platform::palette::WithAlpha(platform::palette::kGold, 0.7f);
  platform::Color chest = platform::palette::kWood;  // the chest picture's wood
  platform::Color label = platform::palette::kOnDark;
  platform::Color points = platform::palette::kPoints;  // the coin beside the points count
  float reelRadius = 20;

  static const JackpotLayout& Default();
};

// The machine, registered as "slot" and hidden until started.
Jackpot* BuildJackpot(platform::SceneObject* parent, const JackpotParts& parts,
                      const JackpotLayout& layout = JackpotLayout::Default());

}  // namespace kestrova::player::lisquet
