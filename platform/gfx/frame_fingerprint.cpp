#include "platform/gfx/frame_fingerprint.h"

#include <cstring>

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
}

bool FrameFingerprint::EndDry() {
  if (!dry_) return false;
  dryHeld_[state_.target] = running_.h;
  dry_ = false;
  state_ = savedState_;
  running_ = saved_;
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
  if (color) {
    // What was there before no longer shows.
    Hash fresh;
    fresh.Mix(reinterpret_cast<uintptr_t>(state_.target));
    fresh.Mix(static_cast<uint64_t>(state_.width) << 32 | static_cast<uint32_t>(state_.height));
    fresh.Bytes(&value, sizeof value);
    fresh.Mix(depth);
    running_ = fresh;
    return;
  }
  if (depth) running_.Mix(0x434c);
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

void FrameFingerprint::Draw(const DrawRequest& request, bool usesTime, double time) {
  Hash& h = running_;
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
}

void FrameFingerprint::Forget(const RenderTexture* target) {
  held_.erase(target);
  if (target == state_.target) running_.h = ++unknown_ * 0x2545f4914f6cdd1dull;
}

void FrameFingerprint::Lose() { lost_ = true; }

void FrameFingerprint::ForgetAll() {
  held_.clear();
  running_.h = ++unknown_ * 0x2545f4914f6cdd1dull;
}

}  // namespace platform
