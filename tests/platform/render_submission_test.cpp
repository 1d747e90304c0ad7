// Submission order, batching and the per-frame mesh queue, on the recording device.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/gfx/camera.h"
#include "platform/core/log.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/null_device.h"
#include "platform/gfx/render_pipeline.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/sprite_renderer.h"
#include "platform/core/world.h"

namespace platform {
namespace {

// Steps a World against a NullDevice and checks what was submitted, not pixels. Sprites and queued
// meshes go in, World::Step runs the cameras, and device_.draws then holds one record per draw
// call in submission order. Records pile up across steps, so a test that steps twice clears them
// in between. The pipeline's batching switch, its mesh queue and the texture pool are static,
// shared by the tests in the process, so a test that changes a setting there puts it back.
class SubmissionTest : public ::testing::Test {
 protected:
  SubmissionTest() : device_(64, 64) {
    camera_ = SceneObject::Create("cam")->AddComponent<Camera>();
    camera_->sceneObject()->SetLocalPosition({0, 0, -10});
  }

  // Every sprite sits at x 0, y 0, so only z and layer tell them apart. The camera looks from z
  // -10, so a larger z is farther away and, within a queue, drawn earlier.
  SpriteRenderer* AddSprite(std::shared_ptr<Texture> texture, float z = 0, int layer = 0) {
    SceneObject* o = SceneObject::Create("s");
    o->SetLocalPosition({0, 0, z});
    o->SetLayer(layer);
    auto* r = o->AddComponent<SpriteRenderer>();
    // The 4x4 texel rectangle at 4 texels a unit makes a sprite one world unit wide.
    r->sprite = Sprite::Create(texture, {0, 0, 4, 4}, {0.5f, 0.5f}, 4);
    // See-through, so that no sprite hides those under it.
    r->color = Color(1, 1, 1, 0.5f);
    return r;
  }

  // Three vertices and three indices: a single triangle, enough to give one draw.
  std::shared_ptr<Mesh> Quad() {
    auto m = Mesh::Create();
    m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const uint32_t idx[] = {0, 2, 1};
    (void)m->SetIndices(idx);
    return m;
  }

