#include "platform/gfx/render_pipeline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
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

// The pixels of a target left showing: all of them, or up to kMaxRects
// rectangles apart from each other (their union).
struct Shown {
  static constexpr int kMaxRects = 6;
  bool all = true;
  int count = 0;
  std::array<PixelRect, kMaxRects> rects{};
  bool none() const { return !all && count == 0; }
  // Less the pixels of `opaque`, on a target of that size; past kMaxRects
  // pieces, their bounding rectangle (which holds them all).
  void Remove(const PixelRect& opaque, int width, int height);
  // With the pixels of `more` too, which lie apart from these.
  void Add(const Shown& more, int width, int height);
  // Becomes the one bounding rectangle of the pieces, which holds them all
  // (all, when that is the whole target).
  void Bound(std::initializer_list<std::pair<const PixelRect*, int>> pieces, int width, int height);
  friend bool operator==(const Shown& a, const Shown& b) {
    return a.all == b.all && a.count == b.count && std::equal(a.rects.begin(), a.rects.begin() + a.count, b.rects.begin());
  }
};

// The pixels an item replaces whatever lies under them: those of `whole`
// outside `seen`.
struct Cover {
  PixelRect whole, seen;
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
  // The pixels later items leave showing; hidden when there are none.
  Shown shown;
  bool hidden = false;
  bool opaque = false;  // every fragment it draws has alpha 1
  // The pixels where it replaces what lies under it (when it is not opaque everywhere).
  std::array<PixelRect, 4> solid{};
  int solidCount = 0;
  // The pixels it may fill at all (none: not known).
  std::optional<PixelRect> footprint;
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
  // What the cameras after each of the frame's cameras leave showing of the
  // screen, and which camera of the frame is drawing (while drawingFrame).
  std::vector<Shown> shownAfter;
  std::vector<PixelRect> postRenderOpaque;
  size_t drawing = 0;
  bool drawingFrame = false;
  std::vector<Item> laterItems;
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

// Pixel index ranges [lo, hi) along one axis of a target.
struct Span {
  int lo = 0, hi = 0;
  bool empty() const { return hi <= lo; }
};

// The whole pixels of [lo, hi] along an axis of `pixels`, give or take a
// quarter pixel of rounding: each one's centre lies inside by a quarter
// pixel at least, so a quad over [lo, hi] draws it.
Span WholePixels(float lo, float hi, int pixels) {
  const float top = static_cast<float>(pixels) + 1.0f;
  return Span{std::max(static_cast<int>(std::ceil(std::clamp(lo - 0.25f, -1.0f, top))), 0),
              std::min(static_cast<int>(std::floor(std::clamp(hi + 0.25f, -1.0f, top))), pixels)};
}

PixelRect RectOf(Span x, Span y) {
  return x.empty() || y.empty() ? PixelRect{} : PixelRect{x.lo, y.lo, x.hi - x.lo, y.hi - y.lo};
}

// `r` less `cut`: up to four rectangles (below, above, left, right) into `out`.
int Without(const PixelRect& r, const PixelRect& cut, PixelRect* out) {
  const PixelRect m = Meet(r, cut);
  if (m.empty()) {
    out[0] = r;
    return 1;
  }
  int n = 0;
  auto add = [&](int x, int y, int w, int h) {
    if (w > 0 && h > 0) out[n++] = PixelRect{x, y, w, h};
  };
  add(r.x, r.y, r.width, m.y - r.y);
  add(r.x, m.y + m.height, r.width, r.y + r.height - (m.y + m.height));
  add(r.x, m.y, m.x - r.x, m.height);
  add(m.x + m.width, m.y, r.x + r.width - (m.x + m.width), m.height);
  return n;
}

void Shown::Remove(const PixelRect& opaque, int width, int height) {
  if (opaque.empty() || none()) return;
  if (all) {
    const PixelRect whole{0, 0, width, height};
    if (Meet(whole, opaque).empty()) return;
    all = false;
    count = 1;
    rects[0] = whole;
  }
  std::array<PixelRect, kMaxRects * 4> next;
  int n = 0;
  for (int i = 0; i < count; ++i) n += Without(rects[static_cast<size_t>(i)], opaque, &next[static_cast<size_t>(n)]);
  if (n <= kMaxRects) {
    std::copy(next.begin(), next.begin() + n, rects.begin());
    count = n;
    return;
  }
  Bound({{next.data(), n}}, width, height);
}

void Shown::Add(const Shown& more, int width, int height) {
  if (all || more.none()) return;
  if (more.all) {
    *this = Shown{};
    return;
  }
  if (count + more.count <= kMaxRects) {
    std::copy(more.rects.begin(), more.rects.begin() + more.count, rects.begin() + count);
    count += more.count;
    return;
  }
  Bound({{rects.data(), count}, {more.rects.data(), more.count}}, width, height);
}

void Shown::Bound(std::initializer_list<std::pair<const PixelRect*, int>> pieces, int width, int height) {
  PixelRect box;
  for (const auto& [first, n] : pieces) {
    for (int i = 0; i < n; ++i) box = Bounding(box, first[i]);
  }
  rects[0] = box;
  count = 1;
  if (box == PixelRect{0, 0, width, height}) *this = Shown{};
}

bool Batchable(const Item& a, const Item& b) {
  if (!a.sprite || !b.sprite || a.block || b.block || b.hidden || !(a.shown == b.shown) || a.opaque != b.opaque) {
    return false;
  }
  if (a.sprite->sprite->texture() != b.sprite->sprite->texture()) return false;
  return a.material->SameDrawState(*b.material);
}


// Fewer pixels than this (a 64th of the target: 120x120 of a 720x1280
// screen) left out are not worth another draw.
long long SmallestSaving(const GraphicsDevice& device) {
  return static_cast<long long>(device.targetWidth()) * device.targetHeight() / 64;
}

// Rectangles the draw cannot reach are left out; the rest are drawn as one,
// through their bounding rectangle, unless that fills many more pixels.
void DrawRects(GraphicsDevice& device, DrawRequest& request, const Shown& shown,
               const std::optional<PixelRect>& footprint) {
  if (shown.all) {
    request.scissor.reset();
    device.Draw(request);
    return;
  }
  std::array<PixelRect, Shown::kMaxRects> reached;
  int n = 0;
  long long sum = 0;
  PixelRect bounds;
  for (int i = 0; i < shown.count; ++i) {
    const PixelRect r = footprint ? Meet(shown.rects[static_cast<size_t>(i)], *footprint)
                                  : shown.rects[static_cast<size_t>(i)];
    if (r.empty()) continue;
    bounds = Bounding(bounds, r);
    sum += Area(r);
    reached[static_cast<size_t>(n++)] = r;
  }
  if (n > 1 && Area(bounds) - sum < SmallestSaving(device)) {
    reached[0] = bounds;
    n = 1;
  }
  for (int i = 0; i < n; ++i) {
    request.scissor = reached[static_cast<size_t>(i)];
    device.Draw(request);
  }
}

// The pixels of `shown` within `r`.
Shown Within(const Shown& shown, const PixelRect& r) {
  Shown out{false, 0, {}};
  if (shown.all) {
    out.rects[0] = r;
    out.count = r.empty() ? 0 : 1;
    return out;
  }
  for (int i = 0; i < shown.count; ++i) {
    const PixelRect m = Meet(shown.rects[static_cast<size_t>(i)], r);
    if (!m.empty()) out.rects[static_cast<size_t>(out.count++)] = m;
  }
  return out;
}


// An item drawn on its own over what it leaves showing: its large opaque
// parts unblended (the blend would only read the target to give the
// fragment's colour), the rest as its material blends.
void DrawShown(GraphicsDevice& device, DrawRequest& request, const Item& item, bool alone) {
  request.opaque = item.opaque;
  long long solidArea = 0;
  for (int k = 0; k < item.solidCount; ++k) {
    solidArea += static_cast<long long>(item.solid[static_cast<size_t>(k)].width) * item.solid[static_cast<size_t>(k)].height;
  }
  // Opaque parts this large are worth the draws it takes to fill them unblended.
  if (!alone || item.opaque || solidArea < SmallestSaving(device) || !item.material->blend().enabled()) {
    DrawRects(device, request, item.shown, item.footprint);
    return;
  }
  Shown rest = item.shown;
  request.opaque = true;
  for (int k = 0; k < item.solidCount; ++k) {
    const PixelRect& part = item.solid[static_cast<size_t>(k)];
    DrawRects(device, request, Within(item.shown, part), item.footprint);
    rest.Remove(part, device.targetWidth(), device.targetHeight());
  }
  request.opaque = false;
  DrawRects(device, request, rest, item.footprint);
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
  if (count == 1) {
    DrawShown(device, request, items[begin], true);
  } else {
    // The batch reaches where any of its sprites does.
    std::optional<PixelRect> reach = items[begin].footprint;
    for (size_t i = begin + 1; i < end && reach; ++i) {
      const std::optional<PixelRect>& f = items[i].footprint;
      if (!f) {
        reach.reset();
        break;
      }
      reach = Bounding(*reach, *f);
    }
    request.opaque = items[begin].opaque;
    DrawRects(device, request, items[begin].shown, reach);
  }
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
    if (item.hidden) {
      ++i;
      continue;
    }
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
    DrawShown(device, request, item, true);
    ++s.building.batches;
    ++i;
  }
}

