// Materials, shaders and property ids: plain data, no device needed.

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/gfx/material.h"
#include "platform/gfx/texture.h"

namespace platform {
namespace {

// Equal names share one id whichever string type they come in, and case matters: "_k" and "_K" are
// different properties.
TEST(PropertyIdTest, InternsNamesProcessWide) {
  EXPECT_EQ(Shader::PropertyId("_k"), Shader::PropertyId(std::string("_k")));
  EXPECT_NE(Shader::PropertyId("_k"), Shader::PropertyId("_K"));
  EXPECT_EQ(Shader::PropertyName(Shader::PropertyId("_Soft")), "_Soft");
}

TEST(MaterialTest, StartsAtShaderDefaultsAndSettersTakeNameOrId) {
  auto m = Material::Create("Sprites/Default");
  EXPECT_EQ(m->color(), Color::White());
  EXPECT_EQ(m->mainTexture(), Texture2D::White());
  EXPECT_EQ(m->GetInt("_SrcBlend"), 5);
  const int k = Shader::PropertyId("_k");
  // Set through the id and read back through the name, which shows that both reach the same value.
  m->SetFloat(k, 0.25f);
  EXPECT_FLOAT_EQ(m->GetFloat("_k"), 0.25f);
  m->SetColor(Color(0.2f, 0.4f, 0.6f, 2.0f));
  EXPECT_FLOAT_EQ(m->GetColor("_Color").a, 2.0f) << "colours are stored unclamped";
  EXPECT_EQ(m->TexturePropertyNames(), (std::vector<std::string>{"_MainTex", "_MaskTex"}));
}

TEST(MaterialTest, KeywordsKeepEnableOrderWithoutDuplicates) {
  Material m(Shader::Find("Sprites/Default"));
  m.EnableKeyword("SATURATION");
  m.EnableKeyword("MASK");
  // Enabling a keyword again neither adds a second entry nor moves it to the back.
  m.EnableKeyword("SATURATION");
  EXPECT_EQ(m.keywords(), (std::vector<std::string>{"SATURATION", "MASK"}));
  m.DisableKeyword("SATURATION");
  EXPECT_FALSE(m.IsKeywordEnabled("SATURATION"));
  EXPECT_TRUE(m.IsKeywordEnabled("MASK"));
}

TEST(MaterialTest, CopiesAreIndependentAndShaderSwapKeepsValues) {
  Material a(Shader::Find("Sprites/Default"));
  a.SetFloat("_k", 1.0f);
  Material b(a);
  b.SetFloat("_k", 0.0f);
  EXPECT_FLOAT_EQ(a.GetFloat("_k"), 1.0f);
  // The materials share a shader and differ in "_k" alone, which is enough to make their draw
  // states unequal.
  EXPECT_TRUE(a.SameDrawState(Material(Shader::Find("Sprites/Default"))) == false);
  a.SetShader(Shader::Find("Unlit/Color"));
  EXPECT_FLOAT_EQ(a.GetFloat("_k"), 1.0f);
  EXPECT_EQ(a.shader()->name(), "Unlit/Color");
}

// An empty optional leaves that property unset, so the shader's own default applies.
struct BlendCase {
  std::optional<int> src, dst, op;
  BlendState expected;
};

TEST(MaterialTest, BlendStateFromIntsWithShaderDefaults) {
  const BlendState alpha{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, BlendOp::Add};
  // The integers are codes for factors and operations: {2, 0, 0} gives DstColor, Zero and Add. In
  // the last row all three codes are out of range, so the result is the default alpha blend.
  const BlendCase cases[] = {
      {{}, {}, {}, alpha},
      {1, 1, {}, {BlendFactor::One, BlendFactor::One, BlendOp::Add}},
      {2, 0, 0, {BlendFactor::DstColor, BlendFactor::Zero, BlendOp::Add}},
      {9, 8, 4, {BlendFactor::SrcAlphaSaturate, BlendFactor::OneMinusDstAlpha, BlendOp::Max}},
      // Codes out of range keep the default rather than making up a factor.
      {42, -1, 7, alpha},
  };
  for (const BlendCase& c : cases) {
    Material m(Shader::Find("Sprites/Default"));
    if (c.src) m.SetInt("_SrcBlend", *c.src);
    if (c.dst) m.SetInt("_DstBlend", *c.dst);
    if (c.op) m.SetInt("_BlendOp", *c.op);
    EXPECT_EQ(m.blend(), c.expected);
  }
  // Shaders without the ints use their declared state.
  Material unlit(Shader::Find("Unlit/Texture"));
  // No blend properties are set here, so the state comes from the shader itself, which has
  // blending off.
  EXPECT_FALSE(unlit.blend().enabled());
}

TEST(MaterialTest, NullShaderGivesFallback) {
  // The capture has to exist before the material, because the warning is logged during
  // construction.
  LogCapture log;
  Material m(nullptr);
  EXPECT_EQ(m.shader()->name(), "Hidden/Fallback");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "fallback"));
}

TEST(ShaderTest, KeywordsBecomeDefinesAfterThePrelude) {
  auto shader = Shader::Find("Sprites/Default");
  ASSERT_TRUE(shader);
  std::string text = shader->StageSource(false, {"MASK", "PREMULTIPLY"});
  // Searching backwards from position 0 can match only at the very start, where GLSL requires the
  // version directive.
  EXPECT_EQ(text.rfind("#version 300 es", 0), 0u);
  // Each keyword becomes a define with the value 1, in the order given.
  EXPECT_NE(text.find("#define MASK 1\n#define PREMULTIPLY 1\n"), std::string::npos);
  // An unknown name gives null, the input that the Material constructor replaces with the fallback
  // shader.
  EXPECT_EQ(Shader::Find("No/Such"), nullptr);
}

}  // namespace
}  // namespace platform
