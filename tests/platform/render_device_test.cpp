/*
 * Draws small scenes through the render device and compares the pixels read back, covering
 * blending, shader variants, fallbacks, meshes, uniform blocks, render textures and depth clears.
 * The fixture supplies the device, the target size and helpers to draw a rectangle or read one
 * pixel. Most tests follow one path: register or pick a shader, make a material, clear, draw, read
 * back. Render targets and the view-projection are device state that outlives a single draw, so
 * tests that change the target set it back. Where two ways of drawing must agree, whole images are
 * compared byte for byte.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/gfx/graphics.h"
#include "platform/gfx/material.h"
#include "platform/gfx/render_texture.h"
#include "platform/gfx/shader.h"
#include "platform/gfx/mesh.h"
#include "tests/platform/render_fixture.h"

namespace platform {
namespace {

using testing::Near;
using testing::RenderTest;

// A texture of those pixels, uploaded.
std::shared_ptr<Texture2D> TextureOf(int width, int height, const std::vector<Color32>& pixels) {
  // Setting pixels and uploading them are separate steps, and a draw needs both. A failure marks
  // the test as failed but the texture is still returned.
  auto texture = Texture2D::Create(width, height);
  EXPECT_TRUE(texture->SetPixels32(pixels).ok());
  EXPECT_TRUE(texture->Apply().ok());
  return texture;
}

// 16x16 texels, each of other colours and alpha: what a blend reads under a draw.
std::shared_ptr<Texture2D> Backdrop() {
  std::vector<Color32> pixels(256);
  // The casts wrap modulo 256, so the channels run at different speeds: texel 100 gets blue 700 -
  // 512 = 188 and alpha 300 - 256 = 44.
  for (int i = 0; i < 256; ++i) pixels[static_cast<size_t>(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), uint8_t(i * 3)};
  return TextureOf(16, 16, pixels);
}

// White as the built-in white texture is, but another texture.
std::shared_ptr<Texture2D> AnotherWhite() { return TextureOf(4, 4, std::vector<Color32>(16, Color32{255, 255, 255, 255})); }

TEST_F(RenderTest, ClearsAndReadsBackTheOffscreenFrame) {
  device_->Clear(true, true, Color(1, 0, 0, 1));
  EXPECT_TRUE(Near(Pixel(0, 0), {255, 0, 0, 255}));
  Image whole = device_->ReadTarget();
  EXPECT_EQ(whole.width, kWidth);
  EXPECT_EQ(whole.height, kHeight);
  // The corner opposite the first one, so a clear or read that covered only part of the frame
  // would show.
  EXPECT_TRUE(Near(whole.At(kWidth - 1, kHeight - 1), {255, 0, 0, 255}));
}

struct BlendCase {
  const char* name;
  // Stored in the material as plain integers, the form in which the shader's blend properties are
  // set.
  int src, dst, op;
  Color background;
  Color source;  // vertex colour over a white texture
  Color32 expected;
  // GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
  // bytes of the struct.
  friend void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }
};

class BlendTest : public RenderTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(BlendTest, BlendsFromMaterialInts) {
  const BlendCase& c = GetParam();
  device_->Clear(true, true, c.background);
  auto material = Material::Create("Sprites/Default");
  material->SetInt("_SrcBlend", c.src);
  material->SetInt("_DstBlend", c.dst);
  material->SetInt("_BlendOp", c.op);
  DrawRect(*material, 0, 0, kWidth, kHeight, c.source);
  // A tolerance of 2 is needed because halves do not fit a byte: 0.5 * 255 is 127.5, which may be
  // stored as 127 or 128.
  EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), c.expected, 2)) << c.name;
}

// Expected bytes follow from the blend sums. For "alpha", red is 1 * 0.5 = 128, blue is 1 * (1 -
// 0.5) = 127, and alpha is 0.5 * 0.5 + 1 * 0.5 = 0.75, or 191. "Reverse subtract" takes the source
// from the background: red is 1 - 0.25 = 0.75, or 191, and alpha is 1 - 1 = 0.
INSTANTIATE_TEST_SUITE_P(
    Modes, BlendTest,
    ::testing::Values(
        BlendCase{"alpha", 5, 10, 0, {0, 0, 1, 1}, {1, 0, 0, 0.5f}, {128, 0, 127, 191}},
        BlendCase{"additive", 5, 1, 0, {0.2f, 0.2f, 0.2f, 1}, {1, 0.5f, 0, 0.5f}, {178, 115, 51, 255}},
        // Premultiplied: the shader outputs colour as given, ONE / ONE_MINUS_SRC_ALPHA.
        BlendCase{"premultiplied", 1, 10, 0, {0, 0, 1, 1}, {0.5f, 0, 0, 0.5f}, {128, 0, 128, 255}},
        BlendCase{"multiply", 2, 0, 0, {0.5f, 1, 1, 1}, {1, 0.5f, 0, 1}, {128, 128, 0, 255}},
        BlendCase{"reverse subtract", 1, 1, 2, {1, 1, 1, 1}, {0.25f, 0.5f, 0, 1}, {191, 128, 255, 0}},
        BlendCase{"max", 1, 1, 4, {0.5f, 0.5f, 0.5f, 1}, {1, 0, 0.25f, 1}, {255, 128, 128, 255}},
        // Alpha above 1 draws opaque.
        BlendCase{"over-bright alpha", 5, 10, 0, {0, 0, 1, 1}, {1, 0, 0, 2.0f}, {255, 0, 0, 255}}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "over-bright alpha" becomes
      // "over_bright_alpha". Names must still differ after this, since duplicates are rejected.
      std::string n = info.param.name;
      // The cast matters because isalnum is undefined for negative values, which a plain char can
      // hold.
      for (char& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(RenderTest, KeywordSelectsTheMaskVariant) {
  device_->Clear(true, true, Color(0, 0, 0, 1));
  auto mask = Texture2D::Create(2, 1, TextureFormat::Alpha8);
  // Point filtering keeps a hard edge between the two texels: the left half reads 0 and the right
  // half 255, with no ramp to blur the checks.
  mask->SetFilterMode(FilterMode::Point);
  ASSERT_TRUE(mask->LoadRaw(std::vector<uint8_t>{0, 255}).ok());
  ASSERT_TRUE(mask->Apply(false).ok());
  auto material = Material::Create("Sprites/Default");
  material->SetTexture("_MaskTex", mask);
  DrawRect(*material, 0, 0, kWidth, kHeight);
  EXPECT_TRUE(Near(Pixel(8, 8), {255, 255, 255, 255})) << "without the keyword the mask is ignored";
  // The keyword is switched on after the material has already drawn once, so the variant has to be
  // looked up per draw, not fixed when the material is made.
  material->EnableKeyword("MASK");
  device_->Clear(true, true, Color(0, 0, 0, 1));
  DrawRect(*material, 0, 0, kWidth, kHeight);
  EXPECT_TRUE(Near(Pixel(8, 8), {0, 0, 0, 255}));
  EXPECT_TRUE(Near(Pixel(kWidth - 8, 8), {255, 255, 255, 255}));
}

TEST_F(RenderTest, BrokenShaderDrawsTheFallbackAndLogsOnce) {
  ShaderSource broken;
  broken.name = "Test/Broken";
  broken.vertex = "void main() { gl_Position = vec4(a_position, 1.0); }";
  // The undeclared name makes the fragment stage fail to compile; the vertex stage is valid.
  broken.fragment = "out vec4 c; void main() { c = undefined_thing; }";
  Shader::Register(broken);
  LogCapture log;
  auto material = Material::Create("Test/Broken");
  // With an identity matrix, positions are clip coordinates, so a rectangle from -1 to 1 covers
  // the whole target.
  device_->SetViewProjection(glm::mat4(1.0f));
  DrawRect(*material, -1, -1, 1, 1);
  DrawRect(*material, -1, -1, 1, 1);
  // Two draws but one message: the failure is remembered, so a broken shader does not log on every
  // frame.
  EXPECT_EQ(log.Count("Shader \"Test/Broken\" failed to compile"), 1u);
  EXPECT_TRUE(Near(Pixel(1, 1), {255, 0, 255, 255}));
}

TEST_F(RenderTest, MissingShaderGivesFallbackMaterialAndOneWarning) {
  LogCapture log;
  auto a = Material::Create("No/Such Shader");
  auto b = Material::Create("No/Such Shader");
  // A missing shader still yields a usable material, so callers can go on without a null check on
  // its shader.
  EXPECT_EQ(a->shader()->name(), "Hidden/Fallback");
  EXPECT_EQ(log.Count("No/Such Shader"), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "not found"));
}

TEST_F(RenderTest, ThirtyTwoBitIndicesReachPastSixteenBits) {
  device_->Clear(true, true, Color(0, 0, 0, 1));
  Mesh mesh;
  // All vertices start at the origin and only the last three are moved, so a triangle appears only
  // if exactly those are addressed.
  mesh.vertices.assign(70000, glm::vec3(0.0f));
  mesh.colors.assign(70000, Color(0, 1, 0, 1));
  const float w = kWidth;
  mesh.vertices[69997] = {0, 0, 0};
  mesh.vertices[69998] = {w, 0, 0};
  mesh.vertices[69999] = {0, w, 0};
  // Cut to 16 bits, 69997 would become 69997 - 65536 = 4461, a vertex at the origin. The triangle
  // would then collapse and the pixel stay black.
  const uint32_t idx[] = {69997, 69999, 69998};
  EXPECT_FALSE(mesh.SetIndices(idx).ok()) << "16-bit indices cannot address vertex 69997";
  EXPECT_FALSE(mesh.SetIndexFormat(IndexFormat::UInt16).ok());
  // The format has to be widened before the indices are set, because indices that do not fit the
  // current format are refused.
  ASSERT_TRUE(mesh.SetIndexFormat(IndexFormat::UInt32).ok());
  ASSERT_TRUE(mesh.SetIndices(idx).ok());
  auto material = Material::Create("Sprites/Default");
  Graphics::DrawMeshNow(mesh, glm::mat4(1.0f), *material);
  EXPECT_TRUE(Near(Pixel(4, 4), {0, 255, 0, 255}));
}

TEST_F(RenderTest, SubMeshRangeDrawsPartOfADroppedMesh) {
  // Two quads, left and right half; the CPU copy is dropped after the first draw.
  Mesh mesh;
  const float w = kWidth, h = kHeight;
  // The quads do not share the vertices on the middle edge, so each one has its own four: 0 to 3
  // on the left, 4 to 7 on the right.
  mesh.vertices = {{0, 0, 0}, {w / 2, 0, 0}, {0, h, 0}, {w / 2, h, 0},
                   {w / 2, 0, 0}, {w, 0, 0}, {w / 2, h, 0}, {w, h, 0}};
  mesh.colors.assign(8, Color(1, 1, 0, 1));
  // Six indices per quad, left quad first; the range chosen later relies on this order.
  const uint32_t idx[] = {0, 2, 1, 2, 3, 1, 4, 6, 5, 6, 7, 5};
  ASSERT_TRUE(mesh.SetIndices(idx).ok());
  mesh.UploadMeshData(true);
  auto material = Material::Create("Unlit/Color");
  device_->Clear(true, true, Color(0, 0, 0, 1));
  Graphics::DrawMeshNow(mesh, glm::mat4(1.0f), *material);
  EXPECT_FALSE(mesh.isReadable());
  EXPECT_TRUE(Near(Pixel(kWidth - 4, 4), {255, 255, 0, 255}));
  // Restricts drawing to the first six indices, the left quad. The range can still change once the
  // CPU copy is gone, since the uploaded buffers are unaffected.
  mesh.SetSubMesh({0, 6, 0, MeshTopology::Triangles});
  // Without this clear the right half would still be yellow from the first draw and hide a wrong
  // range.
  device_->Clear(true, true, Color(0, 0, 0, 1));
  Graphics::DrawMeshNow(mesh, glm::mat4(1.0f), *material);
  EXPECT_TRUE(Near(Pixel(4, 4), {255, 255, 0, 255}));
  EXPECT_TRUE(Near(Pixel(kWidth - 4, 4), {0, 0, 0, 255}));
}

TEST_F(RenderTest, PointTopologyDrawsWithAndWithoutIndices) {
  ShaderSource source;
  source.name = "Test/Points";
  // A point 4 pixels wide reaches about 2 pixels each way from its centre, so the pixel at its
  // position is covered whatever the exact rounding.
  source.vertex = "void main() { gl_PointSize = 4.0; gl_Position = _MatrixVP * vec4(a_position, 1.0); }";
  source.fragment = "out vec4 c; void main() { c = vec4(0.0, 1.0, 1.0, 1.0); }";
  source.blend = BlendState{};
  Shader::Register(source);
  auto material = Material::Create("Test/Points");
  Mesh indexed;
  indexed.vertices = {{10, 10, 0}, {50, 50, 0}};
  // Names only the second vertex, so the one at (10, 10) must stay undrawn.
  const uint32_t idx[] = {1};
  ASSERT_TRUE(indexed.SetIndices(idx, MeshTopology::Points).ok());
  Mesh plain;
  plain.vertices = {{10, 50, 0}};
  // An empty index list is accepted here and only sets the topology; the draw then takes the
  // vertices in order.
  ASSERT_TRUE(plain.SetIndices({}, MeshTopology::Points).ok());
  device_->Clear(true, true, Color(0, 0, 0, 1));
  Graphics::DrawMeshNow(indexed, glm::mat4(1.0f), *material);
  Graphics::DrawMeshNow(plain, glm::mat4(1.0f), *material);
  EXPECT_TRUE(Near(Pixel(50, 50), {0, 255, 255, 255}));
  EXPECT_TRUE(Near(Pixel(10, 10), {0, 0, 0, 255})) << "only indexed points draw";
  EXPECT_TRUE(Near(Pixel(10, 50), {0, 255, 255, 255})) << "without indices every vertex is a point";
}

TEST_F(RenderTest, UniformBlockCarriesLargeVectorArrays) {
  // 3 x 170 vectors exceed the 256 plain uniform vectors ES 3.0 guarantees.
  ShaderSource source;
  source.name = "Test/Buffers";
  // In std140 each vec4 takes 16 bytes, so the block is 3 * 170 * 16 = 8160 bytes, within the
  // 16384 that ES 3.0 guarantees for one block. The z coordinate carries the slot number and is
  // replaced by 0 in the position.
  source.vertex = R"(
layout(std140) uniform Buffers { vec4 _BufferA[170]; vec4 _BufferB[170]; vec4 _BufferC[170]; };
out vec4 v_color;
void main() {
  int slot = int(a_position.z);
  v_color = vec4(_BufferA[slot].x, _BufferB[slot].y, _BufferC[slot].z, 1.0);
  gl_Position = _MatrixVP * vec4(a_position.xy, 0.0, 1.0);
})";
  source.fragment = "in vec4 v_color; out vec4 c; void main() { c = v_color; }";
  source.blend = BlendState{};
  Shader::Register(source);
  auto material = Material::Create("Test/Buffers");
  std::vector<glm::vec4> a(170, glm::vec4(0.0f)), b = a, c = a;
  // Only the last slot of each array is filled, and each array feeds one colour channel. A wrong
  // offset or stride would read zeros and turn off that channel.
  a[169] = {1, 0, 0, 0};
  b[169] = {0, 0.5f, 0, 0};
  c[169] = {0, 0, 1, 0};
  MaterialPropertyBlock block;
  block.SetVectorArray("_BufferA", a);
  block.SetVectorArray("_BufferB", b);
  block.SetVectorArray("_BufferC", c);
  Mesh mesh;
  const float w = kWidth;
  mesh.vertices = {{0, 0, 169}, {w, 0, 169}, {0, w, 169}, {w, w, 169}};
  const uint32_t idx[] = {0, 2, 1, 2, 3, 1};
  ASSERT_TRUE(mesh.SetIndices(idx).ok());
  device_->Clear(true, true, Color(0, 0, 0, 1));
  Graphics::DrawMeshNow(mesh, glm::mat4(1.0f), *material, &block);
  EXPECT_TRUE(Near(Pixel(10, 10), {255, 128, 255, 255}));
}

TEST_F(RenderTest, RenderTextureThenDrawnToScreen) {
  auto target = RenderTexturePool::Get(16, 16);
  device_->SetRenderTarget(target.get());
  device_->Clear(true, true, Color(0, 1, 0, 1));
  // Null selects the offscreen frame again. The texture must also stop being the target before it
  // is sampled, as reading and writing one texture in the same draw is undefined.
  device_->SetRenderTarget(nullptr);
  device_->Clear(true, true, Color(0, 0, 0, 1));
  auto material = Material::Create("Unlit/Texture");
  material->SetMainTexture(target);
  DrawRect(*material, 0, 0, kWidth / 2, kHeight);
  EXPECT_TRUE(Near(Pixel(4, 4), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(Pixel(kWidth - 4, 4), {0, 0, 0, 255}));
  RenderTexturePool::Release(target);
}

TEST_F(RenderTest, BlitWithScaleAndOffsetPicksOneTexel) {
  // The hit-test trick: scale (1/W, 1/H), offset (u, v) samples one texel into a 1x1 target.
  auto source = Texture2D::Create(4, 4);
  source->SetFilterMode(FilterMode::Point);
  std::vector<Color32> pixels(16, Color32{0, 0, 0, 255});
  // Rows follow one another, so x 3, y 2 is element 2 * 4 + 3 = 11.
  pixels[2 * 4 + 3] = {255, 255, 0, 255};  // x 3, y 2
  ASSERT_TRUE(source->SetPixels32(pixels).ok());
  ASSERT_TRUE(source->Apply().ok());
  auto one = RenderTexturePool::Get(1, 1);
  // The single target pixel has its centre at 0.5, so it samples u = 0.5 * 0.25 + 0.75 = 0.875 and
  // v = 0.5 * 0.25 + 0.5 = 0.625. Times 4 that is 3.5 and 2.5, the middle of texel (3, 2).
  Graphics::Blit(source, one.get(), {0.25f, 0.25f}, {3.0f / 4, 2.0f / 4});
  // Blit leaves its target active; ReadPixels reads from it.
  ASSERT_EQ(RenderTexture::active(), one.get());
  auto readBack = Texture2D::Create(1, 1);
  ASSERT_TRUE(readBack->ReadPixels(0, 0, 1, 1, 0, 0).ok());
  Color c = readBack->GetPixel(0, 0);
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.g, 1.0f);
  EXPECT_FLOAT_EQ(c.b, 0.0f);
  EXPECT_FALSE(readBack->ReadPixels(0, 0, 2, 1, 0, 0).ok()) << "does not fit";
  // Unbinds the texture before it goes back to the pool, so that no later draw lands in a texture
  // someone else may get.
  RenderTexture::SetActive(nullptr);
  RenderTexturePool::Release(one);
}

// The drawn area counts each quad where it lands: a sprite through the view,
// a full-screen pass (corners given in clip space) over its whole target.
TEST_F(RenderTest, DrawnAreaCountsQuadsWhereTheyLand) {
  auto material = Material::Create("Sprites/Default");
  auto source = Texture2D::Create(4, 4);
  ASSERT_TRUE(source->Apply().ok());
  auto target = RenderTexturePool::Get(16, 8);
  device_->SetMeasureArea(true);
  struct Case {
    const char* name;
    std::function<void()> draw;
    double pixels;
  };
  // The second sprite spans x 48 to 80 but only 16 of its 32 columns lie on the screen, so the
  // area is counted after clipping. The blit counts its target's 16 by 8 pixels, not the 4 by 4
  // source.
  const Case cases[] = {
      {"sprite in pixel space", [&] { DrawRect(*material, 0, 0, 32, 16); }, 32.0 * 16.0},
      {"sprite half off the screen", [&] { DrawRect(*material, 48, 0, 80, 10); }, 16.0 * 10.0},
      {"blit over a target", [&] { Graphics::Blit(source, target.get()); }, 16.0 * 8.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Target and view are set anew for each case, because a blit leaves its own target active.
    RenderTexture::SetActive(nullptr);
    device_->SetViewProjection(glm::ortho(0.0f, float(kWidth), 0.0f, float(kHeight), -100.0f, 100.0f));
    // The counter is a running total, so each case is measured as a difference.
    const double before = device_->coveredTotal();
    c.draw();
    EXPECT_NEAR(device_->coveredTotal() - before, c.pixels, 0.5);
  }
  RenderTexture::SetActive(nullptr);
  RenderTexturePool::Release(target);
}

// A draw whose every fragment has alpha 1 is drawn unblended when told so:
// over a background of many colours and alphas, with texels and vertex
// colours between two 8-bit values, for both over-blends, the bytes are
// those the blend gives.
TEST_F(RenderTest, AnOpaqueDrawUnblendedWritesTheBytesTheBlendWould) {
  auto background = Backdrop();
  std::vector<Color32> over(256);
  // Colours wrap as in the backdrop, but alpha stays 255: together with a vertex alpha of 1 this
  // makes every fragment opaque, the condition for skipping the blend.
  for (int i = 0; i < 256; ++i) over[static_cast<size_t>(i)] = {uint8_t(i * 5), uint8_t(i * 11), uint8_t(255 - i * 2), 255};
  auto picture = TextureOf(16, 16, over);
  Mesh mesh;
  // The 16 texels stretch over 58 by 55 pixels, and the quad stops short of the target's edges, so
  // its border is compared as well.
  mesh.vertices = {{3, 5, 0}, {61, 5, 0}, {3, 60, 0}, {61, 60, 0}};
  mesh.uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  mesh.colors.assign(4, Color(0.7f, 1.0f / 3.0f, 0.996f, 1.0f));
  const uint32_t idx[] = {0, 2, 1, 2, 3, 1};
  ASSERT_TRUE(mesh.SetIndices(idx).ok());
  const struct {
    const char* name;
    int src;
  } blends[] = {{"alpha over", 5}, {"premultiplied over", 1}};
  for (const auto& blend : blends) {
    SCOPED_TRACE(blend.name);
    auto backdrop = Material::Create("Sprites/Default");
    backdrop->SetTexture("_MainTex", background);
    // Factors 1 and 0 replace what is there, so the backdrop's own alphas reach the target instead
    // of being blended away.
    backdrop->SetInt("_SrcBlend", 1);
    backdrop->SetInt("_DstBlend", 0);
    auto material = Material::Create("Sprites/Default");
    material->SetTexture("_MainTex", picture);
    // With a source alpha of 1, both source factors come to 1 and the background's share to 0,
    // which is why an unblended draw can match them.
    material->SetInt("_SrcBlend", blend.src);
    Image pictures[2];
    for (int opaque = 0; opaque < 2; ++opaque) {
      device_->Clear(true, true, Color(0, 0, 0, 0));
      DrawRect(*backdrop, 0, 0, kWidth, kHeight);
      DrawRequest request;
      request.mesh = &mesh;
      request.material = material.get();
      // The first pass blends and the second does not; everything else in the two passes is the
      // same.
      request.opaque = opaque == 1;
      device_->Draw(request);
      pictures[opaque] = device_->ReadTarget();
    }
    EXPECT_TRUE(pictures[0].rgba == pictures[1].rgba);
  }
}

// A draw whose main texture is the white one gets the shader's variant that
// reads no texture; any other texture, white or not, is sampled.
TEST_F(RenderTest, TheWhiteTextureSelectsTheVariantThatReadsNoTexture) {
  // The shader writes red in the variant and green when it samples, so one pixel tells which of
  // the two ran.
  ShaderSource source;
  source.name = "Test/WhiteVariant";
  source.vertex = kSpriteVertexSource;
  source.fragment = R"(
uniform sampler2D _MainTex;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
#ifdef MAIN_TEXTURE_WHITE
  fragColor = vec4(1.0, 0.0, 0.0, 1.0);
#else
  fragColor = texture(_MainTex, v_uv) * vec4(0.0, 1.0, 0.0, 1.0);
#endif
}
)";
  // The default named "white" is what makes a material with no texture set count as using the
  // white texture.
  source.properties = {{"_MainTex", ShaderPropertyType::Texture, glm::vec4(0.0f), "white"}};
  auto shader = Shader::Register(source);
  // Same colour but a different object: the variant is chosen by which texture it is, not by what
  // it contains.
  auto alsoWhite = AnotherWhite();
  const struct {
    const char* name;
    std::shared_ptr<Texture2D> texture;  // null: none set
    bool keyword;
    Color32 expected;
  } cases[] = {
      {"the white texture", Texture2D::White(), false, {255, 0, 0, 255}},
      {"no texture set", nullptr, false, {255, 0, 0, 255}},
      {"the white texture, with a keyword", Texture2D::White(), true, {255, 0, 0, 255}},
      {"another all-white texture", alsoWhite, false, {0, 255, 0, 255}},
      {"another all-white texture, with a keyword", alsoWhite, true, {0, 255, 0, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto material = Material::Create(shader);
    if (c.texture) material->SetTexture("_MainTex", c.texture);
    // An unrelated keyword must neither block the white variant nor switch it on.
    if (c.keyword) material->EnableKeyword("SOMETHING_ELSE");
    device_->Clear(true, true, Color(0, 0, 0, 1));
    DrawRect(*material, 0, 0, kWidth, kHeight);
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), c.expected, 0));
  }
}

// The built-in shaders' plain-colour variants give the bytes sampling a white
// texel would: colours across the quad, see-through ones blended over a picture.
TEST_F(RenderTest, APlainColourQuadWritesTheBytesASampledWhiteTexelWould) {
  auto background = Backdrop();
  auto alsoWhite = AnotherWhite();
  Mesh mesh;
  mesh.vertices = {{3, 5, 0}, {61, 5, 0}, {3, 60, 0}, {61, 60, 0}};
  mesh.uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  // Four different corners make the colour vary across the quad. The last has 1.5 and -0.2, so
  // values outside 0 to 1 must also come out alike in both variants.
  mesh.colors = {Color(0.7f, 1.0f / 3.0f, 0.996f, 0.2f), Color(1, 0, 0.5f, 1), Color(0.1f, 0.9f, 0.3f, 0.65f),
                 Color(1.5f, -0.2f, 0.4f, 0.9f)};
  const uint32_t idx[] = {0, 2, 1, 2, 3, 1};
  ASSERT_TRUE(mesh.SetIndices(idx).ok());
  for (const char* keyword : {"", "PREMULTIPLY"}) {
    SCOPED_TRACE(keyword);
    auto backdrop = Material::Create("Sprites/Default");
    backdrop->SetTexture("_MainTex", background);
    Image pictures[2];
    for (int white = 0; white < 2; ++white) {
      auto material = Material::Create("Sprites/Default");
      // Pass 0 samples a white texel and pass 1 uses the variant without a texture.
      material->SetTexture("_MainTex", white ? Texture2D::White() : alsoWhite);
      material->SetColor("_Color", Color(0.9f, 1, 0.8f, 0.95f));
      if (*keyword) material->EnableKeyword(keyword);
      device_->Clear(true, true, Color(0, 0, 0, 0));
      DrawRect(*backdrop, 0, 0, kWidth, kHeight);
      DrawRequest request;
      request.mesh = &mesh;
      request.material = material.get();
      device_->Draw(request);
      pictures[white] = device_->ReadTarget();
    }
    EXPECT_TRUE(pictures[0].rgba == pictures[1].rgba);
  }
}

// Depth written, then cleared, on the screen and on a render texture, with
// the other target cleared in between: a depth clear may only be left out
// while nothing wrote depth since the last one.
class DepthClearTest : public RenderTest, public ::testing::WithParamInterface<bool> {
 protected:
  // A quad over the whole target at depth `z`, in a flat colour.
  void DrawAt(const char* shader, float z, Color color) {
    auto material = Material::Create(shader);
    material->SetColor("_Color", color);
    Mesh mesh;
    mesh.vertices = {{0, 0, z}, {kWidth, 0, z}, {0, kHeight, z}, {kWidth, kHeight, z}};
    mesh.uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const uint32_t idx[] = {0, 2, 1, 2, 3, 1};
    ASSERT_TRUE(mesh.SetIndices(idx).ok());
    Graphics::DrawMeshNow(mesh, glm::mat4(1.0f), *material);
  }
  Color32 Centre() {
    // Reads from whichever target the test is running on, so the same checks serve the screen and
    // a render texture.
    if (target_) return device_->ReadTexturePixels(*target_).value().At(kWidth / 2, kHeight / 2);
    return Pixel(kWidth / 2, kHeight / 2);
  }
  // Null while the test runs on the screen.
  std::shared_ptr<RenderTexture> target_;
};

TEST_P(DepthClearTest, ClearsDepthWrittenSinceTheLastClear) {
  ShaderSource writes = Shader::Find("Unlit/Color")->source();
  writes.name = "Test/Depth Write";
  writes.blend = BlendState{};
  writes.zTest = writes.zWrite = true;
  Shader::Register(writes);
  // Copied after the changes above, so it tests depth as well. With writing off, its draws probe
  // the depth buffer without altering it.
  ShaderSource tests = writes;
  tests.name = "Test/Depth Test";
  tests.zWrite = false;
  Shader::Register(tests);
  if (GetParam()) target_ = RenderTexture::Create(kWidth, kHeight, 24);
  auto useTarget = [&] { device_->SetRenderTarget(target_.get()); };
  // Larger z is nearer. Under an orthographic view from -100 to 100, z 50 lands at depth 0.25 and
  // z -50 at 0.75.
  const float near = 50, far = -50;

  useTarget();
  device_->Clear(true, true, Color(0, 0, 0, 1));
  DrawAt("Test/Depth Test", far, Color(0, 0, 1, 1));  // nothing written yet: passes
  EXPECT_TRUE(Near(Centre(), {0, 0, 255, 255}));
  DrawAt("Test/Depth Write", near, Color(1, 0, 0, 1));
  DrawAt("Test/Depth Test", far, Color(0, 1, 0, 1));
  EXPECT_TRUE(Near(Centre(), {255, 0, 0, 255})) << "the far quad is behind the near one";

  // The other target cleared twice meanwhile.
  auto other = target_ ? nullptr : RenderTexture::Create(kWidth, kHeight, 24);
  // When the test runs on a render texture, other is null and this selects the screen. If the
  // record of written depth were shared between targets, the two clears here would wipe it, and
  // the next clear on the first target would wrongly be left out.
  device_->SetRenderTarget(other.get());
  device_->Clear(true, true, Color(0, 0, 0, 1));
  device_->Clear(true, true, Color(0, 0, 0, 1));
  useTarget();
  device_->Clear(true, true, Color(0, 0, 0, 1));
  DrawAt("Test/Depth Test", far, Color(0, 1, 0, 1));
  EXPECT_TRUE(Near(Centre(), {0, 255, 0, 255})) << "depth written before the clear";

  // Cleared again with nothing written since: still clear.
  device_->Clear(true, true, Color(0, 0, 0, 1));
  // Blue instead of the earlier green, so a passing check proves that this draw reached the
  // target.
  DrawAt("Test/Depth Test", far, Color(0, 0, 1, 1));
  EXPECT_TRUE(Near(Centre(), {0, 0, 255, 255}));
  // The texture is unbound before its owner lets it go, so the device does not keep pointing at
  // it.
  device_->SetRenderTarget(nullptr);
  target_.reset();
}

// Runs the whole sequence twice, as the screen and a render texture each have their own depth
// buffer.
INSTANTIATE_TEST_SUITE_P(Targets, DepthClearTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "RenderTexture" : "Screen"; });

}  // namespace
}  // namespace platform
