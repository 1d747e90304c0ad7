// The jackpot reel and machine on a hand-built scene: reel layout and stops,
// whole rounds driven by taps and frames with a scripted random sequence and
// a faked server, the mute setting in the prefs file, and a failing server.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_rect.h"
#include "platform/core/world.h"
#include "particles/bundle_data.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "shop/jackpot.h"
#include "shop/jackpot_particles.h"
#include "shop/jackpot_layout.h"
#include "shop/minigames.h"

namespace kestrova::player::lisquet {
namespace {

namespace fs = std::filesystem;
// The server's answer to a round and the balances it reports.
struct MinigameResult {
  // Can be negative. TestRound::Start raises anything below 0 to 0 before the machine sees it, so
  // an answer of -5 is played as a lost round.
  int points = 0;
  // Unset when the answer names no symbol. On a win, a missing name and a name outside the
  // machine's list end the same way: one symbol is drawn at random and shared by all three reels.
  std::optional<std::string> icon;
  // TestRound reads neither this nor the two fields below; whether a round may be played is set
  // through Minigames::SetAvailable.
  int adCount = 0;
  bool available = false;
  int availableAt = 0;
};
// Balances that travel with an answer. The whole struct is recorded when a round ends, while only
// the points go on to Minigames::SetPoints.
struct UserStatus {
  int points = 0;
  int tickets = 0;
  int rubies = 0;
};

// Makes one small named texture per symbol. The order matters: a symbol's place in the list is the
// index that reel targets and JackpotReel::symbol() use.
std::vector<std::shared_ptr<platform::Texture>> Symbols(const std::vector<std::string>& names) {
  std::vector<std::shared_ptr<platform::Texture>> out;
  for (const auto& name : names) {
    auto texture = platform::Texture2D::Create(8, 8);
    texture->name = name;
    out.push_back(texture);
  }
  return out;
}

// Makes a square UI object of `size` units. A null parent leaves it at the top of the scene, and
// the false keeps its local placement when it is attached.
platform::SceneObject* RectObject(const char* name, platform::SceneObject* parent, float size) {
  auto* object = platform::SceneObject::Create(name);
  object->SetParent(parent, false);
  object->AddComponent<platform::UiRect>()->SetSizeDelta({size, size});
  return object;
}

// ---- the reel

TEST(JackpotReelTest, RestingLayoutCentresSymbolZeroAndWrapsTheSecondHalf) {
  platform::World world;
  auto* rect = RectObject("Reel", nullptr, 200);
  JackpotReel reel(rect, Symbols({"a", "b", "c", "d", "e", "f", "g", "h"}));
  const float base = 200 * 0.7f / 100;  // symbol images keep the toolkit's 100-unit rect
  // The pitch between symbols is 160, which is 0.8 of the 200-unit reel. Symbols 0 to 3 sit at
  // index times 160, and from 4 on the index counts back from the full turn: symbol 4 is at (4 -
  // 8) * 160 = -640 and symbol 7 at -160.
  struct Case {
    int symbol;
    float y;
  } cases[] = {{0, 0}, {1, 160}, {3, 480}, {4, -640}, {7, -160}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    EXPECT_NEAR(reel.symbol(c.symbol)->localPosition().y, c.y, 1e-3);
    EXPECT_NEAR(reel.symbol(c.symbol)->localScale().x, base, 1e-5);
  }
  EXPECT_EQ(reel.symbol(2)->name, "c");

  reel.speed = 1;  // one turn per second comes back where it began
  // Four ticks of 0.25 s add one whole turn, so the position runs from 0.25 to 1.25 and has to
  // wrap back to 0.25.
  reel.SetPosition(0.25f);
  for (int i = 0; i < 4; ++i) reel.Tick(0.25f);
  EXPECT_NEAR(reel.position(), 0.25f, 1e-4);
}

TEST(JackpotReelTest, RollToLandsOnTheSymbolAndBoostsOnlyTheCentre) {
  platform::World world;
  auto* rect = RectObject("Reel", nullptr, 200);
  JackpotReel reel(rect, Symbols({"a", "b", "c", "d", "e", "f", "g", "h"}));
  reel.speed = 1.05f;
  // 1.05 turns per second for 0.3 s puts the reel at 0.315, between symbol 2 (0.25) and symbol 3
  // (0.375), so the stop begins from an uneven place.
  reel.Tick(0.3f);
  int landed = 0;
  reel.RollTo(3, [&] { ++landed; });
  EXPECT_EQ(reel.speed, 0);
  EXPECT_TRUE(reel.IsRolling());
  float boostAtLanding = 0;
  // Sixty ticks make 2 s, enough for the landing callback and for the boost to fall back to 1. The
  // boost is sampled only on the first frame after landing, since later frames find it already
  // set.
  for (int frame = 0; frame < 60; ++frame) {
    reel.Tick(1.0f / 30);
    if (landed == 1 && boostAtLanding == 0) boostAtLanding = reel.scaleBoost();
    if (frame == 36) {  // 1.23 s: settled and boosted
      // The base scale is 200 * 0.7 / 100 = 1.4, so the centre symbol must be above 1.47 while its
      // two neighbours are still at 1.4.
      const float base = 200 * 0.7f / 100;
      EXPECT_GT(reel.symbol(3)->localScale().x, base * 1.05f);
      EXPECT_NEAR(reel.symbol(2)->localScale().x, base, 1e-5);
      EXPECT_NEAR(reel.symbol(4)->localScale().x, base, 1e-5);
    }
  }
  EXPECT_EQ(landed, 1);
  EXPECT_GT(boostAtLanding, 1.08f);
  EXPECT_FALSE(reel.IsRolling());
  // The elastic curve ends a hair past 1 and the timeline counts whole milliseconds.
  EXPECT_NEAR(reel.position(), 0.375f, 2e-3);
  EXPECT_NEAR(reel.symbol(3)->localPosition().y, 0, 2);
  EXPECT_NEAR(reel.scaleBoost(), 1, 1e-4);

  // A second stop drops the first one's landing.
  reel.RollTo(1, [&] { landed += 10; });
  // Half a second is too short for the first stop to land, so the next RollTo replaces it in
  // mid-roll.
  reel.Tick(0.5f);
  reel.RollTo(5, [&] { landed += 100; });
  for (int i = 0; i < 10; ++i) reel.Tick(0.2f);
  // The 1 from the first landing plus 100 from the last stop. Had the replaced stop still called
  // back, this would be 111.
  EXPECT_EQ(landed, 101);
  EXPECT_NEAR(reel.position(), 5.0f / 8, 2e-3);
}

// The layout pass places UI objects from their anchored positions every
// frame: through laid-out frames the landed symbol stays centred and its
// neighbours a pitch away, instead of all stacking at the centre.
TEST(JackpotReelTest, SymbolsKeepTheirPlacesThroughLaidOutFrames) {
  platform::World world;
  auto* canvas = platform::SceneObject::Create("Canvas");
  canvas->AddComponent<platform::Canvas>();
  auto* rect = RectObject("Reel", canvas, 200);
  JackpotReel reel(rect, Symbols({"a", "b", "c", "d", "e", "f", "g", "h"}));
  // No landing callback is needed here, and the reel accepts a null one.
  reel.RollTo(3, nullptr);
  for (int frame = 0; frame < 60; ++frame) {
    // Tick runs before Step, so each layout pass works on the places the reel has just set for
    // that frame.
    reel.Tick(1.0f / 30);
    world.Step();
  }
  // With symbol 3 in the centre the offsets count from it: symbol 4 is one pitch up at 160, symbol
  // 2 one pitch down at -160, and symbol 6 three pitches up at 480.
  struct Case {
    int symbol;
    float y;
  } cases[] = {{3, 0}, {4, 160}, {2, -160}, {6, 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    EXPECT_NEAR(reel.symbol(c.symbol)->localPosition().y, c.y, 2);
  }
}

// ---- the machine

TEST(JackpotCountTest, CountUpRoundsHalvesToEven) {
  // The halves tell the rounding rules apart: 5 * 0.5 = 2.5 shows 2 and 7 * 0.5 = 3.5 shows 4,
  // where rounding halves up would turn the first into 3. Other values go to the nearest whole
  // number, as 9 * 0.3 = 2.7 shows 3.
  struct Case {
    int points;
    float k;
    const char* shown;
  } cases[] = {{5, 0.5f, "2 pts"}, {7, 0.5f, "4 pts"}, {10, 0.25f, "2 pts"}, {3, 0.5f, "2 pts"},
               {30, 1.0f, "30 pts"}, {30, 0.0f, "0 pts"}, {9, 0.3f, "3 pts"}};
  for (const Case& c : cases) EXPECT_EQ(Jackpot::WinCountText(c.points, c.k), c.shown) << c.points << " x " << c.k;
}

// The effect clips, each a constant of its own level lasting one frame of
// output: a frame's rendered level is the sum of the effects started in it.
const std::vector<std::string> kClips{"click001", "click002", "click003", "charge001",
                                      "win001",   "win003",   "coins001", "chest001"};
// 3000 samples a second over 30 frames a second gives the 100 samples below. The two constants
// must change together, or a clip no longer fills exactly one rendered frame.
constexpr int kRate = 3000;
constexpr int kSamplesPerFrame = 100;  // 1/30 s

// The clip's place in kClips, counted from 1, over 128: click001 is 1/128 and chest001 is 8/128.
// Multiples of 1/128 add up exactly in a float, which lets whole lists of levels be compared for
// equality. A name that isn't in kClips gives 0 and adds nothing to a sum.
float Level(const std::string& clip) {
  for (size_t i = 0; i < kClips.size(); ++i) {
    if (kClips[i] == clip) return static_cast<float>(i + 1) / 128.0f;
  }
  return 0;
}
// What one frame of output holds when these effects started in it.
float Heard(const std::vector<std::string>& clips) {
  float sum = 0;
  for (const auto& c : clips) sum += Level(c);
  return sum;
}

// Loads the particle fixture without its atlas picture, as these tests look at emission and not at
// pixels. A fixture that fails to parse is recorded as a test failure and gives a null bundle; a
// fatal assertion can't be used in a function that returns a value.
std::shared_ptr<particles::ParticleBundle> Fountain() {
  auto read = [](const char* name) {
    std::ifstream in(std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/particles/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  auto bundle = particles::ParseBundleData(read("fountain.json"));
  auto atlas = particles::ParseAtlasData(read("fountain_atlas.json"));
  EXPECT_TRUE(bundle && atlas);
  if (!bundle || !atlas) return nullptr;
  return std::make_shared<particles::ParticleBundle>(std::make_shared<const particles::BundleData>(*bundle),
                                                     std::make_shared<const particles::AtlasData>(*atlas), nullptr);
}

// The game service's minigame call, answered at once or failed.
class FakeMinigameService {
 public:
  // Left empty, the next call fails with `failure`; set, it is handed over inside the request
  // itself, so the machine has its result before OnInput returns.
  std::optional<MinigameResult> answer;
  // Copied by TestRound at the moment of the request, so a test has to fill it in before the spin.
  UserStatus status;
  std::string failure = "offline";
  // Counts failed calls too, as it goes up before the answer is looked at.
  int requests = 0;
};

// Gets one entry for each round end that had an answer behind it, so an empty list shows that no
// balances have been applied yet.
class RecordingBalances {
 public:
  std::vector<UserStatus> applied;
};

// Plays the registered game the way the app's minigame step does: each
// round's outcome is asked of the service, and the balances it answered are
// applied when the round ends; a failure is reported and gives no outcome.
class TestRound {
 public:
  // The service and the balances are held by reference and must outlive this object. onError may
  // be null, in which case a failure goes unreported.
  TestRound(FakeMinigameService& service, RecordingBalances& balances, std::function<void(const std::string&)> onError)
      : service_(service), balances_(balances), onError_(std::move(onError)) {}

  bool Start(const std::string& name, std::function<void()> onExit) {
    const std::vector<std::string> names = Minigames::GetNames();
    // A game that never registered is refused here, so StartGame is only reached with a known
    // name.
    if (std::find(names.begin(), names.end(), name) == names.end()) return false;
    // The first two callbacks capture this object, so it has to stay alive for as long as the game
    // can ask for a result or end a round.
    Minigames::StartGame(
        name,
        [this](IMinigame::ResultCallback result) {
          ++service_.requests;
          if (!service_.answer) {
            if (onError_) onError_(service_.failure);
            // Returning without calling `result` is what leaves the machine in its Requesting
            // phase.
            return;
          }
          // The balances are kept back until the round-end callback, so the points shown don't
          // give the outcome away while the reels still turn.
          last_ = service_.status;
          if (result) result(std::max(service_.answer->points, 0), service_.answer->icon.value_or(""));
        },
        [this] {
          // No request has been answered in this game, so there is nothing to apply.
          if (!last_) return;
          balances_.applied.push_back(*last_);
          // The registry passes the new total to the game: after a status of 530 points the
          // machine's label reads "530".
          Minigames::SetPoints(last_->points);
        },
        std::move(onExit));
    return true;
  }

 private:
  FakeMinigameService& service_;
  RecordingBalances& balances_;
  std::function<void(const std::string&)> onError_;
  // Balances of the latest answered request, empty until there is one.
  std::optional<UserStatus> last_;
};

class JackpotTest : public ::testing::Test {
 protected:
  JackpotTest() {
    // The registry, audio device and prefs are shared by the whole process, so each test sets them
    // up afresh. The old prefs file is removed before Open, or a mute saved earlier would carry
    // over, and Build comes last because it wakes a machine that relies on all of them.
    Minigames::Reset();
    platform::AudioDevice::Configure(kRate, 1);
    prefsPath = fs::temp_directory_path() / ("kestrova-jackpot-" + std::to_string(::getpid()) + ".json");
    fs::remove(prefsPath);
    platform::Prefs::Open(prefsPath.string());
    Build();
  }
  ~JackpotTest() override {
    // This body runs before the members are destroyed, so the registry is reset while the round
    // and the scene it refers to still exist. The random source goes back to the default so that a
    // script doesn't leak into the next test.
    Minigames::Reset();
    platform::Random::SetSource(nullptr);
    platform::Prefs::Reset();
    fs::remove(prefsPath);
    platform::AudioDevice::Reset();
  }

  template <typename T>
  T* Add(const char* name, platform::SceneObject* parent) {
    return RectObject(name, parent, 100)->AddComponent<T>();
  }

  void Build() {
    root = platform::SceneObject::Create("Jackpot");
    // The root stays inactive while it is wired up. AddComponent on an active object would wake
    // the machine with its fields still empty.
    root->SetActive(false);
    auto* canvas = RectObject("Canvas", root, 720);
    canvas->SetActive(false);
    machine = root->AddComponent<Jackpot>();
    machine->_canvas = canvas;
    machine->_camera = Add<platform::Camera>("Camera", root);
    machine->_exitBtn = RectObject("Exit", canvas, 80);
    machine->_availableText = Add<TextLabel>("Available", canvas);
    machine->_availableText->sceneObject()->SetLocalScale({2, 2, 1});
    machine->_unavailableText = Add<TextLabel>("Unavailable", canvas);
    machine->_loseText = Add<TextLabel>("Lose", canvas);
    machine->_pointsText = Add<TextLabel>("Points", canvas);
    machine->_fade = Add<platform::UiImage>("Fade", canvas);
    // Images and names must run in the same order, since the server's icon is looked up by name
    // and the reel is stopped by index.
    machine->_slotImages = Symbols(names);
    machine->_slotNames = names;
    for (const char* reel : {"Reel0", "Reel1", "Reel2"}) machine->_slotRects.emplace_back(RectObject(reel, canvas, 200));
    machine->_bkg = Add<platform::UiImage>("Bkg", canvas);
    for (auto* glow : {&machine->_glow0, &machine->_glow1, &machine->_glow2, &machine->_glow3}) {
      *glow = Add<platform::UiImage>("Glow", canvas);
      (*glow)->SetColor({1, 0.5f, 0.25f, 0.8f});
    }
    machine->_chestClosed = Add<platform::UiImage>("ChestClosed", canvas);
    machine->_chestOpened = Add<platform::UiImage>("ChestOpened", canvas);
    auto fountain = Fountain();
    for (auto** effect : {&coins, &stars}) {
      auto* object = RectObject(effect == &coins ? "Coins" : "Stars", canvas, 100);
      // Hidden at first, so that the tests can see the machine itself turn the effect on.
      object->SetActive(false);
      *effect = object->AddComponent<JackpotParticles>();
      (*effect)->bundle = fountain;
      (*effect)->emitter = "fountain";
    }
    machine->_coins = coins;
    machine->_stars = stars;
    machine->_winPoints = Add<TextLabel>("WinPoints", canvas);
    // The music is silent here: the output holds only the effects.
    bgm = Add<platform::AudioSource>("Bgm", root);
    // One second of zero samples: the source really plays, so isPlaying and samplePosition mean
    // something, yet it adds nothing to the levels heard.
    bgm->SetClip(platform::AudioClip::FromSamples("bgm", std::vector<float>(kRate, 0.0f), 1, kRate));
    sfx = Add<platform::AudioSource>("Sfx", root);
    machine->_bgmSource = bgm;
    machine->_sfxSource = sfx;
    for (const std::string& clip : kClips) {
      // Each clip is exactly one rendered frame long, so an effect is heard in one frame and has
      // gone by the next.
      machine->_sfx.push_back(platform::AudioClip::FromSamples(
          clip, std::vector<float>(kSamplesPerFrame, Level(clip)), 1, kRate));
    }
    machine->_muteBtn = Add<platform::UiImage>("Mute", canvas);
    // The half alpha lets a test check that dimming changes the colour and leaves the transparency
    // alone.
    machine->_muteBtn->SetColor({1, 1, 1, 0.5f});
    machine->_unmuteBtn = Add<platform::UiImage>("Unmute", canvas);
    root->SetActive(true);  // the scene wakes the machine: it registers and hides
  }

  // Frames with their output: the level of every frame in which effects started.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      world.Step();
      // A clip holds one constant level, so the first sample speaks for the whole frame. Silent
      // frames are not recorded: `sounds` keeps the order of the effects but not the time between
      // them.
      const std::vector<float> out = platform::AudioDevice::Render(kSamplesPerFrame);
      if (out.front() > 0) sounds.push_back(out.front());
    }
  }
  // Looks at the object's own switch only; it can be true while the hidden root keeps the object
  // off the screen.
  bool Shown(const platform::Behaviour* c) const { return c->sceneObject()->activeSelf(); }
  void Start() {
    // A new TestRound replaces the last one, so a test that starts again must have left the
    // earlier game first.
    round = std::make_unique<TestRound>(service, balances, [this](const std::string& e) { errors.push_back(e); });
    ASSERT_TRUE(round->Start("slot", [this] { ++exits; }));
    Frames(20);  // the start fade
    // Drops whatever was heard during the fade, so a test's list begins with its own first tap.
    sounds.clear();
  }

  // With four symbols a random draw d picks index floor(4d): 0.3 gives 1 (lemon), 0.6 gives 2
  // (seven) and 0.9 gives 3 (heart).
  const std::vector<std::string> names{"cherry", "lemon", "seven", "heart"};
  fs::path prefsPath;
  platform::World world;
  // The pointers below refer to scene objects and components; the fixture never deletes them.
  platform::SceneObject* root = nullptr;
  Jackpot* machine = nullptr;
  platform::AudioSource* bgm = nullptr;
  platform::AudioSource* sfx = nullptr;
  JackpotParticles* coins = nullptr;
  JackpotParticles* stars = nullptr;
  std::vector<float> sounds;
  FakeMinigameService service;
  RecordingBalances balances;
  std::unique_ptr<TestRound> round;
  std::vector<std::string> errors;
  int exits = 0;
};

TEST_F(JackpotTest, CreationRegistersAndHidesAndStartShowsWithAFade) {
  EXPECT_EQ(Minigames::GetNames(), (std::vector<std::string>{"slot"}));
  EXPECT_FALSE(root->activeSelf());
  // Build left the canvas off, so the machine has switched it on itself and hides by turning off
  // the root.
  EXPECT_TRUE(machine->_canvas->activeSelf());
  EXPECT_EQ(machine->reels().size(), 3u);

  machine->OnInput();  // before any start: nothing
  EXPECT_EQ(machine->phase(), JackpotPhase::Idle);

  Minigames::SetPoints(1234);
  Minigames::SetAvailable(false);
  // Started directly with empty callbacks, since no result is asked for here. Points and
  // availability are set beforehand because the start puts them on the screen.
  Minigames::StartGame("slot", [](auto) {}, [] {}, [] {});
  EXPECT_TRUE(root->activeSelf());
  EXPECT_TRUE(machine->_camera->sceneObject()->activeSelf());
  EXPECT_EQ(machine->_pointsText->text(), "1234");
  EXPECT_TRUE(Shown(machine->_unavailableText.get()));
  EXPECT_FALSE(Shown(machine->_availableText.get()));
  EXPECT_TRUE(Shown(machine->_fade.get()));
  EXPECT_FALSE(Shown(machine->_glow0.get()));
  Frames(20);
  EXPECT_FALSE(Shown(machine->_fade.get()));
  EXPECT_NEAR(machine->_fade->color().a, 0, 0.01);
  machine->OnInput();  // not available: no round
  EXPECT_EQ(machine->phase(), JackpotPhase::Idle);
}

TEST_F(JackpotTest, WonRoundStopsOnTheIconAndAppliesTheBalancesAtRoundEnd) {
  Minigames::SetAvailable(true);
  service.answer = MinigameResult{30, "seven", 0, true, 0};
  service.status.points = 530;
  service.status.rubies = 7;
  // The three draws become the reel speeds in order, as 0.9 + 0.2 * draw: 0.5 gives 1.0, 0.0 gives
  // 0.9 and 1.0 gives 1.1. The named icon settles the targets, so no further draw is needed.
  platform::Random::SetSource(std::make_unique<platform::ScriptedRandom>(std::vector<double>{0.5, 0.0, 1.0}));
  Start();

  machine->OnInput();
  EXPECT_EQ(service.requests, 1);
  // The fake answers within the call, so the phase has already passed Requesting.
  EXPECT_EQ(machine->phase(), JackpotPhase::StopReel1);
  EXPECT_FALSE(machine->_exitBtn->activeSelf());
  EXPECT_FLOAT_EQ(machine->reels()[0]->speed, 1.0f);
  EXPECT_FLOAT_EQ(machine->reels()[1]->speed, 0.9f);
  EXPECT_FLOAT_EQ(machine->reels()[2]->speed, 1.1f);
  Frames(3);
  for (int tap = 0; tap < 3; ++tap) machine->OnInput();  // quick taps stop every reel at once
  EXPECT_EQ(machine->phase(), JackpotPhase::Settling);
  // "seven" is at index 2 of `names`.
  for (const auto& reel : machine->reels()) EXPECT_EQ(reel->target, 2);

  // 47 frames are 1.57 s, just short of the landing; the three after them bring it to 1.67 s.
  Frames(47);  // the last reel lands 1.6 s after its tap
  EXPECT_EQ(machine->phase(), JackpotPhase::Settling);
  Frames(3);
  EXPECT_EQ(machine->phase(), JackpotPhase::Result);
  Frames(1);  // the effect's first step plays on the next tick
  EXPECT_TRUE(Shown(machine->_glow0.get()));
  EXPECT_FLOAT_EQ(machine->_bkg->color().r, 0.7f);
  EXPECT_FLOAT_EQ(machine->_muteBtn->color().r, 0.7f);
  EXPECT_FLOAT_EQ(machine->_muteBtn->color().a, 0.5f);
  EXPECT_TRUE(Shown(coins));
  EXPECT_FALSE(coins->playing()) << "shown with its emission stopped";

  // Both calls are dropped and not saved for later: the phase is still Result after the effect,
  // and the exit count is still 0 at the end of the test.
  machine->OnInput();  // ignored during the effect
  machine->OnExit();
  Frames(155);         // 5 s: the coins start
  ASSERT_TRUE(coins->playing());
  EXPECT_GT(coins->effect()->particles().size(), 0u) << "the runtime emits";
  EXPECT_LT(coins->effect()->effectObject()->localScale().y, 0) << "mirrored into the y-up canvas";
  Frames(330);  // past 15.3 s
  EXPECT_EQ(machine->phase(), JackpotPhase::Result);
  EXPECT_EQ(machine->_winPoints->text(), "30 pts");
  EXPECT_TRUE(Shown(stars));
  EXPECT_TRUE(stars->playing()) << "shown, it plays";
  EXPECT_TRUE(Shown(machine->_chestOpened.get()));
  EXPECT_FALSE(Shown(machine->_chestClosed.get()));
  // The three quick stops sound together, and so do the three landings 1.6 s
  // later; each step of the win effect in a frame of its own.
  const std::vector<float> expected{Heard({"click003"}), Heard({"click001", "click001", "click001"}),
                                    Heard({"click002", "click002", "click002"}),
                                    Heard({"charge001"}), Heard({"win001"}), Heard({"coins001"}),
                                    Heard({"chest001"}), Heard({"coins001"}), Heard({"click002"}),
                                    Heard({"win003"})};
  // Ten entries, because effects started in the same frame add up to one level; three click001
  // together are heard as a single 3/128.
  EXPECT_EQ(sounds, expected);
  // Index 2 of four symbols is half a turn.
  for (const auto& reel : machine->reels()) EXPECT_NEAR(reel->position(), 0.5f, 2e-3);
  EXPECT_TRUE(balances.applied.empty());

  // Only this closing tap ends the round. It applies the balances, which were still untouched
  // after the whole effect, and leaves the machine open for another spin.
  machine->OnInput();
  EXPECT_EQ(machine->phase(), JackpotPhase::Idle);
  EXPECT_TRUE(machine->_exitBtn->activeSelf());
  EXPECT_FALSE(Shown(machine->_glow0.get()));
  ASSERT_EQ(balances.applied.size(), 1u);
  EXPECT_EQ(balances.applied[0].points, 530);
  EXPECT_EQ(machine->_pointsText->text(), "530");
  EXPECT_TRUE(root->activeSelf());
  EXPECT_EQ(exits, 0);
}

TEST_F(JackpotTest, WinOutcomesPickTheSymbolsTheWayTheServerMeantThem) {
  // Each script starts with three speed draws of 0.5. A win without a usable icon takes one more
  // draw for all reels: 0.3 gives 1, 1, 1. A loss draws per reel: 0.0 gives 0, the next 0.0
  // repeats it and is rejected, 0.3 gives 1, the second 0.3 is rejected and 0.0 gives 0. Only
  // neighbours must differ, so the first and third reels may match.
  struct Case {
    const char* name;
    int points;
    const char* icon;
    std::vector<double> draws;  // speeds first, then the reels' draws
    std::vector<int> targets;
  } cases[] = {
      {"unknown icon: the first reel's draw", 8, "mystery", {0.5, 0.5, 0.5, 0.3}, {1, 1, 1}},
      {"no icon", 8, "", {0.5, 0.5, 0.5, 0.9}, {3, 3, 3}},
      // Adjacent reels differ; a draw equal to the reel before is drawn again.
      {"loss", 0, "seven", {0.5, 0.5, 0.5, 0.0, 0.0, 0.3, 0.3, 0.0}, {0, 1, 0}},
      {"negative points lose too", -5, "seven", {0.5, 0.5, 0.5, 0.6, 0.6, 0.6, 0.9, 0.9}, {2, 3, 2}},
  };
  Minigames::SetAvailable(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.answer = MinigameResult{c.points, std::string(c.icon), 0, true, 0};
    platform::Random::SetSource(std::make_unique<platform::ScriptedRandom>(c.draws));
    Start();
    // The first tap spins and the next three stop the reels. No frame is needed between them,
    // since the answer arrives inside the first.
    for (int tap = 0; tap < 4; ++tap) machine->OnInput();
    std::vector<int> targets;
    for (const auto& reel : machine->reels()) targets.push_back(reel->target);
    EXPECT_EQ(targets, c.targets);
    Frames(60);
    EXPECT_EQ(machine->phase(), JackpotPhase::Result);
    // 500 frames are 16.7 s, longer than either the win effect or the turn of the lose text, so
    // the tap after it is accepted and closes the round.
    Frames(500);
    machine->OnInput();
    EXPECT_EQ(machine->phase(), JackpotPhase::Idle);
    machine->OnExit();
    // Gives the exit time to finish before the next case starts the game again. One exit per case
    // makes the four counted below.
    Frames(20);
  }
  EXPECT_EQ(exits, 4);
}

TEST_F(JackpotTest, LostRoundFlipsTheLoseTextInSilently) {
  Minigames::SetAvailable(true);
  service.answer = MinigameResult{0, std::nullopt, 0, true, 0};
  Start();
  for (int tap = 0; tap < 4; ++tap) machine->OnInput();
  Frames(52);
  ASSERT_EQ(machine->phase(), JackpotPhase::Result);
  EXPECT_TRUE(Shown(machine->_loseText.get()));
  EXPECT_GT(machine->loseTextTurn(), 45);
  EXPECT_FLOAT_EQ(platform::RectOf(machine->_loseText->sceneObject())->turn().y, machine->loseTextTurn());
  EXPECT_FALSE(Shown(machine->_glow0.get()));
  // The reels' own clicks are in the list by now, so the check further down compares its length
  // and doesn't expect it to be empty.
  const size_t before = sounds.size();
  // 95 frames cover the whole 3 s turn.
  Frames(95);
  EXPECT_NEAR(machine->loseTextTurn(), 0, 1e-3);
  EXPECT_NEAR(platform::RectOf(machine->_loseText->sceneObject())->turn().y, 0, 1e-3);
  EXPECT_EQ(machine->_loseText->sceneObject()->localScale(), glm::vec3(1)) << "a turn, not a squeeze";
  EXPECT_EQ(sounds.size(), before);  // no sound for the loss itself
  machine->OnInput();
  EXPECT_FALSE(Shown(machine->_loseText.get()));
  EXPECT_TRUE(Shown(machine->_availableText.get()));
}

TEST_F(JackpotTest, MuteIsSavedAndKeptOverAnExitAndAStart) {
  Minigames::SetAvailable(true);
  Start();
  EXPECT_TRUE(sfx->enabled());
  EXPECT_TRUE(Shown(machine->_muteBtn.get()));
  machine->OnMute();
  EXPECT_FALSE(sfx->enabled());
  EXPECT_FALSE(bgm->enabled());
  EXPECT_TRUE(Shown(machine->_unmuteBtn.get()));
  EXPECT_FALSE(Shown(machine->_muteBtn.get()));

  // The key goes in through the input queue and is handled by the stepped frames, so this also
  // covers the way from Escape to the machine's exit.
  platform::Input::Queue({platform::InputEvent::Kind::KeyDown, 0, {}, platform::Key::Escape});
  Frames(20);
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(root->activeSelf());
  EXPECT_FALSE(Minigames::IsPlaying());

  platform::Prefs::Open(prefsPath.string());  // read back from the file
  // The default passed in is the opposite of the value expected, here and after the unmute, so a
  // key missing from the file would fail the check.
  EXPECT_EQ(platform::Prefs::GetInt(Jackpot::kMuteKey, 0), 1);
  Start();
  EXPECT_FALSE(sfx->enabled());
  // No answer is set in this test, so this spin stays waiting for its result. The sound buttons
  // have to work in that state too.
  machine->OnInput();
  Frames(1);
  EXPECT_TRUE(sounds.empty());  // muted effects play nothing

  EXPECT_FALSE(bgm->isPlaying());

  machine->OnUnmute();
  EXPECT_TRUE(sfx->enabled());
  EXPECT_TRUE(bgm->isPlaying());
  EXPECT_EQ(bgm->samplePosition(), 0) << "the music starts again from its start";
  platform::Prefs::Open(prefsPath.string());
  EXPECT_EQ(platform::Prefs::GetInt(Jackpot::kMuteKey, 1), 0);
}

TEST_F(JackpotTest, FailedResultCallLeavesTheRoundWaitingUntilTheReaderLeaves) {
  Minigames::SetAvailable(true);
  service.answer.reset();
  Start();
  machine->OnInput();
  EXPECT_EQ(errors, (std::vector<std::string>{"offline"}));
  EXPECT_EQ(machine->phase(), JackpotPhase::Requesting);
  // Further taps while the request is open must not send another one, hence the single request
  // below.
  for (int tap = 0; tap < 3; ++tap) machine->OnInput();
  EXPECT_EQ(service.requests, 1);
  EXPECT_FALSE(machine->_exitBtn->activeSelf());
  // The machine's own exit button is hidden during a round, so the way out is through the
  // registry, and a waiting machine accepts it.
  Minigames::ExitGame();
  Frames(20);
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(root->activeSelf());
  // Neither was a request answered nor did a round end, so there is nothing to hand over.
  EXPECT_TRUE(balances.applied.empty());
}

TEST_F(JackpotTest, ExitDuringTheWinEffectIsDroppedWhileTheRegistryForgetsTheGame) {
  Minigames::SetAvailable(true);
  service.answer = MinigameResult{3, "lemon", 0, true, 0};
  Start();
  for (int tap = 0; tap < 4; ++tap) machine->OnInput();
  // 2 s take the reels past their landing and into the win effect.
  Frames(60);
  Minigames::ExitGame();
  EXPECT_FALSE(Minigames::IsPlaying());
  // One second is more than the 20 frames an accepted exit needs in the other tests, so a machine
  // still visible here has really dropped the request.
  Frames(30);
  EXPECT_TRUE(root->activeSelf());
  EXPECT_EQ(machine->phase(), JackpotPhase::Result);
  EXPECT_EQ(exits, 0);
}

// The built scene: the background, exit and sound buttons reach the machine.
TEST(JackpotLayoutTest, BuiltSceneBindsItsControlsToTheMachine) {
  Minigames::Reset();
  const fs::path prefs = fs::temp_directory_path() / ("kestrova-jackpot-layout-" + std::to_string(::getpid()) + ".json");
  platform::Prefs::Open(prefs.string());
  {
    // The inner scope destroys the world and its machine before the registry and the prefs are
    // reset below.
    platform::World world;
    JackpotParts parts;
    parts.names = {"cherry", "seven"};
    parts.symbols = Symbols(parts.names);
    Jackpot* machine = BuildJackpot(nullptr, parts);
    EXPECT_EQ(Minigames::GetNames(), (std::vector<std::string>{"slot"}));
    EXPECT_FALSE(machine->sceneObject()->activeSelf());
    ASSERT_EQ(machine->reels().size(), 3u);
    EXPECT_EQ(machine->reels()[0]->symbolCount(), 2);

    FakeMinigameService service;
    service.answer = MinigameResult{4, "cherry", 0, true, 0};
    RecordingBalances balances;
    TestRound round(service, balances, nullptr);
    int exits = 0;
    Minigames::SetAvailable(true);
    ASSERT_TRUE(round.Start("slot", [&] { ++exits; }));
    for (int i = 0; i < 20; ++i) world.Step();
    // Presses the real button components and not the machine's methods, so a control that was
    // never bound makes the test fail.
    auto press = [&](platform::SceneObject* object) { object->GetComponent<platform::Button>()->Press(); };
    press(machine->_bkg->sceneObject());
    EXPECT_EQ(machine->phase(), JackpotPhase::StopReel1);
    // Muting is tried in the middle of a spin and leaves the round as it was: the next three
    // presses still stop the reels.
    press(machine->_muteBtn->sceneObject());
    EXPECT_EQ(platform::Prefs::GetInt(Jackpot::kMuteKey, 0), 1);
    press(machine->_unmuteBtn->sceneObject());
    EXPECT_EQ(platform::Prefs::GetInt(Jackpot::kMuteKey, 1), 0);
    for (int i = 0; i < 3; ++i) press(machine->_bkg->sceneObject());
    // 560 frames are 18.7 s, enough for the 1.6 s landing and the win effect of a little over 15
    // s.
    for (int i = 0; i < 560; ++i) world.Step();
    press(machine->_bkg->sceneObject());
    EXPECT_EQ(machine->phase(), JackpotPhase::Idle);
    EXPECT_EQ(balances.applied.size(), 1u);
    press(machine->_exitBtn.get());
    for (int i = 0; i < 20; ++i) world.Step();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(machine->sceneObject()->activeSelf());
  }
  Minigames::Reset();
  platform::Prefs::Reset();
  fs::remove(prefs);
}

// The built machine on a mixer, rendered headless: music on the music group,
// every reel and win sound on the effect group, all at the settings' volume.
TEST(JackpotLayoutTest, ASpinSoundsOnTheEffectGroupAtTheSettingsVolume) {
  Minigames::Reset();
  platform::AudioDevice::Configure(kRate, 1);
  const fs::path prefs = fs::temp_directory_path() / ("kestrova-jackpot-mix-" + std::to_string(::getpid()) + ".json");
  platform::Prefs::Open(prefs.string());
  {
    platform::World world;
    auto mixer = platform::AudioMixer::Create("app");
    ASSERT_TRUE(mixer->ExposeVolume("MasterVolume", mixer->master()));
    auto effects = mixer->AddGroup("Effects");
    ASSERT_TRUE(mixer->ExposeVolume("EffectsVolume", effects));
    // The mixer takes decibels: 20 * log10(0.5) is about -6 dB, a gain of one half.
    ASSERT_TRUE(mixer->SetFloat("EffectsVolume", 20 * std::log10(0.5f)));  // the effects bus at half
    JackpotParts parts;
    parts.names = {"cherry", "seven"};
    parts.symbols = Symbols(parts.names);
    for (const std::string& clip : kClips) {
      parts.sounds.push_back(
          platform::AudioClip::FromSamples(clip, std::vector<float>(kSamplesPerFrame, Level(clip)), 1, kRate));
    }
    // The clip lasts one second while the test runs for over twenty, so the music has to loop for
    // the level check in every frame to hold.
    parts.music = platform::AudioClip::FromSamples("bgm", std::vector<float>(kRate, 0.25f), 1, kRate);
    parts.mixer = mixer;
    Jackpot* machine = BuildJackpot(nullptr, parts);
    GameSettings settings;
    settings.mainVolume = 0.5f;
    // Applied after the build, so the volume has to reach sources that already exist.
    machine->ApplySettings(settings);
    EXPECT_EQ(machine->_sfxSource->outputAudioMixerGroup(), effects);
    EXPECT_EQ(machine->_bgmSource->outputAudioMixerGroup(), mixer->FindGroup("Music"));

    FakeMinigameService service;
    service.answer = MinigameResult{4, "cherry", 0, true, 0};
    RecordingBalances balances;
    TestRound round(service, balances, nullptr);
    Minigames::SetAvailable(true);
    ASSERT_TRUE(round.Start("slot", [] {}));
    std::vector<float> heard;  // effect levels, the music taken out
    // The clip's 0.25 at the settings' half gives 0.125. The effects bus doesn't touch it, so it
    // can be subtracted from each frame as a constant.
    const float music = 0.25f * 0.5f;
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        world.Step();
        const float level = platform::AudioDevice::Render(kSamplesPerFrame).front();
        EXPECT_GE(level, music - 1e-6f) << "the music plays throughout";
        // The quietest effect adds 1/128 * 0.25, about 0.002, far above this margin for rounding.
        if (level > music + 1e-6f) heard.push_back(level - music);
      }
    };
    frames(20);
    auto tap = [&] { machine->_bkg->sceneObject()->GetComponent<platform::Button>()->Press(); };
    tap();
    frames(15);
    for (int reel = 0; reel < 3; ++reel) {
      tap();
      // Half a second between taps gives each stop and each landing a frame of its own. The third
      // tap comes 1 s after the first, before the first reel lands at 1.6 s, so all three stop
      // clicks are heard ahead of the landings.
      frames(15);
    }
    frames(560);
    ASSERT_EQ(machine->phase(), JackpotPhase::Result);
    // Each effect at its level times the effect bus's half and the settings' half.
    std::vector<std::vector<std::string>> expected{{"click003"}, {"click001"}, {"click001"}, {"click001"},
                                                   {"click002"}, {"click002"}, {"click002"}, {"charge001"},
                                                   {"win001"},   {"coins001"}, {"chest001"}, {"coins001"},
                                                   {"click002"}, {"win003"}};
    // Stops the test on a different count, as the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(heard.size(), expected.size());
    // Half from the bus times half from the settings is 0.25: click003 at 3/128 is heard at about
    // 0.0059. The subtraction of the music rounds, so the levels are compared with a tolerance.
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(heard[i], Heard(expected[i]) * 0.25f, 1e-6) << i;
  }
  Minigames::Reset();
  platform::Prefs::Reset();
  fs::remove(prefs);
  platform::AudioDevice::Reset();
}

}  // namespace
}  // namespace kestrova::player::lisquet
