// Every frame a reader sees across segment switches, read back from the
// screen: the example drama's scene and art under a small chapter (a text, a
// zoomed choice, a pass-through segment, a zoomed segment that adds a
// sequence), played once with content that answers at once and once with
// content that answers some frames later. Each picture of the late run is
// either the picture before it, held while a segment loads, or the picture
// the prompt run showed at the same frame of the same segment: no frame with
// the camera its Begin reset, a sequence with all its frames, or the text box
// over a scene that is not there yet.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <glm/vec2.hpp>

#include "app/app_root.h"
#include "app/story_stage.h"
#include "app/widget_tap.h"
#include "content/local_directory_provider.h"
#include "data/binary_serializer.h"
#include "data/story_data_loader.h"
#include "engine/engine.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/image.h"
#include "story_ui/game_ui.h"
#include "story_ui/game_ui_view.h"
#include "story_ui/question_ui.h"
#include "tests/support/golden_font.h"
#include "tools/tbsd/tbsd_json.h"

namespace kestrova::player {
namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(KESTROVA_BINARY_DIR) / "examples" / "content";
const fs::path kChapter = fs::path(KESTROVA_SOURCE_DIR) / "tests" / "fixtures" / "story_ui" / "settling_chapter.json";

// The example's files, each answered `delay` frames after it was asked for
// (at once for 0), as a slow disk or a download would.
class LateProvider : public ResourceProvider {
 public:
  explicit LateProvider(int delay) : delay_(delay), files_(std::make_shared<LocalDirectoryProvider>(kContent.string())) {}

  using ResourceProvider::LoadDataImplementation;
  void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override {
    if (delay_ == 0) {
      files_->LoadDataImplementation(name, std::move(onLoaded));
      return;
    }
    waiting_.push_back({frame_ + delay_, name, std::move(onLoaded)});
  }
  // Before each frame: answers what is due.
  void NextFrame() {
    ++frame_;
    while (!waiting_.empty() && waiting_.front().due <= frame_) {
      Waiting w = std::move(waiting_.front());
      waiting_.pop_front();
      files_->LoadDataImplementation(w.name, std::move(w.onLoaded));
    }
  }

 private:
  struct Waiting {
    int due;
    std::string name;
    OnBytes onLoaded;
  };
  int delay_;
  int frame_ = 0;
  std::shared_ptr<LocalDirectoryProvider> files_;
  std::deque<Waiting> waiting_;
};

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::shared_ptr<Chapter> FixtureChapter() {
  std::ifstream in(kChapter);
  std::stringstream text;
  text << in.rdbuf();
  auto value = tools::FromJson(text.str());
  if (!value) return nullptr;
  auto bytes = data::BinarySerializer::Serialize(value.value(), data::WriteOptions{});
  if (!bytes) return nullptr;
  return data::StoryDataLoader::LoadChapter(bytes.value().data(), bytes.value().size());
}

struct Frame {
  platform::Image picture;
  std::string segment;  // the state on show, "" before the first
  int sinceStart = 0;   // frames since that state's first settled frame
  bool preparing = false;
};

// Taps, to leave their touch bursts out of a comparison: a burst plays by the
// clock, so after a held frame the late run's is further on.
struct Tap {
  size_t frame;
  glm::vec2 point;
};

struct Playthrough {
  std::vector<Frame> frames;
  std::vector<Tap> taps;
};

// The state whose commands the engine's current timeline holds.
std::string SegmentOnShow(const Chapter& chapter) {
  Engine* engine = Engine::instance();
  if (!engine || !engine->current()) return "";
  for (const auto& state : chapter.states)
    for (const auto& command : state.commands)
      if (command && command->id && engine->current()->HasEvent(command->id)) return state.id.value_or("");
  return "";
}

// Pixels that differ by more than rounding, outside the bursts of taps made
// shortly before `frame` (long enough for the other run's, a few frames
// behind, to be gone too).
size_t Differing(const platform::Image& a, const platform::Image& b, const std::vector<Tap>& taps, size_t frame) {
  constexpr size_t kBurstFrames = 24;
  constexpr float kBurstReach = 64;
  size_t n = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      bool inBurst = false;
      for (const Tap& t : taps)
        inBurst = inBurst || (frame >= t.frame && frame < t.frame + kBurstFrames &&
                              std::abs(x - t.point.x) < kBurstReach && std::abs(y - t.point.y) < kBurstReach);
      if (inBurst) continue;
      const size_t i = (static_cast<size_t>(y) * a.width + x) * 4;
      for (int c = 0; c < 3; ++c) {
        if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 2) {
          ++n;
          break;
        }
      }
    }
  }
  return n;
}

