// Full-screen scene transitions played on the story engine's timeline over a
// small scene drawn headless: a background with a square left of centre,
// captured by the scene's own camera. Paint commands in the same segment
// change the live scene, as the commands after a transition would.

#include "scene2d/scene_transitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "content/resource_provider.h"
#include "data/story_records.h"
#include "engine/easing.h"
#include "engine/engine.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/image.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/world.h"
#include "scene2d/render_texture_util.h"
#include "scene2d/transition_shaders.h"
#include "tests/platform/render_fixture.h"
#include "tests/support/engine_fakes.h"

namespace kestrova::player {
namespace {

namespace st = commands::scenetransition;
using platform::Color;
using platform::Color32;

constexpr int kOverlayLayer = 30;
constexpr int kSize = 64;  // the test device's screen

// Probes: inside the square, on the background, the centre, two corners.
struct Probe {
  int x, y;
};
constexpr Probe kSquare{20, 32};
constexpr Probe kBackground{52, 32};
constexpr Probe kCentre{32, 32};
constexpr Probe kBottomLeft{4, 4};
constexpr Probe kTopRight{60, 60};
constexpr Probe kLeftEdge{4, 32};

struct Picture {
  Color background;
  Color square;
  Color At(Probe p) const { return (p.x >= 8 && p.x < 40 && p.y >= 16 && p.y < 48) ? square : background; }
};
const Picture kOld{{1, 0, 0}, {1, 1, 0}};
const Picture kNew{{0, 0, 1}, {0, 1, 1}};
const Picture kNewer{{1, 1, 1}, {0, 0, 0}};
const Color kFadeColor{0, 1, 0};

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// The 2D scene as the transitions see it: a camera drawing layer 0 to the
// screen, which also renders once into a capture when asked.
class FakeScene : public IRenderCapture {
 public:
  FakeScene() {
    platform::SceneObject* eye = platform::SceneObject::Create("scene camera");
    eye->SetLocalPosition({kSize / 2.0f, kSize / 2.0f, -10.0f});
    camera = eye->AddComponent<platform::Camera>();
    camera->orthographicSize = kSize / 2.0f;
    camera->cullingMask = 1u << 0;
    platform::SceneObject* square = platform::SceneObject::Create("square");
    auto mesh = platform::Mesh::Create();
    mesh->vertices = {{8, 16, 0}, {40, 16, 0}, {8, 48, 0}, {40, 48, 0}};
    mesh->uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const uint32_t idx[] = {0, 2, 1, 2, 3, 1};
    EXPECT_TRUE(mesh->SetIndices(idx).ok());
    auto* renderer = square->AddComponent<platform::MeshRenderer>();
    renderer->mesh = mesh;
    material = platform::Material::Create("Unlit/Color");
    renderer->SetSharedMaterial(material);
    Show(kOld);
  }
  void Show(const Picture& picture) {
    camera->backgroundColor = picture.background;
    material->SetColor(picture.square);
  }
  int GetCaptureOrder() override { return 0; }
  void RenderTo(platform::RenderTexture& target) override {
    ++renders;
    // The camera only borrows the target for this one render.
    camera->SetTargetTexture(std::shared_ptr<platform::RenderTexture>(std::shared_ptr<void>(), &target));
    camera->Render();
    camera->SetTargetTexture(nullptr);
  }
  void SetCaptureMode(bool) override {}

