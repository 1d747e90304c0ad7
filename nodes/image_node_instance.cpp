/*
 * Runs a placed image through its main scene object and that object's children. Tinting goes
 * through GetMaterials, which gathers the sprites' materials on first use and keeps the list;
 * ReplaceShader drops the list, so callers must fetch it again afterwards. The hit test maps a
 * world point into the sprite and reads one texel back from a render target. Destroy empties the
 * object reference, and the methods that use it check for null, so they can still be called
 * afterwards.
 */
#include "nodes/image_node_instance.h"

#include <cmath>

#include "platform/gfx/graphics.h"
#include "platform/gfx/render_texture.h"
#include "platform/gfx/sprite_renderer.h"
#include "platform/gfx/texture.h"
#include "scene2d/scene2d.h"

namespace kestrova::player {
namespace {

std::shared_ptr<platform::Material> MaterialOf(platform::SceneObject* object) {
  auto* renderer = object ? object->GetComponent<platform::SpriteRenderer>() : nullptr;
  return renderer ? renderer->sharedMaterial() : nullptr;
}

// The texel's colour drawn into a 1x1 target and read back.
platform::Color ReadTexel(const std::shared_ptr<platform::Texture>& texture, glm::vec2 uv) {
  auto target = platform::RenderTexturePool::Get(1, 1, 0, platform::RenderTextureFormat::Default, true);
  const float w = static_cast<float>(texture->width());
  const float h = static_cast<float>(texture->height());
  // The scale cuts the source down to an area one texel wide and high, starting at uv, which then
  // fills the 1x1 target.
  platform::Graphics::Blit(texture, target.get(), {1.0f / w, 1.0f / h}, uv);
  platform::RenderTexture* previous = platform::RenderTexture::active();
  platform::RenderTexture::SetActive(target.get());
  auto pixel = platform::Texture2D::Create(1, 1, platform::TextureFormat::RGBA32, false, true);
  // Stays fully transparent when the read fails, so HitTest takes a failure as a miss.
  platform::Color c(0, 0, 0, 0);
  if (pixel && pixel->ReadPixels(0, 0, 1, 1, 0, 0).ok()) c = pixel->GetPixel(0, 0);
  platform::RenderTexture::SetActive(previous);
  platform::RenderTexturePool::Release(target);
  if (pixel) pixel->Destroy();
  return c;
}

}  // namespace

ImageNodeInstance::ImageNodeInstance(TransformNodeInstance* parent, platform::SceneObject* imageObject,
                                     const scene2dnodes::ImageNode::Description& description)
    : Node(description.id), imageObject_(imageObject), description_(description) {
  // The parent takes ownership here, and RemoveChild hands it back as a unique_ptr, so a node with
  // a parent must come from new.
  if (parent) parent->AddChild(this);
}

// Does nothing after Destroy, which has already emptied the reference.
ImageNodeInstance::~ImageNodeInstance() {
  // A node dropped without Destroy still takes its objects with it.
  if (auto* o = imageObject_.get()) o->Destroy();
}

// Only the main object's z changes; an "_add_blend" child is placed relative to it and keeps its
// distance.
void ImageNodeInstance::SetDepth(float z) {
  auto* o = imageObject_.get();
  if (!o) return;
  const glm::vec3 p = o->localPosition();
  o->SetLocalPosition({p.x, p.y, z});
}

void ImageNodeInstance::SetVisible(bool visible) {
  if (auto* o = imageObject_.get()) o->SetActive(visible);
}

void ImageNodeInstance::SetLayerColor(const std::string& layer, const platform::Color& color, float saturation) {
  // An absent layer matches only the empty name the scene passes for it.
  if (description_.layer.value_or("") != layer) return;
  // The tint's alpha is left at 1 because the description's alpha already sits on the renderer's
  // colour; using it here as well would apply it twice.
  const platform::Color t =
      Scene2D::ApplySaturation(platform::Color(description_.r, description_.g, description_.b, 1.0f), saturation);
  auto materials = GetMaterials();
  // The keyword goes on at the first saturation that differs from 1 and stays on. Going back to 1
  // still works, since the shader's grey + (c - grey) * 1 is c again.
  if (std::fabs(saturation - 1.0f) > 0.001f && !saturationEnabled_) {
    for (auto& m : *materials) m->EnableKeyword("SATURATION");
    saturationEnabled_ = true;
  }
  for (auto& m : *materials) {
    // The material keeps its own alpha; the layer colour's alpha is ignored. With a layer red of
    // 0.5 and a tint red of 0.8, the material's red becomes 0.4.
    const float alpha = m->color().a;
    m->SetColor(platform::Color(color.r * t.r, color.g * t.g, color.b * t.b, alpha));
    m->SetFloat("_Saturation", saturation);
  }
}

// An inactive image still fills in bounds but returns false, so callers must check the result.
bool ImageNodeInstance::GetBounds(platform::Bounds& bounds) {
  auto* o = imageObject_.get();
  auto* renderer = o ? o->GetComponent<platform::SpriteRenderer>() : nullptr;
  if (!renderer) return Node::GetBounds(bounds);
  bounds = renderer->worldBounds();
  return o->activeInHierarchy();
}

bool ImageNodeInstance::HitTest(glm::vec2 world) {
  auto* o = imageObject_.get();
  auto* renderer = o ? o->GetComponent<platform::SpriteRenderer>() : nullptr;
  if (!renderer || !renderer->sprite) return false;
  const glm::vec3 q = o->WorldToLocal({world.x, world.y, 0.0f});
  const platform::Bounds box = renderer->sprite->bounds();
  const glm::vec3 lo = box.min(), hi = box.max();
  if (!(q.x >= lo.x && q.x <= hi.x && q.y >= lo.y && q.y <= hi.y)) return false;
  const std::shared_ptr<platform::Texture>& texture = renderer->sprite->texture();
  // The white texture has no transparent texels, so the costly readback is skipped.
  if (!texture || texture.get() == platform::Texture::White().get()) return true;
  const float w = static_cast<float>(texture->width());
  const float h = static_cast<float>(texture->height());
  if (w <= 0 || h <= 0) return false;
  // Local units are texels, so dividing by the size gives texture coordinates: 50 units into a
  // 200-wide texture is 0.25. Tint alpha plays no part in the result.
  return ReadTexel(texture, {(q.x - lo.x) / w, (q.y - lo.y) / h}).a > 0.0f;
}

std::optional<std::vector<std::string>> ImageNodeInstance::GetLayers() {
  if (!description_.layer) return std::nullopt;
  return std::vector<std::string>{*description_.layer};
}

void ImageNodeInstance::Destroy() {
  if (auto* o = imageObject_.get()) {
    o->SetActive(false);
    // Runs backwards so that a child leaving the list does not shift those still to be visited.
    for (int i = o->childCount() - 1; i >= 0; --i) o->child(i)->Destroy();
    o->Destroy();
  }
  imageObject_.reset();
  materials_.reset();
}

// An empty list is cached too. The pointer is never null, so callers can loop over it without a
// check.
std::shared_ptr<ImageNodeInstance::MaterialList> ImageNodeInstance::GetMaterials() {
  if (materials_) return materials_;
  materials_ = std::make_shared<MaterialList>();
  auto* o = imageObject_.get();
  if (!o) return materials_;
  if (auto m = MaterialOf(o)) materials_->push_back(std::move(m));
  for (int i = 0; i < o->childCount(); ++i) {
    if (auto m = MaterialOf(o->child(i))) materials_->push_back(std::move(m));
  }
  return materials_;
}

// Anyone still holding the old list would be writing to materials that are no longer drawn.
void ImageNodeInstance::ReplaceShader(const std::shared_ptr<platform::Shader>& newShader) {
  materials_.reset();
  auto* o = imageObject_.get();
  if (!o) return;
  SetShader(o, newShader);
  for (int i = 0; i < o->childCount(); ++i) SetShader(o->child(i), newShader);
}

void ImageNodeInstance::SetShader(platform::SceneObject* object, const std::shared_ptr<platform::Shader>& newShader) {
  auto* renderer = object->GetComponent<platform::SpriteRenderer>();
  if (!renderer) return;
  auto old = renderer->sharedMaterial();
  if (!old) return;
  auto material = platform::Material::Create(newShader);
  // The keywords carry both the blend mode and SATURATION, and the three ints below complete the
  // blend mode. Colour and saturation values are not copied; the next SetLayerColor writes them
  // again.
  for (const auto& k : old->keywords()) material->EnableKeyword(k);
  for (const char* name : {scene2dnodes::ImageNode::kSrcBlend, scene2dnodes::ImageNode::kDstBlend,
                           scene2dnodes::ImageNode::kBlendOp}) {
    material->SetInt(name, old->GetInt(name));
  }
  renderer->SetMaterial(std::move(material));
}

}  // namespace kestrova::player