// A quad drawn opaque whatever its texels (a mesh of four corners in two
// triangles over its diagonal, its shader's opaque area unbounded): the
// whole pixels it covers.
PixelRect MeshOpaquePixels(const Item& item, const OpaqueArea& area, const glm::mat4& viewProjection, int width,
                           int height) {
  const Mesh& mesh = *item.mesh;
  const float inf = std::numeric_limits<float>::infinity();
  if (area.needsOpaqueTexel || !(area.min.x == -inf && area.min.y == -inf && area.max.x == inf && area.max.y == inf)) {
    return {};
  }
  const SubMesh& sub = mesh.subMesh();
  const std::vector<uint32_t>& indices = mesh.indices();
  if (!mesh.isReadable() || mesh.vertices.size() != 4 || sub.topology != MeshTopology::Triangles || sub.indexCount != 6 ||
      sub.baseVertex != 0 || sub.indexStart < 0 || static_cast<size_t>(sub.indexStart) + 6 > indices.size()) {
    return {};
  }
  const glm::mat4 toClip =
      item.material->shader()->source().clipSpacePositions ? glm::mat4(1.0f) : viewProjection * item.model;
  const glm::vec2 size(static_cast<float>(width), static_cast<float>(height));
  glm::vec2 px[4];
  for (int k = 0; k < 4; ++k) {
    const glm::vec4 c = toClip * glm::vec4(mesh.vertices[static_cast<size_t>(k)], 1.0f);
    if (!(c.w > 0.0f) || !(c.z >= -c.w && c.z <= c.w)) return {};
    px[k] = (glm::vec2(c) / c.w * 0.5f + 0.5f) * size;
  }
  // Two values on each axis, every pairing of them a corner.
  const glm::vec2 lo = glm::min(glm::min(px[0], px[1]), glm::min(px[2], px[3]));
  const glm::vec2 hi = glm::max(glm::max(px[0], px[1]), glm::max(px[2], px[3]));
  int corners = 0;
  for (const glm::vec2& p : px) {
    if (!((p.x == lo.x || p.x == hi.x) && (p.y == lo.y || p.y == hi.y))) return {};
    corners |= 1 << ((p.x == hi.x ? 1 : 0) + (p.y == hi.y ? 2 : 0));
  }
  if (corners != 0xF || !(hi.x > lo.x && hi.y > lo.y)) return {};
  // The two triangles share two opposite corners.
  const uint32_t* a = &indices[static_cast<size_t>(sub.indexStart)];
  int shared = 0;
  uint32_t pair[2] = {0, 0};
  for (int i = 0; i < 3; ++i) {
    if (a[i] > 3 || a[i + 3] > 3 || a[i] == a[(i + 1) % 3] || a[i + 3] == a[3 + (i + 1) % 3]) return {};
    for (int j = 3; j < 6; ++j) {
      if (a[i] == a[j] && shared < 2) pair[shared++] = a[i];
    }
  }
  if (shared != 2 || px[pair[0]].x == px[pair[1]].x || px[pair[0]].y == px[pair[1]].y) return {};
  return RectOf(WholePixels(lo.x, hi.x, width), WholePixels(lo.y, hi.y, height));
}

