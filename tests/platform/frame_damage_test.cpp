// A frame after an unchanged one is drawn only where it differs. Each frame
// here is read back as drawn and set against the same frame drawn whole, so a
// pixel the partial draw left stale shows as a difference; the pixels filled
// show what the partial draw saved.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/render_pipeline.h"
#include "platform/gfx/render_texture.h"
#include "platform/gfx/shader.h"
#include "platform/gfx/sprite_renderer.h"
#include "platform/gfx/texture.h"
#include "tests/platform/render_fixture.h"

namespace platform {
namespace {

// A vertex stage that moves its vertices by a value of its own: the device
// cannot tell from the mesh where it draws.
const char* kOffsetVertex = R"(
uniform vec4 _Offset;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = _MatrixVP * (_ObjectToWorld * vec4(a_position + _Offset.xyz, 1.0));
}
)";

std::shared_ptr<Texture2D> Gradient(int size, float alpha) {
  auto t = Texture2D::Create(size, size);
  std::vector<Color> texels;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      texels.emplace_back(static_cast<float>(x) / static_cast<float>(size), static_cast<float>(y) / static_cast<float>(size),
                          static_cast<float>((x * 7 + y * 3) % size) / static_cast<float>(size), alpha);
    }
  }
  EXPECT_TRUE(t->SetPixels(texels).ok());
  EXPECT_TRUE(t->Apply().ok());
  return t;
}

class FrameDamageTest : public testing::SceneRenderTest {
 protected:
  void SetUp() override {
    SceneRenderTest::SetUp();
    if (IsSkipped()) return;
    RenderPipeline::SetSkipUnchangedFrames(true);
    device_->SetMeasureArea(true);
  }
  void TearDown() override {
    RenderPipeline::SetSkipUnchangedFrames(false);
    SceneRenderTest::TearDown();
  }

  struct Frame {
    bool drawn = false;
    double filled = 0;  // pixels filled over the screen's, offscreen passes included
  };
  // Steps one frame, which must equal the same frame drawn whole.
  Frame Step(const std::string& what) {
    world_->Step();
    Frame frame;
    frame.drawn = !RenderPipeline::lastFrameSkipped();
    if (frame.drawn) frame.filled = device_->stats().coveredPixels / (kWidth * kHeight);
    const Image kept = device_->ReadTarget();
    RenderPipeline::SetSkipUnchangedFrames(false);
    RenderPipeline::RenderFrame(*world_);
    RenderPipeline::SetSkipUnchangedFrames(true);
    const Image whole = device_->ReadTarget();
    EXPECT_TRUE(kept.rgba == whole.rgba) << what << ": the frame drawn in part differs from the frame drawn whole";
    return frame;
  }
};

