// The video node type through the real player facade: a clip made with ffmpeg
// at test time reaches the node's rectangle (read back as pixels), and a
// stand-in backend with a texture of chosen size checks the rectangle's
// geometry, texture crop, alpha layouts and life cycle.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "media/engine_video_backend.h"
#include "media/native_video_player.h"
#include "nodes/video_node.h"
#include "nodes/video_shader.h"
#include "platform/core/application.h"
#include "platform/core/files.h"
#include "tests/media/video_fixture.h"
#include "tests/nodes/nodes_fixture.h"

namespace kestrova::player::test {
namespace {

using scene2dnodes::VideoNode;
using Clips = kestrova::player::testing::Clips;

// Ready at once with a texture of the given size; records what the player asks.
class SizedBackend : public NativeVideoPlayer::VideoBackend {
 public:
  SizedBackend(int w, int h, bool opens) : w_(w), h_(h), opens_(opens) {}
  std::shared_ptr<platform::Texture2D> GetTexture() override {
    // Created on the first request and then reused. A width or height of 0 leaves it null, which
    // keeps the node waiting although IsReady answers true.
    if (!texture_ && w_ > 0 && h_ > 0) texture_ = platform::Texture2D::Create(w_, h_);
    return texture_;
  }
  bool LoadLocal(const std::string&, bool) override { return opens_; }
  // Only a local file can open here. Refusing URLs and raw data forces a video given as bytes to
  // take the player's route through a cache file.
  bool LoadUrl(const std::string&, bool) override { return false; }
  bool LoadData(std::span<const uint8_t>, bool) override { return false; }
  bool IsReady() override { return true; }
  void SetVolume(float) override {}
  void Play() override { ++plays; }
  void Pause() override { ++pauses; }
  void Stop() override {}
  void Update() override {}
  void Release() override {}
  std::string_view typeName() const override { return "SizedBackend"; }
  // Static because the player makes and owns its backend, out of the tests' reach. The counts run
  // on across instances and tests, so compare them with a value taken beforehand.
  static inline int plays = 0, pauses = 0;

 private:
  int w_, h_;
  bool opens_;
  std::shared_ptr<platform::Texture2D> texture_;
};

// Rectangle in canvas units. A w or h of 0 asks the node to derive that side from the video's
// aspect ratio.
std::shared_ptr<VideoNode::Description> Clip(std::string id, std::string path, float x, float y, float w, float h,
                                             bool loop = false) {
  auto d = std::make_shared<VideoNode::Description>();
  d->id = std::move(id);
  d->path = std::move(path);
  d->layer = "front";
  d->loop = loop;
  d->x = x;
  d->y = y;
  d->w = w;
  d->h = h;
  return d;
}

// Supplies a video node type wired by hand with its shader and player factory, a private cache
// folder, and a stub file known to the provider. Each test picks a backend before it plays a
// scene, since the choice applies to players made afterwards.
class VideoNodes : public NodesFixture {
 protected:
  void SetUp() override {
    NodesFixture::SetUp();
    // A skip in the base SetUp returns only from that function, so without this check the rest
    // would still run.
    if (IsSkipped()) return;
    // The backend override and the list of players are static and outlive a test, so they are
    // reset both before and after each one.
    NativeVideoPlayer::ResetForTests();
    // The process id keeps test processes that run at the same time out of each other's folder.
    cache_ = std::filesystem::temp_directory_path() / ("kestrova-video-node-" + std::to_string(::getpid()));
    std::filesystem::create_directories(cache_);
    platform::Application::SetTemporaryCachePath(cache_.string());
    // Any existing file: the stand-in backend never reads it.
    stub_ = (cache_ / "stub.mp4").string();
    (void)platform::Files::WriteAllText(stub_, "stub");
    files->Put("stub.mp4", "stub");
    // The stub has both bytes and a location at the provider, so a test can tell from the read
    // count which of the two a node used.
    files->locations["stub.mp4"] = stub_;
    videoType = platform::SceneObject::Create("video type")->AddComponent<VideoNode>();
    videoType->_shader = video_shader::Get();
    videoType->_playerFactory = [] { return std::make_unique<NativeVideoPlayer>(); };
  }
  void TearDown() override {
    // The base goes first, then the player's static state, and the folder last, once the tests are
    // through with its files. The error code overload keeps a failed removal from throwing.
    NodesFixture::TearDown();
    NativeVideoPlayer::ResetForTests();
    std::error_code ec;
    std::filesystem::remove_all(cache_, ec);
  }