  platform::Camera* camera = nullptr;
  std::shared_ptr<platform::Material> material;
  int renders = 0;
};

// A story command that repaints the live scene at its start time.
struct Paint : Command {
  Picture picture;
};

// Serves content files from memory (the mask pictures).
class MemoryProvider : public ResourceProvider {
 public:
  using ResourceProvider::LoadDataImplementation;
  void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override {
    auto it = files.find(name);
    onLoaded(it == files.end() ? nullptr : std::make_shared<Bytes>(it->second));
  }
  std::map<std::string, Bytes> files;
};

template <typename T>
std::shared_ptr<T> Transition(float start, float time, Ease easing = Ease::Linear) {
  auto c = std::make_shared<T>();
  c->startTime = start;
  c->time = time;
  c->easing = easing;
  return c;
}
std::shared_ptr<st::Fade> FadeCmd(float start, float time, Ease easing = Ease::Linear) {
  auto c = Transition<st::Fade>(start, time, easing);
  c->r = kFadeColor.r, c->g = kFadeColor.g, c->b = kFadeColor.b;
  return c;
}
std::shared_ptr<st::Mask> MaskCmd(float start, float time, std::string mask, Ease easing = Ease::Linear,
                                  float soft = 0.0f) {
  auto c = Transition<st::Mask>(start, time, easing);
  c->maskTexture = std::move(mask);
  c->soft = soft;
  return c;
}
std::shared_ptr<st::Shader> ShaderCmd(float start, float time, std::string name, Ease easing = Ease::Linear) {
  auto c = Transition<st::Shader>(start, time, easing);
  c->name = std::move(name);
  return c;
}
CommandPtr PaintCmd(float start, const Picture& picture) {
  auto c = std::make_shared<Paint>();
  c->startTime = start;
  c->picture = picture;
  return c;
}

::testing::AssertionResult NearRgb(Color32 actual, Color expected, int tolerance) {
  const int want[3] = {int(std::lround(std::clamp(expected.r, 0.f, 1.f) * 255)),
                       int(std::lround(std::clamp(expected.g, 0.f, 1.f) * 255)),
                       int(std::lround(std::clamp(expected.b, 0.f, 1.f) * 255))};
  const int got[3] = {actual.r, actual.g, actual.b};
  for (int i = 0; i < 3; ++i) {
    if (std::abs(want[i] - got[i]) > tolerance) {
      return ::testing::AssertionFailure() << "got (" << got[0] << "," << got[1] << "," << got[2] << ") expected ("
                                           << want[0] << "," << want[1] << "," << want[2] << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

class SceneTransitionsTest : public platform::testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(kSize, kWidth);
    ASSERT_EQ(kSize, kHeight);
    Engine::ClearRegistry();
    platform::Screen::SetSize(kSize, kSize);
    previousProvider_ = ResourceProvider::provider;
    provider_ = std::make_shared<MemoryProvider>();
    ResourceProvider::provider = provider_;
    provider_->files["masks/left-first.png"] = LeftFirstMask();

    world_ = std::make_unique<platform::World>();
    scene_ = std::make_unique<FakeScene>();
    platform::SceneObject* overlayEye = platform::SceneObject::Create("overlay camera");
    auto* overlayCamera = overlayEye->AddComponent<platform::Camera>();
    overlayCamera->depth = 10;
    overlayCamera->clearFlags = platform::CameraClearFlags::Nothing;
    overlayCamera->cullingMask = 1u << kOverlayLayer;

    engine_ = platform::SceneObject::Create("engine")->AddComponent<Engine>();
    module_ = SceneTransitions::Build(nullptr, scene_.get(), kOverlayLayer);
    painter_.onApply = [this](CommandTimeline& timeline, const CommandPtr& command, IResourceLookup&) {
      auto paint = std::dynamic_pointer_cast<Paint>(command);
      if (!paint) return false;
      timeline.AddEvent(paint->id, paint->startTime, [this, paint](float) { scene_->Show(paint->picture); });
      return true;
    };
    painter_.recordUpdates = false;
    painter_.Register(false, 0);
  }

  void TearDown() override {
    if (!IsSkipped()) {
      painter_.Unregister();
      world_.reset();
      scene_.reset();
      Engine::ClearRegistry();
      ResourceProvider::provider = previousProvider_;
    }
    RenderTest::TearDown();
  }

  static Bytes LeftFirstMask() {
    platform::Image image(16, 16);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) image.Set(x, y, x < 8 ? Color32{0, 0, 0, 255} : Color32{255, 255, 255, 255});
    }
    auto png = platform::EncodePng(image);
    EXPECT_TRUE(png.ok());
    return png.ok() ? png.value() : Bytes{};
  }

