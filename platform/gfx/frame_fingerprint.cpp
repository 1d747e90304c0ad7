#include "platform/gfx/frame_fingerprint.h"

#include <cmath>
#include <cstring>
#include <glm/vec4.hpp>

#include "platform/gfx/graphics_device.h"
#include "platform/gfx/material.h"
#include "platform/gfx/material_property_block.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/render_texture.h"
#include "platform/gfx/shader.h"
#include "platform/gfx/texture.h"

namespace platform {

void FrameFingerprint::Hash::Mix(uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
}

void FrameFingerprint::Hash::Bytes(const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint64_t w;
  for (; n >= 8; n -= 8, p += 8) {
    std::memcpy(&w, p, 8);
    Mix(w);
  }
  w = 0;
  if (n) std::memcpy(&w, p, n);  // an empty vector's data may be null
  Mix(w ^ (uint64_t{n} << 56));
}

void FrameFingerprint::BeginDry() {
  held_[state_.target] = running_.h;
  savedState_ = state_;
  saved_ = running_;
  dry_ = true;
  lost_ = false;
  dryHeld_.clear();
  dryScreen_.clear();
  dryWhole_ = false;
}

bool FrameFingerprint::EndDry() {
  if (!dry_) return false;
  dryHeld_[state_.target] = running_.h;
  dry_ = false;
  state_ = savedState_;
  running_ = saved_;
  dryWhole_ = !lost_;
  if (lost_) return false;
  for (const auto& [target, hash] : dryHeld_) {
    auto it = held_.find(target);
    if (it == held_.end() || it->second != hash) return false;
  }
  return true;
}

void FrameFingerprint::Target(const RenderTexture* target, int width, int height) {
  auto& store = dry_ ? dryHeld_ : held_;
  store[state_.target] = running_.h;
  state_.target = target;
  state_.width = width;
  state_.height = height;
  // Continue from what the target holds: drawing over it without a clear keeps it.
  if (auto it = store.find(target); it != store.end()) {
    running_.h = it->second;
  } else if (auto held = held_.find(target); held != held_.end()) {
    running_.h = held->second;
  } else {
    running_.h = ++unknown_ * 0x2545f4914f6cdd1dull;
  }
}

void FrameFingerprint::Viewport(int x, int y, int width, int height) {
  state_.viewport[0] = x;
  state_.viewport[1] = y;
  state_.viewport[2] = width;
  state_.viewport[3] = height;
}

void FrameFingerprint::ViewProjection(const glm::mat4& m) { state_.viewProjection = m; }

void FrameFingerprint::Clear(bool color, bool depth, const Color& value) {
  if (!color && !depth) return;
  Hash step;
  step.Mix(0x434c52);
  step.Mix(static_cast<uint64_t>(color) << 1 | static_cast<uint64_t>(depth));
  if (color) step.Bytes(&value, sizeof value);
  AddStep(Step{step.h, Whole(), color});
  if (color) {
    StartAfresh(step.h);
  } else {
    running_.Mix(0x434c);
  }
}

// What the target held no longer shows: its hash is the step's on this target alone.
void FrameFingerprint::StartAfresh(uint64_t step) {
  Hash fresh;
  fresh.Mix(reinterpret_cast<uintptr_t>(state_.target));
  fresh.Mix(static_cast<uint64_t>(state_.width) << 32 | static_cast<uint32_t>(state_.height));
  fresh.Mix(step);
  running_ = fresh;
}

uint64_t FrameFingerprint::ContentOf(const Texture* texture) {
  if (!texture) return 0;
  Hash t;
  t.Mix(texture->uid());
  t.Mix(static_cast<uint64_t>(texture->width()) << 32 | static_cast<uint32_t>(texture->height()));
  t.Mix(texture->samplerVersion());
  t.Mix(texture->gpu().object);
  if (const auto* t2 = dynamic_cast<const Texture2D*>(texture)) {
    t.Mix(t2->version());
  } else if (const auto* rt = dynamic_cast<const RenderTexture*>(texture)) {
    // Its pixels are what was drawn into it: this frame's dry run, or before.
    if (rt == state_.target || !rt->gpu().object) {
      lost_ = true;  // sampling the target being drawn
    } else if (auto d = dryHeld_.find(rt); dry_ && d != dryHeld_.end()) {
      t.Mix(d->second);
    } else if (auto h = held_.find(rt); h != held_.end()) {
      t.Mix(h->second);
    } else {
      t.Mix(++unknown_);
    }
  } else {
    t.Mix(++unknown_);  // a kind of texture whose content cannot be told
  }
  return t.h;
}

void FrameFingerprint::Covered(const Color& value) {
  Hash step;
  step.Mix(0x434f56);
  step.Bytes(&value, sizeof value);
  AddStep(Step{step.h, Whole(), true});
  StartAfresh(step.h);  // as after a clear
}

PixelRect FrameFingerprint::Draw(const DrawRequest& request, bool usesTime, double time, Placement placement,
                                 const glm::mat4& toClip) {
  Hash h;
  h.Mix(0x4452);
  h.Mix(static_cast<uint64_t>(state_.width) << 32 | static_cast<uint32_t>(state_.height));
  h.Bytes(state_.viewport, sizeof state_.viewport);
  h.Bytes(&state_.viewProjection, sizeof state_.viewProjection);
  const Mesh& mesh = *request.mesh;
  h.Mix(reinterpret_cast<uintptr_t>(&mesh));
  if (mesh.isReadable()) {
    h.Bytes(mesh.vertices.data(), mesh.vertices.size() * sizeof(mesh.vertices[0]));
    h.Bytes(mesh.uv.data(), mesh.uv.size() * sizeof(mesh.uv[0]));
    h.Bytes(mesh.colors.data(), mesh.colors.size() * sizeof(mesh.colors[0]));
    h.Bytes(mesh.indices().data(), mesh.indices().size() * sizeof(uint32_t));
  } else {
    h.Mix(mesh.version());
    h.Mix(static_cast<uint64_t>(mesh.vertexCount()));
  }
  const SubMesh& sub = mesh.subMesh();
  const int s[5] = {request.submesh, sub.indexStart, sub.indexCount, sub.baseVertex, static_cast<int>(sub.topology)};
  h.Bytes(s, sizeof s);
  h.Bytes(&request.model, sizeof request.model);
  if (request.scissor) {
    const int box[4] = {request.scissor->x, request.scissor->y, request.scissor->width, request.scissor->height};
    h.Mix(0x5343);
    h.Bytes(box, sizeof box);
  }

  const Material& m = *request.material;
  h.Mix(reinterpret_cast<uintptr_t>(m.shader().get()));
  h.Mix(m.destroyed());
  for (const std::string& k : m.keywords()) h.Bytes(k.data(), k.size());
  auto values = [&](const PropertyValues& v) {
    for (const auto& [id, value] : v.all()) {
      h.Mix(static_cast<uint64_t>(id) << 8 | value.index());
      if (const auto* f = std::get_if<float>(&value)) {
        h.Bytes(f, sizeof *f);
      } else if (const auto* v4 = std::get_if<glm::vec4>(&value)) {
        h.Bytes(v4, sizeof *v4);
      } else if (const auto* tex = std::get_if<std::shared_ptr<Texture>>(&value)) {
        h.Mix(ContentOf(tex->get()));
      } else if (const auto* arr = std::get_if<std::vector<glm::vec4>>(&value)) {
        h.Bytes(arr->data(), arr->size() * sizeof(glm::vec4));
      } else if (const auto* mat = std::get_if<glm::mat4>(&value)) {
        h.Bytes(mat, sizeof *mat);
      }
    }
  };
  values(m.values());
  h.Mix(0x424c);
  if (request.block) values(request.block->values());
  if (usesTime) h.Bytes(&time, sizeof time);
  running_.Mix(h.h);
  const PixelRect bounds = Bounds(request, placement, toClip);
  AddStep(Step{h.h, bounds, false});
  return bounds;
}

PixelRect FrameFingerprint::Bounds(const DrawRequest& request, Placement placement, const glm::mat4& toClip) const {
  const PixelRect view{state_.viewport[0], state_.viewport[1], state_.viewport[2], state_.viewport[3]};
  PixelRect area = Meet(view, Whole());
  if (request.scissor) area = Meet(area, *request.scissor);
  if (area.empty()) return area;
  const Mesh& mesh = *request.mesh;
  const SubMesh& sub = mesh.subMesh();
  if (sub.topology != MeshTopology::Triangles) return area;
  if (sub.indexCount <= 0) return PixelRect{};
  // Where the viewport puts the points; one behind the eye or off any
  // sensible range leaves the draw anywhere in its area.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  const auto reaches = [&](const glm::vec3& point) {
    const glm::vec4 c = toClip * glm::vec4(point, 1.0f);
    if (!(c.w > 1e-6f)) return false;
    const double x = view.x + (static_cast<double>(c.x) / c.w * 0.5 + 0.5) * view.width;
    const double y = view.y + (static_cast<double>(c.y) / c.w * 0.5 + 0.5) * view.height;
    if (!(std::abs(x) < 1e7 && std::abs(y) < 1e7)) return false;
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
    return true;
  };
  if (placement == Placement::AsGiven) {
    const std::vector<uint32_t>& indices = mesh.indices();
    if (!mesh.isReadable() || sub.indexStart < 0 ||
        static_cast<size_t>(sub.indexStart) + static_cast<size_t>(sub.indexCount) > indices.size())
      return area;
    for (int k = 0; k < sub.indexCount; ++k) {
      const uint32_t i = indices[static_cast<size_t>(sub.indexStart + k)];
      if (i >= mesh.vertices.size() || !reaches(mesh.vertices[i])) return area;
    }
  } else {
    const auto& vertexReach = request.material->shader()->source().vertexReach;
    if (!vertexReach) return area;
    const std::optional<VertexReach> reach =
        vertexReach(*request.material, request.block, sub.indexStart, sub.indexCount);
    if (!reach) return area;
    for (const glm::vec3 corner : {glm::vec3(reach->min.x, reach->min.y, 0.0f), glm::vec3(reach->max.x, reach->min.y, 0.0f),
                                   glm::vec3(reach->min.x, reach->max.y, 0.0f), glm::vec3(reach->max.x, reach->max.y, 0.0f)}) {
      if (!reaches(corner)) return area;
    }
  }
  // A pixel of slack each side: the rasteriser's rounding never reaches past it.
  const int left = static_cast<int>(std::floor(x0)) - 1, bottom = static_cast<int>(std::floor(y0)) - 1;
  const int right = static_cast<int>(std::ceil(x1)) + 1, top = static_cast<int>(std::ceil(y1)) + 1;
  return Meet(area, PixelRect{left, bottom, right - left, top - bottom});
}

