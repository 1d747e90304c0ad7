#include "platform/gfx/render_pipeline.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/gfx/camera.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/render_texture.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/sprite_renderer.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace platform {
namespace {

// Slots are kept from frame to frame: a block refilled into a used slot reuses
// its array storage, so a steady stream of submissions allocates nothing.
struct QueuedMesh {
  std::shared_ptr<Mesh> mesh;
  glm::mat4 matrix{1.0f};
  std::shared_ptr<Material> material;
  int layer = 0;
  int submesh = 0;
  bool hasBlock = false;
  MaterialPropertyBlock block;
};

// One thing to draw for one camera.
struct Item {
  int queue = 0;
  float depth = 0;        // camera-space distance; larger is further
  const Material* material = nullptr;
  const SpriteRenderer* sprite = nullptr;
  const Mesh* mesh = nullptr;
  int submesh = 0;
  glm::mat4 model{1.0f};
  const MaterialPropertyBlock* block = nullptr;
  size_t sequence = 0;  // gathering order, the tie-break that keeps the sort stable
};

struct State {
  std::vector<Renderer*> renderers;
  std::vector<Camera*> cameras;
  std::vector<QueuedMesh> queue;
  size_t queued = 0;  // slots of queue in use this frame
  uint64_t generation = 0;  // frames that emptied the queue
  std::set<World*> hookedWorlds;
  std::vector<std::shared_ptr<Mesh>> batchMeshes;
  size_t batchMeshesUsed = 0;
  std::vector<Item> items;
  std::vector<Camera*> frameCameras;  // reused every frame
  MaterialPropertyBlock block;
  RenderStats frame;
  RenderStats building;
  bool batching = true;
  bool skipUnchanged = false;
  bool skipped = false;  // the last frame was left undrawn
  bool hold = false;     // the coming frame keeps the last picture
  bool held = false;     // the last frame did
  uint64_t skippedFrames = 0;
  uint64_t skippedPasses = 0;
  bool inFrame = false;  // drawing the frame's cameras
};

State& state() {
  static State s;
  return s;
}

// Empties the frame's mesh queue from slot `keep` on; slots keep their array storage for the next frame, but
// nothing else.
void TruncateQueue(size_t keep) {
  State& s = state();
  for (size_t i = keep; i < s.queued; ++i) {
    QueuedMesh& q = s.queue[i];
    q.mesh.reset();
    q.material.reset();
    q.block.DropTextures();
  }
  s.queued = std::min(s.queued, keep);
}

void ClearQueue() {
  TruncateQueue(0);
  ++state().generation;
}

// Removes the world from the hooked set when the World (and with it the phase callback) goes away;
// meshes queued in a frame it never drew go with it rather than into another world's frame.
struct WorldHook {
  explicit WorldHook(World* w) : world(w) {}
  WorldHook(const WorldHook&) = delete;
  World* world;
  ~WorldHook() {
    state().hookedWorlds.erase(world);
    ClearQueue();
  }
};

void EnsureHooked(World& world) {
  State& s = state();
  if (!s.hookedWorlds.insert(&world).second) return;
  auto hook = std::make_shared<WorldHook>(&world);
  world.AddPhaseCallback(FramePhase::Render, [hook]() { RenderPipeline::RenderFrame(*hook->world); });
}

bool InMask(uint32_t mask, int layer) { return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0; }

Mesh& NextBatchMesh() {
  State& s = state();
  if (s.batchMeshesUsed == s.batchMeshes.size()) {
    auto mesh = Mesh::Create();
    mesh->MarkDynamic();
    s.batchMeshes.push_back(std::move(mesh));
  }
  return *s.batchMeshes[s.batchMeshesUsed++];
}

bool Batchable(const Item& a, const Item& b) {
  if (!a.sprite || !b.sprite || a.block || b.block) return false;
  if (a.sprite->sprite->texture() != b.sprite->sprite->texture()) return false;
  return a.material->SameDrawState(*b.material);
}

void DrawSprites(GraphicsDevice& device, const std::vector<Item>& items, size_t begin, size_t end) {
  State& s = state();
  Mesh& mesh = NextBatchMesh();
  const size_t count = end - begin;
  mesh.vertices.resize(count * 4);
  mesh.uv.resize(count * 4);
  mesh.colors.resize(count * 4);
  std::vector<uint32_t> indices(count * 6);
  for (size_t i = 0; i < count; ++i) {
    const Item& item = items[begin + i];
    const SpriteRenderer& r = *item.sprite;
    glm::vec3 corners[4];
    r.WorldCorners(item.model, corners);
    const auto& uvs = r.sprite->uvs();
    for (size_t k = 0; k < 4; ++k) {
      mesh.vertices[i * 4 + k] = corners[k];
      mesh.uv[i * 4 + k] = uvs[k];
      mesh.colors[i * 4 + k] = r.color;
    }
    const uint32_t v = static_cast<uint32_t>(i * 4);
    const uint32_t quad[6] = {v, v + 2, v + 1, v + 2, v + 3, v + 1};
    std::copy(quad, quad + 6, &indices[i * 6]);
  }
  (void)mesh.SetIndices(indices, MeshTopology::Triangles, false, false);
  // The sprite's texture, unless the renderer's own block names another.
  s.block = items[begin].block ? *items[begin].block : MaterialPropertyBlock{};
  if (!s.block.Find(Material::MainTexId())) s.block.SetTexture(Material::MainTexId(), items[begin].sprite->sprite->texture());
  DrawRequest request;
  request.mesh = &mesh;
  request.material = items[begin].material;
  request.block = &s.block;
  device.Draw(request);
  s.block.Clear();  // holds no texture past the draw
  ++s.building.batches;
}

void Submit(GraphicsDevice& device, const std::vector<Item>& items) {
  State& s = state();
  // A 16-bit batch holds at most 16384 quads.
  constexpr size_t kMaxQuads = 16384;
  size_t i = 0;
  while (i < items.size()) {
    const Item& item = items[i];
    if (item.sprite) {
      size_t j = i + 1;
      if (s.batching) {
        while (j < items.size() && j - i < kMaxQuads && Batchable(item, items[j])) ++j;
      }
      DrawSprites(device, items, i, j);
      i = j;
      continue;
    }
    DrawRequest request;
    request.mesh = item.mesh;
    request.submesh = item.submesh;
    request.model = item.model;
    request.material = item.material;
    request.block = item.block;
    device.Draw(request);
    ++s.building.batches;
    ++i;
  }
}

}  // namespace

