// Whole frames stepped headless and compared with committed pictures
// (tests/fixtures/platform/*.png; KESTROVA_UPDATE_GOLDEN=1 rewrites them).

#include <gtest/gtest.h>

#include "platform/gfx/camera.h"
#include "platform/gfx/golden_image.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/sprite_renderer.h"
#include "platform/core/world.h"
#include "tests/platform/render_fixture.h"

namespace platform {
namespace {

std::string Golden(const char* name) {
  return std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/platform/" + name;
}

class GoldenTest : public testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped()) return;
    world_ = std::make_unique<World>();
    main_ = AddCamera("Main", 0, ~(1u << 5), {kWidth / 2.0f, kHeight / 2.0f});
    main_->backgroundColor = Color(0.2f, 0.2f, 0.2f, 1);
  }
  void TearDown() override {
    world_.reset();
    RenderTest::TearDown();
  }

  Camera* AddCamera(const char* name, float depth, uint32_t mask, glm::vec2 at) {
    SceneObject* o = SceneObject::Create(name);
    o->SetLocalPosition({at.x, at.y, -10.0f});
    Camera* c = o->AddComponent<Camera>();
    c->orthographicSize = kHeight / 2.0f;
    c->depth = depth;
    c->cullingMask = mask;
    return c;
  }

  SpriteRenderer* AddSprite(glm::vec3 at, glm::vec2 size, Color color, std::shared_ptr<Texture> texture = nullptr,
                            int layer = 0) {
    if (!texture) texture = Texture2D::White();
    SceneObject* o = SceneObject::Create();
    o->SetLocalPosition(at);
    o->SetLocalScale({size.x, size.y, 1});
    o->SetLayer(layer);
    auto* r = o->AddComponent<SpriteRenderer>();
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    // One unit square, scaled by the object to the wanted size.
    r->sprite = Sprite::Create(texture, {0, 0, w, h}, {0.5f, 0.5f}, std::max(w, h));
    r->color = color;
    return r;
  }

  void ExpectGolden(const char* name) {
    Image frame = CaptureFrames(*world_, 2);
    Status s = MatchGolden(frame, Golden(name));
    EXPECT_TRUE(s.ok()) << s.error();
  }

  std::unique_ptr<World> world_;
  Camera* main_ = nullptr;
};

TEST_F(GoldenTest, BlendModesAndTextureMask) {
  // Three bars crossing a red band: alpha, additive and premultiplied.
  AddSprite({32, 40, 5}, {64, 12}, Color(1, 0, 0, 1));
  auto alpha = AddSprite({12, 40, 0}, {12, 40}, Color(0, 0, 1, 0.5f));
  (void)alpha;
  auto additive = AddSprite({32, 40, 0}, {12, 40}, Color(0, 1, 0, 0.5f));
  additive->material()->SetInt("_DstBlend", 1);
  auto premultiplied = AddSprite({52, 40, 0}, {12, 40}, Color(0, 0, 1, 0.5f));
  premultiplied->material()->SetInt("_SrcBlend", 1);
  premultiplied->material()->EnableKeyword("PREMULTIPLY");
  // A horizontal alpha ramp masking a white sprite.
  auto ramp = Texture2D::Create(8, 1, TextureFormat::Alpha8);
  ASSERT_TRUE(ramp->LoadRaw(std::vector<uint8_t>{0, 36, 73, 109, 146, 182, 219, 255}).ok());
  ramp->SetFilterMode(FilterMode::Point);
  ASSERT_TRUE(ramp->Apply(false).ok());
  auto masked = AddSprite({32, 8, 0}, {64, 12}, Color(1, 1, 0, 1));
  masked->material()->SetTexture("_MaskTex", ramp);
  masked->material()->EnableKeyword("MASK");
  ExpectGolden("blend_modes.png");
}

TEST_F(GoldenTest, RenderTextureCameraOrderAndLayers) {
  // A capture camera draws layer 3 far away into a texture, shown by the main camera.
  auto capture = RenderTexturePool::Get(16, 16);
  Camera* capturer = AddCamera("Capture", -1, 1u << 3, {200, 200});
  capturer->orthographicSize = 8;
  capturer->backgroundColor = Color(0, 0, 0.6f, 1);
  capturer->SetTargetTexture(capture);
  AddSprite({200, 200, 0}, {8, 8}, Color(1, 1, 0, 1), nullptr, 3);
  AddSprite({16, 48, 0}, {24, 24}, Color::White(), capture);
  // Layer 5 is only seen by the overlay camera, which draws after the main one.
  Camera* overlay = AddCamera("Overlay", 1, 1u << 5, {kWidth / 2.0f, kHeight / 2.0f});
  overlay->clearFlags = CameraClearFlags::Depth;
  AddSprite({40, 24, 0}, {40, 8}, Color(1, 0, 1, 1), nullptr, 5);
  AddSprite({40, 24, -5}, {8, 40}, Color(0, 1, 0, 1), nullptr, 0);  // in front, but under the overlay
  ExpectGolden("targets_and_layers.png");
  capturer->SetTargetTexture(nullptr);
  world_.reset();
  RenderTexturePool::Release(capture);
}

TEST_F(GoldenTest, CompressedTexturesDrawn) {
  // One 4x4 block each: DXT1 red/blue columns, ETC1 red, ETC2 RGBA with half alpha.
  auto dxt = Texture2D::Create(4, 4, TextureFormat::DXT1);
  ASSERT_TRUE(dxt->LoadRaw(std::vector<uint8_t>{0x00, 0xF8, 0x1F, 0x00, 0x54, 0x54, 0x54, 0x54}).ok());
  auto etc1 = Texture2D::Create(4, 4, TextureFormat::ETC_RGB4);
  ASSERT_TRUE(etc1->LoadRaw(std::vector<uint8_t>{0xF0, 0x0F, 0x00, 0x00, 0, 0, 0, 0}).ok());
  auto etc2 = Texture2D::Create(4, 4, TextureFormat::ETC2_RGBA8);
  ASSERT_TRUE(etc2->LoadRaw(std::vector<uint8_t>{128, 0, 0, 0, 0, 0, 0, 0, 0x0F, 0xF0, 0x00, 0x00, 0, 0, 0, 0}).ok());
  for (auto& t : {dxt, etc1, etc2}) {
    t->SetFilterMode(FilterMode::Point);
    ASSERT_TRUE(t->Apply(false).ok());
  }
  AddSprite({12, 32, 0}, {20, 20}, Color::White(), dxt);
  AddSprite({32, 32, 0}, {20, 20}, Color::White(), etc1);
  AddSprite({52, 32, 0}, {20, 20}, Color::White(), etc2);
  ExpectGolden("compressed.png");
}

}  // namespace
}  // namespace platform