  // Declared before the world, so it is constructed first and destroyed after it. The constructor
  // body makes the camera once both exist.
  NullDevice device_;
  World world_;
  Camera* camera_;
  std::shared_ptr<Texture2D> atlas_ = Texture2D::Create(4, 4);
  std::shared_ptr<Texture2D> other_ = Texture2D::Create(4, 4);
};

TEST_F(SubmissionTest, ConsecutiveSpritesWithOneTextureAndStateBatch) {
  // z 0, -1, -2: creation order is already back to front, so sorting leaves the sprites as made.
  for (int i = 0; i < 3; ++i) AddSprite(atlas_, -static_cast<float>(i));
  world_.Step();
  ASSERT_EQ(device_.draws.size(), 1u);
  // Three sprites of two triangles each: 3 * 6 = 18 indices in one draw.
  EXPECT_EQ(device_.draws[0].indexCount, 18);
  EXPECT_EQ(device_.draws[0].mainTexture, atlas_.get());
  EXPECT_EQ(RenderPipeline::lastFrame().items, 3);
  EXPECT_EQ(RenderPipeline::lastFrame().batches, 1);
}

TEST_F(SubmissionTest, BatchesBreakOnTextureOrMaterialState) {
  // z falls from 3 to -1 in creation order, so the draws come in the order written here and each
  // break can be told by its index.
  AddSprite(atlas_, 3);
  AddSprite(other_, 2);
  SpriteRenderer* keyworded = AddSprite(atlas_, 1);
  SpriteRenderer* copy = AddSprite(atlas_, 0);
  keyworded->material()->EnableKeyword("MASK");
  // An own material instance with unchanged values still batches with the shared one.
  (void)copy->material();
  AddSprite(atlas_, -1);
  world_.Step();
  // Five sprites, four draws: atlas, other, atlas with MASK, then the last two atlas sprites
  // merged, 2 * 6 = 12 indices.
  ASSERT_EQ(device_.draws.size(), 4u);
  EXPECT_EQ(device_.draws[0].mainTexture, atlas_.get());
  EXPECT_EQ(device_.draws[1].mainTexture, other_.get());
  EXPECT_EQ(device_.draws[2].keywords, std::vector<std::string>{"MASK"});
  EXPECT_EQ(device_.draws[3].indexCount, 12);
}

TEST_F(SubmissionTest, UnbatchedModeDrawsEachSprite) {
  RenderPipeline::SetBatching(false);
  for (int i = 0; i < 4; ++i) AddSprite(atlas_);
  world_.Step();
  // Restored before the expectation, since the switch is static and would otherwise reach later
  // tests.
  RenderPipeline::SetBatching(true);
  EXPECT_EQ(device_.draws.size(), 4u);
}

TEST_F(SubmissionTest, QueuesSortByRenderQueueThenBackToFront) {
  auto opaque = Material::Create("Unlit/Texture");
  auto overlay = Material::Create("Sprites/Default");
  overlay->SetRenderQueue(render_queue::Overlay);
  SpriteRenderer* near = AddSprite(atlas_, 1);
  SpriteRenderer* far = AddSprite(other_, 5);
  // Farthest of the four at z 9 yet expected last, as solid is the nearest at z -3 yet expected
  // first: the render queue outranks depth.
  SpriteRenderer* top = AddSprite(atlas_, 9);
  top->SetSharedMaterial(overlay);
  SpriteRenderer* solid = AddSprite(other_, -3);
  solid->SetSharedMaterial(opaque);
  world_.Step();
  ASSERT_EQ(device_.draws.size(), 4u);
  EXPECT_EQ(device_.draws[0].renderQueue, render_queue::Geometry);
  EXPECT_EQ(device_.draws[1].mainTexture, other_.get()) << "far (z 5) before near (z 1)";
  EXPECT_EQ(device_.draws[2].mainTexture, atlas_.get());
  EXPECT_EQ(device_.draws[3].renderQueue, render_queue::Overlay);
  (void)near;
  (void)far;
}

TEST_F(SubmissionTest, DrawMeshQueueIsForThisFrameAndEveryCamera) {
  Camera* second = SceneObject::Create("cam2")->AddComponent<Camera>();
  second->depth = 1;
  second->clearFlags = CameraClearFlags::Depth;  // a colour clear would wipe what the first one drew
  auto material = Material::Create("Unlit/Color");
  RenderPipeline::DrawMesh(Quad(), glm::mat4(1.0f), material, 0);
  RenderPipeline::DrawMesh(Quad(), glm::mat4(1.0f), material, 4);
  camera_->cullingMask = 1u << 0;
  second->cullingMask = (1u << 0) | (1u << 4);
  world_.Step();
  // The layer 0 mesh is drawn by both cameras and the layer 4 mesh only by the second: 2 + 1 = 3.
  EXPECT_EQ(device_.draws.size(), 3u);
  EXPECT_EQ(RenderPipeline::queuedMeshCount(), 0u);
  device_.draws.clear();
  world_.Step();
  EXPECT_TRUE(device_.draws.empty()) << "a frame without submissions draws nothing";
}

TEST_F(SubmissionTest, PropertyBlockIsCopiedAtSubmission) {
  auto material = Material::Create("Unlit/Color");
  MaterialPropertyBlock block;
  std::vector<glm::vec4> values(170, glm::vec4(1.0f));
  block.SetVectorArray("_BufferA", values);
  RenderPipeline::DrawMesh(Quad(), glm::translate(glm::mat4(1.0f), {0, 0, 0}), material, 0, 0, &block);
  // Changes the caller's array and block after the first submission. Had the queue kept only the
  // pointer, both draws would show 2.
  values[0] = glm::vec4(2.0f);
  block.SetVectorArray("_BufferA", values);
  // Slightly nearer the camera than the first mesh, and expected as the second draw, which is what
  // lets the checks below tell the two blocks apart.
  RenderPipeline::DrawMesh(Quad(), glm::translate(glm::mat4(1.0f), {0, 0, -0.001f}), material, 0, 0, &block);
  world_.Step();
  ASSERT_EQ(device_.draws.size(), 2u);
  const int id = Shader::PropertyId("_BufferA");
  auto first = std::get<std::vector<glm::vec4>>(*device_.draws[0].block.Find(id));
  auto second = std::get<std::vector<glm::vec4>>(*device_.draws[1].block.Find(id));
  EXPECT_EQ(first[0], glm::vec4(1.0f));
  EXPECT_EQ(second[0], glm::vec4(2.0f));
}

// A world that never drew its frame takes its queued meshes with it.
TEST(SubmissionQueue, MeshesQueuedInAWorldThatEndsAreNotDrawnByTheNext) {
  NullDevice device(64, 64);
  auto mesh = Mesh::Create();
  mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const uint32_t idx[] = {0, 2, 1};
  ASSERT_TRUE(mesh->SetIndices(idx).ok());
  auto material = Material::Create("Unlit/Color");
  {
    // The inner scope ends this world without a Step. The mesh and material live on outside it, so
    // the empty queue afterwards comes from the world's end and not from their release.
    World first;
    RenderPipeline::DrawMesh(mesh, glm::mat4(1.0f), material, 0);
    EXPECT_EQ(RenderPipeline::queuedMeshCount(), 1u);
  }
  EXPECT_EQ(RenderPipeline::queuedMeshCount(), 0u);
  World second;
  // Without a camera the second world would draw nothing anyway, and the check below would prove
  // nothing.
  SceneObject::Create("cam")->AddComponent<Camera>()->sceneObject()->SetLocalPosition({0, 0, -10});
  second.Step();
  EXPECT_TRUE(device.draws.empty());
}

TEST_F(SubmissionTest, TargetTextureCameraDrawsIntoItAndRestoresTheScreen) {
  auto target = RenderTexture::Create(8, 8);
  camera_->SetTargetTexture(target);
  AddSprite(atlas_);
  world_.Step();
  ASSERT_EQ(device_.draws.size(), 1u);
  EXPECT_EQ(device_.draws[0].target, target.get());
  // Null stands for the screen: the camera must unbind its texture after rendering.
  EXPECT_EQ(device_.renderTarget(), nullptr);
  EXPECT_EQ(camera_->pixelWidth(), 8);
  camera_->SetTargetTexture(nullptr);
  EXPECT_EQ(camera_->pixelWidth(), 64);
}

TEST_F(SubmissionTest, MainCameraIsTheMarkedOneElseTheFirst) {
  Camera* other = SceneObject::Create("cam2")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), camera_);
  other->isMain = true;
  EXPECT_EQ(Camera::main(), other);
  // isMain stays set, but a camera on an inactive object is passed over, so the choice falls back
  // to the first.
  other->sceneObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), camera_);
}

