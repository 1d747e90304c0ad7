// The still picture a scene transition takes of the scene: every node that
// draws shows in it as the frame before showed it, text, video and particle
// effects too. The scene runs with the real node types (the video through the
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
#include "platform/gfx/image.h"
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
    if (std::string(part.what) != "video") EXPECT_LE(differing, 2) << "as the frame before showed it";
  }
  int noticeInk = 0;
  for (int y = kNoticeBox.y0; y < kNoticeBox.y1; ++y) {
    for (int x = kNoticeBox.x0; x < kNoticeBox.x1; ++x) noticeInk += Inked(still.At(x, y));
  }
  EXPECT_GT(noticeInk, 20) << "a text put up just before the transition";
}

}  // namespace
}  // namespace kestrova::player::test
