#pragma once
// Shared pieces of the two skeletal runtimes:
//   Affine2D        a 2D affine matrix (a c tx / b d ty)
//   BoneLocal       a bone's local values (position, rotation, shear, scale; degrees)
//   RegionQuad      one textured quad of an atlas region, placed in armature space
//   SlotDrawList    one child object per slot drawing its quad with the region's material
//
// Both runtimes pose bones in their own armature space and hand the drawn quads
// to SlotDrawList, which keeps one MeshRenderer per slot under the display object.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/behaviour.h"
#include "platform/core/color.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/texture.h"
#include "platform/core/ref.h"
#include "platform/core/result.h"
#include "platform/core/scene_object.h"

namespace platform {
class MeshRenderer;
}

namespace kestrova::skeletal {

// The runtimes are built from the platform's objects and drawing.
using platform::Behaviour;
using platform::Bounds;
using platform::Color;
using platform::Material;
using platform::IndexFormat;
using platform::MaterialPropertyBlock;
using platform::Mesh;
using platform::Shader;
using platform::MeshRenderer;
using platform::Ref;
using platform::Result;
using platform::SceneObject;
using platform::Status;
using platform::Texture;
using platform::Texture2D;

struct Affine2D {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Affine2D operator*(const Affine2D& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.tx + c * o.ty + tx,
            b * o.tx + d * o.ty + ty};
  }
  glm::vec2 Apply(glm::vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // Rotation of the x axis, radians.
  float Rotation() const;
  // The inverse; identity for a singular matrix.
  Affine2D Inverse() const;
  // Turned by `radians` about its own origin.
  Affine2D Rotated(float radians) const;
};

struct BoneLocal {
  float x = 0, y = 0;
  float rotation = 0;  // degrees
  float shearX = 0, shearY = 0;  // degrees; x axis turns by rotation + shearX, y axis by rotation + 90 + shearY
  float scaleX = 1, scaleY = 1;

  Affine2D Matrix() const;
};

// An atlas region: where it lies in the page texture (uv, bottom-left origin)
// and the material that draws the page.
struct AtlasRegion {
  std::string name;
  std::shared_ptr<Material> material;
  glm::vec2 uvMin{0.0f}, uvMax{1.0f};
  bool rotated = false;  // stored turned 90 degrees clockwise in the page
  float width = 0, height = 0;  // original size in pixels
  // Trimmed regions: the packed pixels' rectangle inside the original image
  // (left, top, width, height; y down). Untrimmed: the whole image.
  float packedX = 0, packedY = 0, packedWidth = -1, packedHeight = -1;
  bool trimmed() const { return packedWidth >= 0; }
  // Page uv of a point given as fractions (0..1, y down) of the packed rectangle.
  glm::vec2 PageUv(glm::vec2 f) const;
};

struct RegionQuad {
  bool visible = false;
  std::shared_ptr<Material> material;
  glm::vec2 corners[4];  // bottom left, bottom right, top left, top right (armature space)
  glm::vec2 uv[4];
  Color color = Color::White();
};

// One drawn piece of a pose: a run of vertices and triangles with one material.
struct DrawItem {
  std::shared_ptr<Material> material;
  bool additive = false;
  Color color = Color::White();
  Color dark = Color::Black();  // two-colour tint: what the texels' black turns into; black is none
  uint32_t firstVertex = 0, vertexCount = 0;  // into DrawBuffers
  uint32_t firstIndex = 0, indexCount = 0;    // indices count from firstVertex
  int slot = -1;
};

// The geometry of a whole pose in draw order; reused frame after frame.
struct DrawBuffers {
  std::vector<glm::vec2> positions, uvs;
  std::vector<uint32_t> indices;
  std::vector<DrawItem> items;
  void Clear() {
    positions.clear();
    uvs.clear();
    indices.clear();
    items.clear();
  }
};

// The four corners and uvs of a region of size w x h centred on its attachment
// origin, placed by `m`.
void PlaceRegion(RegionQuad& quad, const AtlasRegion& region, const Affine2D& m, float w, float h);

class SlotDrawList {
 public:
  // Children are made under `display`, one per slot, in draw order.
  void Build(SceneObject* display, const std::vector<std::string>& slotNames);
  // Writes each slot's quad; `flipY` turns y-down armature space into the object's y-up space.
  void Write(const std::vector<RegionQuad>& quads, bool flipY);
  // Batched drawing: one child per run of items with equal material and blend,
  // children made as needed and kept (hidden) when fewer runs draw.
  void BuildBatched(SceneObject* display);
  // Additive runs set "_Additive" 1 in their renderer's property block, dark colours "_DarkColor".
  void WriteBatched(const DrawBuffers& buffers, bool flipY);
  // Slots whose material's page texture was destroyed stop drawing.
  void HideDestroyedTextures();
  // World bounds of the drawn slots; false when none draws.
  bool WorldBounds(Bounds& bounds) const;
  const std::vector<Ref<SceneObject>>& objects() const { return objects_; }

 private:
  std::vector<Ref<SceneObject>> objects_;
  std::vector<Ref<MeshRenderer>> renderers_;
  std::vector<std::shared_ptr<Mesh>> meshes_;
  SceneObject* display_ = nullptr;
  struct RunState {
    bool additive = false;
    Color dark = Color::Black();
    friend bool operator==(const RunState&, const RunState&) = default;
  };
  std::vector<RunState> runStates_;  // what each run's property block holds
  std::vector<glm::vec3> positions_;
  std::vector<Color> colors_;
  std::vector<uint32_t> indices_;
};

}  // namespace kestrova::skeletal