// The pixels an item drawn now replaces whatever lies under them: those of
// `whole` outside `seen` (which lies within it). For a sprite that part
// is an upright quad on screen, where its material's declared opaque area
// meets its texture's opaque texels (less the see-through texels and one
// more texel round them, for filtering; the whole row or column where a
// wrapping texture's filter reaches across its edge), in whole pixels.
Cover OpaqueCover(const Item& item, const glm::mat4& viewProjection, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const std::optional<OpaqueArea> area = item.material->OpaqueAreaWith(item.block);
  if (!area) return {};
  if (item.mesh) return {MeshOpaquePixels(item, *area, viewProjection, width, height), {}};
  if (!item.sprite || !item.sprite->sprite) return {};
  const SpriteRenderer& r = *item.sprite;
  std::shared_ptr<Texture> texture = r.sprite->texture();
  if (const MaterialValue* v = item.block ? item.block->Find(Material::MainTexId()) : nullptr) {
    if (const auto* t = std::get_if<std::shared_ptr<Texture>>(v)) texture = *t;
  }
  TexelRect seeThrough;
  if (area->needsOpaqueTexel) {
    const auto* t2d = dynamic_cast<const Texture2D*>(texture.get());
    // Other levels could hold texels the first one does not.
    if (!t2d || t2d->mipmapCount() != 1 || !(r.color.a >= 1.0f)) return {};
    const std::optional<TexelRect> found = t2d->seeThrough();
    if (!found || (area->samplesAnywhere && !found->empty())) return {};
    seeThrough = *found;
  }
  glm::vec3 corners[4];  // bottom-left, bottom-right, top-left, top-right
  r.WorldCorners(item.model, corners);
  const std::array<glm::vec2, 4>& uv = r.sprite->uvs();
  const glm::vec2 size(static_cast<float>(width), static_cast<float>(height));
  glm::vec2 px[4];
  float w = 0;
  for (int k = 0; k < 4; ++k) {
    const glm::vec4 c = viewProjection * glm::vec4(corners[k], 1.0f);
    if (!(c.w > 0.0f) || (k > 0 && c.w != w)) return {};
    w = c.w;
    if (!(c.z >= -c.w && c.z <= c.w)) return {};
    px[k] = (glm::vec2(c) / c.w * 0.5f + 0.5f) * size;
  }
  if (!(px[0].x == px[2].x && px[1].x == px[3].x && px[0].y == px[1].y && px[2].y == px[3].y)) return {};
  if (!(uv[0].x == uv[2].x && uv[1].x == uv[3].x && uv[0].y == uv[1].y && uv[2].y == uv[3].y)) return {};
  if (px[0].x == px[1].x || px[0].y == px[2].y || uv[0].x == uv[1].x || uv[0].y == uv[2].y) return {};
  for (const glm::vec2& t : uv) {
    if (!(t.x >= 0.0f && t.x <= 1.0f && t.y >= 0.0f && t.y <= 1.0f)) return {};
  }
  // Texture coordinates [t0, t1] to pixels along one axis (u runs along x,
  // v along y): the corner across from the first on that axis is 1 or 2.
  auto pixels = [&](int axis, float t0, float t1) {
    const int other = axis == 0 ? 1 : 2;
    const float p0 = px[0][axis], p1 = px[other][axis], u0 = uv[0][axis], u1 = uv[other][axis];
    const float a = p0 + (t0 - u0) / (u1 - u0) * (p1 - p0), b = p0 + (t1 - u0) / (u1 - u0) * (p1 - p0);
    return glm::vec2(std::min(a, b), std::max(a, b));
  };
  auto opaque = [&](int axis, int pixelsOnAxis) {
    const int other = axis == 0 ? 1 : 2;
    const float quadLo = std::min(px[0][axis], px[other][axis]), quadHi = std::max(px[0][axis], px[other][axis]);
    const glm::vec2 inside = pixels(axis, area->min[axis], area->max[axis]);
    return WholePixels(std::max(quadLo, inside.x), std::min(quadHi, inside.y), pixelsOnAxis);
  };
  const PixelRect whole = RectOf(opaque(0, width), opaque(1, height));
  if (whole.empty() || seeThrough.empty()) return {whole, {}};
  // The texels filtering can reach from the see-through ones, in pixels, a pixel wider.
  const bool wraps = texture->wrapMode() != TextureWrapMode::Clamp;
  auto reach = [&](int axis, int t0, int t1, int texels, int pixelsOnAxis) {
    float lo = static_cast<float>(t0 - 1), hi = static_cast<float>(t1 + 1);
    if (wraps && (lo < 0 || hi > static_cast<float>(texels))) {
      lo = 0;
      hi = static_cast<float>(texels);
    }
    const glm::vec2 p = pixels(axis, lo / static_cast<float>(texels), hi / static_cast<float>(texels));
    const float top = static_cast<float>(pixelsOnAxis) + 1.0f;
    return Span{std::max(static_cast<int>(std::floor(std::clamp(p.x - 1.0f, -1.0f, top))), 0),
                std::min(static_cast<int>(std::ceil(std::clamp(p.y + 1.0f, -1.0f, top))), pixelsOnAxis)};
  };
  const PixelRect seen = RectOf(reach(0, seeThrough.x0, seeThrough.x1, texture->width(), width),
                                reach(1, seeThrough.y0, seeThrough.y1, texture->height(), height));
  return {whole, Meet(whole, seen)};
}

