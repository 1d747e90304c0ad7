// The still pictures the transitions take, of the scene and of one object:
// every node that draws shows in them as the frame before showed it, text,
// video and particle effects too. The scene runs with the real node types (the video through the
// real player, from a clip made with ffmpeg at test time; the particles from
// the committed fountain bundle) under a camera set up like the stage's, and
// a blend takes the picture in the middle of its frame.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "media/engine_video_backend.h"
#include "media/native_video_player.h"
#include "nodes/particles_node.h"
#include "nodes/video_node.h"
#include "platform/core/application.h"
#include "platform/core/random.h"
#include "platform/gfx/image.h"
#include "scene2d/scene_imposter.h"
#include "scene2d/scene_transitions.h"
#include "tests/media/video_fixture.h"
#include "tests/nodes/node_scene_fixture.h"

namespace kestrova::player::test {
namespace {

namespace fs = std::filesystem;
namespace st = commands::scenetransition;
using Clips = kestrova::player::testing::Clips;
using scene2dnodes::ParticlesNode;
using scene2dnodes::VideoNode;

constexpr int kOverlayLayer = 30;

// Screen boxes (pixels from the bottom left) of what the scene shows.
struct Box {
  int x0, y0, x1, y1;
  bool Holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};
constexpr Box kTextBox{10, 104, 62, 118};
constexpr Box kNoticeBox{10, 90, 62, 102};
constexpr Box kVideoBox{16, 50, 56, 80};
constexpr Box kFountainBox{0, 0, 72, 46};

class SceneCapture : public NodeScene {
 protected:
  void SetUp() override {
    NodeScene::SetUp();
    if (IsSkipped()) return;
    // The spray is compared between frames: the same particles every run.
    platform::Random::InitState(7);
    if (!Clips::available()) GTEST_SKIP() << "ffmpeg could not make the test clip";
    NativeVideoPlayer::ResetForTests();
    NativeVideoPlayer::OverrideBackend([] { return std::make_unique<EngineVideoBackend>(); });
    folder_ = fs::temp_directory_path() / ("kestrova-capture-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "fx");
    fs::create_directories(folder_ / "cache");
    platform::Application::SetTemporaryCachePath((folder_ / "cache").string());
    fs::copy_file(Clips::Split(), folder_ / "split.mp4");
    const fs::path particles = fs::path(KESTROVA_SOURCE_DIR) / "tests" / "fixtures" / "particles";
    for (const char* name : {"fountain.json", "fountain_atlas.json", "fountain.png"}) {
      fs::copy_file(particles / name, folder_ / "fx" / name);
    }
    ResourceProvider::provider = std::make_shared<LocalDirectoryProvider>(folder_.string());

    auto* types = platform::SceneObject::Create("capture node types");
    types->SetActive(false);
    types->AddComponent<VideoNode>()->_playerFactory = [] { return std::make_unique<NativeVideoPlayer>(); };
    types->AddComponent<ParticlesNode>();
    types->SetActive(true);

    // As the stage: a capture camera like the main one, the overlays on a
    // layer of their own drawn by their own camera.
    mainCamera->cullingMask &= ~(1u << kOverlayLayer);
    auto* eye = platform::SceneObject::Create("scene capture camera");
    eye->SetLocalPosition(mainCamera->sceneObject()->localPosition());
    auto* capture = eye->AddComponent<platform::Camera>();
    capture->orthographicSize = mainCamera->orthographicSize;
    capture->backgroundColor = mainCamera->backgroundColor;
    capture->cullingMask = ~(1u << kOverlayLayer);
    capture->SetEnabled(false);
    scene->_sceneRenderCamera = capture;
    auto* overlayEye = platform::SceneObject::Create("transition camera");
    overlayEye->SetLocalPosition(mainCamera->sceneObject()->localPosition());
    auto* overlayCamera = overlayEye->AddComponent<platform::Camera>();
    overlayCamera->depth = mainCamera->depth + 1;
    overlayCamera->orthographicSize = mainCamera->orthographicSize;
    overlayCamera->clearFlags = platform::CameraClearFlags::Nothing;
    overlayCamera->cullingMask = 1u << kOverlayLayer;
    transitions = SceneTransitions::Build(nullptr, scene, kOverlayLayer);
  }

  void TearDown() override {
    NodeScene::TearDown();
    NativeVideoPlayer::ResetForTests();
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }

  platform::Image Screen() { return device_->ReadPixels(0, 0, kScreenW, kScreenH); }
  platform::Image Read(platform::RenderTexture& texture) {
    device_->SetRenderTarget(&texture);
    platform::Image image = device_->ReadTarget();
    device_->SetRenderTarget(nullptr);
    return image;
  }

  SceneTransitions* transitions = nullptr;

 private:
  fs::path folder_;
};

bool Inked(platform::Color32 c) { return c.r + c.g + c.b > 60; }
bool Same(platform::Color32 a, platform::Color32 b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

TEST_F(SceneCapture, TheStillPictureShowsTextVideoAndParticlesAsTheFrameBefore) {
  auto text = std::make_shared<TextNode::Description>();
  text->id = "sign";
  text->layer = "front";
  text->text = "MMMM";
  text->fontSize = 40;
  text->alignment = TextNode::TextAlignment::Center;
  text->g = 1.0f;
  auto video = std::make_shared<VideoNode::Description>();
  video->id = "tv";
  video->path = "split.mp4";
  video->layer = "front";
  video->x = 160, video->y = 500, video->w = 400, video->h = 300;
  auto fountain = std::make_shared<ParticlesNode::Description>();
  fountain->id = "fountain";
  fountain->path = "fx/fountain.json";
  fountain->atlasPath = "fx/fountain_atlas.json";
  fountain->emitter = "fountain";
  fountain->layer = "front";
  fountain->x = 360, fountain->y = 100, fountain->scale = 10;
  // Put up in the transition's own moment, before it: the picture shows it too.
  auto notice = std::make_shared<TextNode::Description>(*text);
  notice->id = "notice";
  notice->text = "WWWW";
  SetScene({{"front", 1.0f}}, {text, notice, video, fountain});
  auto place = [](std::string object, float x, float y) {
    auto c = Cmd<cmd::MoveObjectXY>(0.0f);
    c->objectID = std::move(object);
    c->x = x;
    c->y = y;
    return c;
  };

  auto blend = Cmd<st::Blend>(0.0f);
  blend->time = 1.0f;
  Play({{"set up", {Add(0.0f, "sign", "sign"), place("sign", 360, 1100), Add(0.0f, "tv", "tv"),
                    Add(0.0f, "fountain", "fountain"), Cmd<Stop>(0.0f)}},
        {"blend", {Add(0.0f, "sign", "sign"), place("sign", 360, 1100), Add(0.0f, "tv", "tv"),
                   Add(0.0f, "fountain", "fountain"), Add(0.0f, "notice", "notice"), place("notice", 360, 960),
                   blend, Cmd<Stop>(0.0f)}}});
  ASSERT_NE(Object("sign"), nullptr);
  if (auto* node = NodeOf<TextNodeInstance>("sign", "sign"); node && node->textObject()) {
    node->textObject()->SetFont(std::make_shared<platform::FixedFont>());
  }
  // Decoding runs on other threads: frames with a little wall time between them.
  auto videoShows = [&] {
    const platform::Image screen = Screen();
    return Inked(screen.At(36, 72)) && Inked(screen.At(36, 58));
  };
  for (int i = 0; i < 300 && !videoShows(); ++i) {
    world->Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(videoShows()) << "the video never reached the screen";
  Frames(10);  // the fountain rises

  const platform::Image before = Screen();
  Engine::Jump("blend", true);
  world->Step();
  ASSERT_TRUE(transitions->_blendTransition->sceneObject()->activeSelf());
  ASSERT_EQ(transitions->captures.size(), 1u);
  const platform::Image still = Read(*transitions->captures[0]);
  ASSERT_EQ(still.width, kScreenW);
  ASSERT_EQ(still.height, kScreenH);

  struct Part {
    const char* what;
    Box box;
  };
  for (const Part& part : {Part{"text", kTextBox}, Part{"video", kVideoBox}, Part{"particles", kFountainBox}}) {
    SCOPED_TRACE(part.what);
    int inkedBefore = 0, inkedStill = 0, differing = 0;
    for (int y = part.box.y0; y < part.box.y1; ++y) {
      for (int x = part.box.x0; x < part.box.x1; ++x) {
        inkedBefore += Inked(before.At(x, y));
        inkedStill += Inked(still.At(x, y));
        // A 16-bit capture rounds channels by up to 8; the video may have moved on a frame.
        if (!Same(before.At(x, y), still.At(x, y), 10)) ++differing;
      }
    }
    EXPECT_GT(inkedBefore, 4) << "the screen showed it";
    EXPECT_GT(inkedStill, inkedBefore * 9 / 10) << "the still picture shows it";
    if (std::string(part.what) != "video") {
      EXPECT_LE(differing, 2) << "as the frame before showed it";
    }
  }
  int noticeInk = 0;
  for (int y = kNoticeBox.y0; y < kNoticeBox.y1; ++y) {
    for (int x = kNoticeBox.x0; x < kNoticeBox.x1; ++x) noticeInk += Inked(still.At(x, y));
  }
  EXPECT_GT(noticeInk, 20) << "a text put up just before the transition";
}

}  // namespace
}  // namespace kestrova::player::test

namespace kestrova::player::test {
namespace {

// The picture a material object transition takes of one object: a text and a
// fountain of the same object show in it as the frame before showed them, and
// a text changed in the transition's own moment shows as changed.
TEST_F(SceneCapture, AnObjectTransitionsPictureShowsItsTextAndParticlesAsTheFrameBefore) {
  using Type = cmd::ObjectTransition::Type;
  constexpr int kObjectLayer = 5;
  auto* eye = platform::SceneObject::Create("object capture camera");
  eye->SetLocalPosition(mainCamera->sceneObject()->localPosition());
  eye->SetLayer(kObjectLayer);
  auto* capture = eye->AddComponent<platform::Camera>();
  capture->orthographicSize = mainCamera->orthographicSize;
  capture->backgroundColor = platform::Color(0, 0, 0, 0);
  capture->cullingMask = 1u << kObjectLayer;
  capture->SetEnabled(false);
  scene->_imposterRenderCamera = capture;

  // A big text on a dark plate (the part that names the object's layer), a
  // fountain spraying through them.
  auto text = std::make_shared<TextNode::Description>();
  text->id = "text";
  text->layer = "front";
  text->variable = "line";
  text->fontSize = 60;
  text->alignment = TextNode::TextAlignment::Center;
  text->g = 1.0f;
  auto fountain = std::make_shared<ParticlesNode::Description>();
  fountain->id = "fountain";
  fountain->path = "fx/fountain.json";
  fountain->atlasPath = "fx/fountain_atlas.json";
  fountain->emitter = "fountain";
  fountain->layer = "front";
  fountain->y = -200, fountain->scale = 10;
  SetScene({{"front", 1.0f}},
           {Group("sign", {Quad("plate", "front", platform::Color(0.05f, 0.05f, 0.05f), -320, -120, 640, 240), text,
                           fountain})});
  auto setLine = [](float t, std::string line) {
    auto c = Cmd<cmd::SetObjectVars>(t);
    c->objectID = "sign";
    c->variables = {{"line", std::move(line)}};
    return c;
  };
  auto place = Cmd<cmd::MoveObjectXY>(0.0f);
  place->objectID = "sign";
  place->x = 360;
  place->y = 640;

  struct Case {
    Type type;
    const char* name;
  };
  const Case cases[] = {{Type::Fade, "fade"}, {Type::Blur, "blur"}, {Type::WipeBottom, "wipe from the bottom"},
                        {Type::WipeLeft, "wipe from the left"}, {Type::WipeRight, "wipe from the right"}};
  std::vector<std::pair<std::string, std::vector<CommandPtr>>> segments{
      {"set up", {Add(0.0f, "sign", "sign"), setLine(0.0f, "MMM"), place, Cmd<Stop>(0.0f)}}};
  for (const Case& c : cases) {
    for (bool changed : {false, true}) {
      auto transition = Cmd<cmd::ObjectTransition>(0.0f);
      transition->objectID = "sign";
      transition->type = c.type;
      transition->outTransition = true;
      transition->time = 1.0f;
      segments.push_back({std::string(c.name) + (changed ? " changed" : ""),
                          {Add(0.0f, "sign", "sign"), setLine(0.0f, changed ? "III" : "MMM"), place, transition,
                           Cmd<Stop>(0.0f)}});
    }
  }
  Play(segments);
  ASSERT_NE(Object("sign"), nullptr);
  Frames(10);  // the fountain rises

  auto isText = [](platform::Color32 p) { return p.g > 60 && p.r < 40 && p.b < 40; };
  auto isParticle = [](platform::Color32 p) { return p.r + p.b > 60; };
  for (const Case& c : cases) {
    for (bool changed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (changed ? ", the text changed" : ""));
      Engine::Jump("set up", true);
      Frames(3);
      const platform::Image before = Screen();
      platform::Bounds bounds;
      ASSERT_TRUE(Object("sign")->node->GetBounds(bounds));
      Engine::Jump(std::string(c.name) + (changed ? " changed" : ""), true);
      world->Step();
      SceneImposter* imposter = Object("sign")->imposter.get();
      ASSERT_NE(imposter, nullptr);
      ASSERT_EQ(imposter->renderTextures.size(), 1u);
      const platform::Image still = Read(*imposter->renderTextures[0]);
      const glm::vec3 lo = mainCamera->WorldToScreen(bounds.min());
      const int x0 = static_cast<int>(lo.x), y0 = static_cast<int>(lo.y);
      ASSERT_GT(still.width, 20);
      ASSERT_GT(still.height, 5);
      int textBefore = 0, textStill = 0, sprayBefore = 0, sprayStill = 0;
      for (int y = 0; y < still.height; ++y) {
        for (int x = 0; x < still.width; ++x) {
          textBefore += isText(before.At(x0 + x, y0 + y));
          sprayBefore += isParticle(before.At(x0 + x, y0 + y));
          textStill += isText(still.At(x, y));
          sprayStill += isParticle(still.At(x, y));
        }
      }
      EXPECT_GT(textBefore, 20) << "the screen showed the text";
      EXPECT_GT(sprayBefore, 4) << "the screen showed the spray in the text's box";
      EXPECT_GT(sprayStill, sprayBefore * 9 / 10) << "the picture shows the spray";
      EXPECT_LT(sprayStill, sprayBefore * 11 / 10 + 2) << "as it was";
      if (!changed) {
        // The spray moves on between the two frames and hides other parts of the text.
        EXPECT_GT(textStill, textBefore * 8 / 10) << "the picture shows the text";
        EXPECT_LT(textStill, textBefore * 12 / 10 + 2) << "as it was";
      } else {
        EXPECT_GT(textStill, 4) << "the picture shows the new text";
        EXPECT_LT(textStill, textBefore * 6 / 10) << "not the old one";
      }
    }
  }
}

}  // namespace
}  // namespace kestrova::player::test
