#pragma once
// The image node type: a textured, tinted rectangle on one layer, drawn with
// one of fourteen blend modes made from one blend shader. Five modes draw a
// second copy ("_add_blend") just in front of the first.
//   ImageNode               the component registering the type's factory
//   ImageNode::Description  its entry in a scene file
//   ImageNode::BlendMode    the blend modes
// The live node is ImageNodeInstance (nodes/image_node_instance.h).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nodes/node_records.h"
#include "nodes/image_node_records.h"
#include "records/record_type.h"
#include "platform/gfx/material.h"
#include "platform/gfx/shader.h"
#include "scene2d/node.h"
#include "scene2d/node_type.h"
#include "scene2d/transform_node_instance.h"

namespace kestrova::player::scene2dnodes {

class ImageNode : public scene2d::NodeType<ImageNode> {
 public:
  enum class BlendMode : int32_t {
    Normal = 0,
    Darken = 1,
    Multiply = 2,
    ColorBurn = 3,
    LinearBurn = 4,
    Lighten = 5,
    Screen = 6,
    ColorDodge = 7,
    LinearDodge = 8,
    Overlay = 9,
    SoftLight = 10,
    HardLight = 11,
    VividLight = 12,
    LinearLight = 13,
  };

  struct Description : scene2d::NodeDescription {
    NullableText path;
    NullableText layer;
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    BlendMode blendMode = BlendMode::Normal;
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
  };

  // One pass of a blend mode: an optional keyword and the three blend-state ints.
  struct BlendPass {
    const char* keyword;  // null: none
    int32_t src, dst, op;
  };
  struct BlendRow {
    BlendPass main;
    std::optional<BlendPass> second;
  };
  // The row of a mode; none outside 0..13 (the shader's defaults apply).
  static std::optional<BlendRow> BlendRowOf(BlendMode mode);
  // A material of the shader set up for one pass.
  static std::shared_ptr<platform::Material> MakeMaterial(const std::shared_ptr<platform::Shader>& shader,
                                                          const BlendPass& pass);

  static constexpr const char* kSrcBlend = "_SrcBlend";
  static constexpr const char* kDstBlend = "_DstBlend";
  static constexpr const char* kBlendOp = "_BlendOp";
  static inline int32_t TextureCapacity = 3;

  void Prepare(IResourceRequests& requests, const scene2d::NodeDescription& description) override;
  static void RegisterRecords() { RegisterNodeRecords(); }
  scene2d::Node* Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                        TransformNodeInstance* parent) override;

  // Set by the scene: the blend shader (the built-in one when unset), and the
  // distance the second-pass copy lies in front of the image.
  std::shared_ptr<platform::Shader> _shader;
  float _blendZOffset = 0.001f;

};

KESTROVA_ENUM(ImageNode::BlendMode, "Kestrova.Player.Scene2DNodes.ImageNode+BlendMode", KESTROVA_ENUMERATOR(Normal),
              KESTROVA_ENUMERATOR(Darken), KESTROVA_ENUMERATOR(Multiply), KESTROVA_ENUMERATOR(ColorBurn),
              KESTROVA_ENUMERATOR(LinearBurn), KESTROVA_ENUMERATOR(Lighten), KESTROVA_ENUMERATOR(Screen),
              KESTROVA_ENUMERATOR(ColorDodge), KESTROVA_ENUMERATOR(LinearDodge), KESTROVA_ENUMERATOR(Overlay),
              KESTROVA_ENUMERATOR(SoftLight), KESTROVA_ENUMERATOR(HardLight), KESTROVA_ENUMERATOR(VividLight),
              KESTROVA_ENUMERATOR(LinearLight))
KESTROVA_RECORD(ImageNode::Description, scene2d::NodeDescription, "Kestrova.Player.Scene2DNodes.ImageNode+Description",
                KESTROVA_FIELD(path), KESTROVA_FIELD(layer), KESTROVA_FIELD(x), KESTROVA_FIELD(y), KESTROVA_FIELD(w),
                KESTROVA_FIELD(h), KESTROVA_FIELD(blendMode), KESTROVA_FIELD(r), KESTROVA_FIELD(g), KESTROVA_FIELD(b),
                KESTROVA_FIELD(a))

}  // namespace kestrova::player::scene2dnodes