void RenderPipeline::DrawMesh(std::shared_ptr<Mesh> mesh, const glm::mat4& matrix, std::shared_ptr<Material> material,
                              int layer, int submesh, const MaterialPropertyBlock* block) {
  if (!mesh || !material) return;
  State& s = state();
  // The world's render phase empties the queue, even when no camera or renderer hooked it yet.
  if (World* world = World::TryCurrent()) EnsureHooked(*world);
  if (s.queued == s.queue.size()) s.queue.emplace_back();
  QueuedMesh& q = s.queue[s.queued++];
  q.mesh = std::move(mesh);
  q.matrix = matrix;
  q.material = std::move(material);
  q.layer = layer;
  q.submesh = submesh;
  q.hasBlock = block != nullptr;
  if (block) {
    q.block.AssignFrom(*block);
  } else {
    q.block.Clear();
  }
}

size_t RenderPipeline::queuedMeshCount() { return state().queued; }

void RenderPipeline::DropQueuedMeshes(size_t count) { TruncateQueue(count); }

uint64_t RenderPipeline::queueGeneration() { return state().generation; }

void RenderPipeline::RenderCamera(Camera& camera) {
  GraphicsDevice* device = GraphicsDevice::Current();
  if (!device || !camera.sceneObject()) return;
  // An offscreen pass rendered on its own (not as part of the frame) is left
  // alone when it would give its target what the target holds.
  if (state().skipUnchanged && camera.targetTexture() && device->fingerprint() && !device->dryFrame() &&
      !state().inFrame) {
    device->BeginDryFrame();
    DrawCamera(*device, camera);
    const bool same = device->EndDryFrame();
    state().batchMeshesUsed = 0;
    if (same) {
      ++state().skippedPasses;
      return;
    }
  }
  DrawCamera(*device, camera);
}