TEST_F(FrameDamageTest, EachChangeIsDrawnWhereItIsAndTheRestKept) {
  ShaderSource offset = Shader::Find("Unlit/Color")->source();
  offset.name = "Test/Offset Vertices";
  offset.vertex = kOffsetVertex;
  offset.opaqueArea = nullptr;  // nothing under it may be left out: its vertices are not where its mesh says
  Shader::Register(offset);
  // A picture over the whole screen, translucent sprites over it and over
  // each other, one textured, one showing what a second camera sees.
  SpriteRenderer* room = AddSprite("room", {32, 32, 9}, 64, Color::White(), 0, Gradient(16, 1.0f));
  SpriteRenderer* small = AddSprite("small", {12, 12, 5}, 8, Color(1, 0, 0, 1));
  SpriteRenderer* glass = AddSprite("glass", {44, 44, 4}, 12, Color(0, 1, 0, 0.5f));
  SpriteRenderer* over = AddSprite("over", {48, 48, 3}, 12, Color(0, 0, 1, 0.5f));
  auto pattern = Gradient(4, 0.75f);
  AddSprite("patterned", {14, 50, 2}, 8, Color::White(), 0, pattern);

  auto capture = RenderTexturePool::Get(16, 16);
  Camera* capturer = AddCamera("Capture", -1, 1u << 3);
  capturer->sceneObject()->SetLocalPosition({200, 200, -10});
  capturer->orthographicSize = 8;
  capturer->backgroundColor = Color(1, 1, 0, 1);
  capturer->SetTargetTexture(capture);
  camera_->cullingMask = 1u << 0;
  SpriteRenderer* captured = AddSprite("captured", {200, 200, 0}, 4, Color(1, 0, 1, 1), 3);
  AddSprite("shown", {50, 14, 1}, 10, Color::White(), 0, capture);

  SceneObject* meshObject = SceneObject::Create("offset mesh");
  meshObject->SetLocalPosition({30, 30, 0});
  auto mesh = Mesh::Create();
  mesh->vertices = {{-3, -3, 0}, {3, -3, 0}, {-3, 3, 0}, {3, 3, 0}};
  mesh->colors.assign(4, Color(0, 1, 1, 1));
  const uint32_t idx[] = {0, 2, 1, 2, 3, 1};
  ASSERT_TRUE(mesh->SetIndices(idx).ok());
  meshObject->AddComponent<MeshFilter>()->mesh = mesh;
  auto offsetMaterial = Material::Create("Test/Offset Vertices");
  meshObject->AddComponent<MeshRenderer>()->SetSharedMaterial(offsetMaterial);

  EXPECT_TRUE(Step("the first frame").drawn);
  EXPECT_FALSE(Step("an unchanged frame").drawn);

  SpriteRenderer* added = nullptr;
  struct Case {
    const char* what;
    std::function<void()> change;
    double mostFilled;  // of the screen's pixels; above 1: the frame may be drawn whole
  };
  const Case cases[] = {
      {"a sprite moves a pixel", [&] { small->sceneObject()->SetLocalPosition({13, 12, 5}); }, 0.1},
      {"a translucent sprite under another turns", [&] { glass->color = Color(1, 1, 0, 0.5f); }, 0.2},
      {"a texture's texels change",
       [&] {
         std::vector<Color> texels(16, Color(0.2f, 0.4f, 0.6f, 0.5f));
         ASSERT_TRUE(pattern->SetPixels(texels).ok());
         ASSERT_TRUE(pattern->Apply().ok());
       },
       0.1},
      {"two overlapping sprites swap places in the drawing order",
       [&] {
         glass->sceneObject()->SetLocalPosition({44, 44, 3});
         over->sceneObject()->SetLocalPosition({48, 48, 4});
       },
       0.2},
      {"what a second camera sees moves", [&] { captured->sceneObject()->SetLocalPosition({201, 199, 0}); }, 0.25},
      {"a mesh placed by its shader's own value moves", [&] { offsetMaterial->SetVector("_Offset", {5, -4, 0, 0}); },
       2.0},
      {"a sprite appears", [&] { added = AddSprite("added", {30, 8, 0}, 6, Color(1, 1, 1, 0.75f)); }, 0.1},
      {"a sprite goes", [&] { added->SetEnabled(false); }, 0.1},
      {"two changes far apart", [&] {
         small->sceneObject()->SetLocalPosition({12, 12, 5});
         over->color = Color(1, 0, 1, 0.5f);
       },
       0.2},
      {"the picture under everything turns", [&] { room->color = Color(0.5f, 0.5f, 1, 1); }, 2.0},
  };
  for (const Case& c : cases) {
    c.change();
    const Frame frame = Step(c.what);
    EXPECT_TRUE(frame.drawn) << c.what;
    EXPECT_LE(frame.filled, c.mostFilled) << c.what;
    EXPECT_FALSE(Step(std::string("the frame after ") + c.what).drawn) << c.what;
  }

  capturer->SetTargetTexture(nullptr);
  RenderTexturePool::Release(capture);
}

}  // namespace
}  // namespace platform