TEST(RenderTexturePoolTest, ReusesBySizeAndFormatAndCapsTheSize) {
  NullDevice device;
  // Starts from an empty pool, so textures left by earlier tests cannot be handed out here.
  RenderTexturePool::Clear();
  auto a = RenderTexturePool::Get(100, 50, 0, RenderTextureFormat::RGB565);
  EXPECT_EQ(a->format(), RenderTextureFormat::RGB565);
  RenderTexturePool::Release(a);
  // This Get takes the texture out again, which is why it is released a second time below.
  EXPECT_EQ(RenderTexturePool::Get(100, 50, 0, RenderTextureFormat::RGB565), a) << "same size and format reuse";
  auto b = RenderTexturePool::Get(100, 50);
  EXPECT_NE(b, a);
  RenderTexturePool::Release(a);
  RenderTexturePool::Release(b);
  // Null is accepted and must not upset the in-use count checked at the end.
  RenderTexturePool::Release(nullptr);
  {
    LogCapture log;
    RenderTexturePool::Release(RenderTexture::Create(4, 4));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not taken from the pool"));
  }
  const int saved = RenderTexturePool::maxSize();
  RenderTexturePool::SetMaxSize(64);
  auto capped = RenderTexturePool::Get(1000, 10);
  // The request for 1000 is cut to the limit of 64 set just above.
  EXPECT_EQ(capped->width(), 64);
  RenderTexturePool::Release(capped);
  RenderTexturePool::SetMaxSize(saved);
  // A 16-bit format the device cannot draw into falls back to the default.
  device.mutableCaps().renderARGB4444 = false;
  auto fallback = RenderTexturePool::Get(8, 8, 0, RenderTextureFormat::ARGB4444);
  EXPECT_EQ(fallback->format(), RenderTextureFormat::Default);
  RenderTexturePool::Release(fallback);
  // Each successful Get above was paired with one Release; the texture the pool never handed out
  // must not count either.
  EXPECT_EQ(RenderTexturePool::inUseCount(), 0u);
  RenderTexturePool::Clear();
  EXPECT_EQ(RenderTexturePool::freeCount(), 0u);
}

}  // namespace
}  // namespace platform
