/*
 * Turns an image description into scene objects. Prepare requests the texture by path, and Create
 * looks it up by the same path, builds one or two blend materials and hands the finished object to
 * a new ImageNodeInstance, which joins the parent's children. The blend table ties a mode to an
 * optional shader keyword and the blend state that goes with it, so its rows must stay in the
 * enum's order and in step with the fragment shader's branches. Create makes no image object until
 * its checks have passed.
 */
#include "nodes/image_node.h"

#include "content/texture_resource.h"
#include "nodes/image_node_instance.h"
#include "nodes/image_shaders.h"
#include "platform/core/scene_object.h"
#include "platform/gfx/sprite.h"
#include "platform/gfx/sprite_renderer.h"
#include "platform/gfx/texture.h"
#include "scene2d/scene2d.h"

namespace kestrova::player::scene2dnodes {
namespace {

using Row = ImageNode::BlendRow;
using Pass = ImageNode::BlendPass;

// Factors: 0 Zero, 1 One, 2 DstColor, 5 SrcAlpha, 6 OneMinusSrcColor, 10 OneMinusSrcAlpha.
// Operations: 0 Add, 2 ReverseSubtract, 3 Min, 4 Max.
const std::array<Row, 14> kBlendTable = {{
    {{nullptr, 5, 10, 0}, std::nullopt},                                               // Normal
    {{"BLEND_DARKEN", 1, 1, 3}, std::nullopt},                                         // Darken
    {{"BLEND_MULTIPLY", 2, 10, 0}, std::nullopt},                                      // Multiply
    {{"BLEND_COLOR_BURN", 1, 6, 0}, std::nullopt},                                     // ColorBurn
    {{"BLEND_LINEAR_BURN", 1, 1, 0}, std::nullopt},                                    // LinearBurn
    {{"BLEND_LIGHTEN", 1, 1, 4}, std::nullopt},                                        // Lighten
    {{"BLEND_MULTIPLY", 1, 6, 0}, std::nullopt},                                       // Screen
    {{"BLEND_COLOR_DODGE", 2, 0, 0}, std::nullopt},                                    // ColorDodge
    {{nullptr, 5, 1, 0}, std::nullopt},                                                // LinearDodge
    {{"BLEND_OVERLAY", 2, 2, 0}, Pass{"BLEND_OVERLAY2", 2, 0, 0}},                     // Overlay
    {{"BLEND_SOFT_LIGHT", 2, 2, 0}, Pass{"BLEND_SOFT_LIGHT2", 2, 0, 0}},               // SoftLight
    {{"BLEND_HARD_LIGHT", 1, 1, 0}, Pass{"BLEND_HARD_LIGHT2", 2, 0, 0}},               // HardLight
    {{"BLEND_VIVID_LIGHT", 2, 0, 0}, Pass{"BLEND_VIVID_LIGHT2", 1, 6, 0}},             // VividLight
    {{"BLEND_LINEAR_LIGHT", 1, 1, 0}, Pass{"BLEND_LINEAR_LIGHT2", 1, 1, 2}},           // LinearLight
}};

// The description's colour goes on the renderer, not on the material. The built-in blend shader
// uses only its alpha, while the scroll shader uses its red, green and blue too. With a null
// material the renderer keeps the one it has.
platform::SpriteRenderer* AddSprite(platform::SceneObject* object, const std::shared_ptr<platform::Sprite>& sprite,
                                    const ImageNode::Description& d, std::shared_ptr<platform::Material> material) {
  auto* renderer = object->AddComponent<platform::SpriteRenderer>();
  renderer->sprite = sprite;
  renderer->color = platform::Color(d.r, d.g, d.b, d.a);
  if (material) renderer->SetMaterial(std::move(material));
  return renderer;
}

}  // namespace

// The enum can hold any int32_t, so the value is checked as a signed number before it becomes an
// index: -1 and 14 give no row, 13 gives the last one.
std::optional<ImageNode::BlendRow> ImageNode::BlendRowOf(BlendMode mode) {
  const auto i = static_cast<int32_t>(mode);
  if (i < 0 || i >= static_cast<int32_t>(kBlendTable.size())) return std::nullopt;
  return kBlendTable[static_cast<size_t>(i)];
}

std::shared_ptr<platform::Material> ImageNode::MakeMaterial(const std::shared_ptr<platform::Shader>& shader,
                                                            const BlendPass& pass) {
  auto material = platform::Material::Create(shader);
  if (pass.keyword) material->EnableKeyword(pass.keyword);
  material->SetInt(kSrcBlend, pass.src);
  material->SetInt(kDstBlend, pass.dst);
  material->SetInt(kBlendOp, pass.op);
  return material;
}

void ImageNode::Prepare(IResourceRequests& requests, const scene2d::NodeDescription& description) {
  requests.SetCapacity<TextureResource>(TextureCapacity);
  const auto* d = Cast(description);
  // The same empty-path test as in Create, so a texture is requested only where Create will look
  // one up.
  if (!d || !d->path || d->path->empty()) return;
  requests.Add<TextureResource>(*d->path);
}

scene2d::Node* ImageNode::Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                                 TransformNodeInstance* parent) {
  const auto* d = Cast(description);
  if (!d || !parent) return nullptr;
  platform::SceneObject* anchor = parent->GetOrAdd(d->layer.value_or(""));
  if (!anchor) return nullptr;

  std::shared_ptr<platform::Texture2D> texture;
  // Without a path the image is a plain rectangle in its tint.
  if (!d->path || d->path->empty()) {
    texture = platform::Texture::White();
  } else {
    texture = lookup.Get<std::shared_ptr<platform::Texture2D>>(*d->path);
  }
  // Width and height are divisors further down, so a texture with a zero side has to be refused
  // here.
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return nullptr;
  texture->SetWrapMode(platform::TextureWrapMode::Clamp);

  const std::shared_ptr<platform::Shader> shader = _shader ? _shader : ImageShaders::Blend();
  std::shared_ptr<platform::Material> mainMaterial;
  std::shared_ptr<platform::Material> secondMaterial;
  // A mode outside the table still draws, but in a single pass.
  if (auto row = BlendRowOf(d->blendMode)) {
    mainMaterial = MakeMaterial(shader, row->main);
    if (row->second) secondMaterial = MakeMaterial(shader, *row->second);
  } else {
    mainMaterial = platform::Material::Create(shader);
  }

  const std::string name = d->id.value_or("");
  auto* object = platform::SceneObject::Create(name);
  const auto w = static_cast<float>(texture->width());
  const auto h = static_cast<float>(texture->height());
  // One texel is one local unit and the origin is a corner of the sprite; the scale below and
  // ImageNodeInstance::HitTest both count on this.
  auto sprite = platform::Sprite::Create(texture, platform::Rect{0, 0, w, h}, {0.0f, 0.0f}, 1.0f, 1,
                                         platform::SpriteMeshType::FullRect);
  AddSprite(object, sprite, *d, mainMaterial);
  object->SetParent(anchor, false);
  object->SetLayer(anchor->layer());
  // Brings the sprite from texels to the described size: a 200x100 texture with w 400 and h 50 is
  // scaled by 2 and 0.5.
  object->SetLocalScale({d->w / w, d->h / h, 1.0f});
  object->SetLocalPosition({d->x, d->y, 0.0f});

  if (secondMaterial) {
    auto* second = platform::SceneObject::Create(name + "_add_blend");
    AddSprite(second, sprite, *d, secondMaterial);
    // As a child, the copy follows the first sprite's scale and depth, and ImageNodeInstance finds
    // its material by walking the children.
    second->SetParent(object, false);
    second->SetLayer(object->layer());
    second->SetLocalPosition({0.0f, 0.0f, -_blendZOffset});
  }
  return new ImageNodeInstance(parent, object, *d);
}

}  // namespace kestrova::player::scene2dnodes