void FrameFingerprint::AddStep(const Step& step) {
  if (state_.target) return;
  if (dry_) {
    dryScreen_.push_back(step);
  } else if (inScreenFrame_) {
    screen_.push_back(step);
  } else {
    lastKnown_ = false;  // drawn outside a frame: what the screen holds is no frame's
  }
}

void FrameFingerprint::BeginScreenFrame() {
  screen_.clear();
  damage_.clear();
  spoiled_ = false;
  inScreenFrame_ = true;
  damageKnown_ = lastKnown_ && dryWhole_ && SelfContained(dryScreen_) && SelfContained(lastScreen_);
  dryWhole_ = false;
  if (damageKnown_) FindDamage();
}

void FrameFingerprint::EndScreenFrame() {
  if (!inScreenFrame_) return;
  inScreenFrame_ = false;
  // Drawn only in part, the screen holds this frame whole only when it drew what its dry run said.
  const bool asPlanned = !damageKnown_ || screen_ == dryScreen_;
  lastKnown_ = !spoiled_ && asPlanned && SelfContained(screen_);
  if (lastKnown_) lastScreen_.swap(screen_);
  damageKnown_ = false;
  damage_.clear();
}

// A pixel none of the differing steps can touch is touched by the same steps,
// in the same order, in both frames, and both start from a clear: it keeps its
// colour. So the damage is what the steps the two frames do not share can touch.
void FrameFingerprint::FindDamage() {
  const std::vector<Step>& was = lastScreen_;
  const std::vector<Step>& now = dryScreen_;
  size_t prefix = 0;
  while (prefix < was.size() && prefix < now.size() && was[prefix] == now[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < was.size() - prefix && suffix < now.size() - prefix &&
         was[was.size() - 1 - suffix] == now[now.size() - 1 - suffix])
    ++suffix;
  const size_t wasMiddle = was.size() - prefix - suffix, nowMiddle = now.size() - prefix - suffix;
  if (wasMiddle == nowMiddle) {
    // Step for step: those alike in the middle are shared too.
    for (size_t i = prefix; i < prefix + wasMiddle; ++i) {
      if (was[i] == now[i]) continue;
      AddDamage(was[i].bounds);
      AddDamage(now[i].bounds);
    }
    return;
  }
  // Steps came or went (a button shown, a text's lines): the longest run of
  // steps the two share in order is kept, the rest is damage.
  if (wasMiddle * nowMiddle > kMostAligned) {
    for (size_t i = prefix; i < prefix + wasMiddle; ++i) AddDamage(was[i].bounds);
    for (size_t i = prefix; i < prefix + nowMiddle; ++i) AddDamage(now[i].bounds);
    return;
  }
  // shared[i][j]: steps shared by was[prefix + i...] and now[prefix + j...].
  const size_t columns = nowMiddle + 1;
  aligned_.assign((wasMiddle + 1) * columns, 0);
  for (size_t i = wasMiddle; i-- > 0;) {
    for (size_t j = nowMiddle; j-- > 0;) {
      aligned_[i * columns + j] = was[prefix + i] == now[prefix + j]
                                      ? static_cast<uint16_t>(aligned_[(i + 1) * columns + j + 1] + 1)
                                      : std::max(aligned_[(i + 1) * columns + j], aligned_[i * columns + j + 1]);
    }
  }
  size_t i = 0, j = 0;
  while (i < wasMiddle && j < nowMiddle) {
    if (was[prefix + i] == now[prefix + j]) {
      ++i, ++j;
    } else if (aligned_[(i + 1) * columns + j] >= aligned_[i * columns + j + 1]) {
      AddDamage(was[prefix + i++].bounds);
    } else {
      AddDamage(now[prefix + j++].bounds);
    }
  }
  for (; i < wasMiddle; ++i) AddDamage(was[prefix + i].bounds);
  for (; j < nowMiddle; ++j) AddDamage(now[prefix + j].bounds);
}

// Kept apart from each other (a draw is made once per rectangle, so an overlap
// would be drawn twice), and few: rectangles whose bounding one adds little
// area are joined, since each costs every draw that reaches it once more.
void FrameFingerprint::AddDamage(const PixelRect& rect) {
  if (rect.empty()) return;
  damage_.push_back(rect);
  const long long slack = Area(Whole()) / 64;
  for (;;) {
    size_t bestA = 0, bestB = 0;
    long long bestExtra = -1;
    bool joined = false;
    for (size_t a = 0; a < damage_.size() && !joined; ++a) {
      for (size_t b = a + 1; b < damage_.size(); ++b) {
        const long long extra = Area(Bounding(damage_[a], damage_[b])) - Area(damage_[a]) - Area(damage_[b]);
        if (!Meet(damage_[a], damage_[b]).empty() || extra <= slack) {
          bestA = a, bestB = b, joined = true;
          break;
        }
        if (bestExtra < 0 || extra < bestExtra) bestA = a, bestB = b, bestExtra = extra;
      }
    }
    if (!joined && damage_.size() <= static_cast<size_t>(kMaxDamageRects)) return;
    damage_[bestA] = Bounding(damage_[bestA], damage_[bestB]);
    damage_.erase(damage_.begin() + static_cast<std::ptrdiff_t>(bestB));
  }
}

void FrameFingerprint::Forget(const RenderTexture* target) {
  if (!target) {
    lastKnown_ = false;
    spoiled_ = spoiled_ || inScreenFrame_;
  }
  held_.erase(target);
  if (target == state_.target) running_.h = ++unknown_ * 0x2545f4914f6cdd1dull;
}

void FrameFingerprint::Lose() { lost_ = true; }

void FrameFingerprint::ForgetAll() {
  lastKnown_ = false;
  spoiled_ = spoiled_ || inScreenFrame_;
  held_.clear();
  running_.h = ++unknown_ * 0x2545f4914f6cdd1dull;
}

}  // namespace platform
