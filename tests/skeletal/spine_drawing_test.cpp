// Spine attachments as drawn: weighted, deformed and linked meshes worked out by hand,
// clipping against convex and concave polygons, blend-mode and dark-colour materials, and
// golden pictures of small fixtures drawn in real frames.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <glm/geometric.hpp>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/golden_image.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/texture.h"
#include "skeletal/skeleton_shader.h"
#include "skeletal/skeleton_spine.h"
#include "skeletal/spine_clipping.h"

namespace kestrova::skeletal::spine {
namespace {

std::string FixturePath(const std::string& name) {
  return std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/skeletal/spine/" + name;
}

std::string ReadText(const std::string& name) {
  std::ifstream in(FixturePath(name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The fixture page as a blank texture of its size: enough to place regions.
std::shared_ptr<Atlas> BlankAtlas(const std::shared_ptr<Material>& material = nullptr) {
  auto page = Texture2D::Create(64, 64);
  page->name = "page";
  auto atlas = Atlas::Create(ReadText("page.atlas"), {page}, material);
  EXPECT_TRUE(atlas.ok()) << atlas.error();
  return atlas.ok() ? atlas.value() : nullptr;
}

std::shared_ptr<SkeletonData> Read(const std::string& json, const std::shared_ptr<Atlas>& atlas) {
  auto read = ReadSkeletonJson(json, atlas, 1.0f);
  EXPECT_TRUE(read.ok()) << read.error();
  return read.ok() ? read.value() : nullptr;
}

std::vector<glm::vec2> WorldVertices(const Skeleton& skeleton, int slot) {
  const auto* v = As<VertexAttachment>(skeleton.slots[static_cast<size_t>(slot)].attachment);
  if (!v) return {};
  std::vector<float> out(static_cast<size_t>(v->worldVerticesLength));
  v->ComputeWorldVertices(skeleton, slot, out.data());
  std::vector<glm::vec2> points;
  for (size_t i = 0; i + 1 < out.size(); i += 2) points.emplace_back(out[i], out[i + 1]);
  return points;
}

void ExpectPoints(const std::vector<glm::vec2>& actual, const std::vector<glm::vec2>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_LT(glm::distance(actual[i], expected[i]), 1e-3f) << "vertex " << i << " at " << actual[i].x << ", "
                                                           << actual[i].y;
  }
}

TEST(SpineMeshes, WeightedVerticesInTheSetupPoseAndBent) {
  auto data = Read(ReadText("weighted_mesh.json"), BlankAtlas());
  ASSERT_TRUE(data);
  Skeleton skeleton(data);
  // upper sits at x -40, lower 40 further; the middle column weighs half on each.
  ExpectPoints(WorldVertices(skeleton, 0), {{-40, -20}, {0, -20}, {40, -20}, {40, 20}, {0, 20}, {-40, 20}});
  // lower turned 90 degrees about (0, 0): its vertex (40, -20) goes to (20, 40); the middle
  // column averages upper's (0, -20) with lower's (20, 0).
  skeleton.bones[2].local.rotation = 90;
  skeleton.UpdateWorldTransform();
  ExpectPoints(WorldVertices(skeleton, 0), {{-40, -20}, {10, -10}, {20, 40}, {-20, 40}, {-10, 10}, {-40, 20}});
  const auto* mesh = As<MeshAttachment>(skeleton.slots[0].attachment);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->hullLength, 12);
  // uv (0, 1) is the picture's bottom left: the page region's lower left corner (v grows up).
  EXPECT_LT(glm::distance(mesh->uvs[0], glm::vec2(0, 0.5f)), 1e-6f);
  EXPECT_LT(glm::distance(mesh->uvs[3], glm::vec2(0.5f, 1)), 1e-6f);
}

TEST(SpineMeshes, DeformOffsetsMoveUnweightedAndWeightedVertices) {
  const std::string json = R"({"bones": [{"name": "root"}, {"name": "b", "parent": "root", "x": 10, "rotation": 90}],
    "slots": [{"name": "plain", "bone": "b", "attachment": "m"}, {"name": "weighted", "bone": "root", "attachment": "w"}],
    "skins": [{"name": "default", "attachments": {
      "plain": {"m": {"type": "mesh", "path": "quads", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
                      "vertices": [0, 0, 4, 0, 0, 4]}},
      "weighted": {"w": {"type": "mesh", "path": "quads", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
                         "vertices": [1, 0, 0, 0, 1, 2, 0, 2, 0, 0.5, 1, 2, 0, 0.5, 1, 1, 0, 0, 1]}}}}]})";
  auto data = Read(json, BlankAtlas());
  ASSERT_TRUE(data);
  Skeleton skeleton(data);
  // b turns x into y: local (4, 0) lies at (10, 4).
  ExpectPoints(WorldVertices(skeleton, 0), {{10, 0}, {10, 4}, {6, 0}});
  // Unweighted offsets are in the bone's space, one pair per vertex.
  skeleton.slots[0].deform = {1, 0, 0, 0, 0, 1};
  ExpectPoints(WorldVertices(skeleton, 0), {{10, 1}, {10, 4}, {5, 0}});
  // Weighted offsets: one pair per weight entry, each in its own bone's space.
  // Vertex 1 is root's (2, 0) and b's (2, 0) = (10, 2) at half each: (6, 1).
  ExpectPoints(WorldVertices(skeleton, 1), {{0, 0}, {6, 1}, {10, 0}});
  skeleton.slots[1].deform = {0, 0, 0, 2, 0, 0, 0, 0};
  ExpectPoints(WorldVertices(skeleton, 1), {{0, 0}, {6, 2}, {10, 0}});
  skeleton.slots[1].deform = {0, 0, 0, 0, 0, 2, 0, 0};  // in b's space y is world -x
  ExpectPoints(WorldVertices(skeleton, 1), {{0, 0}, {5, 1}, {10, 0}});
  // Offsets of the wrong length are ignored.
  skeleton.slots[1].deform = {1, 1};
  ExpectPoints(WorldVertices(skeleton, 1), {{0, 0}, {6, 1}, {10, 0}});
}

TEST(SpineMeshes, LinkedMeshesShareTheirParentsGeometryAcrossSkins) {
  const std::string json = R"({"bones": [{"name": "root"}],
    "slots": [{"name": "s", "bone": "root", "attachment": "m"}],
    "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "path": "quads", "uvs": [0, 0, 1, 0, 0, 1],
                "triangles": [0, 1, 2], "vertices": [0, 0, 4, 0, 0, 4]}}}},
              {"name": "alt", "attachments": {"s": {
                "own": {"type": "linkedmesh", "path": "grey", "parent": "m", "skin": "default", "timelines": false},
                "shared": {"type": "linkedmesh", "path": "grey", "parent": "m"},
                "chained": {"type": "linkedmesh", "path": "soft", "parent": "shared", "skin": "alt"}}}}]})";
  auto data = Read(json, BlankAtlas());
  ASSERT_TRUE(data);
  const Skin* alt = data->FindSkin("alt");
  const auto* parent = As<MeshAttachment>(data->defaultSkin()->GetAttachment(0, "m"));
  const auto* own = As<MeshAttachment>(alt->GetAttachment(0, "own"));
  const auto* shared = As<MeshAttachment>(alt->GetAttachment(0, "shared"));
  const auto* chained = As<MeshAttachment>(alt->GetAttachment(0, "chained"));
  ASSERT_TRUE(parent && own && shared && chained);
  EXPECT_EQ(own->triangles, parent->triangles);
  EXPECT_EQ(chained->vertices, parent->vertices);
  EXPECT_EQ(own->timelineAttachment, own) << "timelines: false keeps its own deform keys";
  EXPECT_EQ(shared->timelineAttachment, parent);
  EXPECT_EQ(chained->timelineAttachment, parent);
  // Same uvs over the picture, through their own regions: grey lies at page (32, 32).
  EXPECT_LT(glm::distance(own->uvs[0], glm::vec2(0.5f, 0.5f)), 1e-6f);
  EXPECT_LT(glm::distance(parent->uvs[0], glm::vec2(0, 1)), 1e-6f);

  struct Bad {
    const char* what;
    const char* attachment;
    const char* error;
  };
  const Bad bad[] = {
      {"no parent", R"({"type": "linkedmesh", "path": "grey", "parent": "gone"})", "parent mesh not found: gone"},
      {"a loop", R"({"type": "linkedmesh", "path": "grey", "parent": "x"})", "linked in a loop"},
      {"a triangle past the vertices",
       R"({"type": "mesh", "path": "grey", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 3], "vertices": [0, 0, 1, 0, 0, 1]})",
       "a triangle names a vertex out of range"},
      {"a weight on a missing bone",
       R"({"type": "mesh", "path": "grey", "uvs": [0, 0], "triangles": [], "vertices": [1, 5, 0, 0, 1]})",
       "names a bone out of range"},
      {"weighted vertices cut short",
       R"({"type": "mesh", "path": "grey", "uvs": [0, 0, 1, 1], "triangles": [], "vertices": [1, 0, 0, 0, 1, 1, 0]})",
       "end early"},
      {"a clipping polygon of two points", R"({"type": "clipping", "vertexCount": 2, "vertices": [0, 0, 1, 1]})",
       "three vertices"},
      {"a region the atlas lacks", R"({"type": "mesh", "path": "nowhere", "uvs": [], "triangles": [], "vertices": []})",
       "region not found in atlas: nowhere"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    const std::string file = std::string(R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
      "skins": [{"name": "default", "attachments": {"s": {"x": )") + b.attachment + "}}}]}";
    auto read = ReadSkeletonJson(file, BlankAtlas(), 1.0f);
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find(b.error), std::string::npos) << read.error();
  }
}