  void UseSizedBackend(int w, int h, bool opens = true) {
    // Captured by value, because the factory runs later, when a player asks for a backend and
    // these arguments are gone.
    NativeVideoPlayer::OverrideBackend([w, h, opens] { return std::make_unique<SizedBackend>(w, h, opens); });
  }
  VideoNodeInstance* NodeOf(const std::string& object, const std::string& id) {
    auto* o = Object(object);
    // Null covers three cases: no such object, no such node, or a node of another type.
    return o ? dynamic_cast<VideoNodeInstance*>(o->node->FindNode(id)) : nullptr;
  }
  platform::MeshRenderer* RendererOf(VideoNodeInstance* node) {
    // The display object appears only once the video is ready, so null here also means "not yet",
    // and the clip test waits on that.
    return node && node->displayObject() ? node->displayObject()->GetComponent<platform::MeshRenderer>() : nullptr;
  }
  // Decoding runs on other threads: frames with a little wall time between them.
  bool StepUntil(const std::function<bool()>& condition, int maxFrames = 600) {
    // The condition is tested before each step and once more after the last, so success on the
    // final frame counts. The default limit of 600 frames sleeps at least 1.2 seconds in total.
    for (int i = 0; i < maxFrames && !condition(); ++i) {
      world->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
  }

  VideoNode* videoType = nullptr;
  std::filesystem::path cache_;
  std::string stub_;
};

TEST_F(VideoNodes, GeneratedClipReachesTheRectangleThroughTheRealPlayer) {
  if (!Clips::available()) GTEST_SKIP() << "ffmpeg could not make the test clip";
  NativeVideoPlayer::OverrideBackend([] { return std::make_unique<EngineVideoBackend>(); });
  auto bytes = platform::Files::ReadAllBytes(Clips::Split());
  ASSERT_TRUE(bytes);
  files->files["clips/split.mp4"] = *bytes;
  // Bytes and location are both on offer; the zero read count below shows that the location was
  // chosen.
  files->locations["clips/split.mp4"] = Clips::Split();
  // 64 x 48 clip, height 480 given: width 640 derived, centred on canvas x 360.
  SetScene({{"front", 1.0f}}, {Clip("movie", "clips/split.mp4", 360, 0, 0, 480)});
  Play({{"s", {Add(0.0f, "a", "movie")}}});
  Frames(1);
  VideoNodeInstance* node = NodeOf("a", "movie");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(files->reads["clips/split.mp4"], 0) << "a single-run video plays from the file's location";
  ASSERT_TRUE(StepUntil([&] { return RendererOf(node) != nullptr; })) << "the video never became ready";
  // Height 480 times 64/48 gives width 640, and 360 - 640/2 puts the left edge at 40.
  EXPECT_FLOAT_EQ(node->displayObject()->localPosition().x, 40.0f);
  // Screen rows count upwards and the rectangle covers rows 0 to 48, so row 40 is in the upper
  // half of the picture and row 8 in the lower.
  ASSERT_TRUE(StepUntil([&] { return Near(Pixel(36, 40), kRed) && Near(Pixel(36, 8), kGreen); }, 100))
      << "top half red over a green bottom half; got top " << int(Pixel(36, 40).r) << "," << int(Pixel(36, 40).g)
      << " bottom " << int(Pixel(36, 8).r) << "," << int(Pixel(36, 8).g);
  // The rectangle starts at column 4 and ends at row 48, so column 2 and row 52 are both just
  // outside.
  EXPECT_TRUE(Near(Pixel(2, 24), kBlack)) << "left of the rectangle";
  EXPECT_TRUE(Near(Pixel(36, 52), kBlack)) << "above the rectangle";
  EXPECT_TRUE(StepUntil([&] { return Near(Pixel(36, 40), kBlue); })) << "the clip plays on";
}

TEST_F(VideoNodes, RectangleSizeFollowsTheVideoAspectAndCropsPaddedEdges) {
  struct Case {
    const char* name;
    int W, H;
    float x, y, w, h;
    glm::vec2 origin, size, uvMin, uvMax;
  };
  // A derived side is also centred on its coordinate: 540 x 1280/720 = 960, so x is 100 - 480 =
  // -380 while y stays 50. In the second row the height becomes 540 and y is 50 - 270 = -220. The
  // crop is 1.5 texels on a side that 16 does not divide: 540 leaves 12 over and 1000 leaves 8,
  // while 1280 and 720 divide evenly.
  const Case cases[] = {
      {"width from height", 1280, 720, 100, 50, 0, 540, {-380, 50}, {960, 540}, {0, 0}, {1, 1}},
      {"height from width", 1280, 720, 100, 50, 960, 0, {100, -220}, {960, 540}, {0, 0}, {1, 1}},
      {"both given", 1280, 720, 0, 0, 10, 20, {0, 0}, {10, 20}, {0, 0}, {1, 1}},
      {"both derived: no area", 1280, 720, 0, 0, 0, 0, {0, 0}, {0, 0}, {0, 0}, {1, 1}},
      {"height not a multiple of 16", 1280, 540, 0, 0, 10, 10, {0, 0}, {10, 10}, {0, 1.5f / 540}, {1, 1}},
      {"width not a multiple of 16", 1000, 720, 0, 0, 10, 10, {0, 0}, {10, 10}, {0, 0}, {1 - 1.5f / 1000, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew for each case, because the texture size belongs to the backend that the next player
    // creates.
    UseSizedBackend(c.W, c.H);
    SetScene({{"front", 1.0f}}, {Clip("v", "stub.mp4", c.x, c.y, c.w, c.h)});
    Play({{"s", {Add(0.0f, "a", "v")}}});
    Frames(2);
    VideoNodeInstance* node = NodeOf("a", "v");
    ASSERT_NE(node, nullptr);
    auto* renderer = RendererOf(node);
    ASSERT_NE(renderer, nullptr);
    const auto* mesh = renderer->drawnMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->vertices.size(), 4u);
    EXPECT_EQ(glm::vec2(node->displayObject()->localPosition()), c.origin);
    // The mesh starts at the display object's origin, so its last vertex, the corner opposite the
    // first, equals the rectangle's size. The texture coordinates are checked at the same two
    // corners.
    EXPECT_NEAR(mesh->vertices[3].x, c.size.x, 1e-3f);
    EXPECT_NEAR(mesh->vertices[3].y, c.size.y, 1e-3f);
    EXPECT_EQ(mesh->uv[0], c.uvMin);
    EXPECT_EQ(mesh->uv[3], c.uvMax);
    EXPECT_EQ(renderer->sharedMaterial()->color(), platform::Color(1, 1, 1, 1));
  }
}

TEST_F(VideoNodes, AlphaLayoutsSetTheKeywordAndOffsets) {
  UseSizedBackend(64, 64);
  struct Case {
    VideoNode::SeparateAlpha layout;
    bool keyword;
    glm::vec4 offset;
  };
  // Alpha on the right halves the picture across, seen as 0.5 in x and z; alpha at the bottom
  // halves it in height, seen in y and w. Interleaved video uses the whole texture without the
  // keyword.
  const Case cases[] = {
      {VideoNode::SeparateAlpha::Interleaved, false, glm::vec4(1, 1, 0, 0)},
      {VideoNode::SeparateAlpha::AlphaOnRight, true, glm::vec4(0.5f, 1, 0.5f, 0)},
      {VideoNode::SeparateAlpha::AlphaOnBottom, true, glm::vec4(1, 0.5f, 0, 0.5f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.layout));
    auto d = Clip("v", "stub.mp4", 0, 0, 10, 10);
    d->separateAlpha = c.layout;
    d->r = 0.5f;
    d->a = 0.25f;
    SetScene({{"front", 1.0f}}, {d});
    Play({{"s", {Add(0.0f, "a", "v")}}});
    Frames(1);
    auto* renderer = RendererOf(NodeOf("a", "v"));
    ASSERT_NE(renderer, nullptr);
    auto material = renderer->sharedMaterial();
    EXPECT_EQ(material->IsKeywordEnabled("SEPARATE_ALPHA"), c.keyword);
    EXPECT_EQ(material->GetVector("_AlphaOffset"), c.offset);
    EXPECT_EQ(material->GetInt("_SrcBlend"), 5);
    EXPECT_EQ(material->GetInt("_DstBlend"), 10);
    EXPECT_EQ(material->GetInt("_BlendOp"), 0);
    // Only r and a were set on the description, so green and blue show their default of 1.
    EXPECT_EQ(material->color(), platform::Color(0.5f, 1, 1, 0.25f));
    NodeOf("a", "v")->SetLayerColor("front", platform::Color(0, 0, 0, 0), 0);
    EXPECT_EQ(material->color(), platform::Color(0.5f, 1, 1, 0.25f)) << "layer colours leave a video alone";
  }
}

TEST_F(VideoNodes, LoopingVideosLoadBytesAndSingleRunsUseTheLocation) {
  UseSizedBackend(64, 64);
  SetScene({{"front", 1.0f}}, {Clip("loop", "stub.mp4", 0, 0, 10, 10, true)});
  Play({{"s", {Add(0.0f, "a", "loop")}}});
  Frames(1);
  EXPECT_EQ(files->reads["stub.mp4"], 1) << "bytes even though the provider has a location";
  EXPECT_NE(NodeOf("a", "loop"), nullptr) << "the bytes play through the player's cache-file fallback";

  // Cleared so that the zero below speaks for the single run alone.
  files->reads.clear();
  SetScene({{"front", 1.0f}}, {Clip("once", "stub.mp4", 0, 0, 10, 10, false)});
  Play({{"s", {Add(0.0f, "b", "once")}}});
  Frames(1);
  EXPECT_EQ(files->reads["stub.mp4"], 0);
  // Without this check, a node that failed to load would also pass with zero reads.
  EXPECT_NE(NodeOf("b", "once"), nullptr);
}

TEST_F(VideoNodes, CreateMakesNothingWithoutLayerVideoOrPlayableFile) {
  // Each case spoils one condition and keeps the others valid, so a missing node can be traced to
  // that condition.
  auto noLayer = Clip("no layer", "stub.mp4", 0, 0, 10, 10);
  noLayer->layer = "";
  auto otherLayer = Clip("other layer", "stub.mp4", 0, 0, 10, 10);
  otherLayer->layer = "back";
  const struct {
    const char* name;
    DescriptionPtr description;
    bool opens;
  } cases[] = {
      {"no layer", noLayer, true},
      {"a layer the scene lacks", otherLayer, true},
      {"a file the provider lacks", Clip("missing", "missing.mp4", 0, 0, 10, 10), true},
      {"a backend that cannot open it", Clip("refused", "stub.mp4", 0, 0, 10, 10), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseSizedBackend(64, 64, c.opens);
    SetScene({{"front", 1.0f}}, {c.description});
    Play({{"s", {Add(0.0f, "a", *c.description->id)}}});
    Frames(1);
    // The object itself is still added; only its video node must be absent.
    EXPECT_EQ(Object("a")->node->FindNode(c.description->id), nullptr);
    EXPECT_TRUE(NativeVideoPlayer::players().empty()) << "no player left running";
    auto* anchor = Object("a")->node->GetAnchor("front");
    for (int i = 0; anchor && i < anchor->childCount(); ++i) {
      // A display object already marked for destruction may still hang under the anchor, so the
      // mark is checked rather than the child count. The anchor may also be null, which ends the
      // loop at once.
      EXPECT_TRUE(anchor->child(i)->destroying()) << "no display object left behind";
    }
  }
}

TEST_F(VideoNodes, HitTestNeedsAReadyShownRectangle) {
  // Never ready: no texture from a zero-sized stand-in.
  UseSizedBackend(0, 0);
  SetScene({{"front", 1.0f}}, {Clip("v", "stub.mp4", 0, 0, 300, 300)});
  Play({{"s", {Add(0.0f, "a", "v")}}});
  Frames(2);
  VideoNodeInstance* pending = NodeOf("a", "v");
  ASSERT_NE(pending, nullptr);
  platform::Bounds b;
  EXPECT_FALSE(pending->GetBounds(b));
  EXPECT_FALSE(pending->HitTest({1, 1}));
  // Destroying a node that is still waiting for its first texture must give up its player as well.
  pending->Destroy();
  EXPECT_TRUE(NativeVideoPlayer::players().empty()) << "released before it was ready";
  EXPECT_EQ(RendererOf(pending), nullptr);

  UseSizedBackend(64, 64);
  SetScene({{"front", 1.0f}}, {Clip("w", "stub.mp4", 0, 0, 300, 300)});
  Play({{"s", {Add(0.0f, "b", "w")}}});
  Frames(2);
  VideoNodeInstance* node = NodeOf("b", "w");
  ASSERT_NE(node, nullptr);
  ASSERT_TRUE(node->GetBounds(b));
  // The centre of the reported bounds is sure to lie inside the rectangle, which saves working out
  // world coordinates by hand.
  const glm::vec3 centre = b.center;
  EXPECT_TRUE(node->HitTest({centre.x, centre.y}));
  // Taken just before hiding, so that exactly one further pause is put down to SetVisible(false).
  const int pauses = SizedBackend::pauses;
  node->SetVisible(false);
  EXPECT_FALSE(node->HitTest({centre.x, centre.y}));
  EXPECT_EQ(SizedBackend::pauses, pauses + 1);
  node->SetVisible(true);
  EXPECT_TRUE(node->HitTest({centre.x, centre.y}));
}

}  // namespace
}  // namespace kestrova::player::test
