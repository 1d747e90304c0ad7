/*
 * Turns the attachment entries of a skeleton's JSON skins into objects, and places those objects
 * in the skeleton's space. ReadSkin walks slots and entries, ReadAttachment builds one attachment
 * by its type, and vertex lists go through ReadVertices, whose range checks let the per-frame
 * vertex walk index bones unchecked. Linked meshes leave the reader with a region but no geometry;
 * they wait in a shared list of links until LinkMeshes copies it from their parents, which has to
 * come after the skins are in the data. Region corners and page uvs are computed ahead, so they
 * must be updated again when their inputs change.
 */
#include "skeletal/spine_attachment.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "skeletal/json_fields.h"
#include "skeletal/skeleton_spine.h"
#include "skeletal/spine_attachment_json.h"

namespace kestrova::skeletal::spine {

using nlohmann::json;
using json_fields::Bool;
using json_fields::HexColor;
using json_fields::Num;
using json_fields::Str;

// Works in fractions of the unstripped picture, then scales them to the attachment's size around
// its centre. With a picture 100 wide, offsetX 10, keptWidth 80 and an attachment 50 wide, fl is
// 0.1 and fr 0.9, so left is -25 + 5 = -20 and right is -25 + 45 = 20.
void RegionAttachment::UpdateRegion() {
  const Region& r = region;
  const float w = width, h = height;
  // A region without a size counts as unstripped: the fractions become 0 and 1, which also avoids
  // dividing by zero.
  const float fl = r.width > 0 ? r.offsetX / r.width : 0.0f;
  const float fr = r.width > 0 ? (r.offsetX + r.keptWidth) / r.width : 1.0f;
  const float fb = r.height > 0 ? r.offsetY / r.height : 0.0f;
  const float ft = r.height > 0 ? (r.offsetY + r.keptHeight) / r.height : 1.0f;
  const float left = -w * 0.5f + fl * w, right = -w * 0.5f + fr * w;
  const float bottom = -h * 0.5f + fb * h, top = -h * 0.5f + ft * h;
  // The corner order here must match `picture` below, since offsets and uvs are paired by index.
  const glm::vec2 local[4] = {{left, bottom}, {right, bottom}, {left, top}, {right, top}};
  // Picture fractions run y down.
  const glm::vec2 picture[4] = {{fl, 1 - fb}, {fr, 1 - fb}, {fl, 1 - ft}, {fr, 1 - ft}};
  const Affine2D m = placement.Matrix();
  for (int i = 0; i < 4; ++i) {
    offsets[i] = m.Apply(local[i]);
    uvs[i] = r.PictureUv(picture[i]);
  }
}

// The offsets already include the placement, so only the bone's matrix is applied; a changed
// placement or size shows up only after UpdateRegion.
void RegionAttachment::ComputeWorldVertices(const Affine2D& bone, glm::vec2 positions[4]) const {
  for (int i = 0; i < 4; ++i) positions[i] = bone.Apply(offsets[i]);
}

namespace {

// Skeleton-space vertices of a vertex attachment, each handed to put(index, x, y).
template <class Put>
void WorldVertices(const VertexAttachment& att, const Skeleton& skeleton, int slot, Put put) {
  const Skeleton::Slot& s = skeleton.slots[static_cast<size_t>(slot)];
  const std::vector<float>& vertices = att.vertices;
  const std::vector<int>& bones = att.bones;
  if (bones.empty()) {
    const Affine2D& m = skeleton.bones[static_cast<size_t>(skeleton.data().slots[static_cast<size_t>(slot)].bone)].world;
    // Deform offsets count only when there is exactly one per vertex value; a list of another
    // length is ignored and the setup vertices are used.
    const bool deformed = s.deform.size() == vertices.size();
    for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
      float x = vertices[i], y = vertices[i + 1];
      if (deformed) {
        x += s.deform[i];
        y += s.deform[i + 1];
      }
      put(i / 2, m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty);
    }
    return;
  }
  // Weighted: each vertex is the weighted sum of its position in each of its bones.
  const bool deformed = s.deform.size() == vertices.size() / 3 * 2;
  // Four cursors move at different rates: b through counts and bone indices, v by three floats per
  // bone entry, f by two deform floats per bone entry, o by one per finished vertex. For bones {2,
  // 0, 3, 1, 0}, the first vertex reads bones 0 and 3 with v at 0 and 3, and the second reads bone
  // 0 with v at 6 and f at 4.
  size_t b = 0, v = 0, f = 0, o = 0;
  while (b < bones.size()) {
    const int n = bones[b++];
    float wx = 0, wy = 0;
    for (int k = 0; k < n; ++k, v += 3, f += 2) {
      const Affine2D& m = skeleton.bones[static_cast<size_t>(bones[b++])].world;
      float x = vertices[v], y = vertices[v + 1];
      const float w = vertices[v + 2];
      // The offset is added in the space of this entry's bone, before its matrix, so a vertex on
      // two bones has two separate offsets.
      if (deformed) {
        x += s.deform[f];
        y += s.deform[f + 1];
      }
      // The weight scales the translation too, and the sum is not normalised: weights adding up to
      // 0.5 pull the vertex halfway to the skeleton's origin.
      wx += (m.a * x + m.c * y + m.tx) * w;
      wy += (m.b * x + m.d * y + m.ty) * w;
    }
    put(o++, wx, wy);
  }
}

}  // namespace