float Area(const std::vector<glm::vec2>& p, const std::vector<uint32_t>& indices) {
  float area = 0;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const glm::vec2 a = p[indices[i]], b = p[indices[i + 1]], c = p[indices[i + 2]];
    area += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
  }
  return area;
}

TEST(SpineClipping, TrianglesAreCutToConvexAndConcavePolygons) {
  // A 4 x 4 square from two triangles, uv = position / 4.
  const glm::vec2 square[4] = {{0, 0}, {4, 0}, {0, 4}, {4, 4}};
  const glm::vec2 uvs[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
  struct Case {
    const char* what;
    std::vector<float> polygon;
    float area;
  };
  const Case cases[] = {
      {"a convex square over the corner", {2, 2, 6, 2, 6, 6, 2, 6}, 4},
      {"the same square clockwise", {2, 2, 2, 6, 6, 6, 6, 2}, 4},
      // An L over the whole square: the notch (2..4, 2..4) is cut out.
      {"a concave L", {0, 0, 4, 0, 4, 2, 2, 2, 2, 4, 0, 4}, 12},
      {"a polygon beside it", {5, 5, 6, 5, 6, 6}, 0},
      {"two points", {0, 0, 4, 4}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SkeletonClipping clipping;
    clipping.Start(c.polygon.data(), static_cast<int>(c.polygon.size()), 3);
    std::vector<glm::vec2> outPositions, outUvs;
    std::vector<uint32_t> outIndices;
    clipping.Clip(square, uvs, indices, 6, outPositions, outUvs, outIndices);
    EXPECT_NEAR(Area(outPositions, outIndices), c.area, 1e-4f);
    for (size_t i = 0; i < outPositions.size(); ++i) {
      EXPECT_LT(glm::distance(outUvs[i], outPositions[i] / 4.0f), 1e-5f) << "uvs follow the cut";
    }
    EXPECT_TRUE(clipping.active());
    clipping.End(2);
    EXPECT_TRUE(clipping.active()) << "other slots keep the clip on";
    clipping.End(3);
    EXPECT_FALSE(clipping.active());
  }
}

TEST(SpineClipping, AClippingSlotCutsTheSlotsUpToItsEndSlot) {
  auto data = Read(ReadText("clipped.json"), BlankAtlas());
  ASSERT_TRUE(data);
  Skeleton skeleton(data);
  SkeletonDrawer drawer;
  DrawBuffers buffers;
  drawer.Draw(skeleton, buffers);
  ASSERT_EQ(buffers.items.size(), 2u) << "the clipping slot draws nothing";
  std::vector<glm::vec2> pic(buffers.positions.begin() + buffers.items[0].firstVertex,
                             buffers.positions.begin() + buffers.items[0].firstVertex + buffers.items[0].vertexCount);
  std::vector<uint32_t> picIndices(buffers.indices.begin() + buffers.items[0].firstIndex,
                                   buffers.indices.begin() + buffers.items[0].firstIndex + buffers.items[0].indexCount);
  // The 60 x 60 square less its notch, a triangle of 60 x 30 / 2.
  EXPECT_NEAR(Area(pic, picIndices), 3600 - 900, 1e-2f);
  EXPECT_EQ(buffers.items[1].vertexCount, 4u) << "the slot after the end slot is not clipped";
  for (uint32_t i = 0; i < buffers.items[0].vertexCount; ++i) {
    const glm::vec2 p = buffers.positions[buffers.items[0].firstVertex + i];
    EXPECT_LE(std::abs(p.x), 30.0f + 1e-4f);
    EXPECT_LE(std::abs(p.y), 30.0f + 1e-4f);
  }
}

TEST(SpineMaterials, BlendModesGetTheirOwnFactorsAndDarkColoursReachTheBuffers) {
  using F = platform::BlendFactor;
  struct Case {
    BlendMode mode;
    F shaderSrc, shaderDst;    // skeletal shader: premultiplied colour out
    F defaultSrc, defaultDst;  // a straight-alpha shader on a straight page
  };
  const Case cases[] = {{BlendMode::Normal, F::One, F::OneMinusSrcAlpha, F::SrcAlpha, F::OneMinusSrcAlpha},
                        {BlendMode::Additive, F::One, F::One, F::SrcAlpha, F::One},
                        {BlendMode::Multiply, F::DstColor, F::OneMinusSrcAlpha, F::DstColor, F::OneMinusSrcAlpha},
                        {BlendMode::Screen, F::One, F::OneMinusSrcColor, F::One, F::OneMinusSrcColor}};
  auto skeletal = BlankAtlas(Material::Create(SkeletalShader::Get()));
  auto plain = BlankAtlas(Material::Create("Sprites/Default"));
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    const auto& s = skeletal->pages()[0].blended[static_cast<int>(c.mode)];
    const auto& p = plain->pages()[0].blended[static_cast<int>(c.mode)];
    EXPECT_EQ(s->blend().src, c.shaderSrc);
    EXPECT_EQ(s->blend().dst, c.shaderDst);
    EXPECT_EQ(p->blend().src, c.defaultSrc);
    EXPECT_EQ(p->blend().dst, c.defaultDst);
  }

  auto data = Read(ReadText("blend.json"), skeletal);
  ASSERT_TRUE(data);
  Skeleton skeleton(data);
  SkeletonDrawer drawer;
  DrawBuffers buffers;
  drawer.Draw(skeleton, buffers);
  ASSERT_EQ(buffers.items.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(buffers.items[i].material, skeletal->pages()[0].blended[static_cast<int>(data->slots[i].blend)]);
  }
  EXPECT_EQ(data->slots[3].blend, BlendMode::Multiply);

  auto dark = Read(ReadText("dark.json"), skeletal);
  ASSERT_TRUE(dark);
  Skeleton tinted(dark);
  buffers.Clear();
  drawer.Draw(tinted, buffers);
  ASSERT_EQ(buffers.items.size(), 3u);
  EXPECT_EQ(buffers.items[0].dark, Color::Black()) << "slots without a dark colour draw none";
  EXPECT_EQ(buffers.items[1].dark, Color(1, 0, 0, 1));
  EXPECT_EQ(buffers.items[1].color, Color(0, 1, 0, 1));
  tinted.slots[2].dark = Color(0, 1, 0, 1);  // as a two-colour key sets it
  buffers.Clear();
  drawer.Draw(tinted, buffers);
  EXPECT_EQ(buffers.items[2].dark, Color(0, 1, 0, 1));
}

// Golden pictures: each fixture posed and drawn in a real frame through the platform's
// meshes and materials.
class SpineGolden : public ::testing::Test {
 protected:
  static constexpr int kSize = 128;
  void SetUp() override {
    platform::Log::SetConsoleEnabled(false);
    platform::GlDeviceOptions options;
    options.width = kSize;
    options.height = kSize;
    auto device = platform::GlDevice::Create(options);
    if (!device) GTEST_SKIP() << "No headless GL: " << device.error();
    device_ = std::move(device.value());
    world_ = std::make_unique<platform::World>();
    auto* eye = platform::SceneObject::Create("camera");
    eye->SetLocalPosition({0, 0, -10});
    auto* camera = eye->AddComponent<platform::Camera>();
    camera->orthographicSize = kSize / 2.0f;
    camera->backgroundColor = platform::Color(0, 0, 0, 1);
    atlas_ = LoadAtlas("page.atlas", "page.png", "page");
  }
  // An atlas with its page image, drawn with the skeletal shader.
  static std::shared_ptr<Atlas> LoadAtlas(const std::string& atlas, const std::string& png, const std::string& page) {
    const std::string bytes = ReadText(png);
    auto texture = Texture2D::Create(1, 1);
    EXPECT_TRUE(texture->LoadImage({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
    texture->name = page;
    auto made = Atlas::Create(ReadText(atlas), {texture}, Material::Create(SkeletalShader::Get()));
    EXPECT_TRUE(made.ok()) << made.error();
    return made.ok() ? made.value() : nullptr;
  }
  void TearDown() override {
    world_.reset();
    device_.reset();
    platform::Log::SetConsoleEnabled(true);
  }
  SkeletonAnimation* Show(const std::string& name, const std::string& animation, float time,
                          const std::shared_ptr<Atlas>& atlas = nullptr) {
    auto data = Read(ReadText(name + ".json"), atlas ? atlas : atlas_);
    if (!data) return nullptr;
    auto made = SkeletonAnimation::NewSkeletonAnimationObject(data);
    if (!made.ok()) return nullptr;
    SkeletonAnimation* anim = made.value();
    auto entry = anim->state().SetAnimation(0, animation, true);
    EXPECT_TRUE(entry.ok());
    anim->AdvanceTime(time);
    entry.value()->timeScale = 0;  // the frames below show this pose
    return anim;
  }
  platform::Image Frame() { return platform::CaptureFrames(*world_, 1); }
  void Expect(const platform::Image& frame, const std::string& name) {
    auto s = platform::MatchGolden(frame, FixturePath("golden/" + name + ".png"));
    EXPECT_TRUE(s.ok()) << s.error();
  }
  std::unique_ptr<platform::GlDevice> device_;
  std::unique_ptr<platform::World> world_;
  std::shared_ptr<Atlas> atlas_;
};

TEST_F(SpineGolden, Fixtures) {
  struct Case {
    const char* name;
    const char* animation;
    float time;
  };
  // weighted_mesh: bent 30 degrees at its middle. clipped: a V notch cut from the top, the
  // grey square above uncut. regions: plain, stripped (a white band over magenta and cyan,
  // inset), turned and turned on a turned bone, all upright. blend: normal, additive,
  // multiply and screen over the four colours. dark: black turning red and blue.
  const Case cases[] = {{"weighted_mesh", "bend", 0.5f}, {"clipped", "still", 0},
                        {"regions", "still", 0},         {"blend", "still", 0},
                        {"dark", "still", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkeletonAnimation* anim = Show(c.name, c.animation, c.time);
    ASSERT_NE(anim, nullptr);
    Expect(Frame(), c.name);
    anim->sceneObject()->Destroy();
    world_->Step();
  }
  // The example character, a quarter into its spin, at half size.
  SkeletonAnimation* hero = Show("../../nodes/hero", "spin", 0.25f, LoadAtlas("../../nodes/hero.atlas", "../../nodes/parts.png", "parts"));
  ASSERT_NE(hero, nullptr);
  hero->sceneObject()->SetLocalScale({0.5f, 0.5f, 1});
  Expect(Frame(), "hero_spin");
}

TEST_F(SpineGolden, PremultipliedPagesBlendOnceAndReleasedPagesStopDrawing) {
  // A half-transparent white page stored premultiplied.
  auto texture = Texture2D::Create(4, 4);
  ASSERT_TRUE(texture->SetPixels32(std::vector<platform::Color32>(16, {128, 128, 128, 128})).ok());
  ASSERT_TRUE(texture->Apply(false, false).ok());
  texture->name = "pma";
  auto atlas = Atlas::Create("pma.png\nsize: 4, 4\npma: true\nsoft\n  bounds: 0, 0, 4, 4\n", {texture},
                             Material::Create(SkeletalShader::Get()));
  ASSERT_TRUE(atlas.ok()) << atlas.error();
  auto data = Read(R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "attachment": "soft"},
      {"name": "m", "bone": "root", "attachment": "mesh", "blend": "additive"}],
    "skins": [{"name": "default", "attachments": {"s": {"soft": {"width": 32, "height": 32}},
      "m": {"mesh": {"type": "mesh", "path": "soft", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
                     "vertices": [30, 30, 50, 30, 30, 50]}}}}]})",
                   atlas.value());
  ASSERT_TRUE(data);
  SkeletonAnimation* anim = SkeletonAnimation::NewSkeletonAnimationObject(data).value();
  ASSERT_NE(anim, nullptr);
  platform::Image frame = Frame();
  // Half grey over black, not a quarter (alpha applied twice) nor full white.
  EXPECT_NEAR(frame.At(kSize / 2, kSize / 2).r, 128, 3);
  EXPECT_NEAR(frame.At(kSize / 2 + 33, kSize / 2 + 33).r, 128, 3) << "the additive mesh on the same page";
  // The skeleton's resources released while it is shown: page textures are dropped.
  for (const auto& m : atlas.value()->materials()) m->SetMainTexture(nullptr);
  frame = Frame();
  EXPECT_EQ(frame.At(kSize / 2, kSize / 2).r, 0) << "no white quad";
  EXPECT_EQ(frame.At(kSize / 2 + 33, kSize / 2 + 33).r, 0);
}

TEST_F(SpineGolden, LayerColourAndSaturationReachEverySlotAndItsDarkColour) {
  SkeletonAnimation* dark = Show("dark", "still", 0);
  SkeletonAnimation* blend = Show("blend", "still", 0);
  ASSERT_TRUE(dark && blend);
  blend->sceneObject()->SetActive(false);
  for (const auto& m : atlas_->materials()) m->SetColor(Color(0.5f, 0.5f, 0.5f, 1));
  platform::Image frame = Frame();
  // The tinted square (centre): red dark half and green light half, both halved.
  const auto darkHalf = frame.At(kSize / 2 - 8, kSize / 2), lightHalf = frame.At(kSize / 2 + 8, kSize / 2);
  EXPECT_NEAR(darkHalf.r, 128, 3);
  EXPECT_NEAR(darkHalf.g, 0, 3);
  EXPECT_NEAR(lightHalf.g, 128, 3);
  EXPECT_NEAR(lightHalf.r, 0, 3);

  // Grey and halved: the blend-mode copies take it like the page material.
  dark->sceneObject()->SetActive(false);
  blend->sceneObject()->SetActive(true);
  for (const auto& m : atlas_->materials()) {
    m->EnableKeyword("SATURATION");
    m->SetFloat("_Saturation", 0.0f);
  }
  frame = Frame();
  // Image rows run bottom up. The backing's green quadrant greys to 0.587 and halves; the
  // additive square adds half of its half-alpha white.
  const auto back = frame.At(kSize / 2 + 44, kSize / 2 + 44), added = frame.At(kSize / 2 + 24, kSize / 2 + 24);
  EXPECT_NEAR(back.r, 0.587 * 255 * 0.5, 3);
  EXPECT_NEAR(back.g, back.r, 2);
  EXPECT_NEAR(added.r, 0.587 * 255 * 0.5 + 64, 3);
  EXPECT_NEAR(added.g, added.r, 2);
  EXPECT_NEAR(added.b, added.r, 2);
}

}  // namespace
}  // namespace kestrova::skeletal::spine