void RenderPipeline::DrawCamera(GraphicsDevice& deviceRef, Camera& camera) {
  GraphicsDevice* device = &deviceRef;
  State& s = state();
  World* world = &camera.sceneObject()->world();
  RenderTexture* previous = device->renderTarget();
  RenderTexture* target = camera.targetTexture().get();
  device->SetRenderTarget(target);
  device->SetTime(Time::time());
  switch (camera.clearFlags) {
    case CameraClearFlags::SolidColor: device->Clear(true, true, camera.backgroundColor); break;
    case CameraClearFlags::Depth: device->Clear(false, true, camera.backgroundColor); break;
    case CameraClearFlags::Nothing: break;
  }
  device->SetViewProjection(camera.viewProjection());
  const glm::mat4 view = camera.worldToCameraMatrix();
  const uint32_t mask = camera.cullingMask;

  std::vector<Item>& items = s.items;
  items.clear();
  for (Renderer* r : s.renderers) {
    SceneObject* object = r->sceneObject();
    if (!object || &object->world() != world || !object->activeInHierarchy() || object->destroying()) continue;
    if (!InMask(mask, object->layer())) continue;
    const glm::mat4 model = object->localToWorld();
    if (auto* sr = dynamic_cast<SpriteRenderer*>(r)) {
      if (!sr->sprite || !sr->sprite->texture()) continue;
      std::shared_ptr<Material> m = sr->sharedMaterial() ? sr->sharedMaterial() : sr->defaultMaterial();
      Item item;
      item.material = m.get();
      item.queue = m->renderQueue();
      item.depth = (view * model[3]).z;
      item.sprite = sr;
      item.model = model;
      item.block = sr->propertyBlock();
      items.push_back(item);
    } else if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
      const Mesh* mesh = mr->drawnMesh();
      if (!mesh || mr->sharedMaterials().empty()) continue;
      const Bounds bounds = TransformBounds(mesh->bounds(), model);
      // One sub-mesh per mesh: extra materials draw it again, as further passes.
      for (const auto& m : mr->sharedMaterials()) {
        if (!m) continue;
        Item item;
        item.material = m.get();
        item.queue = m->renderQueue();
        item.depth = (view * glm::vec4(bounds.center, 1.0f)).z;
        item.mesh = mesh;
        item.model = model;
        item.block = mr->propertyBlock();
        items.push_back(item);
      }
    }
  }
  for (size_t i = 0; i < s.queued; ++i) {
    const QueuedMesh& q = s.queue[i];
    if (!InMask(mask, q.layer)) continue;
    Item item;
    item.material = q.material.get();
    item.queue = q.material->renderQueue();
    item.depth = (view * q.matrix[3]).z;
    item.mesh = q.mesh.get();
    item.submesh = q.submesh;
    item.model = q.matrix;
    item.block = q.hasBlock ? &q.block : nullptr;
    items.push_back(item);
  }
  // Stable through the sequence tie-break; std::sort needs no scratch buffer,
  // so a frame allocates nothing.
  for (size_t i = 0; i < items.size(); ++i) items[i].sequence = i;
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    // Transparent queues draw back to front; opaque ones keep their order.
    if (a.queue > 2500 && a.depth != b.depth) return a.depth > b.depth;
    return a.sequence < b.sequence;
  });
  s.building.cameras++;
  s.building.items += static_cast<int>(items.size());
  Submit(*device, items);
  if (camera.onPostRender) camera.onPostRender(camera);
  if (previous != target) device->SetRenderTarget(previous);
}