void VertexAttachment::ComputeWorldVertices(const Skeleton& skeleton, int slot, float* out) const {
  WorldVertices(*this, skeleton, slot, [out](size_t i, float x, float y) {
    out[i * 2] = x;
    out[i * 2 + 1] = y;
  });
}

void VertexAttachment::ComputeWorldVertices(const Skeleton& skeleton, int slot, glm::vec2* out) const {
  WorldVertices(*this, skeleton, slot, [out](size_t i, float x, float y) { out[i] = {x, y}; });
}

// Needs `region` and `regionUVs` to be set first. The result has one entry per u, v pair.
void MeshAttachment::UpdateUVs() {
  uvs.resize(regionUVs.size() / 2);
  for (size_t i = 0; i < uvs.size(); ++i) uvs[i] = region.PictureUv({regionUVs[i * 2], regionUVs[i * 2 + 1]});
}

namespace {

// A missing colour and one that HexColor gives no value for both end up white, without an error.
Color ColorOf(const json& j) {
  auto c = Str(j, "color");
  return c ? HexColor(*c).value_or(Color::White()) : Color::White();
}

// A list of finite numbers, or nothing when `key` holds anything else.
std::optional<std::vector<float>> Floats(const json& j, const char* key) {
  auto it = j.find(key);
  // A missing key is an empty list, not a failure, so callers that need values must check the
  // length themselves.
  if (it == j.end()) return std::vector<float>{};
  if (!it->is_array()) return std::nullopt;
  std::vector<float> out;
  out.reserve(it->size());
  for (const json& v : *it) {
    if (!v.is_number()) return std::nullopt;
    const float f = v.get<float>();
    // Callers cast these values to integers, which is undefined for a value that isn't finite.
    if (!std::isfinite(f)) return std::nullopt;
    out.push_back(f);
  }
  return out;
}

// Vertices as the file stores them: x, y pairs when there are `count` * 2 values, else
// weighted runs of (bone count, then bone, x, y, weight per bone).
Status ReadVertices(const json& a, size_t count, const SkeletonData& data, float scale, VertexAttachment& att) {
  auto values = Floats(a, "vertices");
  if (!values) return Status::Fail("its vertices are not a list of numbers");
  const std::vector<float>& v = *values;
  // Checked before the doubled count is narrowed to int and before the loop below runs on it.
  if (count > ReadLimits::kMaxVertices) return Status::Fail("it has more vertices than the reader's limit");
  att.worldVerticesLength = static_cast<int>(count * 2);
  if (v.size() == count * 2) {
    att.vertices = v;
    for (float& f : att.vertices) f *= scale;
    return Status::Ok();
  }
  size_t i = 0;
  for (size_t vertex = 0; vertex < count; ++vertex) {
    if (i >= v.size()) return Status::Fail("its weighted vertices end early");
    const float n = v[i++];
    // Tested while still a float, so a fraction, a negative or a huge number never reaches the
    // cast to int.
    if (n < 1 || n != std::floor(n) || n > static_cast<float>(data.bones.size())) {
      return Status::Fail("a weighted vertex has a bad bone count");
    }
    att.bones.push_back(static_cast<int>(n));
    for (int k = 0; k < static_cast<int>(n); ++k) {
      if (i + 4 > v.size()) return Status::Fail("its weighted vertices end early");
      const float bone = v[i];
      if (bone < 0 || bone != std::floor(bone) || bone >= static_cast<float>(data.bones.size())) {
        return Status::Fail("a weighted vertex names a bone out of range");
      }
      att.bones.push_back(static_cast<int>(bone));
      // Positions follow the import scale; the weight is a ratio and stays as read.
      att.vertices.push_back(v[i + 1] * scale);
      att.vertices.push_back(v[i + 2] * scale);
      att.vertices.push_back(v[i + 3]);
      i += 4;
    }
  }
  // Leftover values mean the count and the list disagree, so the runs read so far can't be relied
  // on either.
  if (i != v.size()) return Status::Fail("it has more vertex values than its vertices use");
  return Status::Ok();
}

Status ReadRegion(const Atlas* atlas, const std::string& path, Region& out) {
  // A null atlas is treated like an atlas that lacks the region, so region and mesh attachments
  // fail without one.
  const Region* region = atlas ? atlas->FindRegion(path) : nullptr;
  if (!region) return Status::Fail("region not found in atlas: " + path);
  out = *region;
  return Status::Ok();
}

Status ReadMesh(const json& a, bool linked, const std::string& name, int slot, const SkeletonData& data,
                const Atlas* atlas, float scale, std::unique_ptr<Attachment>& out, std::vector<LinkedMesh>& links) {
  auto mesh = std::make_unique<MeshAttachment>();
  mesh->name = name;
  mesh->path = Str(a, "path").value_or(name);
  mesh->color = ColorOf(a);
  mesh->width = Num(a, "width", 0) * scale;
  mesh->height = Num(a, "height", 0) * scale;
  // Comes before the linked case because a linked mesh also has its own region: it takes geometry
  // from its parent but not the picture.
  if (Status s = ReadRegion(atlas, mesh->path, mesh->region); !s.ok()) return s;
  if (linked) {
    LinkedMesh link;
    // The pointer outlives this function: moving the unique_ptr into `out` changes the owner, not
    // the mesh's address.
    link.mesh = mesh.get();
    link.skin = Str(a, "skin").value_or("default");
    link.parent = Str(a, "parent").value_or("");
    if (link.parent.empty()) return Status::Fail("it names no parent mesh");
    link.slot = slot;
    // 4.0 says "timelines"; older files said "deform".
    link.timelines = Bool(a, "timelines", Bool(a, "deform", true));
    // Pushed after the last check that can fail here, so no link is left pointing at a mesh this
    // function destroyed.
    links.push_back(std::move(link));
    out = std::move(mesh);
    return Status::Ok();
  }
  auto uvs = Floats(a, "uvs");
  if (!uvs || uvs->size() % 2 != 0) return Status::Fail("its uvs are not pairs of numbers");
  mesh->regionUVs = std::move(*uvs);
  // A mesh's vertex count comes from its uvs; the entry's "vertexCount" plays no part.
  const size_t count = mesh->regionUVs.size() / 2;
  if (Status s = ReadVertices(a, count, data, scale, *mesh); !s.ok()) return s;
  auto triangles = Floats(a, "triangles");
  if (!triangles || triangles->size() % 3 != 0) return Status::Fail("its triangles are not triples of numbers");
  for (float t : *triangles) {
    if (t < 0 || t != std::floor(t) || t >= static_cast<float>(count)) {
      return Status::Fail("a triangle names a vertex out of range");
    }
    mesh->triangles.push_back(static_cast<uint32_t>(t));
  }
  // Clamped in vertices, then doubled into floats: a hull of 4 gives 8, and a hull of 10 on a
  // 6-vertex mesh gives 12.
  mesh->hullLength = static_cast<int>(std::clamp(Num(a, "hull", 0), 0.0f, static_cast<float>(count))) * 2;
  // Unlike triangles, edges never fail the mesh: a malformed list is dropped and stray values are
  // clamped.
  if (auto edges = Floats(a, "edges")) {
    for (float e : *edges) mesh->edges.push_back(static_cast<int>(std::clamp(e, 0.0f, static_cast<float>(count * 2))));
  }
  mesh->UpdateUVs();
  out = std::move(mesh);
  return Status::Ok();
}

Status ReadAttachment(const json& a, const std::string& name, int slot, const SkeletonData& data, const Atlas* atlas,
                      float scale, std::unique_ptr<Attachment>& out, std::vector<LinkedMesh>& links) {
  const std::string type = Str(a, "type").value_or("region");
  // Clamped before the cast, as converting a negative or oversized float to size_t is undefined.
  // The real limits are applied later, by the kinds that use it.
  const size_t vertexCount = static_cast<size_t>(std::clamp(Num(a, "vertexCount", 0), 0.0f, 1e9f));
  if (type == "region") {
    auto att = std::make_unique<RegionAttachment>();
    att->name = name;
    att->path = Str(a, "path").value_or(name);
    // The scale applies to lengths only; rotation and the scale factors are independent of it.
    att->placement.x = Num(a, "x", 0) * scale;
    att->placement.y = Num(a, "y", 0) * scale;
    att->placement.rotation = Num(a, "rotation", 0);
    att->placement.scaleX = Num(a, "scaleX", 1);
    att->placement.scaleY = Num(a, "scaleY", 1);
    att->width = Num(a, "width", 32) * scale;
    att->height = Num(a, "height", 32) * scale;
    att->color = ColorOf(a);
    if (Status s = ReadRegion(atlas, att->path, att->region); !s.ok()) return s;
    // Must come last, since it reads the size, placement and region set above.
    att->UpdateRegion();
    out = std::move(att);
    return Status::Ok();
  }
  if (type == "mesh" || type == "linkedmesh") {
    return ReadMesh(a, type == "linkedmesh", name, slot, data, atlas, scale, out, links);
  }
  if (type == "boundingbox") {
    auto att = std::make_unique<BoundingBoxAttachment>();
    att->name = name;
    att->color = ColorOf(a);
    if (Status s = ReadVertices(a, vertexCount, data, scale, *att); !s.ok()) return s;
    out = std::move(att);
    return Status::Ok();
  }
  if (type == "clipping") {
    auto att = std::make_unique<ClippingAttachment>();
    att->name = name;
    att->color = ColorOf(a);
    if (auto end = Str(a, "end")) {
      // Without an "end" the slot keeps its default of -1; a name that isn't found is an error
      // rather than the same -1, which would clip everything after it.
      att->endSlot = data.FindSlot(*end);
      if (att->endSlot < 0) return Status::Fail("its end slot is not found: " + *end);
    }
    if (vertexCount < 3) return Status::Fail("a clipping polygon needs three vertices");
    // Concave polygons are cut into triangles every frame.
    if (vertexCount > ReadLimits::kMaxClippingVertices) {
      return Status::Fail("its polygon has more vertices than the reader's limit");
    }
    if (Status s = ReadVertices(a, vertexCount, data, scale, *att); !s.ok()) return s;
    out = std::move(att);
    return Status::Ok();
  }
  if (type == "path") {
    auto att = std::make_unique<PathAttachment>();
    att->name = name;
    att->color = ColorOf(a);
    att->closed = Bool(a, "closed", false);
    att->constantSpeed = Bool(a, "constantSpeed", true);
    if (Status s = ReadVertices(a, vertexCount, data, scale, *att); !s.ok()) return s;
    auto lengths = Floats(a, "lengths");
    if (!lengths) return Status::Fail("its lengths are not a list of numbers");
    att->lengths = std::move(*lengths);
    for (float& l : att->lengths) l *= scale;
    out = std::move(att);
    return Status::Ok();
  }
  if (type == "point") {
    auto att = std::make_unique<PointAttachment>();
    att->name = name;
    att->x = Num(a, "x", 0) * scale;
    att->y = Num(a, "y", 0) * scale;
    att->rotation = Num(a, "rotation", 0);
    att->color = ColorOf(a);
    out = std::move(att);
    return Status::Ok();
  }
  return Status::Ok();  // unknown kinds: the caller logs them
}

// A missing list is fine and leaves `out` as it was. On failure `out` may hold the names before
// the bad one.
Status NameList(const json& entry, const char* key, std::vector<std::string>& out) {
  auto it = entry.find(key);
  if (it == entry.end()) return Status::Ok();
  if (!it->is_array()) return Status::Fail(std::string("its ") + key + " list is not a list");
  for (const json& n : *it) {
    if (!n.is_string()) return Status::Fail(std::string("its ") + key + " list holds a non-name");
    out.push_back(n.get<std::string>());
  }
  return Status::Ok();
}

}  // namespace

