/*
 * Turns the slots of a posed skeleton, in draw order, into draw items over vertex and index
 * buffers shared by all of them. A first pass marks which atlas pages still have a texture; the
 * main loop then picks a slot's picture, tint and material, writes its geometry, through the
 * clipper while a clip is on, and records which range of the buffers it filled. Clipping state
 * runs from one slot to the next, so each way out of the loop body tells the clipper that the slot
 * is over.
 */
#include "skeletal/spine_skeleton_drawer.h"

#include "skeletal/skeleton_spine.h"

namespace kestrova::skeletal::spine {

namespace {

// Two triangles sharing the edge 1-2, so corners 0 and 3 lie opposite each other; the quad's uvs
// and positions must come in that order.
constexpr uint32_t kQuad[6] = {0, 1, 2, 2, 1, 3};

}  // namespace

void SkeletonDrawer::Draw(const Skeleton& skeleton, DrawBuffers& out) {
  const SkeletonData& data = skeleton.data();
  const Atlas* atlas = data.atlas.get();
  // Pages whose texture was released or destroyed (their skeleton unloaded while shown) draw
  // nothing rather than white.
  pageDrawn_.resize(atlas ? atlas->pages().size() : 0);
  for (size_t p = 0; p < pageDrawn_.size(); ++p) {
    // A page counts as missing if it has no texture or a destroyed Texture2D. A texture of another
    // type fails the cast and counts as present.
    const auto texture = atlas->pages()[p].material->mainTexture();
    const auto* page = dynamic_cast<const Texture2D*>(texture.get());
    pageDrawn_[p] = texture && !(page && page->destroyed());
  }
  for (const int slotIndex : skeleton.drawOrder) {
    const auto s = static_cast<size_t>(slotIndex);
    const Skeleton::Slot& slot = skeleton.slots[s];
    const SlotData& slotData = data.slots[s];
    // Slots on a skin's bones show only while that skin is on.
    if (!skeleton.bones[static_cast<size_t>(slotData.bone)].active) {
      // Skipped slots report their end too: a clip may end at a slot that draws nothing, and would
      // otherwise go on cutting the slots after it.
      clipping_.End(slotIndex);
      continue;
    }
    const Attachment* attachment = slot.attachment;
    if (const auto* clip = As<ClippingAttachment>(attachment)) {
      // Clips do not nest: one met while another is active is ignored.
      if (!clipping_.active()) {
        world_.resize(static_cast<size_t>(clip->worldVerticesLength));
        clip->ComputeWorldVertices(skeleton, slotIndex, world_.data());
        clipping_.Start(world_.data(), clip->worldVerticesLength, clip->endSlot);
      }
      clipping_.End(slotIndex);
      continue;
    }
    const Region* region = nullptr;
    Color color = slot.color;
    const uint32_t* indices = nullptr;
    uint32_t indexCount = 0;
    const glm::vec2* uvs = nullptr;
    size_t vertexCount = 0;
    const auto* quad = As<RegionAttachment>(attachment);
    const auto* mesh = As<MeshAttachment>(attachment);
    if (quad) {
      region = &quad->region;
      color = color * quad->color;
      indices = kQuad;
      indexCount = 6;
      uvs = quad->uvs;
      // A mesh needs two floats of world position per uv, such as 8 for 4 uvs. On a mismatch the
      // region stays null and the slot is skipped, so the copies below cannot run past the uvs.
      vertexCount = 4;
    } else if (mesh && mesh->uvs.size() * 2 == static_cast<size_t>(mesh->worldVerticesLength)) {
      region = &mesh->region;
      color = color * mesh->color;
      indices = mesh->triangles.data();
      indexCount = static_cast<uint32_t>(mesh->triangles.size());
      uvs = mesh->uvs.data();
      vertexCount = mesh->uvs.size();
    }
    // A negative page index turns into a huge size_t and fails the same range test as one that is
    // too large.
    if (!region || !atlas || color.a <= 0 || static_cast<size_t>(region->page) >= pageDrawn_.size() ||
        !pageDrawn_[static_cast<size_t>(region->page)]) {
      clipping_.End(slotIndex);
      continue;
    }
    const auto place = [&](glm::vec2* to) {
      if (quad) quad->ComputeWorldVertices(skeleton.bones[static_cast<size_t>(slotData.bone)].world, to);
      else mesh->ComputeWorldVertices(skeleton, slotIndex, to);
    };
    const Atlas::Page& page = atlas->pages()[static_cast<size_t>(region->page)];
    DrawItem item;
    const auto blend = static_cast<size_t>(slotData.blend);
    // A replacement list shorter than the atlas covers only its first pages; the others keep the
    // atlas's own materials.
    item.material = static_cast<size_t>(region->page) < materials_.size()
                        ? materials_[static_cast<size_t>(region->page)][blend]
                        : page.blended[blend];
    // A shader taking straight colour draws premultiplied pages with premultiplied tints.
    const float k = page.premultiplied && !page.shaderPremultiplies ? color.a : 1.0f;
    item.color = Color(color.r * k, color.g * k, color.b * k, color.a);
    if (slotData.dark) item.dark = Color(slot.dark.r, slot.dark.g, slot.dark.b, 1.0f);
    item.slot = slotIndex;
    item.firstVertex = static_cast<uint32_t>(out.positions.size());
    item.firstIndex = static_cast<uint32_t>(out.indices.size());
    if (clipping_.active()) {
      positions_.resize(vertexCount);
      place(positions_.data());
      clipping_.Clip(positions_.data(), uvs, indices, indexCount, out.positions, out.uvs, out.indices);
    } else {
      // Unclipped geometry is written straight into the buffers.
      out.positions.resize(item.firstVertex + vertexCount);
      place(out.positions.data() + item.firstVertex);
      out.uvs.insert(out.uvs.end(), uvs, uvs + vertexCount);
      out.indices.insert(out.indices.end(), indices, indices + indexCount);
    }
    // Clipping can change the number of vertices, so the counts come from how far the buffers
    // grew. A slot cut away entirely has no indices and adds no item.
    item.vertexCount = static_cast<uint32_t>(out.positions.size()) - item.firstVertex;
    item.indexCount = static_cast<uint32_t>(out.indices.size()) - item.firstIndex;
    if (item.indexCount > 0) out.items.push_back(std::move(item));
    clipping_.End(slotIndex);
  }
  // No slot has index -1: this is for a clip whose end slot did not come up, as the clipper
  // outlives this call.
  clipping_.End(-1);
}

}  // namespace kestrova::skeletal::spine