class SettledFrames : public testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetConsoleEnabled(false);
    font = test_support::GoldenFont();
    if (!font) GTEST_SKIP() << "The Noto fonts are not installed";
    if (!fs::exists(kContent / "ep1" / "ch1_scene.tbsd")) GTEST_SKIP() << "the example drama is not built";
  }
  void TearDown() override { platform::Log::SetConsoleEnabled(true); }

  // Plays the chapter with content answering `delay` frames late: reads on
  // at the first text, taps the first option of the choice, and stops 40
  // frames into the last segment. Frame 0 is the screen before the chapter.
  Playthrough Play(int delay) {
    Playthrough run;
    auto provider = std::make_shared<LateProvider>(delay);
    AppOptions options;
    options.headless = true;
    options.font = font;
    options.localChapter.emplace().content = provider;
    auto made = AppRoot::Create(options);
    if (!made) {
      noGl = made.error();
      return run;
    }
    std::unique_ptr<AppRoot> root = std::move(made).value();
    const std::vector<uint8_t> scene = ReadFile(kContent / "ep1" / "ch1_scene.tbsd");
    root->stage()->SetScene(data::StoryDataLoader::LoadScene2DData(scene.data(), scene.size()));
    auto chapter = FixtureChapter();
    EXPECT_TRUE(chapter) << kChapter;
    if (!chapter) return run;

    std::vector<Frame>& frames = run.frames;
    auto step = [&] {
      provider->NextFrame();
      root->Step();
      Frame f;
      root->device().SetRenderTarget(nullptr);
      f.picture = root->device().ReadTarget();
      f.preparing = Engine::IsPreparing();
      const Frame* last = frames.empty() ? nullptr : &frames.back();
      f.segment = f.preparing && last ? last->segment : SegmentOnShow(*chapter);
      if (last && last->segment == f.segment && !f.preparing)
        f.sinceStart = last->preparing ? last->sinceStart : last->sinceStart + 1;
      frames.push_back(std::move(f));
    };
    auto tap = [&](glm::vec2 point) {
      run.taps.push_back({frames.size(), point});
      QueueTap(point);
    };
    step();
    root->PlayChapter(chapter, {{"love", "0"}});
    for (int i = 0; i < 400; ++i) {
      step();
      const Frame& f = frames.back();
      if (f.preparing) continue;
      if (f.segment == "s1" && f.sinceStart == 30) tap({360.0f, 640.0f});  // the scene: reads on
      if (f.segment == "s2" && f.sinceStart == 30) {
        ui::QuestionUI* questions = root->gameUI().view()->_questions.get();
        if (questions->options.empty()) {
          ADD_FAILURE() << "no choice on show";
          break;
        }
        TapAim aim = AimAt(questions->options.front()->sceneObject());
        EXPECT_TRUE(aim.reached) << aim.why;
        tap(aim.point);
      }
      if (f.segment == "s4" && f.sinceStart == 40) break;
    }
    return run;
  }

  // Saves a picture for the failure message.
  std::string Keep(const platform::Image& picture, const std::string& name) {
    const fs::path path = fs::temp_directory_path() / ("kestrova-settled-" + name + ".png");
    (void)platform::SavePng(path.string(), picture);
    return path.string();
  }

  std::shared_ptr<platform::Font> font;
  std::string noGl;
};

TEST_F(SettledFrames, EveryFrameAcrossASwitchAndAChoiceIsTheSettledPictureOfItsSegment) {
  // The reference answers on the next frame: its segments start between
  // frames, as the late run's do.
  const Playthrough next = Play(1);
  if (!noGl.empty()) GTEST_SKIP() << "no headless GL: " << noGl;
  const Playthrough late = Play(4);
  ASSERT_FALSE(HasFailure());
  for (const char* segment : {"s1", "s2", "s4"}) {
    EXPECT_TRUE(std::any_of(late.frames.begin(), late.frames.end(), [&](const Frame& f) {
      return f.segment == segment && !f.preparing;
    })) << "the late run never showed " << segment;
  }
  std::map<std::pair<std::string, int>, const Frame*> settled;
  for (const Frame& f : next.frames)
    if (!f.preparing) settled.emplace(std::make_pair(f.segment, f.sinceStart), &f);

  for (const Playthrough* run : {&next, &late}) {
    const std::string name = run == &next ? "next" : "late";
    for (size_t i = 1; i < run->frames.size(); ++i) {
      const Frame& f = run->frames[i];
      const platform::Image* expected = nullptr;
      std::string what;
      if (f.preparing) {
        // A segment is loading: the picture before it stays.
        expected = &run->frames[i - 1].picture;
        what = "the picture before it (a segment is loading)";
      } else if (run == &late) {
        auto it = settled.find({f.segment, f.sinceStart});
        if (it == settled.end()) continue;  // past the reference's end
        expected = &it->second->picture;
        what = fmt::format("frame {} of {} as the reference shows it", f.sinceStart, f.segment);
      } else {
        continue;
      }
      const size_t differing = Differing(f.picture, *expected, run->taps, i);
      EXPECT_EQ(differing, 0u) << name << " run, frame " << i << " (" << f.segment << "): " << differing
                               << " pixels differ from " << what << "; see " << Keep(f.picture, name + std::to_string(i))
                               << " and " << Keep(*expected, name + std::to_string(i) + "-expected");
    }
  }
}

}  // namespace
}  // namespace kestrova::player