// The skin joins the data only after all its entries are read, so a failure adds no partial skin.
// `links` is not rolled back, though: after a failure it may point at meshes destroyed with the
// skin and must not be passed on to LinkMeshes.
Status ReadSkin(SkeletonData& data, const std::string& skinName, const json& slots, const json* entry,
                const Atlas* atlas, float scale, const std::string& skeletonName, std::vector<LinkedMesh>& links) {
  if (!slots.is_object()) return Status::Fail("skin \"" + skinName + "\" attachments are not an object");
  auto skin = std::make_shared<Skin>();
  skin->name = skinName;
  if (entry) {
    for (auto [key, list] : {std::pair{"bones", &skin->bones}, std::pair{"ik", &skin->ik},
                             std::pair{"transform", &skin->transform}, std::pair{"path", &skin->path}}) {
      if (Status s = NameList(*entry, key, *list); !s.ok()) return Status::Fail("skin \"" + skinName + "\": " + s.error());
    }
    // Only bone names are checked here; the constraint names are stored as read.
    for (const auto& bone : skin->bones) {
      if (data.FindBone(bone) < 0) return Status::Fail("skin \"" + skinName + "\" names an unknown bone \"" + bone + "\"");
    }
  }
  for (const auto& [slotName, entries] : slots.items()) {
    const int slot = data.FindSlot(slotName);
    if (slot < 0) return Status::Fail("skin \"" + skinName + "\" names an unknown slot \"" + slotName + "\"");
    if (!entries.is_object()) return Status::Fail("skin \"" + skinName + "\" slot \"" + slotName + "\" is not an object");
    for (const auto& [name, a] : entries.items()) {
      const std::string where =
          "attachment \"" + name + "\" (skin \"" + skinName + "\", slot \"" + slotName + "\")";
      if (!a.is_object()) return Status::Fail(where + " is not an object");
      std::unique_ptr<Attachment> att;
      // The entry's key and its name can differ. A key "head" with the name "heads/a" is stored
      // under "head", while "heads/a" becomes the attachment's name and its default region path.
      Status s = ReadAttachment(a, Str(a, "name").value_or(name), slot, data, atlas, scale, att, links);
      if (!s.ok()) return Status::Fail(where + ": " + s.error());
      if (!att) {
        platform::Log::Warning("Skeleton \"" + skeletonName + "\": " + Str(a, "type").value_or("") + " " + where +
                               " is not drawn");
        continue;
      }
      skin->attachments[{slot, name}] = std::move(att);
    }
  }
  data.skins.push_back(std::move(skin));
  return Status::Ok();
}