// The pixels a sprite's quad can reach, a pixel wider all round; none for
// meshes (their bounds may be stale) and sprites off the view's plane.
std::optional<PixelRect> Footprint(const Item& item, const glm::mat4& viewProjection, int width, int height) {
  if (!item.sprite || !item.sprite->sprite) return std::nullopt;
  glm::vec3 corners[4];
  item.sprite->WorldCorners(item.model, corners);
  const glm::vec2 size(static_cast<float>(width), static_cast<float>(height));
  glm::vec2 lo(std::numeric_limits<float>::infinity()), hi(-std::numeric_limits<float>::infinity());
  for (const glm::vec3& corner : corners) {
    const glm::vec4 c = viewProjection * glm::vec4(corner, 1.0f);
    if (!(c.w > 0.0f)) return std::nullopt;
    const glm::vec2 p = (glm::vec2(c) / c.w * 0.5f + 0.5f) * size;
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  if (!(lo.x <= hi.x && lo.y <= hi.y)) return std::nullopt;
  const float top = std::max(size.x, size.y) + 2.0f;
  const int x0 = static_cast<int>(std::floor(std::clamp(lo.x, -2.0f, top))) - 1;
  const int y0 = static_cast<int>(std::floor(std::clamp(lo.y, -2.0f, top))) - 1;
  const int x1 = static_cast<int>(std::ceil(std::clamp(hi.x, -2.0f, top))) + 1;
  const int y1 = static_cast<int>(std::ceil(std::clamp(hi.y, -2.0f, top))) + 1;
  return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

// Whether every fragment the item draws comes out with alpha 1: its
// material's opaque area holds all of its quad, on a texture with no
// see-through texel (when that matters) at full colour alpha.
bool OpaqueEverywhere(const Item& item) {
  const std::optional<OpaqueArea> area = item.material->OpaqueAreaWith(item.block);
  if (!area) return false;
  const float inf = std::numeric_limits<float>::infinity();
  if (item.mesh) {
    return !area->needsOpaqueTexel && area->min.x == -inf && area->min.y == -inf && area->max.x == inf &&
           area->max.y == inf;
  }
  if (!item.sprite || !item.sprite->sprite) return false;
  const SpriteRenderer& r = *item.sprite;
  if (area->needsOpaqueTexel) {
    std::shared_ptr<Texture> texture = r.sprite->texture();
    if (const MaterialValue* v = item.block ? item.block->Find(Material::MainTexId()) : nullptr) {
      if (const auto* t = std::get_if<std::shared_ptr<Texture>>(v)) texture = *t;
    }
    const auto* t2d = dynamic_cast<const Texture2D*>(texture.get());
    if (!t2d || t2d->mipmapCount() != 1 || !(r.color.a >= 1.0f)) return false;
    const std::optional<TexelRect> seeThrough = t2d->seeThrough();
    if (!seeThrough || !seeThrough->empty()) return false;
  }
  // The quad's texture coordinates lie between its corners'.
  for (const glm::vec2& t : r.sprite->uvs()) {
    if (!(t.x >= area->min.x && t.x <= area->max.x && t.y >= area->min.y && t.y <= area->max.y)) return false;
  }
  return true;
}

// What shows under the cover: what showed outside its whole rectangle, and
// what showed in its see-through part.
void Hide(Shown& shown, const Cover& cover, int width, int height) {
  if (cover.whole.empty()) return;
  if (cover.seen.empty()) {
    shown.Remove(cover.whole, width, height);
    return;
  }
  const Shown through = Within(shown, cover.seen);
  shown.Remove(cover.whole, width, height);
  shown.Add(through, width, height);
}

void RemoveOpaque(Shown& shown, const Item& item, const glm::mat4& viewProjection, int width, int height) {
  Hide(shown, OpaqueCover(item, viewProjection, width, height), width, height);
}

bool WritesDepth(const std::vector<Item>& items) {
  return std::any_of(items.begin(), items.end(), [](const Item& item) { return item.material->zWrite(); });
}

// Gives each item the pixels the items drawn after it leave showing, within
// `shown` (what the cameras after this one leave), so it fills only those
// (or none: hidden). Left alone when anything writes depth: a later depth
// test could see what a hidden part would have written. Returns what all
// of them leave showing of what lies under them.
Shown HideCovered(std::vector<Item>& items, Shown shown, const glm::mat4& viewProjection, int width, int height) {
  if (WritesDepth(items)) return Shown{};
  for (size_t i = items.size(); i-- > 0;) {
    Item& item = items[i];
    item.shown = shown;
    item.hidden = shown.none();
    item.solidCount = 0;
    if (item.hidden) continue;
    item.footprint = shown.all ? std::nullopt : Footprint(item, viewProjection, width, height);
    const Cover cover = OpaqueCover(item, viewProjection, width, height);
    if (!cover.whole.empty()) {
      item.solidCount = cover.seen.empty() ? 1 : Without(cover.whole, cover.seen, item.solid.data());
      if (cover.seen.empty()) item.solid[0] = cover.whole;
    }
    Hide(shown, cover, width, height);
  }
  return shown;
}

// What the camera sees this frame, unsorted.
void Gather(Camera& camera, std::vector<Item>& items) {
  State& s = state();
  World* world = &camera.sceneObject()->world();
  const glm::mat4 view = camera.worldToCameraMatrix();
  const uint32_t mask = camera.cullingMask;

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
}

// For each of the frame's cameras, what the cameras after it leave showing
// of the screen (and its own drawing after its renderers): their items'
// opaque parts, and none of it past a colour clear. The screen only: a
// texture target may be sampled between passes.
void ShownAfter(const GraphicsDevice& device, const std::vector<Camera*>& cams) {
  State& s = state();
  s.shownAfter.assign(cams.size(), Shown{});
  const int width = device.screenWidth(), height = device.screenHeight();
  Shown shown;
  for (size_t i = cams.size(); i-- > 0;) {
    Camera& camera = *cams[i];
    if (camera.targetTexture()) continue;
    if (camera.onPostRender && camera.postRenderOpaque && !shown.none()) {
      s.postRenderOpaque.clear();
      camera.postRenderOpaque(s.postRenderOpaque);
      for (const PixelRect& r : s.postRenderOpaque) shown.Remove(r, width, height);
    }
    s.shownAfter[i] = shown;
    if (shown.none()) continue;
    if (camera.clearFlags == CameraClearFlags::SolidColor) {
      shown = Shown{false, 0, {}};
      continue;
    }
    Gather(camera, s.laterItems);
    const glm::mat4 viewProjection = camera.viewProjection();
    for (const Item& item : s.laterItems) RemoveOpaque(shown, item, viewProjection, width, height);
  }
  s.laterItems.clear();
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
    const bool inFrame = std::exchange(state().drawingFrame, false);
    DrawCamera(*device, camera);
    state().drawingFrame = inFrame;
    const bool same = device->EndDryFrame();
    state().batchMeshesUsed = 0;
    if (same) {
      ++state().skippedPasses;
      return;
    }
  }
  // Rendered on its own, even in the middle of the frame: the frame's later cameras do not hide it.
  const bool inFrame = std::exchange(state().drawingFrame, false);
  DrawCamera(*device, camera);
  state().drawingFrame = inFrame;
}

void RenderPipeline::DrawCamera(GraphicsDevice& deviceRef, Camera& camera) {
  GraphicsDevice* device = &deviceRef;
  State& s = state();
  RenderTexture* previous = device->renderTarget();
  RenderTexture* target = camera.targetTexture().get();
  device->SetRenderTarget(target);
  device->SetTime(Time::time());
  std::vector<Item>& items = s.items;
  Gather(camera, items);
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
  for (Item& item : items) item.opaque = OpaqueEverywhere(item);
  const Shown shown = HideCovered(items, s.drawingFrame && !target ? s.shownAfter[s.drawing] : Shown{},
                                  camera.viewProjection(), device->targetWidth(), device->targetHeight());
  // A colour clear that the items (or what is drawn after them) cover
  // everywhere is never seen: filling the target with it costs a pass.
  const bool clearSeen = !shown.none();
  switch (camera.clearFlags) {
    case CameraClearFlags::SolidColor:
      if (!clearSeen) device->ClearCovered(camera.backgroundColor);
      device->Clear(clearSeen, true, camera.backgroundColor);
      break;
    case CameraClearFlags::Depth: device->Clear(false, true, camera.backgroundColor); break;
    case CameraClearFlags::Nothing: break;
  }
  device->SetViewProjection(camera.viewProjection());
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
      ShownAfter(*device, cams);
      s.drawingFrame = true;
      for (s.drawing = 0; s.drawing < cams.size(); ++s.drawing) DrawCamera(*device, *cams[s.drawing]);
      s.drawingFrame = false;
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
    device->BeginScreenFrame();
    ShownAfter(*device, cams);
    s.drawingFrame = true;
    for (s.drawing = 0; s.drawing < cams.size(); ++s.drawing) DrawCamera(*device, *cams[s.drawing]);
    s.drawingFrame = false;
    s.inFrame = false;
    device->SetRenderTarget(nullptr);
    device->EndScreenFrame();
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
