/*
 * Turns posed quads or merged pose geometry into meshes on child objects of a display object. The
 * matrix helpers and PlaceRegion give corners and uvs; SlotDrawList then works in one of two
 * modes, Build followed by Write with a child per slot, or BuildBatched followed by WriteBatched
 * with a child per run. In both modes the object, renderer and mesh lists are parallel, so one
 * index must mean the same child in each of them. Hiding and bounds read the renderer list and
 * therefore serve both modes.
 */
#include "skeletal/skeleton_pose.h"

#include <cmath>

#include <glm/common.hpp>

#include "platform/gfx/mesh_renderer.h"

namespace kestrova::skeletal {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// A material with no texture, or with one that is not a Texture2D, counts as not destroyed and
// keeps drawing.
bool PageDestroyed(const Material& m) {
  auto texture = m.mainTexture();
  auto* page = dynamic_cast<const Texture2D*>(texture.get());
  return page && page->destroyed();
}
}

float Affine2D::Rotation() const { return std::atan2(b, a); }

Affine2D Affine2D::Inverse() const {
  const float det = a * d - b * c;
  if (det == 0 || !std::isfinite(det)) return {};
  const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  // The new translation is the old one negated and taken through the inverted 2x2 part: a = d = 2
  // with tx = 6 gives ia = 0.5 and tx = -3.
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine2D Affine2D::Rotated(float radians) const {
  const float cs = std::cos(radians), sn = std::sin(radians);
  // The turn multiplies from the left and leaves tx and ty alone, so the origin stays put. A
  // quarter turn of the identity gives a = 0, b = 1, c = -1, d = 0.
  return {cs * a - sn * b, sn * a + cs * b, cs * c - sn * d, sn * c + cs * d, tx, ty};
}

glm::vec2 AtlasRegion::PageUv(glm::vec2 f) const {
  // Rotated regions lie turned clockwise: the picture's top edge runs down the page rectangle's right side.
  const glm::vec2 g = rotated ? glm::vec2(1.0f - f.y, f.x) : f;
  // Fractions run downwards while page uvs run upwards, so g.y = 0 lands on uvMax.y. For a rotated
  // region f = (0, 0) becomes g = (1, 0), the rectangle's top right corner.
  return {uvMin.x + (uvMax.x - uvMin.x) * g.x, uvMax.y + (uvMin.y - uvMax.y) * g.y};
}

Affine2D BoneLocal::Matrix() const {
  const float rx = (rotation + shearX) * kDegToRad;
  // The y axis has its own angle, so unequal shears make the axes stop being perpendicular.
  const float ry = (rotation + 90.0f + shearY) * kDegToRad;
  Affine2D m;
  m.a = std::cos(rx) * scaleX;
  m.b = std::sin(rx) * scaleX;
  m.c = std::cos(ry) * scaleY;
  m.d = std::sin(ry) * scaleY;
  m.tx = x;
  m.ty = y;
  return m;
}

// Leaves quad.color as it was; the caller sets it.
void PlaceRegion(RegionQuad& quad, const AtlasRegion& region, const Affine2D& m, float w, float h) {
  const float hw = w * 0.5f, hh = h * 0.5f;
  const glm::vec2 local[4] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
  for (int i = 0; i < 4; ++i) quad.corners[i] = m.Apply(local[i]);
  const glm::vec2 lo = region.uvMin, hi = region.uvMax;
  if (!region.rotated) {
    quad.uv[0] = {lo.x, lo.y};
    quad.uv[1] = {hi.x, lo.y};
    quad.uv[2] = {lo.x, hi.y};
    quad.uv[3] = {hi.x, hi.y};
  } else {
    // Turned clockwise in the page: the picture's bottom edge runs down the page's left side.
    quad.uv[0] = {lo.x, hi.y};
    quad.uv[1] = {lo.x, lo.y};
    quad.uv[2] = {hi.x, hi.y};
    quad.uv[3] = {hi.x, lo.y};
  }
  quad.material = region.material;
  quad.visible = true;
}

void SlotDrawList::Build(SceneObject* display, const std::vector<std::string>& slotNames) {
  objects_.clear();
  renderers_.clear();
  meshes_.clear();
  for (size_t i = 0; i < slotNames.size(); ++i) {
    SceneObject* o = SceneObject::Create(slotNames[i]);
    o->SetParent(display, false);
    o->SetLayer(display->layer());
    // Later slots draw in front: the camera looks along +z.
    o->SetLocalPosition({0.0f, 0.0f, -0.001f * static_cast<float>(i)});
    auto mesh = std::make_shared<Mesh>();
    mesh->MarkDynamic();
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    // Stays hidden until a Write finds something to draw, as the mesh has no vertices yet.
    r->SetEnabled(false);
    objects_.emplace_back(o);
    renderers_.emplace_back(r);
    meshes_.push_back(std::move(mesh));
  }
}

void SlotDrawList::Write(const std::vector<RegionQuad>& quads, bool flipY) {
  // Both triangles run clockwise with y up: bottom left, top left, bottom right, then top left,
  // top right, bottom right. This relies on the corner order that PlaceRegion fills in.
  static constexpr uint32_t kIndices[6] = {0, 2, 1, 2, 3, 1};
  // Slots past the end of `quads` are hidden, and quads past the last renderer are ignored.
  for (size_t i = 0; i < renderers_.size(); ++i) {
    MeshRenderer* r = renderers_[i].get();
    if (!r) continue;
    const bool draws = i < quads.size() && quads[i].visible && quads[i].material && quads[i].color.a > 0.0f &&
                       !PageDestroyed(*quads[i].material);
    if (!draws) {
      r->SetEnabled(false);
      continue;
    }
    const RegionQuad& q = quads[i];
    Mesh& mesh = *meshes_[i];
    mesh.vertices.resize(4);
    mesh.uv.resize(4);
    mesh.colors.assign(4, q.color);
    for (int k = 0; k < 4; ++k) {
      mesh.vertices[static_cast<size_t>(k)] = {q.corners[k].x, flipY ? -q.corners[k].y : q.corners[k].y, 0.0f};
      mesh.uv[static_cast<size_t>(k)] = q.uv[k];
    }
    if (flipY) {
      // Mirroring reverses the winding; keep the triangles facing the camera.
      static constexpr uint32_t kFlipped[6] = {0, 1, 2, 2, 1, 3};
      (void)mesh.SetIndices(kFlipped);
    } else {
      (void)mesh.SetIndices(kIndices);
    }
    mesh.MarkChanged();
    if (r->sharedMaterial() != q.material) r->SetSharedMaterial(q.material);
    r->SetEnabled(true);
  }
}

// Starts with no children; WriteBatched creates them under `display`, which must stay alive as
// long as new runs can appear.
void SlotDrawList::BuildBatched(SceneObject* display) {
  objects_.clear();
  renderers_.clear();
  meshes_.clear();
  runStates_.clear();
  display_ = display;
}

void SlotDrawList::WriteBatched(const DrawBuffers& buffers, bool flipY) {
  static const int kAdditive = Shader::PropertyId("_Additive");
  static const int kDark = Shader::PropertyId("_DarkColor");
  size_t run = 0;
  for (size_t i = 0; i < buffers.items.size();) {
    const DrawItem& first = buffers.items[i];
    size_t end = i + 1;
    // Only neighbours merge, which keeps the draw order: materials A, A, B, A make three runs.
    // Item colour may differ within a run because it goes into the vertices.
    while (end < buffers.items.size() && buffers.items[end].material == first.material &&
           buffers.items[end].additive == first.additive && buffers.items[end].dark == first.dark) {
      ++end;
    }
    // A skipped run takes no child, so the next drawn run moves up into its index.
    if (!first.material || PageDestroyed(*first.material)) {
      i = end;
      continue;
    }
    if (run == renderers_.size()) {
      if (!display_) return;
      SceneObject* o = SceneObject::Create("run " + std::to_string(run));
      o->SetParent(display_, false);
      o->SetLayer(display_->layer());
      // Later runs draw in front: the camera looks along +z.
      o->SetLocalPosition({0.0f, 0.0f, -0.001f * static_cast<float>(run)});
      // A merged run can outgrow 16-bit indices, hence the 32-bit format set below.
      auto mesh = std::make_shared<Mesh>();
      mesh->MarkDynamic();
      (void)mesh->SetIndexFormat(IndexFormat::UInt32);
      auto* r = o->AddComponent<MeshRenderer>();
      r->mesh = mesh;
      objects_.emplace_back(o);
      renderers_.emplace_back(r);
      meshes_.push_back(std::move(mesh));
      runStates_.emplace_back();
    }
    MeshRenderer* r = renderers_[run].get();
    RunState& state = runStates_[run];
    Mesh& mesh = *meshes_[run];
    // Counted before the null check, so a lost renderer keeps its index and the following runs
    // keep theirs.
    ++run;
    if (!r) continue;
    mesh.vertices.clear();
    mesh.uv.clear();
    mesh.colors.clear();
    indices_.clear();
    for (size_t k = i; k < end; ++k) {
      const DrawItem& item = buffers.items[k];
      const auto base = static_cast<uint32_t>(mesh.vertices.size());
      for (uint32_t v = 0; v < item.vertexCount; ++v) {
        const glm::vec2 p = buffers.positions[item.firstVertex + v];
        mesh.vertices.emplace_back(p.x, flipY ? -p.y : p.y, 0.0f);
        mesh.uv.push_back(buffers.uvs[item.firstVertex + v]);
        mesh.colors.push_back(item.color);
      }
      // Item indices start at 0 for each item: after a four-vertex item, 0, 1, 2 become 4, 5, 6,
      // or 4, 6, 5 when flipped. The count must be a multiple of three.
      for (uint32_t n = 0; n < item.indexCount; n += 3) {
        const uint32_t* t = &buffers.indices[item.firstIndex + n];
        // Mirroring reverses the winding; keep the triangles facing the camera.
        indices_.push_back(base + t[0]);
        indices_.push_back(base + (flipY ? t[2] : t[1]));
        indices_.push_back(base + (flipY ? t[1] : t[2]));
      }
    }
    (void)mesh.SetIndices(indices_);
    mesh.MarkChanged();
    if (r->sharedMaterial() != first.material) r->SetSharedMaterial(first.material);
    const RunState wanted{first.additive, first.dark};
    // A default state means no property block at all. The second test catches a block that was
    // added or removed without going through `state`.
    if (wanted != state || (wanted != RunState{}) != (r->propertyBlock() != nullptr)) {
      if (wanted != RunState{}) {
        MaterialPropertyBlock block;
        if (first.additive) block.SetFloat(kAdditive, 1.0f);
        if (first.dark != Color::Black()) block.SetColor(kDark, first.dark);
        r->SetPropertyBlock(block);
      } else {
        r->ClearPropertyBlock();
      }
      state = wanted;
    }
    r->SetEnabled(true);
    i = end;
  }
  // Leftover children keep their meshes for reuse: with five children and three runs, 3 and 4 are
  // hidden.
  for (size_t k = run; k < renderers_.size(); ++k) {
    if (MeshRenderer* r = renderers_[k].get()) r->SetEnabled(false);
  }
}

void SlotDrawList::HideDestroyedTextures() {
  for (const auto& ref : renderers_) {
    MeshRenderer* r = ref.get();
    if (r && r->enabled() && r->sharedMaterial() && PageDestroyed(*r->sharedMaterial())) r->SetEnabled(false);
  }
}

bool SlotDrawList::WorldBounds(Bounds& bounds) const {
  bool any = false;
  for (const auto& ref : renderers_) {
    const MeshRenderer* r = ref.get();
    if (!r || !r->enabled() || !r->sceneObject()->activeInHierarchy()) continue;
    Bounds b = r->worldBounds();
    // The first box replaces whatever the caller passed in; later ones grow it. X ranges 0..2 and
    // 1..5 give centre 2.5 and size 5.
    if (!any) {
      bounds = b;
      any = true;
      continue;
    }
    const glm::vec3 lo = glm::min(bounds.min(), b.min()), hi = glm::max(bounds.max(), b.max());
    bounds.center = (lo + hi) * 0.5f;
    bounds.size = hi - lo;
  }
  return any;
}

}  // namespace kestrova::skeletal