void RenderPipeline::RenderFrame(World& world) {
  State& s = state();
  s.building = {};
  s.batchMeshesUsed = 0;
  std::vector<Camera*>& cams = s.frameCameras;
  cams.clear();
  for (Camera* c : s.cameras) {
    if (c->sceneObject() && &c->sceneObject()->world() == &world) cams.push_back(c);
  }
  // By depth, equal depths in registration order; an insertion sort needs no
  // scratch buffer, so a frame allocates nothing.
  for (size_t i = 1; i < cams.size(); ++i) {
    Camera* c = cams[i];
    size_t j = i;
    for (; j > 0 && c->depth < cams[j - 1]->depth; --j) cams[j] = cams[j - 1];
    cams[j] = c;
  }
  GraphicsDevice* device = GraphicsDevice::Current();
  s.skipped = false;
  s.held = std::exchange(s.hold, false);
  if (s.held) {
    if (device) device->PresentIfStale();
    world.NoteFrameDrawn(true);
    ClearQueue();
    s.frame = {};
    return;
  }
  if (device && s.skipUnchanged) {
    device->EnableFingerprints(true);
    if (device->fingerprint()) {
      // The frame once without filling a pixel: when it would give every
      // target what it holds, it is neither drawn nor presented.
      device->BeginDryFrame();
      for (Camera* c : cams) DrawCamera(*device, *c);
      device->SetRenderTarget(nullptr);
      s.skipped = device->EndDryFrame();
      s.building = {};
      s.batchMeshesUsed = 0;
    }
  }
  if (s.skipped) {
    ++s.skippedFrames;
    device->PresentIfStale();
  } else if (device) {
    device->ResetStats();
    s.inFrame = true;
    for (Camera* c : cams) DrawCamera(*device, *c);
    s.inFrame = false;
    device->SetRenderTarget(nullptr);
    device->Present();
  }
  world.NoteFrameDrawn(!s.skipped);
  ClearQueue();
  s.frame = s.building;
}

// Turning it off leaves the device's fingerprints running: what its targets
// hold stays known for when it is turned on again.
void RenderPipeline::SetSkipUnchangedFrames(bool enabled) { state().skipUnchanged = enabled; }
bool RenderPipeline::skipUnchangedFrames() { return state().skipUnchanged; }
bool RenderPipeline::lastFrameSkipped() { return state().skipped; }
void RenderPipeline::HoldFrame() { state().hold = true; }
bool RenderPipeline::lastFrameHeld() { return state().held; }
uint64_t RenderPipeline::skippedFrames() { return state().skippedFrames; }
uint64_t RenderPipeline::skippedPasses() { return state().skippedPasses; }

void RenderPipeline::SetBatching(bool enabled) { state().batching = enabled; }
bool RenderPipeline::batching() { return state().batching; }
const RenderStats& RenderPipeline::lastFrame() { return state().frame; }

void RenderPipeline::Register(Renderer* renderer) {
  State& s = state();
  if (std::find(s.renderers.begin(), s.renderers.end(), renderer) != s.renderers.end()) return;
  // Kept in creation order, the tie-break between equal depths.
  auto at = std::upper_bound(s.renderers.begin(), s.renderers.end(), renderer,
                             [](const Renderer* a, const Renderer* b) { return a->order() < b->order(); });
  s.renderers.insert(at, renderer);
  if (renderer->sceneObject()) EnsureHooked(renderer->sceneObject()->world());
}

void RenderPipeline::Unregister(Renderer* renderer) {
  auto& r = state().renderers;
  r.erase(std::remove(r.begin(), r.end(), renderer), r.end());
}

void RenderPipeline::Register(Camera* camera) {
  State& s = state();
  if (std::find(s.cameras.begin(), s.cameras.end(), camera) != s.cameras.end()) return;
  auto at = std::upper_bound(s.cameras.begin(), s.cameras.end(), camera,
                             [](const Camera* a, const Camera* b) { return a->order() < b->order(); });
  s.cameras.insert(at, camera);
  if (camera->sceneObject()) EnsureHooked(camera->sceneObject()->world());
}

void RenderPipeline::Unregister(Camera* camera) {
  auto& c = state().cameras;
  c.erase(std::remove(c.begin(), c.end(), camera), c.end());
}

const std::vector<Camera*>& RenderPipeline::cameras() { return state().cameras; }

}  // namespace platform
