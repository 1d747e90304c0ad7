#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/gfx/camera.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/material.h"
#include "platform/gfx/texture.h"
#include "platform/ui/layout_rebuilder.h"
#include "platform/ui/rect_clip.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/gfx/shader.h"
#include "platform/ui/ui_rect.h"
#include "platform/core/world.h"

namespace platform {

namespace {

constexpr int kUiLayer = 5;
constexpr float kCameraDepthBase = 1000.0f;

// Whether a quad drawn with `m` at full alpha on a white texture replaces
// every pixel under it: it blends to its own colour and is never culled or
// depth-tested away.
bool OpaqueOver(const Material& m) {
  if (!m.shader() || m.shader()->name() != "Sprites/Default" || !m.keywords().empty()) return false;
  if (m.zTest() || m.cull() != CullMode::Off || !(m.color().a >= 1.0f)) return false;
  const BlendState b = m.blend();
  return !b.enabled() || (b.op == BlendOp::Add && b.dst == BlendFactor::OneMinusSrcAlpha &&
                          (b.src == BlendFactor::SrcAlpha || b.src == BlendFactor::One));
}

// Whether the quad (four vertices, drawn as triangles 0-1-2 and 0-2-3) is
// opaque and fills the whole view: an upright rectangle in clip space that
// holds [-1, 1] in x and y, within the depth range.
bool FillsView(const glm::mat4& viewProjection, const UiVertex* quad) {
  float x[4], y[4];
  for (int k = 0; k < 4; ++k) {
    if (!(quad[k].color.a >= 1.0f)) return false;
    const glm::vec4 c = viewProjection * glm::vec4(quad[k].position, 1.0f);
    if (!(c.w > 0.0f)) return false;
    const float z = c.z / c.w;
    if (!(z >= -1.0f && z <= 1.0f)) return false;
    x[k] = c.x / c.w;
    y[k] = c.y / c.w;
  }
  const float left = std::min({x[0], x[1], x[2], x[3]}), right = std::max({x[0], x[1], x[2], x[3]});
  const float bottom = std::min({y[0], y[1], y[2], y[3]}), top = std::max({y[0], y[1], y[2], y[3]});
  if (!(left <= -1.0f && right >= 1.0f && bottom <= -1.0f && top >= 1.0f)) return false;
  int corners = 0;
  for (int k = 0; k < 4; ++k) {
    const bool onX = x[k] == left || x[k] == right, onY = y[k] == bottom || y[k] == top;
    if (!onX || !onY) return false;
    corners |= 1 << ((x[k] == right ? 1 : 0) + (y[k] == top ? 2 : 0));
  }
  // All four corners, with 0 and 2 (and 1 and 3) opposite.
  return corners == 0xF && x[0] != x[2] && y[0] != y[2] && x[1] != x[3] && y[1] != y[3];
}

// The one colour a cover quad drawn with `m` puts on every pixel, when its
// four corners share it and the material does not tint it: the colour as the
// vertex data carries it (8 bits a channel), so a clear to it writes the same
// bytes as the quad. None otherwise.
std::optional<Color> PlainColour(const Material& m, const Color* corners) {
  if (!(m.color() == Color::White())) return std::nullopt;
  auto byte = [](float f) { return static_cast<int>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
  int channels[4];
  for (int k = 0; k < 4; ++k) {
    const Color& c = corners[k];
    const int now[4] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    for (int i = 0; i < 4; ++i) {
      if (k > 0 && now[i] != channels[i]) return std::nullopt;
      channels[i] = now[i];
    }
  }
  return Color(static_cast<float>(channels[0]) / 255.0f, static_cast<float>(channels[1]) / 255.0f,
               static_cast<float>(channels[2]) / 255.0f, static_cast<float>(channels[3]) / 255.0f);
}

// The quad at `p` (bottom-left, top-left, top-right, bottom-right) as an
// upright rectangle whose texture coordinates run along its sides; none
// when it is turned, bent or empty.
template <typename Piece>
std::optional<Piece> UprightQuad(const glm::vec3* p, const glm::vec2* uv) {
  if (!(p[0].x == p[1].x && p[2].x == p[3].x && p[0].y == p[3].y && p[1].y == p[2].y)) return std::nullopt;
  if (!(p[0].z == p[1].z && p[0].z == p[2].z && p[0].z == p[3].z)) return std::nullopt;
  if (!(uv[0].x == uv[1].x && uv[2].x == uv[3].x && uv[0].y == uv[3].y && uv[1].y == uv[2].y)) return std::nullopt;
  if (!(p[2].x > p[0].x && p[2].y > p[0].y)) return std::nullopt;
  return Piece{glm::vec2(p[0]), glm::vec2(p[2]), uv[0], uv[2], p[0].z};
}

// Whether the camera maps world x and y to the view by scale and offset
// alone, at every depth: then an upright rectangle stays one on screen.
bool PlainOrthographic(const glm::mat4& vp) {
  return vp[0][1] == 0.0f && vp[1][0] == 0.0f && vp[2][0] == 0.0f && vp[2][1] == 0.0f && vp[0][3] == 0.0f &&
         vp[1][3] == 0.0f && vp[2][3] == 0.0f && vp[3][3] == 1.0f && vp[0][0] != 0.0f && vp[1][1] != 0.0f;
}

// Holes and cuts smaller than these (in pixels) are not worth the quads they add.
constexpr float kSmallestHole = 32.0f * 32.0f;
constexpr float kSmallestCut = 16.0f * 16.0f;

struct CanvasRegistry {
  std::vector<Canvas*> canvases;
  int hook = 0;
};

CanvasRegistry& Registry(World& world) {
  CanvasRegistry& r = world.Service<CanvasRegistry>();
  if (r.hook == 0) {
    CanvasRegistry* reg = &r;
    r.hook = world.AddPhaseCallback(FramePhase::Layout, [reg] {
      for (Canvas* c : reg->canvases) c->Rebuild();
    });
  }
  return r;
}

void SortBySortingOrder(std::vector<Canvas*>& list) {
  std::stable_sort(list.begin(), list.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
}

// Cuts world-space quads (bottom-left, top-left, top-right, bottom-right) to
// the clip area, in place; quads left empty are dropped.
void ClipQuads(UiMeshData& mesh, const ClipArea& clip) {
  std::vector<UiVertex>& v = mesh.vertices;
  size_t kept = 0;
  for (size_t q = 0; q + 3 < v.size(); q += 4) {
    UiVertex quad[4] = {v[q], v[q + 1], v[q + 2], v[q + 3]};
    const glm::vec2 lo(quad[0].position), hi(quad[2].position);
    const bool aligned = quad[0].position.x == quad[1].position.x && quad[2].position.x == quad[3].position.x &&
                         quad[0].position.y == quad[3].position.y && quad[1].position.y == quad[2].position.y;
    glm::vec2 bmin(INFINITY), bmax(-INFINITY);
    for (const UiVertex& c : quad) {
      bmin = glm::min(bmin, glm::vec2(c.position));
      bmax = glm::max(bmax, glm::vec2(c.position));
    }
    if (bmin.x >= clip.max.x || bmax.x <= clip.min.x || bmin.y >= clip.max.y || bmax.y <= clip.min.y) continue;
    if (aligned && hi.x > lo.x && hi.y > lo.y) {
      const glm::vec2 cmin = glm::max(lo, clip.min), cmax = glm::min(hi, clip.max);
      const glm::vec2 uvLo = quad[0].uv, uvHi = quad[2].uv;
      auto uvAt = [&](glm::vec2 p) { return uvLo + (uvHi - uvLo) * ((p - lo) / (hi - lo)); };
      const glm::vec2 corners[4] = {{cmin.x, cmin.y}, {cmin.x, cmax.y}, {cmax.x, cmax.y}, {cmax.x, cmin.y}};
      for (int i = 0; i < 4; ++i) {
        quad[i].position = glm::vec3(corners[i], quad[i].position.z);
        quad[i].uv = uvAt(corners[i]);
      }
    }
    for (const UiVertex& c : quad) v[kept++] = c;
  }
  v.resize(kept);
}

// Seen from in front of the canvas centre with a 60-degree vertical field of
// view, as a perspective camera framing the canvas would see it.
constexpr float kTurnFieldOfView = 60.0f;
constexpr int kTurnGrid = 4;  // cells per side of a turned quad: the texture follows the perspective

Color Mix(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

UiVertex Bilerp(const UiVertex q[4], float u, float v) {
  // q: bottom-left, top-left, top-right, bottom-right.
  auto lerp = [](const UiVertex& a, const UiVertex& b, float t) {
    return UiVertex{a.position + (b.position - a.position) * t, a.uv + (b.uv - a.uv) * t, Mix(a.color, b.color, t)};
  };
  return lerp(lerp(q[0], q[3], u), lerp(q[1], q[2], u), v);
}

}  // namespace

Canvas::Canvas() = default;
Canvas::Canvas(const Canvas& other)
    : Behaviour(other), sortingOrder(other.sortingOrder), targetTexture(other.targetTexture), scaleFactor_(other.scaleFactor_) {}
Canvas::~Canvas() = default;

void Canvas::SetScaleFactor(float f) {
  if (!(f > 0.0f)) f = 1.0f;
  scaleFactor_ = f;
}

glm::ivec2 Canvas::pixelSize() const {
  if (targetTexture) return {targetTexture->width(), targetTexture->height()};
  if (GraphicsDevice* d = GraphicsDevice::Current()) return {d->screenWidth(), d->screenHeight()};
  return {Screen::width(), Screen::height()};
}

UiRect* Canvas::rect() const { return sceneObject() ? sceneObject()->GetComponent<UiRect>() : nullptr; }

Camera* Canvas::camera() const { return cameraObject_ ? cameraObject_->GetComponent<Camera>() : nullptr; }

int Canvas::vertexCount() const {
  int n = 0;
  for (int i = 0; i < usedBatches_; ++i) n += static_cast<int>(batches_[static_cast<size_t>(i)].mesh->vertices.size());
  return n;
}

void Canvas::Awake() {
  RectOf(sceneObject());
  if (sceneObject()->layer() == 0) sceneObject()->SetLayer(kUiLayer);
}

void Canvas::EnsureCamera() {
  if (cameraObject_) return;
  cameraObject_ = SceneObject::Create(sceneObject()->name + " Camera");
  cameraObject_->hideInHierarchy = true;
  Camera* cam = cameraObject_->AddComponent<Camera>();
  cam->cullingMask = 0;  // draws only this canvas's batches
  cam->clearFlags = CameraClearFlags::Nothing;
  cam->onPostRender = [this](Camera&) { Draw(); };
  cam->postRenderOpaque = [this](std::vector<PixelRect>& out) {
    if (isActiveAndEnabled()) out.insert(out.end(), opaquePixels_.begin(), opaquePixels_.end());
  };
}

void Canvas::OnEnable() {
  EnsureCamera();
  cameraObject_->SetActive(true);
  auto& list = Registry(sceneObject()->world()).canvases;
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
  SortBySortingOrder(list);
}

void Canvas::OnDisable() {
  if (cameraObject_) cameraObject_->SetActive(false);
  auto& list = sceneObject()->world().Service<CanvasRegistry>().canvases;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Canvas::OnDestroy() {
  if (cameraObject_) {
    if (Camera* cam = camera()) {
      cam->onPostRender = nullptr;
      cam->postRenderOpaque = nullptr;
    }
    cameraObject_->Destroy();
    cameraObject_ = nullptr;
  }
}

std::vector<Canvas*> Canvas::allCanvases() {
  World* w = World::TryCurrent();
  if (!w) return {};
  std::vector<Canvas*> out = w->Service<CanvasRegistry>().canvases;
  SortBySortingOrder(out);
  return out;
}

void Canvas::UpdateCanvasesNow() {
  for (Canvas* c : allCanvases()) c->Rebuild();
}

void Canvas::Rebuild() {
  SceneObject* object = sceneObject();
  if (!object || !isActiveAndEnabled()) return;
  if (CanvasScaler* scaler = object->GetComponent<CanvasScaler>(); scaler && scaler->isActiveAndEnabled()) scaler->Apply(*this);
  const glm::vec2 pixels = glm::vec2(pixelSize());
  UiRect* root = RectOf(object);
  // A root canvas (none above it, whatever plain objects hold it) covers its
  // pixels; a nested one keeps the rect it was given.
  bool nested = false;
  for (SceneObject* p = object->parent(); p && !nested; p = p->parent()) nested = p->GetComponent<Canvas>() != nullptr;
  if (!nested) {
    const glm::vec3 s(scaleFactor_, scaleFactor_, 1.0f);
    if (object->localScale() != s) object->SetLocalScale(s);
    root->SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f));
    if (root->pivot() != glm::vec2(0.5f)) root->SetPivot(glm::vec2(0.5f));
    if (root->anchoredPosition() != pixels * 0.5f) root->SetAnchoredPosition(pixels * 0.5f);
    if (root->sizeDelta() != pixels / scaleFactor_) root->SetSizeDelta(pixels / scaleFactor_);
  }
  RunLayoutControllers(object);
  root->RebuildLayoutNow();
  if (cameraObject_) {
    Camera* cam = camera();
    cameraObject_->SetPosition({pixels.x * 0.5f, pixels.y * 0.5f, -100.0f});
    cam->orthographicSize = pixels.y * 0.5f;
    cam->depth = kCameraDepthBase + static_cast<float>(sortingOrder);
    cam->SetTargetTexture(targetTexture);
    cam->clearFlags = targetTexture ? CameraClearFlags::SolidColor : CameraClearFlags::Nothing;
    cam->backgroundColor = Color::Clear();
  }
  graphics_.clear();
  Collect(object);
  BuildMeshes();
}

void Canvas::Collect(SceneObject* object) {
  if (!object->activeInHierarchy() || object->destroying()) return;
  for (int i = 0; i < object->componentCount(); ++i) {
    Behaviour* b = object->component(i);
    if (b != this && dynamic_cast<Canvas*>(b) && b->isActiveAndEnabled()) return;  // draws itself
  }
  for (int i = 0; i < object->componentCount(); ++i) {
    if (auto* g = dynamic_cast<Graphic*>(object->component(i)); g && g->isActiveAndEnabled()) graphics_.push_back(g);
  }
  for (int i = 0; i < object->childCount(); ++i) Collect(object->child(i));
}

void Canvas::BuildMeshes() {
  if (!defaultMaterial_) defaultMaterial_ = Material::Create("Sprites/Default");
  usedBatches_ = 0;
  static const int mainTex = Shader::PropertyId("_MainTex");
  Batch* current = nullptr;
  // The last plain white quad with no see-through that fills the whole view:
  // what the canvas draws before it is never seen.
  const Camera* cam = camera();
  const bool coverable = cam && OpaqueOver(*defaultMaterial_);
  const glm::mat4 viewProjection = cam ? cam->viewProjection() : glm::mat4(1.0f);
  struct {
    int batch = -1;
    size_t vertex = 0;
  } cover;
  for (Graphic* g : graphics_) {
    std::shared_ptr<Texture> tex = g->mainTexture();
    if (!tex) tex = Texture::White();
    const std::shared_ptr<Material>& mat = g->material ? g->material : defaultMaterial_;
    if (!current || current->texture != tex || current->material != mat) {
      if (static_cast<size_t>(usedBatches_) == batches_.size()) {
        batches_.emplace_back();
        batches_.back().mesh = Mesh::Create();
        batches_.back().mesh->MarkDynamic();
      }
      current = &batches_[static_cast<size_t>(usedBatches_++)];
      current->texture = tex;
      current->material = mat;
      current->block.SetTexture(mainTex, tex);
      Mesh& m = *current->mesh;
      m.vertices.clear();
      m.uv.clear();
      m.colors.clear();
    }
    scratch_.Clear();
    g->BuildMesh(scratch_);
    if (!ProjectTurned(*g)) {
      const glm::mat4 toWorld = g->sceneObject()->localToWorld();
      for (UiVertex& v : scratch_.vertices) v.position = glm::vec3(toWorld * glm::vec4(v.position, 1.0f));
    }
    if (const std::optional<ClipArea> clip = RectClip::AreaFor(g->sceneObject())) ClipQuads(scratch_, *clip);
    Mesh& m = *current->mesh;
    if (coverable && current->texture == Texture::White() && current->material == defaultMaterial_) {
      for (size_t q = 0; q + 4 <= scratch_.vertices.size(); q += 4) {
        if (FillsView(viewProjection, &scratch_.vertices[q])) {
          cover = {usedBatches_ - 1, m.vertices.size() + q};
        }
      }
    }
    for (const UiVertex& v : scratch_.vertices) {
      m.vertices.push_back(v.position);
      m.uv.push_back(v.uv);
      m.colors.push_back(v.color);
    }
  }
  clearColor_.reset();
  if (cover.batch >= 0 && DropCovered(cover.batch, cover.vertex)) {
    // The plate now comes first: a plain colour over every pixel, which a
    // clear of the target gives without filling the plate's pixels.
    Mesh& m = *batches_[static_cast<size_t>(cover.batch)].mesh;
    if (const std::optional<Color> colour = PlainColour(*defaultMaterial_, m.colors.data())) {
      clearColor_ = colour;
      m.vertices.erase(m.vertices.begin(), m.vertices.begin() + 4);
      m.uv.erase(m.uv.begin(), m.uv.begin() + 4);
      m.colors.erase(m.colors.begin(), m.colors.begin() + 4);
    }
  }
  CutHidden(viewProjection);
  FindOpaquePixels(viewProjection);
  for (int b = 0; b < usedBatches_; ++b) {
    Mesh& m = *batches_[static_cast<size_t>(b)].mesh;
    const size_t quads = m.vertices.size() / 4;
    indices_.clear();
    for (size_t q = 0; q < quads; ++q) {
      const uint32_t i = static_cast<uint32_t>(q * 4);
      const uint32_t tri[6] = {i, i + 1, i + 2, i, i + 2, i + 3};
      indices_.insert(indices_.end(), tri, tri + 6);
    }
    if (m.vertices.size() > 65535 && m.indexFormat() == IndexFormat::UInt16) (void)m.SetIndexFormat(IndexFormat::UInt32);
    (void)m.SetIndices(indices_, MeshTopology::Triangles, false, false);
    m.MarkChanged();
  }
  // Unused batches let go of their textures.
  for (size_t b = static_cast<size_t>(usedBatches_); b < batches_.size(); ++b) {
    batches_[b].texture.reset();
    batches_[b].block.Clear();
  }
}

// Leaves out every quad before vertex `vertex` of batch `batch`. A material
// that writes depth is kept with what comes before it, as later draws may test
// against it (and then nothing is left out: false).
bool Canvas::DropCovered(int batch, size_t vertex) {
  for (int b = batch; b >= 0; --b) {
    if (batches_[static_cast<size_t>(b)].material->zWrite()) return false;
  }
  for (int b = 0; b <= batch; ++b) {
    Mesh& m = *batches_[static_cast<size_t>(b)].mesh;
    const size_t end = b < batch ? m.vertices.size() : vertex;
    m.vertices.erase(m.vertices.begin(), m.vertices.begin() + static_cast<ptrdiff_t>(end));
    m.uv.erase(m.uv.begin(), m.uv.begin() + static_cast<ptrdiff_t>(end));
    m.colors.erase(m.colors.begin(), m.colors.begin() + static_cast<ptrdiff_t>(end));
  }
  return true;
}

// Cuts, out of each plain quad (one colour on the white texture, the
// default material), the parts a later quad hides: one drawn opaque over
// a rectangle (its material's declared opaque area on an opaque texture,
// its colour opaque), less a pixel along each side. The plain quad becomes
// up to four around the hole; every pixel outside it is still filled once,
// with the same colour, and the pixels inside get the later quad's colour
// whatever lay under them.
void Canvas::CutHidden(const glm::mat4& viewProjection) {
  holes_.clear();
  const glm::vec2 pixels = glm::vec2(pixelSize());
  if (!camera() || !PlainOrthographic(viewProjection) || pixels.x <= 0 || pixels.y <= 0) return;
  for (int b = 0; b < usedBatches_; ++b) {
    if (batches_[static_cast<size_t>(b)].material->zWrite()) return;  // later draws may test against what is left out
  }
  const glm::vec2 perPixel = 2.0f / (glm::abs(glm::vec2(viewProjection[0][0], viewProjection[1][1])) * pixels);
  auto drawn = [&](float z) {
    const float clipZ = viewProjection[2][2] * z + viewProjection[3][2];
    return clipZ >= -1.0f && clipZ <= 1.0f;
  };
  std::vector<Hole>& holes = holes_;
  holes.clear();
  for (int b = 0; b < usedBatches_; ++b) {
    const Batch& batch = batches_[static_cast<size_t>(b)];
    const std::optional<OpaqueArea> area = batch.material->OpaqueAreaWith(&batch.block);
    if (!area) continue;
    if (area->needsOpaqueTexel) {
      const std::optional<TexelRect> seeThrough = batch.texture->seeThrough();
      if (!seeThrough || !seeThrough->empty()) continue;
    }
    const Mesh& m = *batch.mesh;
    for (size_t q = 0; q + 4 <= m.vertices.size(); q += 4) {
      const std::optional<Piece> r = UprightQuad<Piece>(&m.vertices[q], &m.uv[q]);
      if (!r || !drawn(r->z)) continue;
      if (area->needsOpaqueTexel &&
          !(m.colors[q].a >= 1.0f && m.colors[q + 1].a >= 1.0f && m.colors[q + 2].a >= 1.0f && m.colors[q + 3].a >= 1.0f)) {
        continue;
      }
      // The opaque area in world space: texture coordinates run linearly along the sides.
      auto at = [&](float t, float t0, float t1, float p0, float p1) { return p0 + (t - t0) / (t1 - t0) * (p1 - p0); };
      if (r->uvLo.x == r->uvHi.x || r->uvLo.y == r->uvHi.y) continue;
      const glm::vec2 uvMin = glm::min(r->uvLo, r->uvHi), uvMax = glm::max(r->uvLo, r->uvHi);
      const glm::vec2 a0 = glm::max(area->min, uvMin), a1 = glm::min(area->max, uvMax);
      if (!(a0.x < a1.x && a0.y < a1.y)) continue;
      const float x0 = at(a0.x, r->uvLo.x, r->uvHi.x, r->lo.x, r->hi.x), x1 = at(a1.x, r->uvLo.x, r->uvHi.x, r->lo.x, r->hi.x);
      const float y0 = at(a0.y, r->uvLo.y, r->uvHi.y, r->lo.y, r->hi.y), y1 = at(a1.y, r->uvLo.y, r->uvHi.y, r->lo.y, r->hi.y);
      const glm::vec2 lo = glm::max(glm::vec2(std::min(x0, x1), std::min(y0, y1)), r->lo) + perPixel;
      const glm::vec2 hi = glm::min(glm::vec2(std::max(x0, x1), std::max(y0, y1)), r->hi) - perPixel;
      const glm::vec2 size = (hi - lo) / perPixel;
      if (size.x > 0 && size.y > 0 && size.x * size.y >= kSmallestHole) holes.push_back({b, q, lo, hi});
    }
  }
  if (holes.empty()) return;

  std::vector<Piece>& pieces = pieces_;
  std::vector<Piece>& next = nextPieces_;
  std::vector<glm::vec3>& vertices = cutVertices_;
  std::vector<glm::vec2>& uvs = cutUv_;
  std::vector<Color>& colours = cutColours_;
  for (int b = 0; b < usedBatches_; ++b) {
    Batch& batch = batches_[static_cast<size_t>(b)];
    if (batch.material != defaultMaterial_ || batch.texture != Texture::White()) continue;
    Mesh& m = *batch.mesh;
    // The first hole drawn after this batch's quads begin.
    size_t firstHole = 0;
    while (firstHole < holes.size() && holes[firstHole].batch < b) ++firstHole;
    if (firstHole == holes.size()) break;
    bool cut = false;
    for (size_t q = 0; q + 4 <= m.vertices.size(); q += 4) {
      const Color c = m.colors[q];
      const bool oneColour = m.colors[q + 1] == c && m.colors[q + 2] == c && m.colors[q + 3] == c;
      const std::optional<Piece> r = oneColour ? UprightQuad<Piece>(&m.vertices[q], &m.uv[q]) : std::nullopt;
      pieces.clear();
      if (r) pieces.push_back(*r);
      bool split = false;
      for (size_t h = firstHole; r && h < holes.size(); ++h) {
        const Hole& hole = holes[h];
        if (hole.batch == b && hole.quad <= q) continue;  // drawn before or is this quad
        next.clear();
        for (const Piece& p : pieces) {
          const glm::vec2 lo = glm::max(p.lo, hole.lo), hi = glm::min(p.hi, hole.hi);
          const glm::vec2 size = (hi - lo) / perPixel;
          if (!(size.x > 0 && size.y > 0 && size.x * size.y >= kSmallestCut)) {
            next.push_back(p);
            continue;
          }
          split = true;
          auto part = [&](glm::vec2 a, glm::vec2 z) {
            if (!(z.x > a.x && z.y > a.y)) return;
            auto uvAt = [&](glm::vec2 at) { return p.uvLo + (p.uvHi - p.uvLo) * ((at - p.lo) / (p.hi - p.lo)); };
            next.push_back(Piece{a, z, uvAt(a), uvAt(z), p.z});
          };
          part(p.lo, {p.hi.x, lo.y});                // below
          part({p.lo.x, hi.y}, p.hi);                // above
          part({p.lo.x, lo.y}, {lo.x, hi.y});        // left
          part({hi.x, lo.y}, {p.hi.x, hi.y});        // right
        }
        pieces.swap(next);
      }
      if (!split) {
        if (cut) {
          vertices.insert(vertices.end(), m.vertices.begin() + static_cast<ptrdiff_t>(q), m.vertices.begin() + static_cast<ptrdiff_t>(q) + 4);
          uvs.insert(uvs.end(), m.uv.begin() + static_cast<ptrdiff_t>(q), m.uv.begin() + static_cast<ptrdiff_t>(q) + 4);
          colours.insert(colours.end(), m.colors.begin() + static_cast<ptrdiff_t>(q), m.colors.begin() + static_cast<ptrdiff_t>(q) + 4);
        }
        continue;
      }
      if (!cut) {
        // The quads before this one stay as they are.
        vertices.assign(m.vertices.begin(), m.vertices.begin() + static_cast<ptrdiff_t>(q));
        uvs.assign(m.uv.begin(), m.uv.begin() + static_cast<ptrdiff_t>(q));
        colours.assign(m.colors.begin(), m.colors.begin() + static_cast<ptrdiff_t>(q));
        cut = true;
      }
      for (const Piece& p : pieces) {
        const glm::vec3 corners[4] = {{p.lo.x, p.lo.y, p.z}, {p.lo.x, p.hi.y, p.z}, {p.hi.x, p.hi.y, p.z}, {p.hi.x, p.lo.y, p.z}};
        const glm::vec2 texels[4] = {p.uvLo, {p.uvLo.x, p.uvHi.y}, p.uvHi, {p.uvHi.x, p.uvLo.y}};
        for (int k = 0; k < 4; ++k) {
          vertices.push_back(corners[k]);
          uvs.push_back(texels[k]);
          colours.push_back(c);
        }
      }
    }
    if (cut) {
      m.vertices.swap(vertices);
      m.uv.swap(uvs);
      m.colors.swap(colours);
    }
  }
}

// The screen's pixels that the opaque quads found by CutHidden (its holes,
// a pixel in from their sides already) cover whole, the largest few; all of
// them under a plate that becomes a clear. Rectangles under 32x32 pixels
// would cost the scene more draws than they save.
void Canvas::FindOpaquePixels(const glm::mat4& viewProjection) {
  opaquePixels_.clear();
  const glm::ivec2 size = pixelSize();
  if (targetTexture || !camera()) return;
  if (clearColor_) {
    opaquePixels_.push_back(PixelRect{0, 0, size.x, size.y});
    return;
  }
  if (!PlainOrthographic(viewProjection)) return;
  constexpr size_t kMost = 4;
  constexpr int kSmallest = 32;
  for (const Hole& hole : holes_) {
    glm::vec2 lo = (glm::vec2(viewProjection * glm::vec4(hole.lo, 0.0f, 1.0f)) * 0.5f + 0.5f) * glm::vec2(size);
    glm::vec2 hi = (glm::vec2(viewProjection * glm::vec4(hole.hi, 0.0f, 1.0f)) * 0.5f + 0.5f) * glm::vec2(size);
    const glm::vec2 a = glm::min(lo, hi), z = glm::max(lo, hi);
    const int x0 = std::max(static_cast<int>(std::ceil(a.x)), 0), y0 = std::max(static_cast<int>(std::ceil(a.y)), 0);
    const int x1 = std::min(static_cast<int>(std::floor(z.x)), size.x), y1 = std::min(static_cast<int>(std::floor(z.y)), size.y);
    if (x1 - x0 < kSmallest || y1 - y0 < kSmallest) continue;
    opaquePixels_.push_back(PixelRect{x0, y0, x1 - x0, y1 - y0});
  }
  auto area = [](const PixelRect& r) { return static_cast<long long>(r.width) * r.height; };
  std::sort(opaquePixels_.begin(), opaquePixels_.end(),
            [&](const PixelRect& p, const PixelRect& q) { return area(p) > area(q); });
  if (opaquePixels_.size() > kMost) opaquePixels_.resize(kMost);
}

// A graphic under rects turned about x or y: its quads are cut into a grid,
// turned in the canvas's own space and pulled towards the canvas centre by
// their depth, so the far edge of a turning card comes out shorter than the
// near one. Graphics without a turn keep the plain path.
bool Canvas::ProjectTurned(Graphic& g) {
  SceneObject* canvasObject = sceneObject();
  std::vector<SceneObject*> chain;
  bool turned = false;
  for (SceneObject* o = g.sceneObject(); o && o != canvasObject; o = o->parent()) {
    chain.push_back(o);
    if (UiRect* r = o->GetComponent<UiRect>(); r && r->turned()) turned = true;
  }
  if (!turned) return false;
  glm::mat4 toCanvas(1.0f);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    UiRect* r = (*it)->GetComponent<UiRect>();
    toCanvas = toCanvas * (r ? r->turnedLocalMatrix() : (*it)->localMatrix());
  }
  UiRect* root = rect();
  const Rect area = root ? root->rect() : Rect{};
  const glm::vec2 centre(area.x + area.width / 2, area.y + area.height / 2);
  const float eye = std::max(area.height, 1.0f) / 2 / std::tan(glm::radians(kTurnFieldOfView) / 2);
  const glm::mat4 toWorld = canvasObject->localToWorld();

  std::vector<UiVertex> out;
  out.reserve(scratch_.vertices.size() * kTurnGrid * kTurnGrid);
  const float step = 1.0f / kTurnGrid;
  for (size_t q = 0; q + 3 < scratch_.vertices.size(); q += 4) {
    const UiVertex* quad = &scratch_.vertices[q];
    for (int j = 0; j < kTurnGrid; ++j) {
      for (int i = 0; i < kTurnGrid; ++i) {
        const float u0 = static_cast<float>(i) * step, v0 = static_cast<float>(j) * step;
        const UiVertex cell[4] = {Bilerp(quad, u0, v0), Bilerp(quad, u0, v0 + step), Bilerp(quad, u0 + step, v0 + step),
                                  Bilerp(quad, u0 + step, v0)};
        for (UiVertex v : cell) {
          glm::vec3 p(toCanvas * glm::vec4(v.position, 1.0f));
          // Depth grows away from the viewer; nothing comes nearer than a tenth of the eye distance.
          const float f = eye / std::max(eye + p.z, eye * 0.1f);
          const glm::vec2 seen = centre + (glm::vec2(p) - centre) * f;
          v.position = glm::vec3(toWorld * glm::vec4(seen, 0.0f, 1.0f));
          out.push_back(v);
        }
      }
    }
  }
  scratch_.vertices = std::move(out);
  return true;
}

void Canvas::Draw() {
  GraphicsDevice* device = GraphicsDevice::Current();
  if (!device || !isActiveAndEnabled()) return;
  if (clearColor_) device->Clear(true, false, *clearColor_);
  for (int b = 0; b < usedBatches_; ++b) {
    const Batch& batch = batches_[static_cast<size_t>(b)];
    if (batch.mesh->vertices.empty()) continue;
    DrawRequest r;
    r.mesh = batch.mesh.get();
    r.material = batch.material.get();
    r.block = &batch.block;
    device->Draw(r);
  }
}

}  // namespace platform