  void Play(std::vector<std::pair<std::string, std::vector<CommandPtr>>> states) {
    auto chapter = std::make_shared<Chapter>();
    for (auto& [id, commands] : states) {
      Chapter::CommandState state;
      state.id = id;
      state.commands = std::move(commands);
      chapter->states.push_back(std::move(state));
    }
    // Held, so the new timeline cannot reuse the old one's address.
    const std::shared_ptr<CommandTimeline> before = engine_->current();
    Engine::SetChapter(chapter, nullptr);
    Engine::Load(std::nullopt, nullptr);
    for (int i = 0; i < 10 && (engine_->current() == before || Engine::IsPreparing()); ++i) world_->Step();
    ASSERT_NE(engine_->current(), before) << "the chapter's first segment is playing";
  }

  float Now() const { return engine_->current() ? engine_->current()->Time() : 0.0f; }
  Color32 ScreenAt(Probe p) { return Pixel(p.x, p.y); }
  static float Progress(SceneTransitionOverlay* overlay) {
    return overlay->material ? overlay->material->GetFloat(overlay->progressProperty) : -1.0f;
  }
  static bool Shown(SceneTransitionOverlay* overlay) { return overlay->sceneObject()->activeSelf(); }
  std::vector<SceneTransitionOverlay*> Overlays() const {
    return {module_->_fadeTransition, module_->_maskTransition, module_->_blendTransition,
            module_->_shaderTransition};
  }
  // Steps until the overlay's progress reaches `at` (it must be shown then).
  float StepToProgress(SceneTransitionOverlay* overlay, float at) {
    for (int i = 0; i < 300; ++i) {
      world_->Step();
      if (Shown(overlay) && Progress(overlay) >= at) return Progress(overlay);
    }
    ADD_FAILURE() << "progress never reached " << at;
    return -1.0f;
  }
  void StepUntil(float seconds) {
    for (int i = 0; i < 600 && Now() < seconds; ++i) world_->Step();
  }
  void ExpectPicture(const Picture& picture, const char* when, int tolerance = 3) {
    for (Probe p : {kSquare, kBackground, kCentre, kBottomLeft, kTopRight}) {
      EXPECT_TRUE(NearRgb(ScreenAt(p), picture.At(p), tolerance)) << when << " at " << p.x << "," << p.y;
    }
  }

