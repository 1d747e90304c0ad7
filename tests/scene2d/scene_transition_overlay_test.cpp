// The transition overlay's material: the quad it builds once, the clamped
// progress, the picture ratio and the shader switch of the library overlay.

#include "scene2d/scene_transition_overlay.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/null_device.h"
#include "platform/gfx/render_texture.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/texture.h"
#include "platform/core/world.h"
#include "scene2d/transition_shaders.h"

namespace kestrova::player {
namespace {

using platform::Shader;

class SceneTransitionOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    transition_shaders::Register();
    object_ = platform::SceneObject::Create("overlay");
    object_->SetActive(false);
    overlay_ = object_->AddComponent<SceneTransitionOverlay>();
  }
  void TearDown() override { platform::RenderTexturePool::Clear(); }

  platform::NullDevice device_;
  platform::World world_;
  platform::SceneObject* object_ = nullptr;
  SceneTransitionOverlay* overlay_ = nullptr;
};

TEST_F(SceneTransitionOverlayTest, BuildsOneScreenQuadAndWritesTheDefaultProgressProperty) {
  overlay_->_shader = Shader::Find(transition_shaders::kBlend);
  overlay_->SetProgress(0.25f);
  ASSERT_NE(overlay_->meshRenderer, nullptr);
  const auto* filter = object_->GetComponent<platform::MeshFilter>();
  ASSERT_NE(filter, nullptr);
  const platform::Mesh& quad = *filter->mesh;
  EXPECT_EQ(quad.vertices, (std::vector<glm::vec3>{{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}));
  EXPECT_EQ(quad.uv, (std::vector<glm::vec2>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  EXPECT_EQ(quad.indices(), (std::vector<uint32_t>{0, 2, 1, 2, 3, 1}));
  EXPECT_EQ(overlay_->meshRenderer->sharedMaterial(), overlay_->material);
  EXPECT_FLOAT_EQ(overlay_->material->GetFloat("_k"), 0.25f);

  overlay_->SetFloat("Soft", 0.5f);
  overlay_->SetProgress(1.0f);
  EXPECT_EQ(object_->GetComponents<platform::MeshRenderer>().size(), 1u) << "later setters reuse the quad";
  EXPECT_EQ(object_->GetComponents<platform::MeshFilter>().size(), 1u);
}

TEST_F(SceneTransitionOverlayTest, ClampsProgressFromOvershootingEasings) {
  overlay_->_shader = Shader::Find(transition_shaders::kFade);
  const std::pair<float, float> cases[] = {{-0.5f, 0.0f}, {1.7f, 1.0f}, {0.0f, 0.0f}, {0.6f, 0.6f}, {1.0f, 1.0f}};
  for (auto [given, written] : cases) {
    overlay_->SetProgress(given);
    EXPECT_FLOAT_EQ(overlay_->material->GetFloat("_k"), written) << "given " << given;
  }
}

TEST_F(SceneTransitionOverlayTest, SourceSetsTheRatioAndNoneShowsBlackKeepingIt) {
  overlay_->_shader = Shader::Find(transition_shaders::kPageCurl);
  auto picture = platform::RenderTexturePool::Get(1920, 1080);
  overlay_->SetSource(picture);
  EXPECT_EQ(overlay_->material->GetTexture("_MainTex"), picture);
  EXPECT_FLOAT_EQ(overlay_->material->GetFloat("ratio"), 1920.0f / 1080.0f);

  overlay_->SetSource(nullptr);
  EXPECT_EQ(overlay_->material->GetTexture("_MainTex"), platform::Texture2D::Black());
  EXPECT_FLOAT_EQ(overlay_->material->GetFloat("ratio"), 1920.0f / 1080.0f);

  overlay_->SetToTexture(picture);
  EXPECT_EQ(overlay_->material->GetTexture("_ToTexture"), picture);
  overlay_->SetToTexture(nullptr);
  EXPECT_EQ(overlay_->material->GetTexture("_ToTexture"), platform::Texture2D::Black());
  platform::RenderTexturePool::Release(picture);
}

TEST_F(SceneTransitionOverlayTest, NamedSettersPrefixTheirProperties) {
  overlay_->_shader = Shader::Find(transition_shaders::kMask);
  overlay_->SetVector("Color", {0.2f, 0.4f, 0.6f, 1.0f});
  overlay_->SetFloat("Soft", 0.3f);
  overlay_->SetTexture("Mask", platform::Texture2D::White());
  EXPECT_EQ(overlay_->material->GetVector("_Color"), glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
  EXPECT_FLOAT_EQ(overlay_->material->GetFloat("_Soft"), 0.3f);
  EXPECT_EQ(overlay_->material->GetTexture("_MaskTex"), platform::Texture2D::White());
}

TEST_F(SceneTransitionOverlayTest, ShaderSwitchKeepsTheMaterialAndRechecksTheSecondPicture) {
  auto zoom = Shader::Find(transition_shaders::kSimpleZoom);
  platform::ShaderSource plain;
  plain.name = "Test/OverlayWithoutSecondPicture";
  plain.vertex = "void main() { gl_Position = vec4(a_position, 1.0); }";
  plain.fragment = "out vec4 c; void main() { c = vec4(1.0); }";
  plain.properties = {{"_MainTex", platform::ShaderPropertyType::Texture, glm::vec4(0.0f), "black"},
                      {"progress", platform::ShaderPropertyType::Float, glm::vec4(0.0f), ""}};
  auto without = Shader::Register(plain);

  overlay_->SetShader(zoom, "progress");
  ASSERT_NE(overlay_->material, nullptr);
  const platform::Material* made = overlay_->material.get();
  EXPECT_TRUE(overlay_->usesToTexture);
  overlay_->SetProgress(0.5f);
  EXPECT_FLOAT_EQ(overlay_->material->GetFloat("progress"), 0.5f);

  overlay_->SetShader(without, "progress");
  EXPECT_EQ(overlay_->material.get(), made) << "the material is switched, not remade";
  EXPECT_EQ(overlay_->material->shader(), without);
  EXPECT_FALSE(overlay_->usesToTexture);

  // The same shader again only renames the progress property.
  overlay_->SetShader(without, "_k");
  EXPECT_EQ(overlay_->progressProperty, Shader::PropertyId("_k"));
  EXPECT_EQ(overlay_->material->shader(), without);
  EXPECT_FALSE(overlay_->usesToTexture);
}

TEST_F(SceneTransitionOverlayTest, ShowsAndHidesItsObjectAndReadiesOnWake) {
  overlay_->_shader = Shader::Find(transition_shaders::kBlend);
  EXPECT_EQ(overlay_->material, nullptr) << "asleep until its object is first active";
  overlay_->SetActive(true);
  EXPECT_TRUE(object_->activeSelf());
  EXPECT_NE(overlay_->material, nullptr) << "a shader set in the scene readies it on wake";
  overlay_->SetActive(false);
  EXPECT_FALSE(object_->activeSelf());
}

}  // namespace
}  // namespace kestrova::player