// If A links to B and B to the plain mesh C, with A listed first, round one skips A and resolves
// B, and round two resolves A from B's finished copy. The geometry is copied, so later changes to
// a parent do not reach its linked meshes.
Status LinkMeshes(SkeletonData& data, std::vector<LinkedMesh> links) {
  // A parent may itself be linked: resolve in rounds until nothing changes.
  std::vector<const MeshAttachment*> unresolved;
  for (const auto& l : links) unresolved.push_back(l.mesh);
  auto waiting = [&](const MeshAttachment* m) {
    return std::find(unresolved.begin(), unresolved.end(), m) != unresolved.end();
  };
  bool progress = true;
  while (!links.empty() && progress) {
    progress = false;
    for (size_t i = 0; i < links.size();) {
      const LinkedMesh& l = links[i];
      const Skin* skin = data.FindSkin(l.skin);
      const MeshAttachment* parent = skin ? As<MeshAttachment>(skin->GetAttachment(l.slot, l.parent)) : nullptr;
      // Also reached when the name belongs to an attachment that isn't a mesh, because As returns
      // null for it.
      if (!parent) return Status::Fail("linked mesh \"" + l.mesh->name + "\": parent mesh not found: " + l.parent);
      // Copying now would take empty geometry from a parent that is itself still waiting.
      if (waiting(parent)) {
        ++i;
        continue;
      }
      MeshAttachment& m = *l.mesh;
      m.parentMesh = parent;
      m.bones = parent->bones;
      m.vertices = parent->vertices;
      m.worldVerticesLength = parent->worldVerticesLength;
      m.regionUVs = parent->regionUVs;
      m.triangles = parent->triangles;
      m.hullLength = parent->hullLength;
      m.edges = parent->edges;
      // Takes the parent's own target rather than the parent, so a chain of linked meshes shares
      // the deform keys of the mesh at its root, or of the nearest ancestor that opted out.
      m.timelineAttachment = l.timelines ? parent->timelineAttachment : &m;
      // The picture fractions are the parent's, but the page uvs must come from this mesh's own
      // region.
      m.UpdateUVs();
      unresolved.erase(std::find(unresolved.begin(), unresolved.end(), &m));
      // The erase invalidates `l`, so nothing may read it from here on. The next link slides into
      // place i, which is why i does not advance.
      links.erase(links.begin() + static_cast<std::ptrdiff_t>(i));
      progress = true;
    }
  }
  // A full round without progress means the remaining meshes wait on each other, or one names
  // itself as its parent.
  if (!links.empty()) return Status::Fail("linked mesh \"" + links.front().mesh->name + "\" is linked in a loop");
  return Status::Ok();
}

}  // namespace kestrova::skeletal::spine