  std::unique_ptr<platform::World> world_;
  std::unique_ptr<FakeScene> scene_;
  Engine* engine_ = nullptr;
  SceneTransitions* module_ = nullptr;
  testsupport::Trace trace_;
  testsupport::NamedModule<41> painter_{"painter", &trace_};
  std::shared_ptr<ResourceProvider> previousProvider_;
  std::shared_ptr<MemoryProvider> provider_;
};

// Every command freezes the old picture at its start on its own overlay, eases
// the progress over its time and, at its end, hides the overlay and hands every
// capture back, leaving the new picture on screen.
TEST_F(SceneTransitionsTest, EachCommandShowsTheFrozenPictureAndEasesItAway) {
  struct Case {
    const char* what;
    std::function<CommandPtr()> make;
    SceneTransitionOverlay* SceneTransitions::*overlay;
  };
  const Case cases[] = {
      {"fade", [] { return FadeCmd(0.5f, 1.0f, Ease::InQuad); }, &SceneTransitions::_fadeTransition},
      // A soft edge: with a hard one the mask's black clears at the first step.
      {"mask", [] { return MaskCmd(0.5f, 1.0f, "masks/left-first.png", Ease::InQuad, 0.5f); },
       &SceneTransitions::_maskTransition},
      {"blend", [] { return Transition<st::Blend>(0.5f, 1.0f, Ease::InQuad); }, &SceneTransitions::_blendTransition},
      {"shader", [] { return ShaderCmd(0.5f, 1.0f, transition_shaders::kWaterDrop, Ease::InQuad); },
       &SceneTransitions::_shaderTransition},
      {"page curl", [] { return Transition<st::PageCurl>(0.5f, 1.0f, Ease::InQuad); },
       &SceneTransitions::_shaderTransition},
      {"water drop", [] { return Transition<st::WaterDrop>(0.5f, 1.0f, Ease::InQuad); },
       &SceneTransitions::_shaderTransition},
      {"zoom", [] { return Transition<st::Zoom>(0.5f, 1.0f, Ease::InQuad); }, &SceneTransitions::_shaderTransition},
      {"swirl by name", [] { return ShaderCmd(0.5f, 1.0f, transition_shaders::kSwirl, Ease::InQuad); },
       &SceneTransitions::_shaderTransition},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Play({{"a", {PaintCmd(0, kOld), c.make(), PaintCmd(0.5f, kNew)}}});
    SceneTransitionOverlay* overlay = module_->*c.overlay;
    StepUntil(0.4f);
    for (SceneTransitionOverlay* o : Overlays()) EXPECT_FALSE(Shown(o));
    EXPECT_TRUE(module_->captures.empty());

    bool sawStart = false;
    for (int frame = 0; frame < 60; ++frame) {
      world_->Step();
      const float t = Now();
      if (!Shown(overlay)) {
        if (sawStart) break;
        for (SceneTransitionOverlay* o : Overlays()) EXPECT_FALSE(Shown(o)) << "t=" << t;
        EXPECT_LT(t, 0.5f) << "shown from the start time";
        continue;
      }
      for (SceneTransitionOverlay* o : Overlays()) EXPECT_EQ(Shown(o), o == overlay) << "t=" << t;
      const auto source = overlay->material->GetTexture("_MainTex");
      EXPECT_NE(std::find(module_->captures.begin(), module_->captures.end(), source), module_->captures.end())
          << "the overlay shows a capture the module holds";
      EXPECT_NEAR(Progress(overlay), EvaluateEase(Ease::InQuad, (t - 0.5f) / 1.0f), 4e-3) << "t=" << t;
      if (!sawStart) {
        sawStart = true;
        // The live scene already shows the new picture; the overlay, the old.
        ExpectPicture(kOld, "first frame");
      }
    }
    EXPECT_NEAR(Now(), 1.5f, 0.04f) << "hidden at the end time";
    ASSERT_TRUE(sawStart);
    for (SceneTransitionOverlay* o : Overlays()) EXPECT_FALSE(Shown(o));
    EXPECT_EQ(overlay->material->GetTexture("_MainTex"), platform::Texture2D::Black());
    EXPECT_TRUE(module_->captures.empty());
    EXPECT_EQ(platform::RenderTexturePool::inUseCount(), 0u);
    ExpectPicture(kNew, "after the end");
  }
}

// Mid-transition pictures: what each effect shows between the two.
TEST_F(SceneTransitionsTest, EachEffectMixesThePicturesItsOwnWay) {
  struct Check {
    Probe probe;
    std::function<Color(float progress)> expected;
    int tolerance;
  };
  struct Case {
    const char* what;
    std::function<CommandPtr()> make;
    SceneTransitionOverlay* SceneTransitions::*overlay;
    float at;
    std::vector<Check> checks;
  };
  auto oldAt = [](Probe p) { return [p](float) { return kOld.At(p); }; };
  auto newAt = [](Probe p) { return [p](float) { return kNew.At(p); }; };
  const Case cases[] = {
      {"fade turns the old picture into the colour first",
       [] { return FadeCmd(0.5f, 2.0f); },
       &SceneTransitions::_fadeTransition,
       0.25f,
       {{kSquare, [](float p) { return Mix(kOld.square, kFadeColor, 2 * p); }, 4},
        {kBackground, [](float p) { return Mix(kOld.background, kFadeColor, 2 * p); }, 4}}},
      {"fade is the colour alone halfway",
       [] { return FadeCmd(0.5f, 2.0f); },
       &SceneTransitions::_fadeTransition,
       0.5f,
       {{kSquare, [](float) { return kFadeColor; }, 10}, {kBackground, [](float) { return kFadeColor; }, 10}}},
      {"fade clears the colour off the new picture",
       [] { return FadeCmd(0.5f, 2.0f); },
       &SceneTransitions::_fadeTransition,
       0.75f,
       {{kSquare, [](float p) { return Mix(kFadeColor, kNew.square, 2 * p - 1); }, 4},
        {kBackground, [](float p) { return Mix(kFadeColor, kNew.background, 2 * p - 1); }, 4}}},
      {"blend is the mean halfway",
       [] { return Transition<st::Blend>(0.5f, 2.0f); },
       &SceneTransitions::_blendTransition,
       0.5f,
       {{kSquare, [](float p) { return Mix(kOld.square, kNew.square, p); }, 3},
        {kBackground, [](float p) { return Mix(kOld.background, kNew.background, p); }, 3}}},
      {"mask uncovers its dark half first",
       [] { return MaskCmd(0.5f, 2.0f, "masks/left-first.png"); },
       &SceneTransitions::_maskTransition,
       0.5f,
       {{kSquare, newAt(kSquare), 3}, {kBackground, oldAt(kBackground), 3}}},
      {"page curl rolls the old page off from the bottom left",
       [] { return Transition<st::PageCurl>(0.5f, 2.0f); },
       &SceneTransitions::_shaderTransition,
       0.5f,
       {{kBottomLeft, newAt(kBottomLeft), 3}, {kTopRight, oldAt(kTopRight), 3}}},
      {"water drop opens onto the new picture from the centre",
       [] { return Transition<st::WaterDrop>(0.5f, 2.0f); },
       &SceneTransitions::_shaderTransition,
       0.5f,
       {{kCentre, newAt(kCentre), 3}, {kBottomLeft, oldAt(kBottomLeft), 3}}},
      {"zoom enlarges the old picture about the centre",
       [] { return Transition<st::Zoom>(0.5f, 2.0f); },
       &SceneTransitions::_shaderTransition,
       0.5f,
       // The square's left edge has moved out past this probe, mostly still old.
       {{kLeftEdge, [](float) { return kOld.square; }, 40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Play({{"a", {PaintCmd(0, kOld), c.make(), PaintCmd(0.5f, kNew)}}});
    const float progress = StepToProgress(module_->*c.overlay, c.at);
    ASSERT_LT(progress - c.at, 0.03f);
    for (const Check& check : c.checks) {
      EXPECT_TRUE(NearRgb(ScreenAt(check.probe), check.expected(progress), check.tolerance))
          << "at " << check.probe.x << "," << check.probe.y << " progress " << progress;
    }
  }
}

// A scene crossed with itself: half-way, whatever lets the live scene through
// shows the scene unchanged, alpha too (a frame left translucent reads back
// pale), and the fade's clearing colour lies over it at the mix it promises.
TEST_F(SceneTransitionsTest, ASceneCrossedWithItselfStaysTheSameHalfway) {
  struct Case {
    const char* what;
    std::function<CommandPtr()> make;
    SceneTransitionOverlay* SceneTransitions::*overlay;
    float at;
    std::function<Color(Probe)> expected;
  };
  auto same = [](Probe p) { return kOld.At(p); };
  const Case cases[] = {
      {"blend", [] { return Transition<st::Blend>(0.5f, 2.0f); }, &SceneTransitions::_blendTransition, 0.5f, same},
      {"hard mask", [] { return MaskCmd(0.5f, 2.0f, "masks/left-first.png"); }, &SceneTransitions::_maskTransition,
       0.5f, same},
      {"soft mask", [] { return MaskCmd(0.5f, 2.0f, "masks/left-first.png", Ease::Linear, 0.5f); },
       &SceneTransitions::_maskTransition, 0.5f, same},
      {"mask without its picture", [] { return MaskCmd(0.5f, 2.0f, "masks/none.png"); },
       &SceneTransitions::_blendTransition, 0.5f, same},
      {"shader of no such name", [] { return ShaderCmd(0.5f, 2.0f, "No/Such"); }, &SceneTransitions::_blendTransition,
       0.5f, same},
      {"fade clearing its colour", [] { return FadeCmd(0.5f, 2.0f); }, &SceneTransitions::_fadeTransition, 0.75f,
       [](Probe p) { return Mix(kFadeColor, kOld.At(p), 0.5f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Play({{"a", {PaintCmd(0, kOld), c.make(), PaintCmd(0.5f, kOld)}}});
    const float progress = StepToProgress(module_->*c.overlay, c.at);
    ASSERT_LT(progress - c.at, 0.03f);
    for (Probe p : {kSquare, kBackground, kCentre, kBottomLeft, kTopRight}) {
      const Color32 got = ScreenAt(p);
      EXPECT_TRUE(NearRgb(got, c.expected(p), 4)) << "at " << p.x << "," << p.y;
      EXPECT_GE(got.a, 253) << "the frame stays opaque at " << p.x << "," << p.y;
    }
  }
}

// A library shader with a second picture captures the live scene at every
// step, so a change during the transition reaches it; only the newest picture
// is held. A shader without one draws over the live scene and captures once.
TEST_F(SceneTransitionsTest, LibraryShaderSecondPictureFollowsTheLiveScene) {
  Play({{"a", {PaintCmd(0, kOld), Transition<st::Zoom>(0.5f, 1.0f), PaintCmd(0.5f, kNew), PaintCmd(1.0f, kNewer)}}});
  const int rendersBefore = scene_->renders;
  size_t mostHeld = 0;
  for (int frame = 0; frame < 60 && Now() < 1.45f; ++frame) {
    world_->Step();
    mostHeld = std::max(mostHeld, module_->captures.size());
    EXPECT_LE(platform::RenderTexturePool::inUseCount(), 2u);
  }
  EXPECT_GT(scene_->renders - rendersBefore, 20) << "a capture per step";
  EXPECT_EQ(mostHeld, 2u) << "the frozen picture and the newest live one";
  EXPECT_GT(Progress(module_->_shaderTransition), 0.9f);
  ExpectPicture(kNewer, "near the end", 12);
  StepUntil(1.6f);
  EXPECT_TRUE(module_->captures.empty());
  EXPECT_EQ(module_->_shaderTransition->material->GetTexture("_ToTexture"), platform::Texture2D::Black());

  platform::ShaderSource tint;
  tint.name = "Test/TintOverLiveScene";
  tint.vertex = "out vec2 v_uv; void main() { v_uv = a_uv; gl_Position = vec4(a_position.xy, 0.0, 1.0); }";
  tint.fragment =
      "uniform sampler2D _MainTex; uniform float progress; in vec2 v_uv; out vec4 c;"
      "void main() { c = vec4(texture(_MainTex, v_uv).rgb, 1.0 - progress); }";
  tint.properties = {{"_MainTex", platform::ShaderPropertyType::Texture, glm::vec4(0.0f), "black"},
                     {"progress", platform::ShaderPropertyType::Float, glm::vec4(0.0f), ""}};
  tint.renderQueue = platform::render_queue::Overlay;
  platform::Shader::Register(tint);
  Play({{"b", {PaintCmd(0, kOld), ShaderCmd(0.5f, 1.0f, tint.name), PaintCmd(0.5f, kNew)}}});
  StepUntil(0.45f);
  const int rendersAtStart = scene_->renders;
  const float progress = StepToProgress(module_->_shaderTransition, 0.5f);
  EXPECT_FALSE(module_->_shaderTransition->usesToTexture);
  EXPECT_EQ(scene_->renders - rendersAtStart, 1) << "only the frozen picture";
  EXPECT_EQ(module_->captures.size(), 1u);
  EXPECT_TRUE(NearRgb(ScreenAt(kBackground), Mix(kOld.background, kNew.background, progress), 3));
}

// What cannot play as asked plays as a blend with the same timing.
TEST_F(SceneTransitionsTest, MissingShadersAndMasksPlayAsBlends) {
  std::map<std::string, int> lookups;
  module_->findShader = [&lookups](std::string_view name) -> std::shared_ptr<platform::Shader> {
    ++lookups[std::string(name)];
    return name == transition_shaders::kSimpleZoom ? platform::Shader::Find(name) : nullptr;
  };
  struct Case {
    const char* what;
    std::function<CommandPtr()> make;
  };
  const Case cases[] = {
      {"shader of no such name", [] { return ShaderCmd(0.5f, 1.0f, "No/Such"); }},
      {"page curl on a build without it", [] { return Transition<st::PageCurl>(0.5f, 1.0f); }},
      {"water drop on a build without it", [] { return Transition<st::WaterDrop>(0.5f, 1.0f); }},
      {"mask naming no picture", [] { return MaskCmd(0.5f, 1.0f, ""); }},
      {"mask whose picture is missing", [] { return MaskCmd(0.5f, 1.0f, "masks/none.png"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Play({{"a", {PaintCmd(0, kOld), c.make(), PaintCmd(0.5f, kNew)}}});
    const float progress = StepToProgress(module_->_blendTransition, 0.5f);
    EXPECT_FALSE(Shown(module_->_maskTransition));
    EXPECT_FALSE(Shown(module_->_shaderTransition));
    EXPECT_TRUE(NearRgb(ScreenAt(kSquare), Mix(kOld.square, kNew.square, progress), 3));
    StepUntil(1.6f);
    EXPECT_FALSE(Shown(module_->_blendTransition));
    EXPECT_TRUE(module_->captures.empty());
  }

  // Looked up once per name for the life of the module, misses included.
  Play({{"b", {ShaderCmd(0.1f, 0.5f, "No/Such"), Transition<st::PageCurl>(0.2f, 0.5f),
               Transition<st::Zoom>(0.3f, 0.5f), Transition<st::Zoom>(0.9f, 0.5f)}}});
  StepUntil(1.5f);
  EXPECT_EQ(lookups, (std::map<std::string, int>{{"No/Such", 1},
                                                 {transition_shaders::kPageCurl, 1},
                                                 {transition_shaders::kWaterDrop, 1},
                                                 {transition_shaders::kSimpleZoom, 1}}));
  ASSERT_TRUE(module_->shaderCache);
  EXPECT_EQ(module_->shaderCache->at("No/Such"), nullptr);
  EXPECT_NE(module_->shaderCache->at(transition_shaders::kSimpleZoom), nullptr);

  // Other commands are not the module's; every transition is, fallbacks too.
  CommandTimeline timeline;
  ResourceCache none;
  EXPECT_FALSE(module_->Apply(timeline, PaintCmd(0, kOld), none));
  EXPECT_TRUE(module_->Apply(timeline, MaskCmd(0, 1, "masks/none.png"), none));
}

// Only named masks are requested, each under its name alone.
TEST_F(SceneTransitionsTest, PrepareRequestsNamedMasksOnly) {
  ResourceCache requests;
  module_->Prepare({MaskCmd(0, 1, "masks/left-first.png"), MaskCmd(0, 1, ""), FadeCmd(0, 1),
                    ShaderCmd(0, 1, "masks/other.png")},
                   requests);
  ASSERT_EQ(requests.entries().size(), 1u);
  EXPECT_EQ(requests.entries().begin()->first, "masks/left-first.png");
}

// A transition cut short by the next segment, or by a reset, leaves nothing
// on screen and holds no capture.
TEST_F(SceneTransitionsTest, SegmentStartAndResetEndWhatIsStillPlaying) {
  Play({{"a", {PaintCmd(0, kOld), FadeCmd(0.2f, 5.0f), Transition<st::Zoom>(0.2f, 5.0f), PaintCmd(0.2f, kNew)}},
        {"b", {PaintCmd(0, kNewer)}}});
  StepUntil(1.0f);
  ASSERT_TRUE(Shown(module_->_fadeTransition));
  ASSERT_TRUE(Shown(module_->_shaderTransition));
  ASSERT_FALSE(module_->captures.empty());
  Engine::Jump("b", true);
  for (int i = 0; i < 3; ++i) world_->Step();
  for (SceneTransitionOverlay* o : Overlays()) EXPECT_FALSE(Shown(o));
  EXPECT_TRUE(module_->captures.empty());
  EXPECT_EQ(platform::RenderTexturePool::inUseCount(), 0u);
  ExpectPicture(kNewer, "next segment");

  Play({{"c", {PaintCmd(0, kOld), Transition<st::Blend>(0.2f, 5.0f)}}});
  StepUntil(1.0f);
  ASSERT_TRUE(Shown(module_->_blendTransition));
  Engine::Reset();
  EXPECT_FALSE(Shown(module_->_blendTransition));
  EXPECT_TRUE(module_->captures.empty());
  EXPECT_EQ(platform::RenderTexturePool::inUseCount(), 0u);
}

// Timing edges: a transition at the segment's start, one without duration,
// and two that overlap on one overlay.
TEST_F(SceneTransitionsTest, InstantAndOverlappingTransitions) {
  Play({{"start", {FadeCmd(0.0f, 1.0f), PaintCmd(0, kNew)}}});
  world_->Step();
  EXPECT_TRUE(Shown(module_->_fadeTransition)) << "the segment's own start does not hide it";
  EXPECT_EQ(module_->captures.size(), 1u);
  EXPECT_EQ(module_->_fadeTransition->material->GetVector("_Color"), glm::vec4(kFadeColor.r, kFadeColor.g,
                                                                                 kFadeColor.b, 1.0f));

  Play({{"a", {PaintCmd(0, kOld), Transition<st::Blend>(0.5f, 0.0f), PaintCmd(0.5f, kNew)}}});
  StepUntil(0.55f);
  EXPECT_FALSE(Shown(module_->_blendTransition)) << "started and ended at once";
  EXPECT_FLOAT_EQ(Progress(module_->_blendTransition), 1.0f);
  EXPECT_TRUE(module_->captures.empty());
  ExpectPicture(kNew, "instant");

  Play({{"b", {PaintCmd(0, kOld), Transition<st::Blend>(0.5f, 1.0f), PaintCmd(0.5f, kNew),
               Transition<st::Blend>(1.0f, 1.0f), PaintCmd(1.0f, kNewer)}}});
  StepUntil(1.1f);
  ASSERT_EQ(module_->captures.size(), 2u);
  const auto second = module_->captures.back();
  EXPECT_EQ(module_->_blendTransition->material->GetTexture("_MainTex"), second) << "the later start wins";
  StepUntil(1.55f);
  EXPECT_FALSE(Shown(module_->_blendTransition)) << "the first end hides the overlay";
  EXPECT_EQ(module_->captures, (std::vector<std::shared_ptr<platform::RenderTexture>>{second}));
  StepUntil(2.1f);
  EXPECT_TRUE(module_->captures.empty());
  EXPECT_EQ(platform::RenderTexturePool::inUseCount(), 0u);
}

// The module follows its object: registered while enabled, not after.
TEST_F(SceneTransitionsTest, RegistersWhileEnabled) {
  auto registered = [this] {
    const auto& all = Engine::modules();
    return std::find(all.begin(), all.end(), static_cast<IModule*>(module_)) != all.end();
  };
  EXPECT_TRUE(registered());
  module_->SetEnabled(false);
  EXPECT_FALSE(registered());
  module_->SetEnabled(true);
  EXPECT_TRUE(registered());
}

}  // namespace
}  // namespace kestrova::player
